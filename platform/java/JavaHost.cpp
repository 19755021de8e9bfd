/*
 * Plays the Java side of the app: each host method is a C++ body registered with the virtual
 * machine, and it runs on the thread of the game's call. A body first goes through enter, which
 * records the call and may raise a configured exception, and then answers from the overrides or
 * the settings. Answers that come later, such as payment, video and gift results, are queued by
 * schedule and run one at a time on a single worker thread. One mutex guards the state these
 * threads share, and it is released before a native is called.
 */
#include "platform/java/JavaHost.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/Value.h"
#include "platform/engine/FileUtils.h"
#include "platform/java/JavaNatives.h"

namespace qoru {

namespace {

// A missing first argument, or one that is not an int, reads as 0.
jint intArgument(const std::vector<JavaValue>& args) {
    return !args.empty() && std::holds_alternative<jint>(args[0]) ? std::get<jint>(args[0]) : 0;
}

// Accepts 1 to 32 letters or digits. The code becomes the last part of a settings key, so a dot or
// a space must not get through.
bool isCodeText(const std::string& code) {
    if (code.empty() || code.size() > 32)
        return false;
    // The parameter is unsigned char because isalnum is undefined for negative values, which a
    // plain char may hold.
    return std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// "type,amount" with two decimal integers.
std::optional<std::pair<int, int>> parseGift(const std::string& text) {
    // "3,50" gives (3, 50). "3," fails because no digit follows the comma, and "3,50,1" fails
    // because the second number stops at the next comma.
    size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    std::string typeText = text.substr(0, comma);
    std::string amountText = text.substr(comma + 1);
    long type = std::strtol(typeText.c_str(), &end, 10);
    // The first test catches text without a number, the second catches characters left over after
    // it.
    if (end == typeText.c_str() || *end != '\0')
        return std::nullopt;
    long amount = std::strtol(amountText.c_str(), &end, 10);
    if (end == amountText.c_str() || *end != '\0')
        return std::nullopt;
    return std::make_pair(static_cast<int>(type), static_cast<int>(amount));
}

} // namespace

JavaHost& JavaHost::shared() {
    static JavaHost host;
    return host;
}

JavaHost::JavaHost() {
    // Creating the virtual machine inside this constructor makes its static object complete first,
    // so it is destroyed after the host.
    JavaVirtualMachine::shared();
    install();
}

JavaHost::~JavaHost() {
    {
        // With stopping_ set, schedule takes no further jobs. Queued jobs are dropped, while one
        // already running is allowed to finish.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    // The thread may be asleep until a distant due time; the wake-up makes it look at stopping_
    // again. The join stays outside the lock because the thread needs the mutex to leave its wait.
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Registers a static method and remembers its signature, so removeMethod and restoreMethod can
// find it by name alone. The map holds one signature per name, so an overload would replace the
// earlier entry.
void JavaHost::define(const char* name, const char* signature, JavaMethodBody body) {
    signatures_[name] = signature;
    JavaVirtualMachine::shared().defineClass(className).defineMethod(name, signature, true, std::move(body));
}

// The four helpers cover methods without arguments whose bodies differ only in name and result
// type. They capture the name as a bare pointer, so it must outlive the method; the string
// literals passed here do.
void JavaHost::install() {
    using Args = const std::vector<JavaValue>&;
    auto switchMethod = [this](const char* name) {
        define(name, "()Z", [this, name](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
            // When enter returns false an exception is pending, and the empty value is only a
            // placeholder that the virtual machine discards.
            if (!enter(env, name, std::nullopt))
                return {};
            return boolValue(name);
        });
    };
    auto intMethod = [this](const char* name) {
        define(name, "()I", [this, name](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
            if (!enter(env, name, std::nullopt))
                return {};
            return static_cast<jint>(intValue(name, 0));
        });
    };
    auto stringMethod = [this](const char* name) {
        define(name, "()Ljava/lang/String;", [this, name](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
            if (!enter(env, name, std::nullopt))
                return {};
            return std::make_shared<JavaStringData>(value(name));
        });
    };
    auto viewMethod = [this](const char* name, const char* view) {
        define(name, "()V", [this, name, view](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
            if (enter(env, name, std::nullopt))
                log("Java: opened the %s view", view);
            return {};
        });
    };

    // Each name is both the Java method and the key its value is looked up under.
    for (const char* name :
         {"c2d_iapTimeControl", "c2d_canShowFestivalPromotion", "c2d_canShowTVAd", "c2d_isGameExitAlert",
          "c2d_canSharePic", "c2d_canShowMoreGame", "c2d_canShowDuiHuanMa", "c2d_enableAnnounce",
          "c2d_canGetDailReward", "c2d_canShowFriendsSystem", "c2d_canShowNewGiftBag"})
        switchMethod(name);
    intMethod("c2d_getMobileType");
    intMethod("getLanguage");
    for (const char* name :
         {"c2d_getPhoneMessage", "c2d_get_game_version", "c2d_get_umeng_channel", "c2d_get_game_code"})
        stringMethod(name);
    viewMethod("c2d_showMailView", "mail");
    viewMethod("c2d_showWeiBoView", "social network");
    viewMethod("c2d_showMoreGames", "more games");
    viewMethod("c2d_showAnnounceUrl", "announcement");

    define("c2d_switch", "(I)Z", [this](JNIEnv* env, const JavaObjectPtr&, Args args) -> JavaValue {
        int item = intArgument(args);
        if (!enter(env, "c2d_switch", item))
            return {};
        // Item 7 is looked up as "c2d_switch.7", which is "java.c2d_switch.7" in the settings.
        return boolValue("c2d_switch." + std::to_string(item));
    });
    define("c2d_getintPrice", "(I)I", [this](JNIEnv* env, const JavaObjectPtr&, Args args) -> JavaValue {
        int product = intArgument(args);
        if (!enter(env, "c2d_getintPrice", product))
            return {};
        return static_cast<jint>(intValue("c2d_getintPrice." + std::to_string(product), 0));
    });
    define("c2d_pay", "(I)V", [this](JNIEnv* env, const JavaObjectPtr&, Args args) -> JavaValue {
        int product = intArgument(args);
        if (enter(env, "c2d_pay", product))
            startPayment(product);
        return {};
    });
    define("c2d_showTVAd", "()V", [this](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
        if (!enter(env, "c2d_showTVAd", std::nullopt))
            return {};
        double seconds = secondsValue("video.seconds", 3.0);
        log("Java: playing a rewarded video of %.1f s", seconds);
        // The call returns to the game at once; the callback comes from the worker thread when the
        // time is up.
        schedule(seconds, [] { JavaNatives::tvCallBack(); });
        return {};
    });
    define("c2d_sharepic", "(I)V", [this](JNIEnv* env, const JavaObjectPtr&, Args args) -> JavaValue {
        int picture = intArgument(args);
        if (!enter(env, "c2d_sharepic", picture))
            return {};
        // The album hands over the screenshot it wrote into the writable folder.
        std::string path = FileUtils::getInstance()->getWritablePath() + "screenShot.png";
        std::error_code error;
        // The error_code overload reports a missing file without throwing, so sharing goes on and
        // only the log line differs.
        auto size = std::filesystem::file_size(path, error);
        if (error)
            log("Java: shared picture %d, but %s is missing", picture, path.c_str());
        else
            log("Java: shared picture %d: %s (%llu bytes)", picture, path.c_str(),
                static_cast<unsigned long long>(size));
        return {};
    });
    define("c2d_shareLink", "()V", [this](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
        if (enter(env, "c2d_shareLink", std::nullopt))
            log("Java: shared link %s", value("share.link").c_str());
        return {};
    });
    define("c2d_egg", "()V", [this](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
        if (!enter(env, "c2d_egg", std::nullopt))
            return {};
        // Locking here works because enter has already released the mutex, which is not recursive.
        std::lock_guard lock(mutex_);
        giftDialogOpen_ = true;
        log("Java: the gift-code dialog is open");
        return {};
    });
    define("c2d_exitGame", "()V", [this](JNIEnv* env, const JavaObjectPtr&, Args) -> JavaValue {
        if (!enter(env, "c2d_exitGame", std::nullopt))
            return {};
        std::lock_guard lock(mutex_);
        exitRequested_ = true;
        log("Java: the app is asked to exit");
        return {};
    });
}

// The call is recorded before the check for an exception, so callCount includes calls that threw.
bool JavaHost::enter(JNIEnv* env, const std::string& name, std::optional<int> argument) {
    std::string exception;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({name, argument});
        if (auto it = throwing_.find(name); it != throwing_.end())
            exception = it->second;
    }
    if (exception.empty())
        return true;
    // Thrown after the lock is gone; the exception belongs to the calling thread's environment,
    // not to the host's shared state.
    env->throwJava(exception, name + " failed");
    return false;
}

// An override wins even when it is empty: setting a key to "" hides the stored setting, and
// intValue and secondsValue then use their fallbacks. Callers must not hold mutex_, since it is
// locked here.
std::string JavaHost::value(const std::string& key) const {
    {
        std::lock_guard lock(mutex_);
        if (auto it = overrides_.find(key); it != overrides_.end())
            return it->second;
    }
    return Settings::shared().getString("java." + key);
}

bool JavaHost::boolValue(const std::string& key) const {
    std::string text = value(key);
    // The match is exact and case-sensitive, so "True", an empty text or an unknown word counts as
    // off.
    return text == "1" || text == "true" || text == "yes" || text == "on";
}

int JavaHost::intValue(const std::string& key, int fallback) const {
    std::string text = value(key);
    // Only an empty text gives the fallback; a stored "0" is not empty and is converted.
    return text.empty() ? fallback : textToInt(text);
}

double JavaHost::secondsValue(const std::string& key, double fallback) const {
    std::string text = value(key);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    // Text without a leading number, a negative value, NaN and anything from 3600 up give the
    // fallback. Trailing text is ignored, so "2.5s" gives 2.5.
    return end != text.c_str() && seconds >= 0 && seconds < 3600 ? seconds : fallback;
}

void JavaHost::set(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    overrides_[key] = value;
}

// Only the method's present flag changes, so its body and the IDs already handed out survive until
// restoreMethod. Unknown names are ignored.
void JavaHost::removeMethod(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (auto it = signatures_.find(name); it != signatures_.end())
        JavaVirtualMachine::shared().defineClass(className).setPresent(name, it->second, false);
}

void JavaHost::restoreMethod(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (auto it = signatures_.find(name); it != signatures_.end())
        JavaVirtualMachine::shared().defineClass(className).setPresent(name, it->second, true);
}

// The setting is read in enter, so it takes effect from the next call of the method.
void JavaHost::throwFrom(const std::string& name, const std::string& exceptionClass) {
    std::lock_guard lock(mutex_);
    if (exceptionClass.empty())
        throwing_.erase(name);
    else
        throwing_[name] = exceptionClass;
}

// The wait releases the mutex, which lets a running job take it and finish. Never call this from a
// job: it would wait for itself.
void JavaHost::reset() {
    std::unique_lock lock(mutex_);
    jobs_.clear();
    // A job already running finishes first, so nothing of the old state arrives afterwards.
    idle_.wait(lock, [this] { return !running_; });
    overrides_.clear();
    throwing_.clear();
    calls_.clear();
    pendingPayments_.clear();
    usedCodes_.clear();
    giftDialogOpen_ = false;
    exitRequested_ = false;
    JavaVirtualMachine::shared().defineClass(className).setAllPresent();
}

std::vector<JavaCall> JavaHost::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int JavaHost::callCount(const std::string& method) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const JavaCall& call) { return call.method == method; }));
}

