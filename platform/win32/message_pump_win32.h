#pragma once
#include "platform/message_pump.h"

class Win32MessagePump final : public MessagePump {
public:
    void ProcessMessages() override;
};
