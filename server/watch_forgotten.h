#pragma once

// Makes a watch forget what it has read when the guard is made and again
// when it ends, whichever way: nothing read before or during a change of the
// servers serves a pass after it.
template <typename Watch>
class WatchForgotten {
public:
    explicit WatchForgotten(Watch& watch) : watch_(watch) { watch_.Forget(); }
    ~WatchForgotten() { watch_.Forget(); }
    WatchForgotten(const WatchForgotten&) = delete;
    WatchForgotten& operator=(const WatchForgotten&) = delete;

private:
    Watch& watch_;
};
