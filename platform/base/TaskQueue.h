#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace qoru {

// Work handed to the frame loop's thread from any other thread; the frame loop runs it once a frame.
class TaskQueue {
public:
    static TaskQueue& shared();

    void post(std::function<void()> task);
    // Runs what was queued before the call; tasks posted meanwhile wait for the next frame.
    void runPending();
    size_t pendingCount() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

} // namespace qoru
