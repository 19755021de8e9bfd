/*
 * Runs the friends screen against a game server on loopback, with real requests and replies. The
 * fixture registers accounts and sends commands for other players directly, then opens the screen
 * as one account and works its buttons, dialogs and edit boxes. Outcomes are read from the bag,
 * the diamonds, the manager's request and nickname state, and the texts on screen. All accounts in
 * a test share one profile and one manager in this process, so a test that changes player must
 * mind what the previous one left there. After anything that sends a command, settle has to run
 * before its effect is checked.
 */
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameStart.h"
#include "core/SensitiveWords.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TableView.h"
#include "platform/java/JavaHost.h"
#include "platform/net/HttpClient.h"
#include "server/AskForGiftLayer.h"
#include "server/FriendsGiftListener.h"
#include "server/FriendsLayer.h"
#include "server/HttpCommandBody.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpResponseCallBackInterface.h"
#include "server/HttpServer.h"
#include "server/HttpStartResponse.h"
#include "support/LoopbackServer.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

// Hears the start reply of a device that the test registers by itself.
class StartListener : public HttpResponseCallBackInterface {
public:
    StartListener() { HttpMessageFactory::getInstance()->regiseterHttpResponse(100001, this); }
    void httpResponseCallBack(int, HttpResponseObject* response) override {
        // A reply of another type leaves the uid as it was, so it stays empty when no start reply
        // arrives.
        if (auto* start = dynamic_cast<HttpStartResponse*>(response))
            uid = start->uid;
    }
    std::string uid;
};

// The friends screen against the stand-in game server on loopback.
class FriendsScreen : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // The server gets a function instead of a fixed time, so it follows the test clock when a
        // test moves it.
        server = std::make_unique<LoopbackServer>([] { return GameStart::now; });
        ASSERT_TRUE(server->running());
        Settings& settings = Settings::shared();
        // The same device text that account("ann") sends, so a screen that has to register itself
        // receives Ann's account.
        settings.set("java.c2d_getPhoneMessage", "device=ann");
        JavaHost::shared().reset();
        profile().newGameFile();
        profile().player.level = 7;
    }

    void TearDown() override {
        server->stop();
        GameStart::TearDown();
    }

    // Waits until the exchange with the server is over. A failed ASSERT here leaves only this
    // helper, so the calling test goes on.
    void settle() { ASSERT_TRUE(LoopbackServer::settle(stage)); }

    std::string account(const std::string& device) {
        // Registers the device and returns its uid. Asking again for the same device gives the
        // same account, which the helpers below rely on when they look up Bob a second time.
        StartListener listener;
        HttpServer::getInstance()->sendHttpRequestByPost(100001, "device=" + device, 60);
        settle();
        return listener.uid;
    }
    // Sends straight to the server without the screen, which is how the other player's actions are
    // played.
    void command(int msgNumber, const std::string& body) {
        HttpServer::getInstance()->sendHttpRequestByPost(msgNumber, body, 60);
        settle();
    }

    // Ann and Bob are friends and Bob asks for the goods; gives Ann's account.
    std::string annAskedByBob(int goods) {
        std::string bob = account("bob");
        std::string ann = account("ann");
        // The friendship comes first and the request second, so that Bob's request shows up in
        // Ann's list.
        command(100004, HttpCommandBody::addFriend(ann, bob));
        command(100002, HttpCommandBody::request(bob, goods));
        return ann;
    }
    // Bob asks for the goods and Ann gives it: the gift waits for Bob's next list. Gives Bob's account.
    std::string bobGiftedByAnn(int goods) {
        std::string ann = annAskedByBob(goods);
        std::string bob = account("bob");
        // Ann's side is sent as a bare command, so neither the bag nor the diamonds of this
        // process change here.
        command(100006, HttpCommandBody::sendGift(ann, bob, goods));
        return bob;
    }

    // Opens the screen as the account and waits for its first list.
    FriendsLayer* open(const std::string& uid) {
        // The uid must be set before the scene is created, because the screen asks for its list
        // with it when it opens.
        manager()->uid = uid;
        Scene* scene = FriendsLayer::createScene();
        stage.run(scene);
        settle();
        // The list has arrived by now, but the opening curtain still takes touches; this lets it
        // go.
        stage.advance(1.5f);
        return stage.find<FriendsLayer>();
    }

    void confirmPopUp() {
        // The pop-up opens, OK is tapped, the reply is awaited, and the second pause lets the
        // pop-up close before the test taps anything else.
        stage.advance(0.5f);
        ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
        settle();
        stage.advance(0.5f);
    }

    int bag(int goods) {
        // The bag is keyed by the id as text. Looking it up with find leaves the bag unchanged,
        // where indexing would add an entry for a missing item; missing counts as 0.
        auto found = profile().forever.bagMap.find(std::to_string(goods));
        return found == profile().forever.bagMap.end() ? 0 : found->second.asInt();
    }

    // Null when there is no such node or it is not an edit box.
    EditBox* box(const std::string& name) { return dynamic_cast<EditBox*>(stage.findByName(name)); }

    std::unique_ptr<LoopbackServer> server;
};

