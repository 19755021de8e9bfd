/*
 * Connects the game with its Java host in both directions. Outgoing calls look up a static Java
 * method by name and signature, run it, clear any exception and release the class reference,
 * falling back to a fixed value when a step fails. Incoming calls are exported natives that queue
 * work for the frame loop, where payments and gift codes are turned into goods from one product
 * table. That work changes the shared player profile, announces the change through custom events
 * and saves it. Payments and most pack codes meet in grantContents, so a change there affects
 * both.
 */
#include "bridge/Plovex_android.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/java/JavaNatives.h"
#include "platform/java/JniHelper.h"

using qoru::JniHelper;
using qoru::JniMethodInfo;

namespace {

constexpr const char* hostClass = "com/plovex/Plovex";

// Writes the first trace, then finds the method; a missing one writes its own trace. A null trace is
// none.
bool findHostMethod(JniMethodInfo& info, const char* name, const char* signature, const char* firstTrace,
                    const char* missingTrace) {
    if (firstTrace)
        qoru::log("%s", firstTrace);
    // On success info holds a local class reference, and the caller owes a finishHostCall to give
    // it back. After false the callers simply leave.
    if (JniHelper::getStaticMethodInfo(info, hostClass, name, signature))
        return true;
    if (missingTrace)
        qoru::log("%s", missingTrace);
    return false;
}

// Drops the class reference and clears what the call threw; false when it threw.
bool finishHostCall(JniMethodInfo& info, const char* name) {
    // Comes first because JNI permits only a few calls while an exception is pending.
    bool threw = JniHelper::clearException(info.env);
    if (threw)
        qoru::log("%s threw on the Java side; it counts as switched off", name);
    info.env->DeleteLocalRef(info.classID);
    info.classID = nullptr;
    return !threw;
}

// The arguments travel as C varargs, which nobody checks against the signature: "(I)V" needs
// exactly one int. Since nothing is returned, the caller cannot tell a missing method from one
// that ran.
template <class... Args>
void callVoid(const char* name, const char* signature, const char* firstTrace, const char* missingTrace, Args... args) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, signature, firstTrace, missingTrace))
        return;
    info.env->CallStaticVoidMethod(info.classID, info.methodID, args...);
    finishHostCall(info, name);
}

template <class... Args>
bool callBool(const char* name, const char* signature, const char* firstTrace, const char* missingTrace, Args... args) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, signature, firstTrace, missingTrace))
        return false;
    bool result = info.env->CallStaticBooleanMethod(info.classID, info.methodID, args...) != qoru::JNI_FALSE;
    // finishHostCall has to stand on the left. With the operands swapped, a false result would
    // skip it, leaking the class reference and leaving an exception pending.
    return finishHostCall(info, name) && result;
}

// The fallback serves both a missing method and one that threw, so with a fallback of 0 a failure
// looks like a real answer of 0.
template <class... Args>
int callInt(const char* name, const char* signature, const char* firstTrace, const char* missingTrace, int fallback,
            Args... args) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, signature, firstTrace, missingTrace))
        return fallback;
    int result = info.env->CallStaticIntMethod(info.classID, info.methodID, args...);
    return finishHostCall(info, name) ? result : fallback;
}

// Fits only Java methods that take no argument and return a String, since the signature is fixed.
// A null from Java ends as "" through jstring2str.
std::string callString(const char* name, const char* firstTrace, const char* missingTrace) {
    JniMethodInfo info;
    if (!findHostMethod(info, name, "()Ljava/lang/String;", firstTrace, missingTrace))
        return "";
    auto text = static_cast<qoru::jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
    // The text is read only when the call did not throw: no call may be made while an exception is pending.
    bool ok = finishHostCall(info, name);
    std::string result = ok ? jstring2str(info.env, text) : "";
    // A second local reference besides the class; finishHostCall does not know about it.
    if (text)
        info.env->DeleteLocalRef(text);
    return result;
}

} // namespace

