#pragma once
#include "platform/registry.h"

class Win32Registry final : public Registry {
public:
    std::optional<std::string> ReadString(RootKey root, const std::string& key,
                                          const std::string& valueName) override;
    bool KeyExists(RootKey root, const std::string& key) override;
    void WriteString(RootKey root, const std::string& key, const std::string& valueName,
                     const std::string& value) override;
    std::optional<std::vector<std::uint8_t>> ReadRawValue(RootKey root, const std::string& key,
                                                          const std::string& valueName,
                                                          std::size_t bufferSize) override;
};