TEST_F(FriendsScreen, TwoPlayersBefriendAskForAnItemAndTheGiftReachesTheBag) {
    std::string bob = account("bob");
    std::string ann = account("ann");
    ASSERT_FALSE(bob.empty());

    FriendsLayer* screen = open(ann);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(stage.showsText(ann)) << "the own panel shows the uid";
    EXPECT_NE(stage.findByName("noticePanel"), nullptr) << "an empty list opens the notice";
    // Without friends there is nobody to ask, so the request button starts disabled.
    EXPECT_FALSE(dynamic_cast<MenuItem*>(stage.findByName("request"))->isEnabled());

    EditBox* invite = box("inviteCode");
    ASSERT_TRUE(stage.tap(invite));
    invite->typeText(bob);
    ASSERT_TRUE(stage.tap(stage.findByName("add")));
    settle();
    EXPECT_TRUE(stage.showsText("添加成功"));
    // A successful add empties the field for the next code.
    EXPECT_EQ(std::string(invite->getText()), "");
    ASSERT_EQ(screen->getFriendList().size(), 1u);
    EXPECT_EQ(screen->getFriendList()[0].uid, bob);
    EXPECT_TRUE(stage.showsText("需求"));
    ASSERT_TRUE(stage.tapPicture("btn_x.png")) << "the notice closes";
    stage.advance(0.5f);
    EXPECT_EQ(stage.findByName("noticePanel"), nullptr);

    // Bob asks for item 12; Ann, who has two, gives one.
    command(100002, HttpCommandBody::request(bob, 12));
    profile().addGoods(12, 2);
    int diamonds = profile().forever.diamond.asInt();
    // Bob's request was made after the screen had loaded its list, so only a refresh can bring it
    // in.
    ASSERT_TRUE(stage.tap(stage.findByName("refresh")));
    settle();
    ASSERT_TRUE(stage.tap(stage.findByName("requested")));
    stage.advance(0.5f);
    EXPECT_TRUE(stage.showsText("确定要向好友赠送一个"));
    confirmPopUp();
    EXPECT_TRUE(stage.showsText("赠送成功"));
    // Of the two items one is given away, and the giver earns one diamond.
    EXPECT_EQ(bag(12), 1);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 1);
    // Zero means that no gift is waiting for a reply.
    EXPECT_EQ(screen->getPendingGiftItem(), 0);

    // Bob opens his screen: the gift arrives with his list.
    profile().forever.bagMap.erase("12");
    open(bob);
    EXPECT_EQ(bag(12), 1);
    EXPECT_TRUE(stage.showsText("送了你一个"));
}

TEST_F(FriendsScreen, AScreenOpenedBeforeTheAccountIsKnownTakesTheStartReplyThenAsksForTheList) {
    std::string bob = account("bob");
    std::string ann = account("ann");
    command(100004, HttpCommandBody::addFriend(ann, bob));
    // Registering the accounts above may have left a uid in the manager, so it is put back to the
    // unknown state before the screen opens.
    manager()->uid = FriendsLayer::noUid;

    FriendsLayer* screen = open(FriendsLayer::noUid);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(manager()->uid, ann);
    EXPECT_TRUE(stage.showsText(ann));
    ASSERT_EQ(screen->getFriendList().size(), 1u);
    EXPECT_EQ(screen->getFriendList()[0].uid, bob);
}

