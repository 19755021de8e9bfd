#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/Jni.h"

namespace qoru {

// One call the game made into the host class.
struct JavaCall {
    std::string method;
    std::optional<int> argument;
};

// The app's Java side: the host class "com/plovex/Plovex" with its static methods, living in the
// simulated virtual machine, and a Java thread of its own on which it answers later through the
// natives of com.plovex.Base (JavaNatives).
//
// Switches and device data come from the settings under "java.<method name>" ("java.c2d_switch.<i>"
// and "java.c2d_getintPrice.<product>" for the methods that take an int). A payment is answered
// after "java.pay.seconds" as "java.pay.answer" says: "succeed", "fail", or "ask" (the default: it
// waits for answerPayment). A rewarded video ends after "java.video.seconds". The gift-code dialog
// takes a code through enterGiftCode; a code is valid when "java.giftcode.<code>" holds
// "type,amount", and each one redeems once. Sharing and the host's views are written to the log.
class JavaHost {
public:
    static constexpr const char* className = "com/plovex/Plovex";

    // The host class is installed in the virtual machine on first use.
    static JavaHost& shared();
    ~JavaHost();

    // Control, for tests and the host program's terminal. Values set here win over the settings;
    // keys are the settings' keys without "java.".
    void set(const std::string& key, const std::string& value);
    // Takes a method away, as an older host would lack it; restore puts it back.
    void removeMethod(const std::string& name);
    void restoreMethod(const std::string& name);
    // The method throws the named exception on every call until cleared with an empty class name.
    void throwFrom(const std::string& name, const std::string& exceptionClass);
    // Back to the installed state: every method present, no overrides, calls and answers forgotten.
    // Answers not yet delivered are dropped.
    void reset();

    std::vector<JavaCall> calls() const;
    int callCount(const std::string& method) const;
    void clearCalls();

    // Payments started and not yet answered, oldest first.
    std::vector<int> pendingPayments() const;
    // Answers the oldest pending payment on the Java thread; false when none is pending.
    bool answerPayment(bool succeed);
    bool isGiftDialogOpen() const;
    // Types a code into the open dialog and closes it; a valid code is answered with the gift
    // callback on the Java thread. False when no dialog is open or the code is not valid.
    bool enterGiftCode(const std::string& code);
    void closeGiftDialog();
    bool exitRequested() const;

    // Waits until the Java thread has delivered everything it has to deliver; false on time-out.
    bool waitUntilIdle(std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    JavaHost();
    void install();
    void define(const char* name, const char* signature, JavaMethodBody body);
    // Records the call; false when the method is set to throw (the exception is then pending).
    bool enter(JNIEnv* env, const std::string& name, std::optional<int> argument);
    std::string value(const std::string& key) const;
    bool boolValue(const std::string& key) const;
    int intValue(const std::string& key, int fallback) const;
    double secondsValue(const std::string& key, double fallback) const;

    void startPayment(int product);
    void deliverPayment(int product, bool succeed, bool onlyIfPending);
    void schedule(double seconds, std::function<void()> job);
    void runJavaThread();

    struct Job {
        std::chrono::steady_clock::time_point due;
        uint64_t order;
        std::function<void()> work;
    };

    mutable std::mutex mutex_;
    std::map<std::string, std::string> overrides_;
    std::map<std::string, std::string> throwing_;
    std::map<std::string, std::string> signatures_;
    std::vector<JavaCall> calls_;
    std::vector<int> pendingPayments_;
    std::set<std::string> usedCodes_;
    bool giftDialogOpen_ = false;
    bool exitRequested_ = false;

    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Job> jobs_;
    uint64_t nextOrder_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qoru