void JavaHost::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::vector<int> JavaHost::pendingPayments() const {
    std::lock_guard lock(mutex_);
    return pendingPayments_;
}

// The product must be pending before its answer is scheduled. With a delay of 0 the worker could
// otherwise run first, find nothing pending and drop the answer.
void JavaHost::startPayment(int product) {
    std::string answer = value("pay.answer");
    double seconds = secondsValue("pay.seconds", 1.0);
    {
        std::lock_guard lock(mutex_);
        pendingPayments_.push_back(product);
    }
    log("Java: payment of product %d started", product);
    // Any other text, "ask" and empty included, leaves the product in the list until answerPayment
    // takes it.
    if (answer == "succeed" || answer == "fail") {
        bool succeed = answer == "succeed";
        schedule(seconds, [this, product, succeed] { deliverPayment(product, succeed, true); });
    }
}

// Timed answers pass onlyIfPending, so one that answerPayment has overtaken is dropped.
// answerPayment has removed the entry itself and passes false. With product 5 pending twice, each
// timed answer removes one entry.
void JavaHost::deliverPayment(int product, bool succeed, bool onlyIfPending) {
    if (onlyIfPending) {
        std::lock_guard lock(mutex_);
        auto it = std::find(pendingPayments_.begin(), pendingPayments_.end(), product);
        if (it == pendingPayments_.end())
            return;
        pendingPayments_.erase(it);
    }
    log("Java: payment of product %d %s", product, succeed ? "succeeded" : "failed");
    // The lock is no longer held here, so a native may call back into the host, for example to
    // start another payment. Only the success callback carries the product.
    if (succeed)
        JavaNatives::cpay(product);
    else
        JavaNatives::payUICallBack();
}