TEST_F(FriendsScreen, ASecondTapOnOkWhileThePopUpClosesSendsOneGift) {
    std::string ann = annAskedByBob(12);
    // Five items leave enough stock for a second gift, so a double send would show as 3 in the bag
    // instead of 4.
    profile().addGoods(12, 5);
    int diamonds = profile().forever.diamond.asInt();
    open(ann);

    ASSERT_TRUE(stage.tap(stage.findByName("requested")));
    stage.advance(0.5f);
    Node* ok = stage.findByPicture("btn_sure_s.png");
    ASSERT_NE(ok, nullptr);
    // Taken before the first tap, so the second one hits the same place while the pop-up is
    // closing.
    Vec2 at = Stage::centreOf(ok);
    stage.tap(at);
    stage.frames(2);
    stage.tap(at);
    settle();
    stage.advance(0.5f);
    EXPECT_EQ(bag(12), 4);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 1);
}

TEST_F(FriendsScreen, AGiftOfGoodsTheGameDoesNotKnowIsNotGranted) {
    // The server passes the unknown id on, so it is the receiving game that has to refuse it.
    std::string bob = bobGiftedByAnn(9999);

    LogCapture log;
    open(bob);
    EXPECT_EQ(bag(9999), 0);
    EXPECT_FALSE(stage.showsText("送了你一个"));
    EXPECT_TRUE(log.contains("not granted"));
}

TEST_F(FriendsScreen, SendingAnItemTheBagLacksSendsNothing) {
    // Bob's request is there but Ann's bag has no item 12, so the lack must be noticed when she
    // confirms.
    std::string ann = annAskedByBob(12);
    int diamonds = profile().forever.diamond.asInt();
    FriendsLayer* screen = open(ann);

    ASSERT_TRUE(stage.tap(stage.findByName("requested")));
    confirmPopUp();
    EXPECT_TRUE(stage.showsText("没有足够的道具"));
    // The refused gift must not stay marked as pending, and no diamond is paid for it.
    EXPECT_EQ(screen->getPendingGiftItem(), 0);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds);
}

// The ways a command can miss its reply: the server refuses the signature (an error status), nothing
// answers, or the command is never sent for want of a setting.
struct LostCommand {
    // Becomes the last part of the test's name through the lambda at the instantiation, so it may
    // hold only letters, digits and underscores.
    const char* name;
    const char* setting;
    const char* value;
};

// Found by GoogleTest through the argument type; failure messages then show the name instead of
// the raw bytes of the struct.
void PrintTo(const LostCommand& lost, std::ostream* out) { *out << lost.name; }

class FriendsScreenLostCommand : public FriendsScreen, public testing::WithParamInterface<LostCommand> {
protected:
    // Runs the action with the setting broken, then mends the setting.
    void withBrokenSetting(const std::function<void()>& action) {
        Settings& settings = Settings::shared();
        // Kept so that the second half of a test can reach the server again. An ASSERT that fails
        // inside the action returns only from the action, so the setting is put back even then.
        std::string kept = settings.getString(GetParam().setting);
        settings.set(GetParam().setting, GetParam().value);
        action();
        settings.set(GetParam().setting, kept);
    }
};

TEST_P(FriendsScreenLostCommand, AGiftWithoutAReplyCostsNothingAndTheNextGiftGoesOut) {
    std::string ann = annAskedByBob(12);
    profile().addGoods(12, 2);
    int diamonds = profile().forever.diamond.asInt();
    FriendsLayer* screen = open(ann);
    ASSERT_NE(screen, nullptr);

    withBrokenSetting([&] {
        ASSERT_TRUE(stage.tap(stage.findByName("requested")));
        // Settles inside the action, so the failure is complete before the setting is mended;
        // otherwise the command could still succeed.
        confirmPopUp();
    });
    EXPECT_EQ(screen->getPendingGiftItem(), 0);
    // Item and diamond change only on a successful reply, so after the lost one both are as
    // before; the gift that follows moves each by one.
    EXPECT_EQ(bag(12), 2);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds);

    ASSERT_TRUE(stage.tap(stage.findByName("requested")));
    confirmPopUp();
    EXPECT_TRUE(stage.showsText("赠送成功"));
    EXPECT_EQ(bag(12), 1);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 1);
}

