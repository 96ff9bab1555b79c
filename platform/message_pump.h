#pragma once

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Dispatches the window messages waiting for the main thread, so the
    // windows stay painted while it works.
    virtual void ProcessMessages() = 0;
};