bool JavaHost::answerPayment(bool succeed) {
    int product = 0;
    {
        std::lock_guard lock(mutex_);
        if (pendingPayments_.empty()) {
            log("Java: no payment is waiting for an answer");
            return false;
        }
        // The entry is taken on the caller's thread, so two quick calls answer two different
        // payments even before the first is delivered.
        product = pendingPayments_.front();
        pendingPayments_.erase(pendingPayments_.begin());
    }
    // schedule locks the mutex itself, so it is called after the block above has ended.
    schedule(0, [this, product, succeed] { deliverPayment(product, succeed, false); });
    return true;
}

bool JavaHost::isGiftDialogOpen() const {
    std::lock_guard lock(mutex_);
    return giftDialogOpen_;
}

void JavaHost::closeGiftDialog() {
    std::lock_guard lock(mutex_);
    giftDialogOpen_ = false;
}

bool JavaHost::enterGiftCode(const std::string& code) {
    {
        std::lock_guard lock(mutex_);
        if (!giftDialogOpen_) {
            log("Java: no gift-code dialog is open");
            return false;
        }
        // The dialog closes before the code is checked, so after a rejected code the game has to
        // open it again through c2d_egg.
        giftDialogOpen_ = false;
    }
    // value takes the mutex itself, so this lookup has to sit between the two locked blocks. Text
    // that is not a plausible code is never looked up.
    std::optional<std::pair<int, int>> gift = isCodeText(code) ? parseGift(value("giftcode." + code)) : std::nullopt;
    {
        std::lock_guard lock(mutex_);
        // insert reports false for a code redeemed before. Only a code with a readable gift is
        // marked as used, so one rejected for lack of a setting can still work later.
        if (gift && !usedCodes_.insert(code).second)
            gift.reset();
    }
    // The code itself stays out of the log: it is worth something.
    if (!gift) {
        log("Java: gift code rejected");
        return false;
    }
    log("Java: gift code accepted (type %d, amount %d)", gift->first, gift->second);
    // A delay of 0 still moves the callback to the worker thread instead of running it inside this
    // call.
    schedule(0, [type = gift->first, amount = gift->second] { JavaNatives::egg(type, amount); });
    return true;
}

