/*
 * Runs the hub screen: the scenery with the heroine, a column of buttons at each side, the
 * resource bars, and the panels and scenes that the buttons open. initData chooses the buttons as
 * parallel lists of frames and names, initUI builds the nodes from them, and a tap is sent on by
 * the button's name. Two flags steer the columns: columnsShown follows taps on the free
 * background, and wardrobeOpen blocks those taps while the wardrobe is up. The gift centre is
 * created once, waits below the screen and slides up and down rather than being rebuilt. During
 * the guide it doesn't exist, so code that uses it has to allow for null.
 */
#include "screens/MainLayer.h"

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyClass.h"
#include "leisure/GiftMainLayer.h"
#include "leisure/HotSpring.h"
#include "leisure/TreasureLayer.h"
#include "minigames/PracticeLayer.h"
#include "minigames/WhackAMole.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenArt.h"
#include "screens/SetLayer.h"
#include "screens/reloadingLayer.h"
#include "server/FriendsLayer.h"
#include "server/HttpServer.h"
#include "story/PlayerSprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/MaskLayer.h"

using namespace qoru;

namespace {

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// The red point of a button with something to do.
Sprite* addRedPoint(Node* button) {
    Sprite* point = ScreenArt::file("mark_redpoint.png");
    Size size = button->getContentSize();
    point->setPosition(size.width * 0.85f, size.height * 0.75f);
    button->addChild(point);
    return point;
}

// One beat lasts 0.6 seconds, so pulse(2, 1.0f) repeats every 2.2 seconds. It runs until it is
// stopped or its node goes.
ActionInterval* pulse(int times, float rest) {
    return RepeatForever::create(Sequence::create(
        Repeat::create(Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f), nullptr), times),
        DelayTime::create(rest), nullptr));
}

// A sender that isn't a node gives an empty name, which matches no button, so the tap is ignored.
std::string nameOf(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    return node ? node->getName() : std::string();
}

} // namespace

Scene* MainLayer::createScene() {
    Scene* scene = Scene::create();
    if (MainLayer* layer = create())
        scene->addChild(layer);
    scene->setName("MainLayer");
    return scene;
}

// The order counts: initData fills the lists that initUI turns into buttons, and the guide's layer
// comes after both so that it lies over the finished screen.
bool MainLayer::init() {
    if (!ELayer::init())
        return false;
    setName("MainLayer");
    GameManager* manager = getGameManager();
    SimpleAudioEngine::getInstance()->stopAllEffects();
    manager->getGameAudio()->playMusci(hubMusic);

    columnsShown = true;
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    touches->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    manager->setsceneTag(1);
    initData();
    initUI();
    if (manager->getisGuide())
        addGuideHooks();

    // The gift centre's closing is asked for by this event. The listener is tied to the hub node,
    // so it goes when the hub goes and the captured this stays valid.
    auto* giftClosed = EventListenerCustom::create("removeGiftLayer", [this](EventCustom*) { removeGiftMainLayer(); });
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(giftClosed, this);

    // The request is sent only while the uid is still FriendsLayer::noUid, so a player who has a
    // uid enters the hub without it.
    if (manager->uid == FriendsLayer::noUid)
        HttpServer::getInstance()->sendHttpRequestByPost(startReply, manager->getPlovex()->c2d_getPhoneMessage(), 60);
    return true;
}

bool MainLayer::onTouchBegan(Touch* touch, Event* event) { return true; }

// A tap beside the buttons folds the columns and the bottom bar away, and the next one brings them
// back. While the wardrobe is open the tap is dropped, since it would toggle columnsShown and move
// the columns under the wardrobe.
void MainLayer::onTouchEnded(Touch* touch, Event* event) {
    if (wardrobeOpen)
        return;
    columnsShown = !columnsShown;
    if (GoldLayer* bars = goldLayer()) {
        if (columnsShown)
            bars->showBottomLayer();
        else
            bars->hiddenBottomLayer();
    }
    moveColumns(columnsShown);
}