TEST_P(FriendsScreenLostCommand, ARequestWithoutAReplyRemembersNoItemAndTheNextOneGoesOut) {
    std::string bob = account("bob");
    std::string ann = account("ann");
    command(100004, HttpCommandBody::addFriend(ann, bob));
    open(ann);
    // Walks the whole way of a request: the button, the picker, the chosen item and the
    // confirmation, with a pause after each layer opens.
    auto ask = [&](const char* item) {
        ASSERT_TRUE(stage.tap(stage.findByName("request")));
        stage.advance(0.5f);
        ASSERT_TRUE(stage.tap(stage.findByName(item)));
        stage.advance(0.5f);
        confirmPopUp();
    };

    withBrokenSetting([&] { ask("item13"); });
    // A request that got no answer leaves no item remembered, and the button stays visible so the
    // player can ask again.
    EXPECT_EQ(manager()->request_item, 0);
    EXPECT_TRUE(stage.findByName("request")->isVisible());

    ask("item12");
    EXPECT_TRUE(stage.showsText("需求成功"));
    EXPECT_EQ(manager()->request_item, 12);
}

TEST_P(FriendsScreenLostCommand, ANicknameChangeWithoutAReplyIsUndone) {
    std::string ann = account("ann");
    open(ann);
    // The name the field has to fall back to, read after the screen has opened.
    std::string before = manager()->nickname;
    EditBox* nickname = box("nickname");
    ASSERT_NE(nickname, nullptr);

    withBrokenSetting([&] {
        nickname->openKeyboard();
        nickname->replaceText("王子");
        nickname->pressReturn();
        // The failure has to arrive while the setting is still broken, so the wait belongs inside
        // the action.
        settle();
    });
    EXPECT_EQ(manager()->nickname, before);
    EXPECT_EQ(std::string(nickname->getText()), before);
}

INSTANTIATE_TEST_SUITE_P(Failures, FriendsScreenLostCommand,
                         testing::Values(LostCommand{"Refused", "server.signing_key", "not-the-key"},
                                         LostCommand{"NoAnswer", "server.api", "http://127.0.0.1:1/api"},
                                         LostCommand{"NotSent", "server.signing_key", ""}),
                         [](const testing::TestParamInfo<LostCommand>& info) { return std::string(info.param.name); });

// The server holds its replies back while the player leaves the friends screen for the bag; the replies that
// move goods still count, once.
class FriendsScreenLateReply : public FriendsScreen {
protected:
    // In milliseconds, and more than the 1.0 and 0.3 seconds the tests let pass before the player
    // leaves.
    static constexpr int delayMs = 1500;

    void leaveForTheBag() {
        ASSERT_TRUE(stage.tapPicture("main_btn_4.png"));
        // Lets the scene change finish; the check after it makes sure the friends layer is really
        // gone before the late reply comes.
        stage.frames(2);
        ASSERT_EQ(stage.find<FriendsLayer>(), nullptr);
    }
    // The account opens the screen while the server holds its list back, and leaves before the list comes.
    void leaveBeforeTheList(const std::string& uid) {
        // Set before the scene is created, since the list is requested as the screen opens.
        server->setReplyDelay(delayMs);
        manager()->uid = uid;
        stage.run(FriendsLayer::createScene());
        // The opening curtain takes every touch until it has gone.
        stage.advance(1.0f);
        leaveForTheBag();
    }
};

TEST_F(FriendsScreenLateReply, AGiftConfirmedAfterThePlayerLeftTakesTheItemAndPaysTheDiamond) {
    std::string ann = annAskedByBob(12);
    profile().addGoods(12, 2);
    int diamonds = profile().forever.diamond.asInt();
    open(ann);
    // Set only after the screen has opened, so the list comes at once and the reply to the gift is
    // the one held back.
    server->setReplyDelay(delayMs);

    ASSERT_TRUE(stage.tap(stage.findByName("requested")));
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tapPicture("btn_sure_s.png"));
    // Long enough for the request to go out, short enough that the reply has not come.
    stage.advance(0.3f);
    leaveForTheBag();
    EXPECT_EQ(bag(12), 2) << "the reply is still on its way";
    settle();
    EXPECT_EQ(bag(12), 1);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 1);
    // Reads the profile back from the save, which shows that the late reply was also saved, with
    // no friends screen there to do it.
    Player* saved = reloaded();
    EXPECT_EQ(saved->forever.bagMap["12"].asInt(), 1);
    EXPECT_EQ(saved->forever.diamond.asInt(), diamonds + 1);

    // The late reply freed the way for the next gift.
    server->setReplyDelay(0);
    FriendsLayer* screen = open(ann);
    // A pending gift left over from the departed screen would show here as 12.
    EXPECT_EQ(screen->getPendingGiftItem(), 0);
}

