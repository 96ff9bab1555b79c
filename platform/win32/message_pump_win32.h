#pragma once
#include "platform/message_pump.h"

// Dispatches every message waiting for this thread, so that the program's
// windows repaint and its timers run while the caller works; a request to
// end is posted again for the main loop.
void ProcessPendingMessages();

class Win32MessagePump final : public MessagePump {
public:
    void ProcessMessages() override;
};
