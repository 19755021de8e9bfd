/*
 * Carries calls from the Java thread into the game's native functions. A table of function
 * pointers starts with the weakly linked exports and can be replaced through install. Each call
 * takes its pointer from a copy of the table, then runs it through callNative, which supplies the
 * environment, receiver and local frame.
 */
#include "platform/java/JavaNatives.h"

#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/TaskQueue.h"

#pragma weak Java_com_plovex_Base_cpay
#pragma weak Java_com_plovex_Base_egg
#pragma weak Java_com_plovex_Base_PayUICallBack
#pragma weak Java_com_plovex_Base_cTvCallBack

namespace qoru {

namespace {

std::mutex tableMutex;

// Filled from the exports on first use. Callers must hold tableMutex, because the reference gives
// access to the shared table.
BaseNatives& table() {
    static BaseNatives natives = JavaNatives::exported();
    return natives;
}

// Returns a copy, so the mutex is free while the native runs and the native may itself call
// install.
BaseNatives current() {
    std::lock_guard lock(tableMutex);
    return table();
}

// Runs one native call as the virtual machine would: in a fresh local frame, with an instance of
// com/plovex/Base as the receiver, and an exception the native left pending logged and cleared.
template <class Call> void callNative(const char* name, bool present, Call call) {
    if (!present) {
        log("Java: native %s is not linked; the call is dropped", name);
        return;
    }
    JNIEnv* env = JavaVirtualMachine::currentEnv();
    // Creates the class if it does not exist yet, so that FindClass below finds it.
    JavaVirtualMachine::shared().defineClass("com/plovex/Base");
    env->PushLocalFrame(8);
    jclass base = env->FindClass("com/plovex/Base");
    jobject thiz = env->AllocObject(base);
    call(env, thiz);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    // Frees base, thiz and any local references the native left behind.
    env->PopLocalFrame(nullptr);
}

} // namespace

void runOnFrameLoop(std::function<void()> work) { TaskQueue::shared().post(std::move(work)); }

BaseNatives JavaNatives::exported() {
    BaseNatives natives;
    // For a weak symbol that was not linked the address is null, which callNative is later told
    // through its present flag.
    natives.cpay = Java_com_plovex_Base_cpay;
    natives.egg = Java_com_plovex_Base_egg;
    natives.payUICallBack = Java_com_plovex_Base_PayUICallBack;
    natives.tvCallBack = Java_com_plovex_Base_cTvCallBack;
    return natives;
}

void JavaNatives::install(const BaseNatives& natives) {
    std::lock_guard lock(tableMutex);
    table() = natives;
}

void JavaNatives::cpay(jint product) {
    auto function = current().cpay;
    callNative("Java_com_plovex_Base_cpay", function != nullptr,
               [&](JNIEnv* env, jobject thiz) { function(env, thiz, product); });
}

void JavaNatives::egg(jint type, jint amount) {
    auto function = current().egg;
    callNative("Java_com_plovex_Base_egg", function != nullptr,
               [&](JNIEnv* env, jobject thiz) { function(env, thiz, type, amount); });
}

void JavaNatives::payUICallBack() {
    auto function = current().payUICallBack;
    callNative("Java_com_plovex_Base_PayUICallBack", function != nullptr,
               [&](JNIEnv* env, jobject thiz) { function(env, thiz); });
}

void JavaNatives::tvCallBack() {
    auto function = current().tvCallBack;
    callNative("Java_com_plovex_Base_cTvCallBack", function != nullptr,
               [&](JNIEnv* env, jobject thiz) { function(env, thiz); });
}

} // namespace qoru
