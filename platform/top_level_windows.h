#pragma once
#include <string>

class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    virtual bool Exists(const std::string& className, const std::string& title) = 0;
};

class TopLevelWindows : public WindowFinder {
public:
    // Posts WM_CLOSE to the window of that class and title, without waiting
    // for it to close; nothing when there is no such window.
    virtual void PostClose(const std::string& className, const std::string& title) = 0;
};