// Asks Java for the bytes because JNI's own GetStringUTFChars gives modified UTF-8, where a
// character outside the basic plane, such as an emoji, becomes two encoded surrogates. Each step
// runs only if the one before it delivered, and the local references made here are dropped at the
// end.
std::string jstring2str(qoru::JNIEnv* env, qoru::jstring text) {
    if (!env || !text)
        return "";
    std::string result;
    qoru::jclass stringClass = env->FindClass("java/lang/String");
    qoru::jmethodID getBytes =
        stringClass ? env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B") : nullptr;
    if (getBytes) {
        qoru::jstring charset = env->NewStringUTF("UTF-8");
        auto bytes = static_cast<qoru::jbyteArray>(env->CallObjectMethod(text, getBytes, charset));
        // The exception check stands first, so bytes is looked at only after a call that did not
        // throw.
        if (!JniHelper::clearException(env) && bytes) {
            qoru::jsize length = env->GetArrayLength(bytes);
            qoru::jbyte* elements = env->GetByteArrayElements(bytes, nullptr);
            if (elements) {
                std::vector<char> buffer(elements, elements + length);
                // A Java array has no terminator, and the assignment from buffer.data() reads up
                // to one; without this zero it would run past the buffer. For an array of length 0
                // the buffer holds just this zero and the result is "".
                buffer.push_back('\0');
                env->ReleaseByteArrayElements(bytes, elements, 0);
                result = buffer.data();
            }
        }
        if (bytes)
            env->DeleteLocalRef(bytes);
        env->DeleteLocalRef(charset);
    }
    // Catches what a failed class or method lookup, or a failed GetByteArrayElements, leaves
    // pending. An exception from getBytes itself was cleared above and does not reach this trace.
    if (JniHelper::clearException(env))
        qoru::log("jstring2str: the Java string could not be read");
    if (stringClass)
        env->DeleteLocalRef(stringClass);
    return result;
}

void Plovex_android::IAPbuy(int product) { callVoid("c2d_pay", "(I)V", "c2d_pay", "c2d_pay 此函数不存在", product); }

// A failed call gives 0, and grantPayment then adds nothing to the money total for a product
// without a fixed price.
int Plovex_android::c2d_getintPrice(int product) {
    return callInt("c2d_getintPrice", "(I)I", "In c2d_getintPrice", "c2d_getintPrice 此函数不存在", 0, product);
}

bool Plovex_android::c2d_iapTimeControl() {
    return callBool("c2d_iapTimeControl", "()Z", "In c2d_iapTimeControl", "c2d_iapTimeControl 此函数不存在");
}

bool Plovex_android::c2d_canShowFestivalPromotion() {
    return callBool("c2d_canShowFestivalPromotion", "()Z", "In c2d_canShowFestivalPromotion",
                    "c2d_canShowFestivalPromotion 此函数不存在");
}

bool Plovex_android::c2d_canShowTVAd() {
    return callBool("c2d_canShowTVAd", "()Z", "In c2d_canShowTVAd", "c2d_canShowTVAd 此函数不存在");
}

void Plovex_android::c2d_showTVAd() { callVoid("c2d_showTVAd", "()V", "In c2d_showTVAd", "c2d_showTV not found"); }

bool Plovex_android::c2d_isGameExitAlert() {
    return callBool("c2d_isGameExitAlert", "()Z", "In c2d_isGameExitAlert", "c2d_isGameExitAlert 此函数不存在");
}

// The Java method is spelled differently from this one. Methods are looked up by string, so a
// wrong name shows up only at run time, as a trace and an action that does not happen.
void Plovex_android::c2d_exit_game() { callVoid("c2d_exitGame", "()V", "In c2d_exitGame", "c2d_exitGame not found"); }

// Has no trace of its own for a missing method; the log then shows just the first line.
void Plovex_android::c2d_showMailView() { callVoid("c2d_showMailView", "()V", "In c2d_showMailView", nullptr); }

bool Plovex_android::c2d_canSharePic() {
    return callBool("c2d_canSharePic", "()Z", "In c2d_canSharePic", "c2d_canSharePic 此函数不存在");
}

void Plovex_android::c2d_sharepic(int n) {
    callVoid("c2d_sharepic", "(I)V", "In c2d_sharepic", "c2d_sharepic 此函数不存在", n);
}

void Plovex_android::c2d_shareLink() {
    callVoid("c2d_shareLink", "()V", "In c2d_shareLink", "c2d_shareLink not found");
}

void Plovex_android::c2d_showWeiBoView() {
    callVoid("c2d_showWeiBoView", "()V", "In c2d_showWeiBoView", "c2d_showWeiBoView not found");
}

bool Plovex_android::c2d_canShowMoreGame() {
    return callBool("c2d_canShowMoreGame", "()Z", "In c2d_canShowMoreGame", "c2d_canShowMoreGame 此函数不存在");
}

void Plovex_android::c2d_showMoreGames() {
    callVoid("c2d_showMoreGames", "()V", "In c2d_showMoreGames", "c2d_showMoreGames not found");
}

