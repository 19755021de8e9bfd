/*
 * Simulates the part of a Java virtual machine that JNI code talks to. Classes hold methods with
 * C++ bodies, found by name and signature; a thread-local environment holds local references, lent
 * buffers and at most one pending exception. A call goes from a class reference to a method ID and
 * then to invoke, which checks signature, return kind and arguments before running the body. Wrong
 * use of the interface is counted and logged and the call returns an empty result, while Java
 * errors become the pending exception that the caller has to clear.
 */
#include "platform/java/Jni.h"

#include <cstring>

#include "platform/base/Log.h"

namespace qoru {

namespace {

// Android's table holds 512 local references; beyond that a real virtual machine aborts.
constexpr int localReferenceLimit = 512;

// "(ILjava/lang/String;)V" becomes parameters 'I' and 'L' with result 'V'. The other fields mean
// something only when valid is true.
struct Signature {
    std::vector<char> parameters; // 'I', 'Z' or 'L' (any reference, arrays included)
    char result = '?';            // 'V', 'Z', 'I' or 'L'
    bool valid = false;
};

// Reads one type at position i; returns its kind and moves i past it.
char readType(const std::string& text, size_t& i) {
    // Also catches a '[' with no element type after it.
    if (i >= text.size())
        return '?';
    char c = text[i];
    if (c == '[') {
        ++i;
        // The element type is read only to check it and to move past it; "[[I" recurses twice and
        // is still one reference.
        char element = readType(text, i);
        return element == '?' ? '?' : 'L';
    }
    if (c == 'L') {
        size_t end = text.find(';', i);
        if (end == std::string::npos)
            return '?';
        // Moves past the semicolon, so the next type starts right after the class name.
        i = end + 1;
        return 'L';
    }
    ++i;
    switch (c) {
    case 'I':
    case 'Z':
    case 'V': return c;
    // Byte, char and short are treated as int. Long, float and double have no case here, so a
    // signature that uses them is unreadable.
    case 'B':
    case 'C':
    case 'S': return 'I';
    default: return '?';
    }
}

Signature parseSignature(const std::string& text) {
    Signature signature;
    if (text.empty() || text[0] != '(')
        return signature;
    size_t i = 1;
    while (i < text.size() && text[i] != ')') {
        char kind = readType(text, i);
        // Void is a result type only; as a parameter it makes the signature invalid.
        if (kind == '?' || kind == 'V')
            return signature;
        signature.parameters.push_back(kind);
    }
    // The text ended without a closing parenthesis.
    if (i >= text.size())
        return signature;
    ++i;
    signature.result = readType(text, i);
    // The position check rejects trailing characters, so "()VI" is not valid.
    signature.valid = signature.result != '?' && i == text.size();
    return signature;
}

// A signature starts with '(', so the joined key, such as "c2d_pay(I)V", keeps overloads of one
// name apart.
std::string methodKey(const std::string& name, const std::string& signature) { return name + signature; }

const char* kindName(char kind) {
    switch (kind) {
    case 'V': return "void";
    case 'Z': return "boolean";
    case 'I': return "int";
    default: return "object";
    }
}

// The JNI environments of live threads: destroyed with their thread, freeing what they still hold.
thread_local std::unique_ptr<JNIEnv> threadEnv;

} // namespace

void JavaClassDef::defineMethod(const std::string& name, const std::string& signature, bool isStatic,
                                JavaMethodBody body) {
    std::lock_guard lock(mutex_);
    auto& slot = methods_[methodKey(name, signature)];
    // Defining a method again reuses its slot, so method IDs handed out earlier stay valid and
    // reach the new body.
    if (!slot)
        slot = std::make_unique<_jmethodID>();
    slot->name = name;
    slot->signature = signature;
    slot->isStatic = isStatic;
    slot->present = true;
    slot->body = std::move(body);
}

// Hides or shows a method without erasing it, because callers may still hold its ID.
void JavaClassDef::setPresent(const std::string& name, const std::string& signature, bool present) {
    std::lock_guard lock(mutex_);
    if (auto it = methods_.find(methodKey(name, signature)); it != methods_.end())
        it->second->present = present;
}

void JavaClassDef::setAllPresent() {
    std::lock_guard lock(mutex_);
    for (auto& [key, method] : methods_)
        method->present = true;
}

// A hidden method, or one whose static flag differs, looks the same to the caller as one that was
// never defined.
jmethodID JavaClassDef::find(const std::string& name, const std::string& signature, bool isStatic) const {
    std::lock_guard lock(mutex_);
    auto it = methods_.find(methodKey(name, signature));
    if (it == methods_.end() || !it->second->present || it->second->isStatic != isStatic)
        return nullptr;
    return it->second.get();
}

JavaVirtualMachine& JavaVirtualMachine::shared() {
    static JavaVirtualMachine machine;
    return machine;
}

JavaVirtualMachine::JavaVirtualMachine() {
    JavaClassDef& string = defineClass("java/lang/String");
    string.defineMethod("getBytes", "(Ljava/lang/String;)[B", false,
                        [](JNIEnv* env, const JavaObjectPtr& self, const std::vector<JavaValue>& args) -> JavaValue {
                            // args[0] exists and holds an object, because invoke checks the
                            // arguments against the signature first. A null charset fails the cast
                            // and is reported below.
                            auto* charset = dynamic_cast<JavaStringData*>(std::get<JavaObjectPtr>(args[0]).get());
                            if (!charset) {
                                env->throwJava("java/lang/NullPointerException", "charset is null");
                                return {};
                            }
                            // The comparison is exact, so "utf-8" in lower case also raises the
                            // exception.
                            if (charset->utf8 != "UTF-8") {
                                env->throwJava("java/io/UnsupportedEncodingException", charset->utf8);
                                return {};
                            }
                            auto* text = dynamic_cast<JavaStringData*>(self.get());
                            if (!text) {
                                env->throwJava("java/lang/ClassCastException", "not a string");
                                return {};
                            }
                            // Copies the text's bytes without a terminating zero; the array's
                            // length marks the end.
                            return std::make_shared<JavaByteArrayData>(
                                std::vector<jbyte>(text->utf8.begin(), text->utf8.end()));
                        });
    defineClass("java/lang/Object");
}

// Finds or creates the class. It sits behind a unique_ptr, so the reference stays valid when the
// map grows.
JavaClassDef& JavaVirtualMachine::defineClass(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& slot = classes_[name];
    if (!slot)
        slot = std::make_unique<JavaClassDef>(name);
    return *slot;
}

// Unlike defineClass this never creates a class, which is how FindClass can tell that a name is
// unknown.
JavaClassDef* JavaVirtualMachine::findClass(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

// The environment is made on a thread's first use and dies with that thread, so the pointer must
// not be kept beyond it or passed to another thread.
JNIEnv* JavaVirtualMachine::currentEnv() {
    if (!threadEnv)
        threadEnv = std::make_unique<JNIEnv>();
    return threadEnv.get();
}

// The bottom frame has to exist from the start, since newLocalRef adds to the last frame.
JNIEnv::JNIEnv() { frames_.emplace_back(); }

JNIEnv::~JNIEnv() = default;

void JNIEnv::misuse(const char* function, const std::string& what) {
    ++misuses_;
    log("JNI ERROR: %s: %s", function, what.c_str());
}

// Callers give up when this returns false. Releasing buffers, deleting references, popping frames
// and the exception functions do not ask it, so cleanup works while an exception is pending.
bool JNIEnv::guard(const char* function) {
    if (!pending_)
        return true;
    misuse(function, "called with a pending " + pending_->className);
    return false;
}

// Compares addresses only and never reads through ref, so a stale handle can be tested. Null
// matches nothing. Callers check this before they touch a reference's target.
bool JNIEnv::isLive(jobject ref) const {
    for (const auto& frame : frames_)
        for (const auto& held : frame)
            if (held.get() == ref)
                return true;
    return false;
}

// The handle's type follows the object's real type, which is what makes the downcasts to jclass,
// jstring and jthrowable elsewhere valid. A null object gives a null handle.
jobject JNIEnv::newLocalRef(const JavaObjectPtr& object) {
    if (!object)
        return nullptr;
    std::unique_ptr<_jobject> ref;
    if (dynamic_cast<JavaStringData*>(object.get()))
        ref = std::make_unique<_jstring>();
    else if (dynamic_cast<JavaByteArrayData*>(object.get()))
        ref = std::make_unique<_jbyteArray>();
    else if (dynamic_cast<JavaClassData*>(object.get()))
        ref = std::make_unique<_jclass>();
    else if (dynamic_cast<JavaThrowableData*>(object.get()))
        ref = std::make_unique<_jthrowable>();
    else
        ref = std::make_unique<_jobject>();
    ref->target = object;
    jobject handle = ref.get();
    frames_.back().push_back(std::move(ref));
    // The 513th live reference triggers the report, once per environment; the reference is handed
    // out all the same.
    if (!overflowReported_ && localReferenceCount() > localReferenceLimit) {
        overflowReported_ = true;
        misuse("local reference table", "more than 512 local references are alive");
    }
    return handle;
}

int JNIEnv::localReferenceCount() const {
    size_t count = 0;
    for (const auto& frame : frames_)
        count += frame.size();
    return static_cast<int>(count);
}

JavaObjectPtr JNIEnv::objectOf(const JavaValue& value) {
    return std::holds_alternative<JavaObjectPtr>(value) ? std::get<JavaObjectPtr>(value) : JavaObjectPtr();
}

jclass JNIEnv::FindClass(const char* name) {
    if (!guard("FindClass"))
        return nullptr;
    JavaClassDef* def = JavaVirtualMachine::shared().findClass(name ? name : "");
    if (!def) {
        // The exception stays pending, so the caller must clear it before its next guarded call.
        throwJava("java/lang/NoClassDefFoundError", name ? name : "(null)");
        return nullptr;
    }
    return static_cast<jclass>(newLocalRef(std::make_shared<JavaClassData>(def)));
}

// Reads through clazz, so callers first make sure with isLive that the reference still exists.
static JavaClassDef* classOf(jclass clazz) {
    auto* data = clazz ? dynamic_cast<JavaClassData*>(clazz->target.get()) : nullptr;
    return data ? data->def : nullptr;
}

jmethodID JNIEnv::GetStaticMethodID(jclass clazz, const char* name, const char* signature) {
    if (!guard("GetStaticMethodID"))
        return nullptr;
    JavaClassDef* def = isLive(clazz) ? classOf(clazz) : nullptr;
    // A dead or wrong reference is misuse and raises no exception, whereas a missing method below
    // raises NoSuchMethodError.
    if (!def) {
        misuse("GetStaticMethodID", "not a live class reference");
        return nullptr;
    }
    jmethodID method = def->find(name ? name : "", signature ? signature : "", true);
    if (!method)
        throwJava("java/lang/NoSuchMethodError", def->name() + "." + (name ? name : "") + (signature ? signature : ""));
    return method;
}

jmethodID JNIEnv::GetMethodID(jclass clazz, const char* name, const char* signature) {
    if (!guard("GetMethodID"))
        return nullptr;
    JavaClassDef* def = isLive(clazz) ? classOf(clazz) : nullptr;
    if (!def) {
        misuse("GetMethodID", "not a live class reference");
        return nullptr;
    }
    // Looks for instance methods only; a static method of the same name and signature raises
    // NoSuchMethodError.
    jmethodID method = def->find(name ? name : "", signature ? signature : "", false);
    if (!method)
        throwJava("java/lang/NoSuchMethodError", def->name() + "." + (name ? name : "") + (signature ? signature : ""));
    return method;
}

jobject JNIEnv::AllocObject(jclass clazz) {
    if (!guard("AllocObject"))
        return nullptr;
    JavaClassDef* def = isLive(clazz) ? classOf(clazz) : nullptr;
    if (!def) {
        misuse("AllocObject", "not a live class reference");
        return nullptr;
    }
    // No constructor runs; the new object is given just its class name.
    return newLocalRef(std::make_shared<JavaObjectData>(def->name()));
}

// Any mismatch between the signature and the way the method is called is logged as misuse, and the
// body does not run. A body can therefore rely on the number of its arguments and on which of them
// are objects.
JavaValue JNIEnv::invoke(jmethodID method, const JavaObjectPtr& self, char returnKind,
                         const std::vector<JavaValue>& args) {
    Signature signature = parseSignature(method->signature);
    if (!signature.valid) {
        misuse("Call", "unreadable signature " + method->signature);
        return {};
    }
    if (signature.result != returnKind) {
        misuse("Call", method->name + method->signature + " returns " + kindName(signature.result) + ", called as " +
                           kindName(returnKind));
        return {};
    }
    if (signature.parameters.size() != args.size()) {
        misuse("Call", method->name + method->signature + " called with " + std::to_string(args.size()) + " arguments");
        return {};
    }
    for (size_t i = 0; i < args.size(); ++i) {
        bool isObject = std::holds_alternative<JavaObjectPtr>(args[i]);
        // Only objects and non-objects are told apart here: for "(I)V" a string argument is
        // refused, while int and boolean are not distinguished.
        if ((signature.parameters[i] == 'L') != isObject) {
            misuse("Call",
                   method->name + method->signature + ": argument " + std::to_string(i + 1) + " has the wrong type");
            return {};
        }
    }
    JavaValue result = method->body ? method->body(this, self, args) : JavaValue();
    // A call that threw has no result, so whatever the body returned is dropped.
    if (pending_)
        return {};
    return result;
}

JavaValue JNIEnv::callStatic(jclass clazz, jmethodID method, char returnKind, std::vector<JavaValue> args) {
    if (!guard("CallStatic"))
        return {};
    if (!method || !method->isStatic || !isLive(clazz)) {
        misuse("CallStatic", "no static method or no live class reference");
        return {};
    }
    // The ID may have been fetched before the method was hidden, so presence is checked again at
    // the time of the call.
    if (!method->present) {
        throwJava("java/lang/NoSuchMethodError", method->name + method->signature);
        return {};
    }
    return invoke(method, nullptr, returnKind, args);
}

JavaValue JNIEnv::callInstance(jobject self, jmethodID method, char returnKind, std::vector<JavaValue> args) {
    if (!guard("Call"))
        return {};
    if (!method || method->isStatic || !isLive(self)) {
        misuse("Call", "no instance method or no live object reference");
        return {};
    }
    // self->target may be read because isLive accepted the handle above.
    return invoke(method, self->target, returnKind, args);
}

jstring JNIEnv::NewStringUTF(const char* text) {
    // Null text gives a null reference without raising an exception.
    if (!guard("NewStringUTF") || !text)
        return nullptr;
    return static_cast<jstring>(newLocalRef(std::make_shared<JavaStringData>(text)));
}

static JavaStringData* stringOf(jstring text) {
    return text ? dynamic_cast<JavaStringData*>(text->target.get()) : nullptr;
}

jsize JNIEnv::GetStringUTFLength(jstring text) {
    JavaStringData* data = isLive(text) ? stringOf(text) : nullptr;
    if (!guard("GetStringUTFLength") || !data) {
        misuse("GetStringUTFLength", "not a live string reference");
        return 0;
    }
    // Counts bytes, not characters, and leaves out the terminating zero that GetStringUTFChars
    // adds.
    return static_cast<jsize>(data->utf8.size());
}

const char* JNIEnv::GetStringUTFChars(jstring text, jboolean* isCopy) {
    if (!guard("GetStringUTFChars"))
        return nullptr;
    JavaStringData* data = isLive(text) ? stringOf(text) : nullptr;
    if (!data) {
        misuse("GetStringUTFChars", "not a live string reference");
        return nullptr;
    }
    auto buffer = std::make_unique<std::vector<jbyte>>(data->utf8.begin(), data->utf8.end());
    buffer->push_back(0);
    const char* chars = reinterpret_cast<const char*>(buffer->data());
    // Moving the unique_ptr does not move the bytes, so chars stays valid and serves as the key
    // for the release. The environment owns the buffer until then, even if the string reference is
    // deleted earlier.
    pinned_[chars] = std::move(buffer);
    if (isCopy)
        *isCopy = JNI_TRUE;
    return chars;
}

// Erasing the entry frees the buffer; a second release of the same pointer finds nothing and
// counts as misuse.
void JNIEnv::ReleaseStringUTFChars(jstring text, const char* chars) {
    if (pinned_.erase(chars) == 0)
        misuse("ReleaseStringUTFChars", "chars not handed out by GetStringUTFChars");
}

jsize JNIEnv::GetArrayLength(jarray array) {
    auto* data = isLive(array) ? dynamic_cast<JavaByteArrayData*>(array->target.get()) : nullptr;
    if (!guard("GetArrayLength") || !data) {
        misuse("GetArrayLength", "not a live array reference");
        return 0;
    }
    return static_cast<jsize>(data->bytes.size());
}

jbyte* JNIEnv::GetByteArrayElements(jbyteArray array, jboolean* isCopy) {
    if (!guard("GetByteArrayElements"))
        return nullptr;
    auto* data = isLive(array) ? dynamic_cast<JavaByteArrayData*>(array->target.get()) : nullptr;
    if (!data) {
        misuse("GetByteArrayElements", "not a live byte array reference");
        return nullptr;
    }
    // The caller works on a copy, so its changes reach the array only through
    // ReleaseByteArrayElements.
    auto buffer = std::make_unique<std::vector<jbyte>>(data->bytes);
    // A zero-length array still hands out a distinct pointer.
    buffer->reserve(1);
    // Taken after reserve, which may allocate the storage, because this pointer is the key in
    // pinned_.
    jbyte* elements = buffer->data();
    pinned_[elements] = std::move(buffer);
    if (isCopy)
        *isCopy = JNI_TRUE;
    return elements;
}

// Mode 0 copies the bytes back and frees the buffer, JNI_COMMIT copies back and keeps it, and
// JNI_ABORT frees it without copying. If the array reference is gone, the copy is skipped but the
// buffer is still freed.
void JNIEnv::ReleaseByteArrayElements(jbyteArray array, jbyte* elements, jint mode) {
    auto it = pinned_.find(elements);
    if (it == pinned_.end()) {
        misuse("ReleaseByteArrayElements", "elements not handed out by GetByteArrayElements");
        return;
    }
    auto* data = isLive(array) ? dynamic_cast<JavaByteArrayData*>(array->target.get()) : nullptr;
    if (data && mode != JNI_ABORT)
        data->bytes.assign(it->second->begin(), it->second->end());
    if (mode != JNI_COMMIT)
        pinned_.erase(it);
}

void JNIEnv::DeleteLocalRef(jobject ref) {
    if (!ref)
        return;
    for (auto& frame : frames_) {
        for (auto it = frame.begin(); it != frame.end(); ++it) {
            if (it->get() == ref) {
                // Destroys the handle; the object itself lives on while something else shares it.
                // Erasing invalidates the iterator, hence the immediate return.
                frame.erase(it);
                return;
            }
        }
    }
    misuse("DeleteLocalRef", "not a live local reference");
}

jint JNIEnv::PushLocalFrame(jint capacity) {
    frames_.emplace_back();
    // The capacity only reserves space and does not limit the frame.
    frames_.back().reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0);
    return 0;
}

jobject JNIEnv::PopLocalFrame(jobject result) {
    // The bottom frame must stay, or newLocalRef would have nowhere to put a reference.
    if (frames_.size() < 2) {
        misuse("PopLocalFrame", "no frame was pushed");
        return nullptr;
    }
    // The object is taken before the pop, which destroys the handle, and then gets a new reference
    // in the outer frame. A null result stays null.
    JavaObjectPtr kept = isLive(result) ? result->target : nullptr;
    frames_.pop_back();
    return newLocalRef(kept);
}

void JNIEnv::throwJava(const std::string& className, const std::string& message) {
    // The first exception wins, so an error raised during cleanup does not hide the original one.
    if (!pending_)
        pending_ = std::make_shared<JavaThrowableData>(className, message);
}

jint JNIEnv::ThrowNew(jclass clazz, const char* message) {
    JavaClassDef* def = isLive(clazz) ? classOf(clazz) : nullptr;
    if (!def) {
        misuse("ThrowNew", "not a live class reference");
        return -1;
    }
    throwJava(def->name(), message ? message : "");
    return 0;
}

jboolean JNIEnv::ExceptionCheck() { return pending_ ? JNI_TRUE : JNI_FALSE; }

// Gives a new local reference, or null when nothing is pending; the exception remains pending
// until ExceptionClear.
jthrowable JNIEnv::ExceptionOccurred() { return static_cast<jthrowable>(newLocalRef(pending_)); }

// Only logs; the caller still has to clear the exception.
void JNIEnv::ExceptionDescribe() {
    if (auto* throwable = dynamic_cast<JavaThrowableData*>(pending_.get()))
        log("Java exception: %s: %s", throwable->className.c_str(), throwable->message.c_str());
}

// Drops the environment's hold only; a reference from ExceptionOccurred keeps the throwable alive.
void JNIEnv::ExceptionClear() { pending_.reset(); }

} // namespace qoru