void MainLayer::moveColumns(bool shown) {
    auto move = [shown](Menu* menu, const Vec2& to) {
        if (!menu)
            return;
        // A column sliding away takes no taps: a second tap on its wardrobe button would open a second
        // wardrobe.
        if (shown)
            ScreenArt::resumeTaps(menu);
        else
            ScreenArt::stopTaps(menu);
        // A new fold overrides a move still running.
        menu->stopAllActions();
        // Only the menu itself moves, so the fades and pulses running on its buttons carry on
        // through the fold.
        menu->runAction(EaseBackOut::create(MoveTo::create(0.5f, to)));
    };
    // 200 is enough to clear the screen with the button centres: those on the left go from x 72 to
    // -128, those on the right just as far past the other edge.
    move(leftMenu, shown ? Vec2(0, 0) : Vec2(-200, 0));
    move(rightMenu, shown ? Vec2(0, 0) : Vec2(200, 0));
}

// Found by the name given in addGoldLayer; null when the bars couldn't be created, so each caller
// tests it.
GoldLayer* MainLayer::goldLayer() const { return dynamic_cast<GoldLayer*>(getChildByName("goldLayer")); }

// A frame and its name share an index, and add() pushes both so the lists can't drift apart. The
// order in the lists is the order down the screen. A button whose switch is off leaves no gap:
// without "task", "friends" moves up to the third place.
void MainLayer::initData() {
    giftMainLayer = nullptr;
    Plovex_android* java = getGameManager()->getPlovex();
    leftFrames.clear();
    leftNames.clear();
    rightFrames.clear();
    rightNames.clear();
    auto add = [](ValueVector& frames, ValueVector& names, const char* frame, const char* name) {
        frames.push_back(Value(frame));
        names.push_back(Value(name));
    };
    add(leftFrames, leftNames, "main_btn_7.png", "option");
    // This entry must stay second: addGuideHooks puts its own heal button at a fixed height, 140 +
    // 128 = 268 below the top, to cover this one.
    add(leftFrames, leftNames, "main_btn_10.png", "heal");
    if (java->c2d_canGetDailReward())
        add(leftFrames, leftNames, "main_btn_6.png", "task");
    if (java->c2d_canShowFriendsSystem())
        add(leftFrames, leftNames, "main_btn_13.png", "friends");
    add(rightFrames, rightNames, "main_btn_12.png", "reloading");
    add(rightFrames, rightNames, "main_btn_8.png", "hotspring");
    add(rightFrames, rightNames, "main_btn_9.png", "practice");
    if (java->c2d_canShowTVAd())
        add(rightFrames, rightNames, "main_btn_11.png", "tvAds");
}

// It works on the node it is given and not on the hub's own members. The heroine's anchor is at
// the middle of her lower edge, so heroineY is the height she stands at.
PlayerSprite* MainLayer::addHubScenery(Node* layer, float heroineY) {
    Size visible = visibleSize();
    Vec2 centre(visible.width / 2, visible.height / 2);
    Sprite* background = ScreenArt::file("bg/bg_main.jpg");
    background->setPosition(centre);
    layer->addChild(background, 0);
    ScreenArt::particles("particle/particleStar.plist", layer, centre, 0);

    PlayerSprite* heroine = PlayerSprite::newWithIDAgeEmoteNictation(1, 2, false);
    heroine->setAnchorPoint(Vec2(0.5f, 0));
    heroine->setPosition(visible.width / 2, heroineY);
    layer->addChild(heroine, 0);
    return heroine;
}

