/*
 * Tasks are collected under a mutex and run in posting order by whichever thread calls
 * runPending().
 */
#include "platform/base/TaskQueue.h"

namespace qoru {

TaskQueue& TaskQueue::shared() {
    static TaskQueue queue;
    return queue;
}

void TaskQueue::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void TaskQueue::runPending() {
    std::vector<std::function<void()>> running;
    {
        // The lock ends before the tasks run, so a task can call post() without deadlocking on
        // this mutex.
        std::lock_guard lock(mutex_);
        running.swap(tasks_);
    }
    for (auto& task : running)
        task();
}

size_t TaskQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void TaskQueue::clear() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

} // namespace qoru
