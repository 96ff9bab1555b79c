#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class RootKey { LocalMachine, CurrentUser };

class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // Opens the key read-only in the process's default view. nullopt when the
    // key does not exist or cannot be opened; an empty text for a missing
    // value; PlatformError for a value that is not a string.
    virtual std::optional<std::string> ReadString(RootKey root, const std::string& key,
                                                  const std::string& valueName) = 0;
    // Whether the key can be opened for reading.
    virtual bool KeyExists(RootKey root, const std::string& key) = 0;
    // The value's bytes, whatever its type, read into a buffer of this size;
    // nullopt when the key or the value is missing or does not fit.
    virtual std::optional<std::vector<std::uint8_t>> ReadRawValue(RootKey root, const std::string& key,
                                                                  const std::string& valueName,
                                                                  std::size_t bufferSize) = 0;
};

class Registry : public RegistryReader {
public:
    // Writes a string value, creating the key when it is missing; PlatformError
    // with the system's text when the key cannot be created or opened for
    // writing or the value cannot be written.
    virtual void WriteString(RootKey root, const std::string& key, const std::string& valueName,
                             const std::string& value) = 0;
};