bool JavaHost::exitRequested() const {
    std::lock_guard lock(mutex_);
    return exitRequested_;
}

void JavaHost::schedule(double seconds, std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    auto due = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    // The growing order number keeps jobs with the same due time in the order they were scheduled.
    jobs_.push_back({due, nextOrder_++, std::move(job)});
    // The thread starts with the first job. It needs the mutex held here, so it cannot look at the
    // list before this function returns.
    if (!thread_.joinable())
        thread_ = std::thread([this] { runJavaThread(); });
    // Needed even when the thread is already sleeping towards a job: if it waits for a video due
    // in 3 s, a payment due in 1 s must shorten that sleep.
    wake_.notify_all();
}

// Holds the mutex except while waiting or running a job. Each pass chooses the next job afresh,
// because the list can change whenever the lock is released.
void JavaHost::runJavaThread() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        // A copy: the list may grow while this thread waits.
        auto due = next->due;
        if (due > std::chrono::steady_clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        // The work is moved out before its entry is erased, since erasing destroys the entry.
        std::function<void()> work = std::move(next->work);
        jobs_.erase(next);
        // Set before the lock is released. Otherwise waitUntilIdle could see an empty list and
        // report idle while the last job still runs.
        running_ = true;
        lock.unlock();
        work();
        lock.lock();
        running_ = false;
        idle_.notify_all();
    }
}

// Jobs due in the future count as work, so a limit of 1 s fails while a video still has 3 s to go.
// If nothing is queued or running it returns true at once.
bool JavaHost::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return jobs_.empty() && !running_; });
}

} // namespace qoru
