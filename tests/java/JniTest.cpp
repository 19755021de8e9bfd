/*
 * Defines a small Java class in the virtual machine and calls its static methods, both through the
 * raw environment and through JniHelper. The fixture notes the counts of local references and
 * misuses before each test, and expectNothingLeftBehind compares against them afterwards. A test
 * that works with the raw environment therefore has to delete its references and clear its
 * exceptions itself before that check.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/java/JniHelper.h"

using namespace qoru;

namespace {

constexpr const char* probeClass = "test/Probe";

// A small Java class whose static methods answer in every shape the game calls.
class JniTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaClassDef& probe = JavaVirtualMachine::shared().defineClass(probeClass);
        probe.defineMethod("isOn", "()Z", true,
                           [](JNIEnv*, const JavaObjectPtr&, const auto&) -> JavaValue { return true; });
        probe.defineMethod("twice", "(I)I", true, [](JNIEnv*, const JavaObjectPtr&, const auto& args) -> JavaValue {
            return std::get<jint>(args[0]) * 2;
        });
        probe.defineMethod("name", "()Ljava/lang/String;", true,
                           [](JNIEnv*, const JavaObjectPtr&, const auto&) -> JavaValue {
                               return std::make_shared<JavaStringData>("殿下");
                           });
        // The lambda writes into this fixture, so it must not be called once the test object is
        // gone; each SetUp defines the method anew.
        probe.defineMethod("remember", "(I)V", true,
                           [this](JNIEnv*, const JavaObjectPtr&, const auto& args) -> JavaValue {
                               remembered = std::get<jint>(args[0]);
                               return {};
                           });
        // Throws and still returns true, so a caller that looked only at the value would take the
        // failure for a yes.
        probe.defineMethod("fail", "()Z", true, [](JNIEnv* env, const JavaObjectPtr&, const auto&) -> JavaValue {
            env->throwJava("java/lang/IllegalStateException", "not ready");
            return true;
        });
        // The baselines are taken after the class is defined, so the definition itself cannot
        // count against a test.
        env = JniHelper::getEnv();
        referencesBefore = env->localReferenceCount();
        misusesBefore = env->misuseCount();
    }

    // References and misuses are compared with their counts from SetUp, pinned buffers with plain
    // zero, since no test holds one across this check.
    void expectNothingLeftBehind() {
        EXPECT_EQ(env->localReferenceCount(), referencesBefore);
        EXPECT_EQ(env->pinnedBufferCount(), 0);
        EXPECT_EQ(env->misuseCount(), misusesBefore);
        EXPECT_FALSE(env->ExceptionCheck());
    }

    JNIEnv* env = nullptr;
    int referencesBefore = 0;
    int misusesBefore = 0;
    int remembered = 0;
};

TEST_F(JniTest, FoundStaticMethodIsCalledAndReturnsItsValue) {
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, probeClass, "twice", "(I)I"));
    EXPECT_EQ(info.env->CallStaticIntMethod(info.classID, info.methodID, 21), 42);
    // getStaticMethodInfo hands out a local reference to the class. It has to be released before
    // info is filled again, or the handle is overwritten and the reference can no longer be
    // deleted.
    info.env->DeleteLocalRef(info.classID);

    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, probeClass, "name", "()Ljava/lang/String;"));
    auto text = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    EXPECT_EQ(JniHelper::jstring2string(text), "殿下");
    info.env->DeleteLocalRef(text);
    info.env->DeleteLocalRef(info.classID);

    EXPECT_EQ(JniHelper::callStaticBooleanMethod(probeClass, "isOn", "()Z"), true);
    EXPECT_EQ(JniHelper::callStaticIntMethod(probeClass, "twice", "(I)I", 7), 14);
    EXPECT_EQ(JniHelper::callStaticStringMethod(probeClass, "name", "()Ljava/lang/String;"), "殿下");
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(probeClass, "remember", "(I)V", 5));
    EXPECT_EQ(remembered, 5);
    expectNothingLeftBehind();
}

struct Missing {
    const char* className;
    const char* method;
    const char* signature;
};

// gtest finds this function by argument-dependent lookup and prints a failing case readably, for
// example as test/Probe.twice()I, instead of as raw bytes.
void PrintTo(const Missing& value, std::ostream* out) {
    *out << value.className << "." << value.method << value.signature;
}

class MissingMethod : public JniTest, public ::testing::WithParamInterface<Missing> {};

// The three ways in report the same failure differently: false from the lookup, nullopt from the
// call with a result, false from the void call.
TEST_P(MissingMethod, IsReportedAsMissingAndLeavesNothingBehind) {
    const Missing& missing = GetParam();
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, missing.className, missing.method, missing.signature));
    EXPECT_EQ(JniHelper::callStaticIntMethod(missing.className, missing.method, missing.signature), std::nullopt);
    EXPECT_FALSE(JniHelper::callStaticVoidMethod(missing.className, missing.method, missing.signature));
    expectNothingLeftBehind();
}

// Each case lacks something else: the method name, the signature (twice exists, but as (I)I), or
// the whole class.
INSTANTIATE_TEST_SUITE_P(Jni, MissingMethod,
                         ::testing::Values(Missing{probeClass, "absent", "()I"}, Missing{probeClass, "twice", "()I"},
                                           Missing{"test/NoSuchClass", "twice", "(I)I"}));

TEST_F(JniTest, CarefulCallsLeaveNoLocalReferenceWhereCarelessOnesAreCounted) {
    // One reference lost per call would add up to 4000 by the end of this loop.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(JniHelper::callStaticStringMethod(probeClass, "name", "()Ljava/lang/String;"), "殿下");
        ASSERT_EQ(JniHelper::callStaticIntMethod(probeClass, "twice", "(I)I", i), 2 * i);
    }
    expectNothingLeftBehind();

    // A caller that forgets the class reference and the returned string leaves two behind.
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, probeClass, "name", "()Ljava/lang/String;"));
    jobject forgotten = info.env->CallStaticObjectMethod(info.classID, info.methodID);
    EXPECT_EQ(env->localReferenceCount(), referencesBefore + 2);
    env->DeleteLocalRef(forgotten);
    env->DeleteLocalRef(info.classID);
    expectNothingLeftBehind();
}

TEST_F(JniTest, PendingExceptionIsClearedAndLogged) {
    LogCapture log;
    // The Java method did return true, but the exception it threw turns the result into nullopt.
    EXPECT_EQ(JniHelper::callStaticBooleanMethod(probeClass, "fail", "()Z"), std::nullopt);
    EXPECT_TRUE(log.contains("java/lang/IllegalStateException: not ready"));
    // The environment is usable again at once.
    EXPECT_EQ(JniHelper::callStaticIntMethod(probeClass, "twice", "(I)I", 2), 4);
    expectNothingLeftBehind();
}

TEST_F(JniTest, CallWithAnExceptionPendingIsCaughtAsMisuse) {
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, probeClass, "fail", "()Z"));
    // Called on the raw environment, which leaves the exception pending. JniHelper would have
    // cleared it, and the misuse below could not be provoked.
    info.env->CallStaticBooleanMethod(info.classID, info.methodID);
    LogCapture log;
    EXPECT_EQ(info.env->FindClass(probeClass), nullptr);
    EXPECT_EQ(env->misuseCount(), misusesBefore + 1);
    EXPECT_TRUE(log.contains("pending java/lang/IllegalStateException"));
    // Without this the final check would still find the exception pending.
    info.env->ExceptionClear();
    info.env->DeleteLocalRef(info.classID);
    // The misuse was provoked on purpose, so the baseline moves up with it and the last check
    // covers only what is left behind.
    misusesBefore = env->misuseCount();
    expectNothingLeftBehind();
}

TEST_F(JniTest, StringBytesComeBackAsUtf8ThroughGetBytes) {
    for (const char* text : {"殿下的礼物", ""}) {
        jclass stringClass = env->FindClass("java/lang/String");
        jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
        ASSERT_NE(getBytes, nullptr);
        jstring charset = env->NewStringUTF("UTF-8");
        jstring value = env->NewStringUTF(text);
        // This is the Java call value.getBytes(charset). Each of these Chinese characters takes
        // three bytes in UTF-8, so the five of the first text come back as 15 bytes.
        auto bytes = static_cast<jbyteArray>(env->CallObjectMethod(value, getBytes, charset));
        jsize length = env->GetArrayLength(bytes);
        jbyte* elements = env->GetByteArrayElements(bytes, nullptr);
        // A Java byte array has no terminating zero, so the string must be built with the array's
        // length.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(elements), static_cast<size_t>(length)), text);
        // Mode 0 copies the elements back and frees the buffer; the pinned buffer check at the end
        // depends on this release.
        env->ReleaseByteArrayElements(bytes, elements, 0);
        // Each round makes four local references, so without this loop the two rounds would leave
        // eight behind.
        for (jobject ref : {static_cast<jobject>(bytes), static_cast<jobject>(value), static_cast<jobject>(charset),
                            static_cast<jobject>(stringClass)})
            env->DeleteLocalRef(ref);
    }
    expectNothingLeftBehind();
}

} // namespace