bool Plovex_android::c2d_canShowDuiHuanMa() {
    return callBool("c2d_canShowDuiHuanMa", "()Z", "In c2d_canShowDuiHuanMa", "c2d_canShowDuiHuanMa not found");
}

bool Plovex_android::c2d_enableAnnounce() {
    return callBool("c2d_enableAnnounce", "()Z", "In c2d_enableAnnounce", "c2d_enableAnnounce not found");
}

bool Plovex_android::c2d_switch(int i) {
    return callBool("c2d_switch", "(I)Z", "In c2d_switch", "c2d_switch 此函数不存在", i);
}

int Plovex_android::c2d_getMobileType() {
    return callInt("c2d_getMobileType", "()I", "In c2d_getMobileType", "c2d_getMobileType 此函数不存在", 0);
}

void Plovex_android::c2d_egg() { callVoid("c2d_egg", "()V", "In c2d_egg", "c2d_egg not found"); }

// Writes nothing when the method is found. Besides its callers elsewhere, grantPayment asks this
// for each payment of products 1 to 7.
bool Plovex_android::c2d_canGetDailReward() {
    return callBool("c2d_canGetDailReward", "()Z", nullptr, "c2d_canGetDailReward 此函数不存在");
}

bool Plovex_android::c2d_canShowFriendsSystem() {
    return callBool("c2d_canShowFriendsSystem", "()Z", "In c2d_canShowFriendsSystem",
                    "c2d_canShowFriendsSystem 此函数不存在");
}

std::string Plovex_android::c2d_getPhoneMessage() {
    return callString("c2d_getPhoneMessage", "c2d_getPhoneMessage", "c2d_getPhoneMessage 此函数不存在");
}

// The fallback is -1, which keeps a failed call apart from a host that answers 0.
int Plovex_android::getLanguage() {
    return callInt("getLanguage", "()I", "In getLanguage", "getLanguage 此函数不存在", -1);
}

bool Plovex_android::c2d_isMusicOn() { return true; }

std::string Plovex_android::c2d_get_game_version() {
    return callString("c2d_get_game_version", "c2d_get_game_version", "c2d_get_game_version 此函数不存在");
}

// Looks up the Java method "c2d_get_umeng_channel", not one of its own name.
std::string Plovex_android::c2d_get_game_channel() {
    return callString("c2d_get_umeng_channel", "c2d_get_umeng_channel", "c2d_get_umeng_channel 此函数不存在");
}

std::string Plovex_android::c2d_get_game_code() {
    return callString("c2d_get_game_code", "c2d_get_game_code", "c2d_get_game_code 此函数不存在");
}

void Plovex_android::c2d_showAnnounceUrl() {
    callVoid("c2d_showAnnounceUrl", "()V", nullptr, "c2d_showAnnounceUrl not found");
}

bool Plovex_android::c2d_canShowNewGiftBag() {
    return callBool("c2d_canShowNewGiftBag", "()Z", "In c2d_canShowNewGiftBag", "c2d_canShowNewGiftBag 此函数不存在");
}

// ---- the natives of com.plovex.Base

namespace {

// Decides what a product leaves behind besides its goods. A recorded pack has its id put into
// IAPValueVector and, when paid for, is announced with "buyGiftBagSuccess"; eventOnly has the
// announcement without the record; none has neither.
enum class Pack { none, recorded, eventOnly };

struct Product {
    int id;
    // Zero: the host's price.
    int fixedPrice;
    // Handed out as goods 38, and the gold below as goods 39; zero means that nothing of the kind
    // is given.
    int diamonds;
    int gold;
    // Pairs of goods id and count: {24, 5} gives five of goods 24.
    std::vector<std::pair<int, int>> goods;
    Pack pack;
};

// Built at the first call and never changed afterwards, so the pointers that productOf hands out
// stay valid. The ids have gaps, such as 8 to 10 and 12, so an id is not an index.
const std::vector<Product>& products() {
    static const std::vector<Product> table{
        {1, 0, 10, 0, {}, Pack::none},
        {2, 0, 35, 0, {}, Pack::none},
        {3, 0, 65, 0, {}, Pack::none},
        {4, 0, 165, 0, {}, Pack::none},
        {5, 0, 275, 0, {}, Pack::none},
        {6, 0, 666, 0, {}, Pack::none},
        {7, 0, 10000, 0, {}, Pack::none},
        {11, 0, 0, 6000, {{23, 1}, {26, 1}}, Pack::recorded},
        {13, 0, 200, 0, {{24, 5}, {26, 5}}, Pack::none},
        {14, 0, 120, 0, {{26, 6}}, Pack::none},
        {15, 0, 20, 0, {{12, 1}, {17, 1}, {31, 1}}, Pack::recorded},
        {16, 0, 60, 0, {{42, 1}, {43, 1}, {44, 1}}, Pack::recorded},
        {17, 0, 300, 0, {{65, 1}}, Pack::eventOnly},
        {18, 68, 100, 0, {{70, 5}, {71, 2}}, Pack::none},
        {19, 6, 0, 0, {{72, 1}}, Pack::recorded},
        {20, 6, 0, 0, {{73, 1}}, Pack::recorded},
        {21, 98, 120, 0, {}, Pack::eventOnly},
        {22, 6, 17, 2017, {{79, 1}}, Pack::recorded},
    };
    return table;
}

// Null for an id that has no row, for example 8.
const Product* productOf(int id) {
    for (const Product& product : products())
        if (product.id == id)
            return &product;
    return nullptr;
}

// The listeners run before this returns, and userData is only lent to them.
void post(const char* event, void* userData = nullptr) {
    qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event, userData);
}