void MainLayer::initUI() {
    Size visible = visibleSize();
    addHubScenery(this, 112)->setTag(heroineTag);

    // The gift centre waits exactly one screen height below its place, out of sight, until the
    // task button slides it up. At z 2 it covers the columns at z 1 but stays under the resource
    // bars at z 10.
    if (!getGameManager()->getisGuide()) {
        giftMainLayer = GiftMainLayer::createWhithIndex();
        if (giftMainLayer) {
            giftMainLayer->setPosition(0, -visible.height);
            addChild(giftMainLayer, 2);
        }
    }
    addGoldLayer();
    // The left column must come after the gift centre, because its task button asks the centre at
    // once whether there is something to claim.
    addLeftMenu();
    addRightMenu();

    Player* player = getPlayer();
    ValueVector& clothes = player->forever.clothesArray;
    // The cloth is given when the list holds exactly seven entries and the cloth isn't owned yet.
    // The second test is what keeps a later visit to the hub from giving it again.
    if (player->forever.haveSevenGiftVector.size() == 7 &&
        !VeyClass::containsValueVector(clothes, Value(sevenDayCloth))) {
        // clothes is a reference into the profile, so this changes the profile itself. It is saved
        // before the alert, which only reports it.
        clothes.push_back(Value(sevenDayCloth));
        player->saveProfile();
        getGameManager()->addAlertwithReward(this, GameManager::getRewardValueMap(Value(sevenDayCloth), Value(1)));
    }
}

void MainLayer::addGoldLayer() {
    GoldLayer* bars = GoldLayer::create(true, true);
    QORU_FAIL_IF_VOID(!bars, "MainLayer: no resource bar");
    bars->setPosition(0, 0);
    bars->setName("goldLayer");
    addChild(bars, 10);
}

void MainLayer::addLeftMenu() { addColumn(leftMenu, leftFrames, leftNames, true); }

void MainLayer::addRightMenu() { addColumn(rightMenu, rightFrames, rightNames, false); }

// The menu comes as a reference to the pointer so that leftMenu or rightMenu itself is set;
// moveColumns and the red point code use those members later.
void MainLayer::addColumn(Menu*& menu, const ValueVector& frames, const ValueVector& names, bool left) {
    Size visible = visibleSize();
    bool guide = getGameManager()->getisGuide();
    menu = Menu::create();
    menu->setPosition(0, 0);
    addChild(menu, 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string frame = frames[i].asString();
        std::string name = names[i].asString();
        MenuCallback callback = left ? MenuCallback([this](Ref* sender) { onLeftItemCallBack(sender); })
                                     : MenuCallback([this](Ref* sender) { onRightItemCallBack(sender); });
        // Only the right column gets a grey picture for the disabled state; on the left none is
        // passed.
        Node* disabled = left ? nullptr : VeyClass::createGraySpriteWithFrameName(frame);
        MenuItem* item =
            BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame(frame), nullptr, disabled, callback);
        // Buttons are 128 apart from 140 below the top, so the third one is 140 + 256 = 396 below
        // it.
        float y = visible.height - 140 - 128 * static_cast<float>(i);
        item->setPosition(left ? 72 : visible.width - 72, y);
        item->setName(name);
        item->setOpacity(0);
        item->runAction(FadeIn::create(1.0f));
        menu->addChild(item);

        // The point gets a name because removeTaskRedPointWhenDone removes it by that name; the
        // heal button's point needs none, as nothing here takes it away. During the guide the task
        // button stays plain.
        if (name == "task" && !guide && giftCentreHasClaims()) {
            addRedPoint(item)->setName("redpoint");
            item->runAction(pulse(2, 1.0f));
        } else if (name == "heal") {
            Player* player = getPlayer();
            // One companion with "death" 1 is enough, and the break keeps a second one from adding
            // another point on top. This is stricter than isHurt(): a companion who has only lost
            // some hp gives no point, yet the heal button still opens the scene.
            for (const Value& id : player->getTeammatesIds()) {
                if (valueAt(player->getteammateWithId(id.asString()), "death").asInt() == 1) {
                    addRedPoint(item);
                    break;
                }
            }
        } else if (name == "hotspring") {
            addTimeCal(item);
        }
    }
}

// The particles sit at z -1 of the button, behind its picture, and appear only when the hot spring
// time is at least 1. They are decided when the column is built and not updated afterwards.
void MainLayer::addTimeCal(MenuItem* hotSpringButton) {
    if (getGameManager()->getHotSpringTime() < 1)
        return;
    Size size = hotSpringButton->getContentSize();
    ScreenArt::particles("particle/particleButton.plist", hotSpringButton, Vec2(size.width * 0.5f, size.height * 0.2f),
                         -1);
}

