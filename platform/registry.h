#pragma once
#include <optional>
#include <string>

enum class RootKey { LocalMachine, CurrentUser };

class Registry {
public:
    virtual ~Registry() = default;
    // Opens the key read-only in the process's default view. nullopt when the
    // key does not exist or cannot be opened; an empty text for a missing
    // value; PlatformError for a value that is not a string.
    virtual std::optional<std::string> ReadString(RootKey root, const std::string& key,
                                                  const std::string& valueName) = 0;
};