void appendOnce(qoru::ValueVector& list, int id) {
    if (!VeyClass::containsValueVector(list, qoru::Value(id)))
        list.push_back(qoru::Value(id));
}

// Records a recorded pack, then gives the diamonds, the goods in their order and the gold.
// Modifies: "IAPValueVector", the currencies, the bag and the wardrobe (not saved).
void grantContents(Player& profile, const Product& product) {
    if (product.pack == Pack::recorded)
        appendOnce(profile.forever.IAPValueVector, product.id);
    if (product.diamonds)
        profile.addGoods(38, product.diamonds);
    for (auto [goods, count] : product.goods)
        profile.addGoods(goods, count);
    if (product.gold)
        profile.addGoods(39, product.gold);
}

// A paid product. The id lives in the handed-over work, so the pointer that "buyGiftBagSuccess" carries
// stays valid through the dispatch.
// Modifies: the account record; saves the profile.
void grantPayment(int& productId) {
    GameManager* manager = GameManager::shareGameManager();
    Plovex_android* bridge = manager->getPlovex();
    if (productId == 15)
        qoru::log("新手礼包购买");
    // The host is asked before the table is searched, so the question also goes out for an unknown
    // id or a product with a fixed price.
    int hostPrice = bridge->c2d_getintPrice(productId);
    const Product* product = productOf(productId);
    // An unknown id ends here: nothing is granted, counted, posted or saved.
    if (!product)
        return;
    Player& profile = *manager->getPlayer();
    boForever& account = profile.forever;
    // Puts the id in the list before updateBuyIapNum runs. grantContents tries the same again
    // later, and appendOnce then adds nothing.
    if (product->pack == Pack::recorded)
        appendOnce(account.IAPValueVector, productId);
    // Product 18 counts 68 whatever the host says; product 1 has no fixed price and counts what
    // the host answered.
    int price = product->fixedPrice ? product->fixedPrice : hostPrice;
    account.priceNumber = qoru::Value(qoru::addSaturated(account.priceNumber.asInt(), price));
    profile.updateBuyIapNum(productId);
    grantContents(profile, *product);
    // First-purchase bonus for the diamond products, once per id and only while the host allows
    // it. It comes on top of the normal grant: product 2 gives 35 and then 70, so 105 in all. A
    // purchase made while the host says no is not listed, which leaves the bonus open for a later
    // one.
    if (productId >= 1 && productId <= 7 && bridge->c2d_canGetDailReward() &&
        !VeyClass::containsValueVector(account.BuyDiamondIDVec, qoru::Value(productId))) {
        account.BuyDiamondIDVec.push_back(qoru::Value(productId));
        profile.addGoods(38, 2 * product->diamonds);
        post("firstBuyDiamond");
    }
    // Posted after the goods and the bonus are in, so listeners that read the profile find the new
    // amounts.
    post("ResourcesToModify");
    profile.saveProfile();
    // Depends on the pack kind, not on the contents: products 13 and 14 contain goods but post
    // nothing here. Listeners get the address of the id and must not keep it, because it ends with
    // the queued work. The save has already run, so it does not cover what they change.
    if (product->pack != Pack::none)
        post("buyGiftBagSuccess", &productId);
}

