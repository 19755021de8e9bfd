/*
 * Looks up Java methods and cleans up after calls to them. Both public lookups go through
 * findMethod, which hands over a local class reference only on success; finish later drops that
 * reference and reports whether the call threw. Pending exceptions are cleared along the way,
 * because the virtual machine refuses calls while one is pending.
 */
#include "platform/java/JniHelper.h"

namespace qoru {

JNIEnv* JniHelper::getEnv() { return JavaVirtualMachine::currentEnv(); }

static bool findMethod(JniMethodInfo& info, const char* className, const char* methodName, const char* signature,
                       bool isStatic) {
    // Reset first, so a failed lookup leaves null fields even when the caller reuses the struct.
    info = {};
    JNIEnv* env = JniHelper::getEnv();
    // A lookup with an exception pending would be refused; the caller's exception is the caller's.
    if (env->ExceptionCheck())
        JniHelper::clearException(env);
    jclass clazz = env->FindClass(className);
    if (!clazz) {
        env->ExceptionClear();
        return false;
    }
    jmethodID method = isStatic ? env->GetStaticMethodID(clazz, methodName, signature)
                                : env->GetMethodID(clazz, methodName, signature);
    if (!method) {
        env->ExceptionClear();
        env->DeleteLocalRef(clazz);
        return false;
    }
    info.env = env;
    info.classID = clazz;
    info.methodID = method;
    return true;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    return findMethod(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
    return findMethod(info, className, methodName, signature, false);
}

std::string JniHelper::jstring2string(jstring text) {
    if (!text)
        return "";
    JNIEnv* env = getEnv();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars)
        return "";
    // Copied before the release, after which chars must not be read. The copy ends at the first
    // zero byte.
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    return result;
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env->ExceptionCheck())
        return false;
    // Describing comes first, since clearing leaves nothing to describe.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

bool JniHelper::finish(JniMethodInfo& info) {
    bool threw = clearException(info.env);
    info.env->DeleteLocalRef(info.classID);
    // Null keeps the deleted reference from being used again.
    info.classID = nullptr;
    return !threw;
}

} // namespace qoru
