#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

// A simulated Java virtual machine with the slice of the JNI interface the game uses: classes with
// static and instance methods found by name and signature, strings and byte arrays, local
// references, pending exceptions. It keeps the rules a real virtual machine enforces (a local
// reference lives until it is deleted or its frame is popped, no call while an exception is
// pending) and counts what a careless caller leaves behind, so tests can prove a caller careful.
namespace qoru {

using jint = int32_t;
using jboolean = uint8_t;
using jbyte = int8_t;
using jsize = int32_t;

constexpr jboolean JNI_FALSE = 0;
constexpr jboolean JNI_TRUE = 1;
// Modes of ReleaseByteArrayElements.
constexpr jint JNI_COMMIT = 1;
constexpr jint JNI_ABORT = 2;

// What a Java object is; references below point at one of these.
struct JavaObjectData {
    explicit JavaObjectData(std::string className) : className(std::move(className)) {}
    virtual ~JavaObjectData() = default;
    std::string className;
};
using JavaObjectPtr = std::shared_ptr<JavaObjectData>;

struct JavaStringData : JavaObjectData {
    explicit JavaStringData(std::string text) : JavaObjectData("java/lang/String"), utf8(std::move(text)) {}
    std::string utf8;
};

struct JavaByteArrayData : JavaObjectData {
    explicit JavaByteArrayData(std::vector<jbyte> data) : JavaObjectData("[B"), bytes(std::move(data)) {}
    std::vector<jbyte> bytes;
};

struct JavaThrowableData : JavaObjectData {
    JavaThrowableData(std::string className, std::string text)
        : JavaObjectData(std::move(className)), message(std::move(text)) {}
    std::string message;
};

class JavaClassDef;
struct JavaClassData : JavaObjectData {
    explicit JavaClassData(JavaClassDef* definition) : JavaObjectData("java/lang/Class"), def(definition) {}
    JavaClassDef* def;
};

// References handed to native code. A reference is a handle; the object behind it lives while any
// reference or the virtual machine holds it.
class _jobject {
public:
    virtual ~_jobject() = default;
    JavaObjectPtr target;
};
class _jclass : public _jobject {};
class _jstring : public _jobject {};
class _jthrowable : public _jobject {};
class _jarray : public _jobject {};
class _jbyteArray : public _jarray {};

using jobject = _jobject*;
using jclass = _jclass*;
using jstring = _jstring*;
using jthrowable = _jthrowable*;
using jarray = _jarray*;
using jbyteArray = _jbyteArray*;

class JNIEnv;

// An argument or result as the virtual machine sees it.
using JavaValue = std::variant<std::monostate, bool, jint, JavaObjectPtr>;
using JavaMethodBody =
    std::function<JavaValue(JNIEnv* env, const JavaObjectPtr& self, const std::vector<JavaValue>& args)>;

struct _jmethodID {
    std::string name;
    std::string signature;
    bool isStatic = false;
    // Tests take methods away while other threads may look them up.
    std::atomic<bool> present{true};
    JavaMethodBody body;
};
using jmethodID = _jmethodID*;

// A class known to the virtual machine. Method records never move or die, so a method id stays
// valid; a removed method is only marked absent.
class JavaClassDef {
public:
    explicit JavaClassDef(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void defineMethod(const std::string& name, const std::string& signature, bool isStatic, JavaMethodBody body);
    void setPresent(const std::string& name, const std::string& signature, bool present);
    void setAllPresent();
    jmethodID find(const std::string& name, const std::string& signature, bool isStatic) const;

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<_jmethodID>> methods_;
};

// The one virtual machine of the process: its classes, and one JNIEnv per thread.
class JavaVirtualMachine {
public:
    static JavaVirtualMachine& shared();

    JavaClassDef& defineClass(const std::string& name);
    JavaClassDef* findClass(const std::string& name);
    // The calling thread's environment, attached on first use.
    static JNIEnv* currentEnv();

private:
    JavaVirtualMachine();
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<JavaClassDef>> classes_;
};

// One thread's view of the virtual machine.
class JNIEnv {
public:
    JNIEnv();
    ~JNIEnv();
    JNIEnv(const JNIEnv&) = delete;
    JNIEnv& operator=(const JNIEnv&) = delete;