TEST_F(FriendsScreenLateReply, AFriendsGiftInAListAnsweredAfterThePlayerLeftReachesTheBagOnce) {
    std::string bob = bobGiftedByAnn(12);
    // Bob leaves before his list arrives, so the gift in it has to be granted without the screen.
    leaveBeforeTheList(bob);
    EXPECT_EQ(bag(12), 0) << "the list is still on its way";
    settle();
    EXPECT_EQ(bag(12), 1);
    EXPECT_EQ(reloaded()->forever.bagMap["12"].asInt(), 1);

    // The server handed the gift out with that list; the next list brings none.
    server->setReplyDelay(0);
    open(bob);
    EXPECT_EQ(bag(12), 1);
    EXPECT_FALSE(stage.showsText("送了你一个"));
}

// The gift listener goes with the game state that holds it: a reply still on its way when that state is
// dropped finds no listener, and the next game state's listener is the only one to hear the next reply.
TEST_F(FriendsScreenLateReply, AReplyAfterTheGameStateIsDroppedReachesNoListenerThatWent) {
    leaveBeforeTheList(bobGiftedByAnn(12));
    HttpMessageFactory* factory = HttpMessageFactory::getInstance();
    // The friends screen has gone and taken its own listener with it, so the one left is the
    // listener held by the game state.
    ASSERT_EQ(factory->listenersOf(FriendsGiftListener::listReply).size(), 1u);

    // The scenes go first, then the manager; dropping the manager takes its gift listener out of
    // both reply lists.
    Director::getInstance()->reset();
    GameManager::purgeGameManager();
    EXPECT_TRUE(factory->listenersOf(FriendsGiftListener::listReply).empty());
    EXPECT_TRUE(factory->listenersOf(FriendsGiftListener::sendReply).empty());
    LogCapture log;
    settle();
    // The held reply does arrive, and the factory logs 100003 as unhandled instead of calling a
    // listener.
    EXPECT_TRUE(log.contains("未处理应答:100003"));

    server->setReplyDelay(0);
    // The new game state registers exactly one listener for each of the two replies, so a gift
    // cannot be counted twice.
    FriendsGiftListener* next = manager()->getFriendsGiftListener();
    EXPECT_EQ(factory->listenersOf(FriendsGiftListener::listReply), std::vector<HttpResponseCallBackInterface*>{next});
    EXPECT_EQ(factory->listenersOf(FriendsGiftListener::sendReply), std::vector<HttpResponseCallBackInterface*>{next});
}

TEST_F(FriendsScreen, DeletingSendsTheUidAndConfirmsWithTheNickname) {
    std::string bob = account("bob");
    std::string ann = account("ann");
    command(100004, HttpCommandBody::addFriend(ann, bob));
    FriendsLayer* screen = open(ann);
    ASSERT_EQ(screen->getFriendList().size(), 1u);

    ASSERT_TRUE(stage.tap(stage.findByName("delete")));
    stage.advance(0.5f);
    // The player is shown the friend's nickname, while the uid is what identifies the friend to
    // the server.
    EXPECT_TRUE(stage.showsText(screen->getFriendList()[0].nickname));
    confirmPopUp();
    EXPECT_TRUE(stage.showsText("删除成功"));
    // The list on screen empties with the reply, without a refresh.
    EXPECT_TRUE(screen->getFriendList().empty());
}