// The two values are compared as text, so hp "80" against maxHp "100" counts as hurt. It stops at
// the first difference; with no companions nobody is hurt.
bool MainLayer::isHurt() {
    Player* player = getPlayer();
    for (const Value& id : player->getTeammatesIds()) {
        ValueMap record = player->getteammateWithId(id.asString());
        if (valueAt(record, "hp").asString() != valueAt(record, "maxHp").asString())
            return true;
    }
    return false;
}

// The guide's copy of the heal button comes through here too, so it must carry the same name. An
// unknown name plays the click and does nothing more.
void MainLayer::onLeftItemCallBack(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    std::string name = nameOf(sender);
    if (name == "task")
        onTaskCallBack();
    else if (name == "heal")
        onHealCallBack();
    else if (name == "option")
        onOptionCallBack();
    else if (name == "friends")
        onFriendCallBack();
}

void MainLayer::onRightItemCallBack(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    std::string name = nameOf(sender);
    if (name == "hotspring")
        onHotSpringCallBack();
    else if (name == "tvAds")
        onTreasureCallBack();
    else if (name == "practice")
        onPracticeCallBack();
    else if (name == "reloading")
        onReloadingCallBack();
}

// The button can be tapped while the panel is still sliding down. Stopping its actions ends that
// slide and drops the closing steps queued behind it, which would otherwise run under the panel
// just opened. The taps were switched off by the closing and have to be given back.
void MainLayer::onTaskCallBack() {
    QORU_FAIL_IF_VOID(!giftMainLayer, "MainLayer: no gift centre to show");
    giftMainLayer->stopAllActions();
    ScreenArt::resumeTaps(giftMainLayer);
    showGiftCentre();
    giftMainLayer->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, 0))));
}

// The guide goes to the heal scene even with nobody hurt, since its steps lead through this
// button; otherwise a full team gets just the message.
void MainLayer::onHealCallBack() {
    GameManager* manager = getGameManager();
    if (manager->getisGuide() || isHurt())
        manager->addCloudWithScene(this, WhackAMole::createScene());
    else
        manager->addALertWithStr(this, nobodyHurt);
}

void MainLayer::onOptionCallBack() {
    if (SetLayer* settings = SetLayer::createSetLayer())
        addChild(settings, 10);
}

void MainLayer::onFriendCallBack() { getGameManager()->addCloudWithScene(this, FriendsLayer::createScene()); }

void MainLayer::onHotSpringCallBack() { getGameManager()->addCloudWithScene(this, HotSpring::createScene()); }

void MainLayer::onTreasureCallBack() {
    if (TreasureLayer* chests = TreasureLayer::createTreasureLayer())
        addChild(chests, 100);
}

void MainLayer::onPracticeCallBack() { getGameManager()->addCloudWithScene(this, PracticeLayer::createScene()); }

// The flag is set at once, not when the wardrobe appears, so that a second call or a background
// tap during the half second of waiting does nothing.
void MainLayer::onReloadingCallBack() {
    if (wardrobeOpen)
        return;
    wardrobeOpen = true;
    if (GoldLayer* bars = goldLayer())
        bars->hiddenBottomLayer();
    moveColumns(false);
    // The delay equals the columns' 0.5 second slide, so the wardrobe comes up once they are away.
    // The action runs on the hub, so the captured this can't outlive it.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   reloadingLayer* wardrobe = reloadingLayer::createreloadingLayer();
                                   if (!wardrobe) {
                                       // The hub takes its columns back rather than wait for a close.
                                       log("MainLayer: no wardrobe");
                                       closeReoladingLayer();
                                       return;
                                   }
                                   wardrobe->setPosition(0, -500);
                                   wardrobe->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, 0))));
                                   addChild(wardrobe, 10);
                               }),
                               nullptr));
}

// Undoes what onReloadingCallBack did. columnsShown needs no change: the wardrobe button takes
// taps only while the columns are out, so the flag was true and still is.
void MainLayer::closeReoladingLayer() {
    wardrobeOpen = false;
    if (GoldLayer* bars = goldLayer())
        bars->showBottomLayer();
    moveColumns(true);
}

// The gift centre must exist here; onTaskCallBack tests it first. The two questions below answer
// false without one instead.
void MainLayer::showGiftCentre() { giftMainLayer->showUI(); }

