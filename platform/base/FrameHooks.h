#pragma once

#include <functional>

namespace qoru {

// Deliveries the frame loop makes once a frame, after the timers and actions: the HTTP client's
// completions and the like. Hooks run on the frame loop's thread, in the order they were added.
class FrameHooks {
public:
    using Hook = std::function<void()>;

    // Returns a handle for remove().
    static int add(Hook hook);
    static void remove(int handle);
    // Runs every hook once; hooks added or removed meanwhile take effect from the next frame.
    static void runAll();
};

} // namespace qoru
