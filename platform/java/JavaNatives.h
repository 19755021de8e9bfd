#pragma once

#include <functional>

#include "platform/java/Jni.h"

// The native methods of the Java class com.plovex.Base, exported under the JNI naming rule. They
// are the game's code: the platform only declares them and calls them as the Java side would.
//
// The Java side calls them on a thread of its own. The game's state is not guarded, so each
// version the game writes must copy its arguments and hand its work to the frame loop:
//
//     extern "C" void Java_com_plovex_Base_cpay(qoru::JNIEnv*, qoru::jobject, qoru::jint product) {
//         qoru::runOnFrameLoop([product] { grantPayment(product); });
//     }
//
// The platform refers to them weakly, so it links without the game; one that is absent is logged
// when the Java side would call it. A weak reference does not pull a file out of a static library:
// define the four in a file the game links anyway (the bridge's own source file), or register them
// with JavaNatives::install at start-up.
extern "C" {
void Java_com_plovex_Base_cpay(qoru::JNIEnv* env, qoru::jobject thiz, qoru::jint product);
void Java_com_plovex_Base_egg(qoru::JNIEnv* env, qoru::jobject thiz, qoru::jint type, qoru::jint amount);
void Java_com_plovex_Base_PayUICallBack(qoru::JNIEnv* env, qoru::jobject thiz);
void Java_com_plovex_Base_cTvCallBack(qoru::JNIEnv* env, qoru::jobject thiz);
}

namespace qoru {

// Hands work to the frame loop's thread; it runs at the next frame, after timers and actions.
void runOnFrameLoop(std::function<void()> work);

// The natives the Java side calls, as a table that tests (or a game that prefers it) can replace.
struct BaseNatives {
    void (*cpay)(JNIEnv* env, jobject thiz, jint product) = nullptr;
    void (*egg)(JNIEnv* env, jobject thiz, jint type, jint amount) = nullptr;
    void (*payUICallBack)(JNIEnv* env, jobject thiz) = nullptr;
    void (*tvCallBack)(JNIEnv* env, jobject thiz) = nullptr;
};

class JavaNatives {
public:
    // The exported functions that are linked in; absent ones are null.
    static BaseNatives exported();
    // Replaces the table; install(exported()) restores the default.
    static void install(const BaseNatives& natives);

    // Calls from the Java side, on the calling thread, inside a local frame of their own as a
    // virtual machine makes for every native call.
    static void cpay(jint product);
    static void egg(jint type, jint amount);
    static void payUICallBack();
    static void tvCallBack();
};

} // namespace qoru
