/*
 * Keeps one process-wide list of callbacks, identified by increasing handles, and calls them in
 * order.
 */
#include "platform/base/FrameHooks.h"

#include <vector>

namespace qoru {

namespace {

struct Entry {
    int handle;
    FrameHooks::Hook hook;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

int nextHandle = 1;

} // namespace

int FrameHooks::add(Hook hook) {
    entries().push_back({nextHandle, std::move(hook)});
    return nextHandle++;
}

// An unknown or already removed handle is ignored.
void FrameHooks::remove(int handle) {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->handle == handle) {
            list.erase(it);
            return;
        }
    }
}

void FrameHooks::runAll() {
    // Iterating over a copy lets a hook add or remove entries without invalidating this loop.
    std::vector<Entry> running = entries();
    for (Entry& entry : running)
        entry.hook();
}

} // namespace qoru
