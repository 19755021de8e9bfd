/*
 * Checks that a screen built on ELayer copies the account in the start reply into the GameManager.
 * The fixture runs a bare screen in a scene; tests hand JSON to HttpMessageFactory, which passes
 * the reply to the listening screen, or call the screen's callback directly. A reply is refused as
 * a whole when it has no usable uid.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "GameStart.h"
#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/engine/Scene.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpStartResponse.h"

using namespace qoru;

namespace {

// The smallest screen on the two bases.
class PlainScreen : public ELayer, public gameObject {
public:
    // The screen joins the autorelease pool after init() has succeeded; one that fails is deleted
    // here and the caller gets null.
    static PlainScreen* create() {
        auto* screen = new PlainScreen();
        if (screen->init()) {
            screen->autorelease();
            return screen;
        }
        delete screen;
        return nullptr;
    }
    // Leaves out init(), to show that construction alone does not make a screen listen.
    static PlainScreen* createUninitialised() {
        auto* screen = new PlainScreen();
        screen->autorelease();
        return screen;
    }
};

const char* const startReply = R"({"uid":"u1024","nickname":"长公主","affiliate_num":3,"referer":"r77","avatar":5,)"
                               R"("request_item":60,"request_cd":120,"send_gift_today":2,"invite_c01":1})";

// Compares addresses without following them, so it can be asked about a screen that is gone.
bool listens(HttpResponseCallBackInterface* listener) {
    auto listeners = HttpMessageFactory::getInstance()->listenersOf(ELayer::startReply);
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

class ScreenBase : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        Scene* scene = Scene::create();
        screen = PlainScreen::create();
        scene->addChild(screen);
        stage.run(scene);
    }
    PlainScreen* screen = nullptr;
};

} // namespace

TEST_F(ScreenBase, BuildingAScreenCreatesTheManagerFirst) {
    EXPECT_EQ(screen->getGameManager(), GameManager::shareGameManager());
    EXPECT_EQ(screen->getPlayer(), GameManager::shareGameManager()->getPlayer());
    EXPECT_NE(screen->getPlayer(), nullptr);
}

TEST_F(ScreenBase, TheStartReplyIsCopiedIntoTheManager) {
    HttpMessageFactory::getInstance()->dispatchMsg(ELayer::startReply, startReply, 0);
    GameManager* m = manager();
    EXPECT_EQ(m->uid, "u1024");
    EXPECT_EQ(m->nickname, "长公主");
    EXPECT_EQ(m->affiliate_num, 3);
    EXPECT_EQ(m->referer, "r77");
    EXPECT_EQ(m->avatar, 5);
    EXPECT_EQ(m->request_item, 60);
    EXPECT_EQ(m->request_cd, 120);
    EXPECT_EQ(m->send_gift_today, 2);
    EXPECT_EQ(m->invite_c01, 1);
}

TEST_F(ScreenBase, OtherRepliesAndMissingRecordsChangeNothing) {
    HttpStartResponse reply;
    reply.read(startReply);
    // A full record under another message number, then the right number with no record: both leave
    // the starting values.
    screen->httpResponseCallBack(100002, &reply);
    screen->httpResponseCallBack(ELayer::startReply, nullptr);
    EXPECT_EQ(manager()->uid, "888888");
    EXPECT_EQ(manager()->avatar, 27);
}

class StartReplyWithoutAccount : public ScreenBase, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartReplyWithoutAccount, LeavesTheKnownAccount) {
    HttpMessageFactory::getInstance()->dispatchMsg(ELayer::startReply, startReply, 0);
    // The parameters have an empty uid, none, one beyond the range of a double, a number instead
    // of a string, and then no JSON at all. Avatar 9 must not get in either: a bad uid keeps the
    // other fields out too.
    HttpMessageFactory::getInstance()->dispatchMsg(ELayer::startReply, GetParam(), 0);
    EXPECT_EQ(manager()->uid, "u1024");
    EXPECT_EQ(manager()->nickname, "长公主");
    EXPECT_EQ(manager()->avatar, 5);
    EXPECT_EQ(manager()->request_cd, 120);
}

INSTANTIATE_TEST_SUITE_P(Replies, StartReplyWithoutAccount,
                         ::testing::Values(R"({"uid":"","nickname":"x","avatar":9,"request_cd":1})",
                                           R"({"nickname":"x","avatar":9})", R"({"uid":1e400,"avatar":9})",
                                           R"({"uid":10086,"avatar":9})", "", "not json"));

TEST_F(ScreenBase, AScreenListensFromItsInitialisationUntilItGoes) {
    EXPECT_TRUE(listens(screen));
    PlainScreen* unready = PlainScreen::createUninitialised();
    EXPECT_FALSE(listens(unready));
    // Converted to the base pointer while the screen still exists; afterwards the conversion
    // itself would be undefined.
    HttpResponseCallBackInterface* gone = screen;
    screen->removeFromParent();
    stage.frames(1);
    EXPECT_FALSE(listens(gone));
}
