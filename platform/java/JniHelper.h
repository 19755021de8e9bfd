#pragma once

#include <optional>
#include <string>

#include "platform/java/Jni.h"

namespace qoru {

// A found method: the calling thread's environment, a local reference to its class (the caller
// deletes it with DeleteLocalRef) and the method id.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

// Lookup and call helpers over the simulated virtual machine.
class JniHelper {
public:
    // The calling thread's environment; a thread is attached on first use.
    static JNIEnv* getEnv();

    // Finds a static method by class, name and signature. A missing class or method gives false
    // and leaves nothing behind: no local reference and no pending exception. Nothing is logged,
    // since callers treat a missing method as a switched-off feature and say so themselves.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static bool getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature);

    // The UTF-8 text of a Java string; the reference stays the caller's. Null gives "".
    static std::string jstring2string(jstring text);

    // A pending exception is described to the log and cleared; true when there was one.
    static bool clearException(JNIEnv* env);

    // Whole calls done the careful way: find, call, clear and log an exception, delete every local
    // reference made on the way. A missing method or one that threw gives false or nullopt.
    template <class... Args>
    static bool callStaticVoidMethod(const char* className, const char* methodName, const char* signature,
                                     Args... args) {
        JniMethodInfo info;
        if (!getStaticMethodInfo(info, className, methodName, signature))
            return false;
        info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
        return finish(info);
    }
    template <class... Args>
    static std::optional<bool> callStaticBooleanMethod(const char* className, const char* methodName,
                                                       const char* signature, Args... args) {
        JniMethodInfo info;
        if (!getStaticMethodInfo(info, className, methodName, signature))
            return std::nullopt;
        bool result = info.env->CallStaticBooleanMethod(info.classID, info.methodID, args...) != JNI_FALSE;
        return finish(info) ? std::optional<bool>(result) : std::nullopt;
    }
    template <class... Args>
    static std::optional<jint> callStaticIntMethod(const char* className, const char* methodName, const char* signature,
                                                   Args... args) {
        JniMethodInfo info;
        if (!getStaticMethodInfo(info, className, methodName, signature))
            return std::nullopt;
        jint result = info.env->CallStaticIntMethod(info.classID, info.methodID, args...);
        return finish(info) ? std::optional<jint>(result) : std::nullopt;
    }
    template <class... Args>
    static std::optional<std::string> callStaticStringMethod(const char* className, const char* methodName,
                                                             const char* signature, Args... args) {
        JniMethodInfo info;
        if (!getStaticMethodInfo(info, className, methodName, signature))
            return std::nullopt;
        auto text = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, args...));
        std::string result = jstring2string(text);
        info.env->DeleteLocalRef(text);
        return finish(info) ? std::optional<std::string>(result) : std::nullopt;
    }

private:
    // Deletes the class reference and clears an exception; false when the call threw.
    static bool finish(JniMethodInfo& info);
};

} // namespace qoru
