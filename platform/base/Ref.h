#pragma once

#include <cstddef>
#include <vector>

namespace qoru {

// Reference-counted base of every engine object. An object starts with one reference, owned by
// whoever created it; autorelease hands that reference to the current pool, which drops it when
// the frame ends.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

    // Objects alive right now; tests use it to prove nothing leaked or was freed early.
    static long liveCount();

protected:
    Ref();

private:
    unsigned int referenceCount_ = 1;
};

// The pool stack: the bottom pool is drained at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    static void drainCurrent();
    // Drains until the pool stays empty, for a reset or the end of the program: freeing objects can hand
    // more to the pool. A few rounds settle it.
    static void drainSettled();

    void add(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool clearing_ = false;
};

// Keeps an object alive across a scope in which callbacks may remove it from its parent.
template <class T> class RefGuard {
public:
    explicit RefGuard(T* object) : object_(object) {
        if (object_)
            object_->retain();
    }
    ~RefGuard() {
        if (object_)
            object_->release();
    }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    T* object_;
};

// An owning handle: retains on store, releases on reset. For members that hold engine objects.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) {
        if (object_)
            object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ~RefPtr() {
        if (object_)
            object_->release();
    }
    RefPtr& operator=(const RefPtr& other) {
        reset(other.object_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            if (object_)
                object_->release();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    void reset(T* object = nullptr) {
        if (object)
            object->retain();
        if (object_)
            object_->release();
        object_ = object;
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

} // namespace qoru

// The two-phase creation idiom for a type whose init() takes nothing: allocate, initialise, hand to the
// pool, or delete and give null when the initialisation fails.
#define QORU_CREATE_FUNC(Type)     \
    static Type* create() {        \
        Type* object = new Type(); \
        if (object->init()) {      \
            object->autorelease(); \
            return object;         \
        }                          \
        delete object;             \
        return nullptr;            \
    }