TEST_F(FriendsScreen, NicknameChangesAreSentOnlyWhenTheyChangeAndAFailedOneIsUndone) {
    std::string ann = account("ann");
    open(ann);
    std::string before = manager()->nickname;
    EditBox* nickname = box("nickname");
    ASSERT_NE(nickname, nullptr);

    nickname->openKeyboard();
    nickname->replaceText("");
    nickname->pressReturn();
    // An empty name is refused on the spot: the message and the old name are there without waiting
    // for the server.
    EXPECT_TRUE(stage.showsText("ID不能为空"));
    EXPECT_EQ(std::string(nickname->getText()), before);

    nickname->openKeyboard();
    nickname->replaceText("公主");
    nickname->pressReturn();
    settle();
    EXPECT_EQ(manager()->nickname, "公主");
    EXPECT_TRUE(stage.showsText("修改成功"));

    // An account the server does not know refuses the change: the old name comes back.
    manager()->uid = "1";
    nickname->openKeyboard();
    nickname->replaceText("王子");
    nickname->pressReturn();
    settle();
    EXPECT_EQ(manager()->nickname, "公主");
    EXPECT_EQ(std::string(nickname->getText()), "公主");
}

TEST_F(FriendsScreen, TypedTextLosesATrailingSpaceAndIsMaskedAtTheFirstForbiddenWord) {
    // "x" has one byte and is ignored by the mask; the two longer words count.
    manager()->sensitiveWords = ValueVector{Value("bad"), Value("x"), Value("evil")};
    std::string ann = account("ann");
    open(ann);
    EditBox* invite = box("inviteCode");
    invite->openKeyboard();
    invite->typeText("abc ");
    EXPECT_EQ(std::string(invite->getText()), "abc");
    invite->replaceText("evilbad");
    // "evil" stands at position 0 and "bad" at 4, so the text is cut at "evil", although "bad"
    // comes first in the list; all that follows the cut is replaced by the two stars.
    EXPECT_EQ(std::string(invite->getText()), "**");
}

TEST(SensitiveWordsMask, CutsAtTheEarliestWordOfTwoBytesOrMore) {
    // The order of the list must not matter: in "x BBB y AAA" the cut falls at BBB, position 2,
    // though AAA is listed first. The single "a" never cuts, which is why "plain a text" comes
    // back whole, and "a~~b" keeps its "a" before the stars.
    ValueVector words{Value("AAA"), Value("BBB"), Value("a"), Value("~~")};
    struct Case {
        std::string text;
        std::string masked;
    };
    for (const Case& c : std::vector<Case>{
             {"AAA BBB", "**"}, {"x BBB y AAA", "x **"}, {"plain a text", "plain a text"}, {"a~~b", "a**"}, {"", ""}}) {
        EXPECT_EQ(SensitiveWords::mask(c.text, words), c.masked) << c.text;
    }
}

TEST_F(FriendsScreen, CooldownShowsHoursAndMinutesAndFreesTheButtonWhenItEnds) {
    std::string ann = account("ann");
    // 3661 seconds are one hour, one minute and one second, shown as 01:01. Sixty seconds later
    // 3601 are left, which shows as 01:00.
    manager()->request_cd = 3661;
    manager()->request_item = 12;
    open(ann);
    auto* request = dynamic_cast<MenuItem*>(stage.findByName("request"));
    ASSERT_NE(request, nullptr);
    EXPECT_FALSE(request->isVisible()) << "the requested item's gray icon stands in its place";
    EXPECT_NE(stage.findByName("grayRequestIcon"), nullptr);
    EXPECT_TRUE(stage.showsText("01:01"));
    stage.advance(60);
    EXPECT_TRUE(stage.showsText("01:00"));

    // Cuts the wait short by setting the shared counter, which the open screen goes on counting
    // down; it stops at 0 and the button returns in place of the gray icon.
    manager()->request_cd = 1;
    stage.advance(1.1f);
    EXPECT_EQ(manager()->request_cd, 0);
    EXPECT_TRUE(request->isVisible());
    EXPECT_TRUE(request->isEnabled());
    EXPECT_EQ(stage.findByName("grayRequestIcon"), nullptr);
    EXPECT_FALSE(stage.showsText("00:00"));
}