bool MainLayer::giftCentreHasClaims() const { return giftMainLayer && giftMainLayer->checkDoneThing(0, true); }

bool MainLayer::isGiftCentreShown() const { return giftMainLayer && giftMainLayer->getisShow(); }

// Marking the panel as not shown right away makes a repeated event return at the first test, so
// the slide down starts only once.
void MainLayer::removeGiftMainLayer() {
    if (!giftMainLayer || !giftMainLayer->getisShow())
        return;
    giftMainLayer->setisShow(false);
    // The panel going down takes no more claims; a slide still running (the panel coming up) must not
    // fight the one going down.
    ScreenArt::stopTaps(giftMainLayer);
    giftMainLayer->stopAllActions();
    GiftMainLayer* panel = giftMainLayer;
    giftMainLayer->runAction(Sequence::create(EaseBackIn::create(MoveTo::create(0.5f, Vec2(0, -visibleSize().height))),
                                              CallFunc::create([this, panel] {
                                                  // These steps wait for the end of the slide, so the
                                                  // panel keeps its look until it is out of sight.
                                                  // initData comes before the red point check, because
                                                  // that check asks the panel what is left to claim.
                                                  panel->deleteMaskLayer();
                                                  panel->initData();
                                                  removeTaskRedPointWhenDone();
                                              }),
                                              nullptr));
}

void MainLayer::removeTaskRedPointWhenDone() {
    if (giftCentreHasClaims())
        return;
    // The task button is absent while its switch is off.
    MenuItem* task = leftMenu ? leftMenu->getChildByName<MenuItem*>("task") : nullptr;
    if (!task)
        return;
    // Both signs of something to claim go together: the point, and the pulse, which would
    // otherwise beat on for ever. The scale and the opacity have no other actions in this code
    // once the first second's fade is over.
    task->removeChildByName("redpoint");
    task->stopAllActions();
}

// The guide puts its own heal button over the mask, on the spot of the column's one, so the tap
// works although the mask covers the columns. The position repeats addColumn's sum for the second
// button, and the finger points from 60 below; a change to the column's spacing must be made here
// as well.
void MainLayer::addGuideHooks() {
    Size visible = visibleSize();
    MaskLayer* guide = MaskLayer::create();
    guide->setName("guideLayer");
    addChild(guide, 10);

    MenuItem* heal = ScreenArt::frameButton("main_btn_10.png", [this](Ref* sender) { onLeftItemCallBack(sender); });
    heal->setName("heal");
    heal->setPosition(72, visible.height - 268);
    heal->runAction(pulse(3, 0.3f));
    Menu* menu = Menu::create(heal, nullptr);
    menu->setPosition(0, 0);
    guide->addChild(menu);

    Sprite* finger = ScreenArt::file("button_finger.png");
    finger->setPosition(72, visible.height - 328);
    guide->addChild(finger, 1);

    GameManager* manager = getGameManager();
    manager->addEvent(this, guideEvent, 100, false);

    // The skip button is offered only when limitPower is above 50; at 50 or less the guide has to
    // be played.
    if (getPlayer()->forever.limitPower.asInt() > 50) {
        MenuItemImage* skip = MenuItemImage::create("btn_skip.png", "btn_skip.png", [this](Ref*) {
            GameManager* manager = getGameManager();
            manager->initNowPower();
            // The guide flag must be off before the new hub is created, because its init reads the
            // flag to decide on the gift centre and on these hooks. The save lies between, so the
            // profile is written before the scene changes.
            manager->setisGuide(false);
            getPlayer()->saveProfile();
            Director::getInstance()->replaceScene(MainLayer::createScene());
        });
        skip->setName("guideSkip");
        Size size = skip->getContentSize();
        skip->setPosition(visible.width - size.width + 50, visible.height - size.height);
        Menu* skipMenu = Menu::create(skip, nullptr);
        skipMenu->setPosition(0, 0);
        // At z 50 the button lies above the mask at z 10, so it can be seen and tapped during the
        // guide.
        addChild(skipMenu, 50);
    }
}