// A redeemed gift code. Modifies: the profile; saves it, except for types outside the table.
void grantGiftCode(int type, int amount) {
    GameManager* manager = GameManager::shareGameManager();
    Player& profile = *manager->getPlayer();
    boForever& account = profile.forever;
    // The code types have their own numbering, which is not that of the products: type 2 gives
    // product 15, while type 15 gives product 16. The amount matters only for types 0, 1 and 22.
    switch (type) {
    case 0:
    case 1:
        // A refused amount leaves the method at once, with no event and no save.
        QORU_FAIL_IF_VOID(amount <= 0, "Gift code of type %d with the amount %d is refused", type, amount);
        profile.addGoods(type == 0 ? 39 : 38, amount);
        break;
    // The result of productOf is used without a null check, so the product ids named in these
    // cases must keep their rows in the table. Unlike a payment, a code adds no price, does not
    // count as a purchase and posts no "buyGiftBagSuccess".
    case 2: grantContents(profile, *productOf(15)); break;
    case 3: grantContents(profile, *productOf(13)); break;
    case 4: grantContents(profile, *productOf(14)); break;
    case 5: grantContents(profile, *productOf(11)); break;
    case 15: grantContents(profile, *productOf(16)); break;
    case 16: grantContents(profile, *productOf(17)); break;
    case 17: grantContents(profile, *productOf(18)); break;
    // For these types the number itself is the companion's id. They save on their own and leave
    // without "ResourcesToModify".
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        // A companion redeemed at the title joins when the story is loaded.
        profile.newTeammateWithId(std::to_string(type));
        profile.saveProfile();
        return;
    // Hands the whole grant to the manager; neither the event nor the save below runs for it.
    case 18: manager->GuangDianBomb(); return;
    // The type goes into the list as if it were the product id, and the goods match the rows of
    // products 19 and 20, though the table is not read. The two lists take each number once, but
    // the goods are added at every redemption.
    case 19:
    case 20:
        appendOnce(account.IAPValueVector, type);
        appendOnce(account.totalPriceVector, type == 19 ? 1001 : 1002);
        profile.addGoods(type == 19 ? 72 : 73, 1);
        break;
    case 21: profile.addGoods(38, 300); break;
    // Here the amount is a cloth id and not a quantity. An id without an entry in the clothes
    // table is refused; one that is already owned changes nothing but still saves.
    case 22:
        QORU_FAIL_IF_VOID(!VeyClass::isContainsKeyforMap(manager->getClothesTable(), std::to_string(amount)),
                          "Gift code: cloth %d is not in the clothes table", amount);
        appendOnce(account.clothesArray, amount);
        profile.saveProfile();
        return;
    // An unknown type, such as 23, changes nothing and is not saved.
    default: return;
    }
    // Reached only by the cases that end in break.
    post("ResourcesToModify");
    profile.saveProfile();
}

} // namespace

// The Java side calls these on its own thread; each copies its arguments into work for the frame loop, so
// that nothing of the game runs beside the game's own code.
extern "C" {

// JNI finds this function by its exported name, built from package, class and method, so renaming
// it breaks the Java side's call. The lambda is mutable because grantPayment takes a reference to
// the captured id, which would otherwise be const.
void Java_com_plovex_Base_cpay(qoru::JNIEnv*, qoru::jobject, qoru::jint product) {
    qoru::runOnFrameLoop([product = static_cast<int>(product)]() mutable { grantPayment(product); });
}

// Only the two numbers are captured. The environment pointer belongs to the calling thread and the
// object reference ends with this call, so neither may go into the queued work.
void Java_com_plovex_Base_egg(qoru::JNIEnv*, qoru::jobject, qoru::jint type, qoru::jint amount) {
    qoru::runOnFrameLoop([type, amount] { grantGiftCode(type, amount); });
}

// Grants nothing and leaves the profile alone; the listeners of the event do the rest. The flush
// brings the trace out even when stdout is buffered.
void Java_com_plovex_Base_PayUICallBack(qoru::JNIEnv*, qoru::jobject) {
    qoru::runOnFrameLoop([] {
        std::printf("Java_com_plovex_Base_cpayfail call back ok\n");
        std::fflush(stdout);
        post("removeShielBuyLayer");
    });
}

// The event carries no data, so any reward for the video is up to its listeners.
void Java_com_plovex_Base_cTvCallBack(qoru::JNIEnv*, qoru::jobject) {
    qoru::runOnFrameLoop([] { post("showTVAdsEnd"); });
}

} // extern "C"