TEST_F(FriendsScreen, AskingForAnItemStartsTheCooldown) {
    std::string bob = account("bob");
    std::string ann = account("ann");
    command(100004, HttpCommandBody::addFriend(ann, bob));
    open(ann);
    ASSERT_TRUE(stage.tap(stage.findByName("request")));
    stage.advance(0.5f);
    auto* picker = dynamic_cast<AskForGiftLayer*>(stage.findByName("AskForGiftLayer"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(stage.tap(stage.findByName("item13")));
    // Checked without letting a frame pass: the picker has gone before the confirmation opens.
    EXPECT_EQ(stage.findByName("AskForGiftLayer"), nullptr) << "the picker closes at once";
    stage.advance(0.5f);
    EXPECT_TRUE(stage.showsText("确定要向好友需求一个"));
    confirmPopUp();
    EXPECT_TRUE(stage.showsText("需求成功"));
    // The successful reply starts the cooldown, and the button stays disabled while it runs.
    EXPECT_GT(manager()->request_cd, 0);
    auto* request = dynamic_cast<MenuItem*>(stage.findByName("request"));
    EXPECT_FALSE(request->isEnabled());
}

TEST_F(FriendsScreen, ASuccessfulRequestShowsTheItemAskedForDuringTheCooldown) {
    std::string bob = account("bob");
    std::string ann = account("ann");
    command(100004, HttpCommandBody::addFriend(ann, bob));
    // Starts without a remembered item, so the 13 found later can only come from this request.
    ASSERT_EQ(manager()->request_item, 0);
    open(ann);
    ASSERT_TRUE(stage.tap(stage.findByName("request")));
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tap(stage.findByName("item13")));
    stage.advance(0.5f);
    confirmPopUp();
    EXPECT_EQ(manager()->request_item, 13);
    Node* gray = stage.findByPicture("goods/icon_13.jpg");
    ASSERT_NE(gray, nullptr) << "the gray icon of the item stands in the button's place";
    EXPECT_EQ(gray->getName(), "grayRequestIcon");
    EXPECT_FALSE(stage.findByName("request")->isVisible());
    EXPECT_TRUE(stage.showsText("01:00"));
}

TEST_F(FriendsScreen, TheInviteFrameIsTheSheetsFrameWhenOneIsLoadedElseThePicture) {
    std::string ann = account("ann");
    open(ann);
    Node* picture = stage.findByPicture("haoyou_bg_5.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize(), Size(300, 50)) << "the sample assets' picture file";

    // A sheet whose frame of that name is smaller than the file.
    TestFolder sheets;
    // The frame is smaller than the picture file, 240 by 44 against 300 by 50, so the size alone
    // tells which of the two was used.
    ValueMap frame{{"textureRect", "{{0,0},{240,44}}"},
                   {"spriteOffset", "{0,0}"},
                   {"textureRotated", false},
                   {"spriteSourceSize", "{240,44}"},
                   {"spriteSize", "{240,44}"}};
    ValueMap metadata{{"format", 3}, {"realTextureFileName", "friends.png"}, {"textureFileName", "friends.png"}};
    sheets.write("friends.plist",
                 propertyListText(ValueMap{{"frames", ValueMap{{"haoyou_bg_5.png", frame}}}, {"metadata", metadata}}));
    sheets.write("friends.png", pngBytes(256, 64));
    std::string sheet = sheets.path() + "/friends.plist";
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    // The screen is opened anew because it picks its frame while it is being built; the one opened
    // earlier keeps the picture.
    open(ann);
    Node* fromSheet = stage.findByPicture("haoyou_bg_5.png");
    ASSERT_NE(fromSheet, nullptr);
    EXPECT_EQ(fromSheet->getContentSize(), Size(240, 44));
    // The cache is shared, so the sheet is taken out again; otherwise later tests would find its
    // frame instead of the picture.
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
}

// A princess avatar shows a part of her picture, near its middle, where the sample picture's label must lie
// whole so that the avatar says which cloth it is.
TEST_F(FriendsScreen, APrincessAvatarShowsHerPicturesWholeLabel) {
    std::string ann = account("ann");
    for (int cloth : {27, 28, 29, 30}) {
        // A cloth id as the avatar stands for the princess wearing that cloth.
        manager()->avatar = cloth;
        open(ann);
        auto* item = dynamic_cast<MenuItemSprite*>(stage.findByName("ownAvatar"));
        ASSERT_NE(item, nullptr);
        auto* avatar = dynamic_cast<Sprite*>(item->getNormalImage());
        ASSERT_NE(avatar, nullptr);
        // The same picture uncut, as the measure for where the label lies.
        Sprite* whole = Sprite::create(avatar->getPictureName());
        ASSERT_NE(whole, nullptr) << cloth;
        Rect label = inkedBoxOf(whole);
        // Guards the last check, since an empty label box would prove nothing about the part
        // shown.
        ASSERT_GT(label.size.width, 0) << cloth;
        // The part shown is given from the picture's top; the label's box from its bottom.
        Rect part = avatar->getTextureRect();
        // Turns the part's top-down position into one measured from the bottom. In a picture 500
        // high, a part reaching from 100 to 350 below the top starts 500 - 350 = 150 above the
        // bottom.
        Rect shown(part.getMinX(), whole->getContentSize().height - part.getMaxY(), part.size.width, part.size.height);
        EXPECT_TRUE(Stage::holds(shown, label)) << avatar->getPictureName();
    }
}

TEST_F(FriendsScreen, PickerListsTheFixedItemsFourToARowTopRowFirst) {
    // The thirteen items must be listed even with nothing in the reward map.
    manager()->rewardMap.clear();
    AskForGiftLayer* picker = AskForGiftLayer::create();
    ASSERT_NE(picker, nullptr);
    const std::vector<std::string>& items = picker->getItems();
    ASSERT_EQ(items.size(), 13u);
    EXPECT_EQ(items.front(), "12");
    EXPECT_EQ(items.back(), "63");
    TableView* table = nullptr;
    Scene* scene = Scene::create();
    scene->addChild(picker);
    stage.run(scene);
    table = dynamic_cast<TableView*>(stage.findByName("items"));
    ASSERT_NE(table, nullptr);
    // Thirteen items at four to a row make three full rows and one with a single item, so four
    // cells.
    EXPECT_EQ(picker->numberOfCellsInTableView(table), 4);
    // The bottom cell holds the last row: 63 alone in the first column.
    TableViewCell* bottom = picker->tableCellAtIndex(table, 0);
    std::vector<int> tags;
    // Collects the tags of the menu items at any depth, in the order of the children. It is a
    // std::function because it has to call itself.
    std::function<void(Node*)> walk = [&](Node* node) {
        if (dynamic_cast<MenuItem*>(node))
            tags.push_back(node->getTag());
        for (Node* child : node->getChildren())
            walk(child);
    };
    walk(bottom);
    EXPECT_EQ(tags, std::vector<int>{63});
}

TEST(FriendsAvatarChoices, CurrentClothFirstThenUnlockedPersonsInOrderPaddedToFifteen) {
    // Maps each person to the ending pictures that unlock them; person 2 has two, and the keys are
    // deliberately out of order.
    ValueMap endEvents{{"1", Value(ValueVector{Value(900)})},
                       {"4", Value(ValueVector{Value(904)})},
                       {"2", Value(ValueVector{Value(902), Value(903)})},
                       {"5", Value(ValueVector{Value(905)})}};
    std::vector<int> none = FriendsLayer::avatarChoicesFor(endEvents, {}, 27);
    // With nothing unlocked, the current cloth is followed by fourteen fillers of 100.
    EXPECT_EQ(none, (std::vector<int>{27, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    // Pictures read back from a save are texts; person 1 never counts.
    std::vector<int> some = FriendsLayer::avatarChoicesFor(endEvents, {Value("904"), Value("903"), Value("900")}, 30);
    ASSERT_EQ(some.size(), 15u);
    // 904 unlocks person 4 and 903 person 2, for whom one of the two pictures is enough. They
    // appear as 2, 4 in order of person and not of unlocking, 900 adds nobody, and the filler
    // begins at the fourth place.
    EXPECT_EQ(std::vector<int>(some.begin(), some.begin() + 4), (std::vector<int>{30, 2, 4, 100}));
}

TEST(FriendsCooldownText, IsHoursAndMinutes) {
    EXPECT_EQ(FriendsLayer::cooldownText(3661), "01:01");
    EXPECT_EQ(FriendsLayer::cooldownText(3600), "01:00");
    // Seconds are dropped, not rounded up, so the last minute of a cooldown already reads 00:00.
    EXPECT_EQ(FriendsLayer::cooldownText(59), "00:00");
}

} // namespace
