/*
 * Objects carry their own reference count and delete themselves when it reaches zero, while one
 * pool holds releases that are to happen later. autorelease() adds no reference: it lists the
 * object, and clear() makes the matching release() call.
 */
#include "platform/base/Ref.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/base/Log.h"

namespace qoru {

namespace {
std::atomic<long> liveObjects{0};
}

Ref::Ref() { ++liveObjects; }

Ref::~Ref() { --liveObjects; }

long Ref::liveCount() { return liveObjects.load(); }

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
    if (referenceCount_ == 0) {
        log("Ref::release: object %p released more often than retained", static_cast<void*>(this));
        return;
    }
    if (--referenceCount_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drainCurrent() { current().clear(); }

void AutoreleasePool::drainSettled() {
    // The cap on rounds ends the loop even when releases keep adding objects.
    for (int round = 0; round < 8 && current().size() > 0; ++round)
        drainCurrent();
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
    // A release below may lead back here; the nested call leaves the work to the outer one.
    if (clearing_)
        return;
    clearing_ = true;
    // Releasing can autorelease more objects; those wait for the next drain.
    std::vector<Ref*> draining;
    // The swap lets objects_ grow during the loop without invalidating its iterators.
    draining.swap(objects_);
    for (Ref* object : draining)
        object->release();
    clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

} // namespace qoru
