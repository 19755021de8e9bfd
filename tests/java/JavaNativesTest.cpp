/*
 * Follows a payment from a static Java call to JavaHost, through the native table set with
 * JavaNatives::install, and on to the frame loop. The native runs on another thread and only
 * queues its work, which waits until TaskQueue::runPending. Host, native table and queue are
 * shared by the process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "JavaTestNatives.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/TaskQueue.h"
#include "platform/java/JavaHost.h"
#include "platform/java/JniHelper.h"

using namespace qoru;

namespace {

// The shape the game's natives take: copy the arguments, hand the work to the frame loop.
std::atomic<int> grantedProduct{0};
std::thread::id nativeThread;
std::thread::id workThread;

void handingOverCpay(JNIEnv*, jobject, jint product) {
    nativeThread = std::this_thread::get_id();
    runOnFrameLoop([product] {
        workThread = std::this_thread::get_id();
        grantedProduct = product;
    });
}

class JavaNativesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().clear();
        JavaHost::shared().reset();
        TaskQueue::shared().clear();
    }
    void TearDown() override {
        JavaHost::shared().reset();
        // Puts the exported table back, because both tests replace it for the whole process.
        JavaNatives::install(JavaNatives::exported());
        TaskQueue::shared().clear();
    }
};

TEST_F(JavaNativesTest, CallbackFromTheJavaThreadRunsItsWorkOnTheFrameLoop) {
    BaseNatives natives;
    natives.cpay = handingOverCpay;
    JavaNatives::install(natives);

    JniHelper::callStaticVoidMethod(JavaHost::className, "c2d_pay", "(I)V", 4);
    ASSERT_TRUE(JavaHost::shared().answerPayment(true));
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    EXPECT_NE(nativeThread, std::this_thread::get_id());
    // The host is idle, so the native has already run; the 0 shows that its work is still queued.
    EXPECT_EQ(grantedProduct, 0);

    // One frame of the loop.
    TaskQueue::shared().runPending();
    EXPECT_EQ(grantedProduct, 4);
    EXPECT_EQ(workThread, std::this_thread::get_id());
}

TEST_F(JavaNativesTest, AbsentNativeIsLoggedAndDropped) {
    JavaNatives::install(BaseNatives{});
    LogCapture log;
    JavaHost::shared().set("video.seconds", "0");
    JniHelper::callStaticVoidMethod(JavaHost::className, "c2d_showTVAd", "()V");
    ASSERT_TRUE(JavaHost::shared().waitUntilIdle());
    EXPECT_TRUE(log.contains("Java_com_plovex_Base_cTvCallBack is not linked"));
}

} // namespace