    jclass FindClass(const char* name);
    jmethodID GetStaticMethodID(jclass clazz, const char* name, const char* signature);
    jmethodID GetMethodID(jclass clazz, const char* name, const char* signature);
    jobject AllocObject(jclass clazz);

    template <class... Args> void CallStaticVoidMethod(jclass clazz, jmethodID method, Args... args) {
        callStatic(clazz, method, 'V', {argument(args)...});
    }
    template <class... Args> jboolean CallStaticBooleanMethod(jclass clazz, jmethodID method, Args... args) {
        JavaValue result = callStatic(clazz, method, 'Z', {argument(args)...});
        return std::holds_alternative<bool>(result) && std::get<bool>(result) ? JNI_TRUE : JNI_FALSE;
    }
    template <class... Args> jint CallStaticIntMethod(jclass clazz, jmethodID method, Args... args) {
        JavaValue result = callStatic(clazz, method, 'I', {argument(args)...});
        return std::holds_alternative<jint>(result) ? std::get<jint>(result) : 0;
    }
    template <class... Args> jobject CallStaticObjectMethod(jclass clazz, jmethodID method, Args... args) {
        return newLocalRef(objectOf(callStatic(clazz, method, 'L', {argument(args)...})));
    }
    template <class... Args> jobject CallObjectMethod(jobject self, jmethodID method, Args... args) {
        return newLocalRef(objectOf(callInstance(self, method, 'L', {argument(args)...})));
    }

    jstring NewStringUTF(const char* text);
    jsize GetStringUTFLength(jstring text);
    const char* GetStringUTFChars(jstring text, jboolean* isCopy);
    void ReleaseStringUTFChars(jstring text, const char* chars);
    jsize GetArrayLength(jarray array);
    jbyte* GetByteArrayElements(jbyteArray array, jboolean* isCopy);
    void ReleaseByteArrayElements(jbyteArray array, jbyte* elements, jint mode);

    void DeleteLocalRef(jobject ref);
    jint PushLocalFrame(jint capacity);
    jobject PopLocalFrame(jobject result);

    jint ThrowNew(jclass clazz, const char* message);
    jboolean ExceptionCheck();
    jthrowable ExceptionOccurred();
    void ExceptionDescribe();
    void ExceptionClear();

    // For Java-side code (method bodies): raise an exception of the named class.
    void throwJava(const std::string& className, const std::string& message);

    // What a careless caller leaves behind.
    int localReferenceCount() const;
    int pinnedBufferCount() const { return static_cast<int>(pinned_.size()); }
    // Calls that a checking virtual machine would abort on (a call while an exception is pending,
    // a stale or foreign reference, a wrong return type); logged and counted here instead.
    int misuseCount() const { return misuses_; }

private:
    static JavaValue argument(jint value) { return value; }
    static JavaValue argument(jobject value) { return value ? value->target : JavaObjectPtr(); }
    static JavaObjectPtr objectOf(const JavaValue& value);

    JavaValue callStatic(jclass clazz, jmethodID method, char returnKind, std::vector<JavaValue> args);
    JavaValue callInstance(jobject self, jmethodID method, char returnKind, std::vector<JavaValue> args);
    JavaValue invoke(jmethodID method, const JavaObjectPtr& self, char returnKind, const std::vector<JavaValue>& args);
    bool guard(const char* function);
    bool isLive(jobject ref) const;
    jobject newLocalRef(const JavaObjectPtr& object);
    void misuse(const char* function, const std::string& what);

    std::vector<std::vector<std::unique_ptr<_jobject>>> frames_;
    std::map<const void*, std::unique_ptr<std::vector<jbyte>>> pinned_;
    JavaObjectPtr pending_;
    int misuses_ = 0;
    bool overflowReported_ = false;
};

} // namespace qoru
