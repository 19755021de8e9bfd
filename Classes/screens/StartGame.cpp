/*
 * Builds the title screen and routes its buttons and the back key. init reports to the server,
 * loads the sprite sheets, lays out background, buttons and logo, then starts the music; the
 * sheets come before the buttons, which are built from named frames. The stored "playerInfo" flag
 * tells whether a saved game exists, and so which buttons appear and whether a new game needs
 * confirming. The handlers prepare the shared player record before they replace the scene.
 * BackIsShow and backLayer_ together keep the exit dialog to one at a time.
 */
#include "screens/StartGame.h"

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/MainLayer.h"
#include "screens/PhotoAlbum.h"
#include "ui/ScreenArt.h"
#include "server/HttpServer.h"
#include "story/guideMovie.h"
#include "ui/PopUpLayer.h"

using namespace qoru;

namespace {

// Used by both init and the destructor, so the sheet that is released is the one that was loaded.
std::string languageSheet() { return VeyClass::LocalLanguages("textures/tStartGameLanguage.plist"); }

} // namespace

// When the title cannot be created the scene is still returned, named but empty, so callers get a
// scene to show either way.
Scene* StartGame::createScene(bool animated) {
    Scene* scene = Scene::create();
    if (StartGame* title = create(animated))
        scene->addChild(title);
    scene->setName("StartGame");
    return scene;
}

// A failed init is answered with a plain delete, which works because the object has not yet been
// handed to the autorelease pool. On success the scene's addChild is what keeps it alive.
StartGame* StartGame::create(bool animated) {
    auto* title = new StartGame();
    if (title->init(animated)) {
        title->autorelease();
        return title;
    }
    delete title;
    return nullptr;
}

StartGame::~StartGame() {
    // The other sheets stay loaded for the screens that follow.
    ScreenArt::releaseSheet(languageSheet(), VeyClass::LocalLanguages("textures/tStartGameLanguage.png"));
}

bool StartGame::init(bool animated) {
    if (!ELayer::init())
        return false;
    animated_ = animated;
    setName("StartGame");
    GameManager* manager = getGameManager();
    Plovex_android* java = manager->getPlovex();
    VeyUserDefault* store = VeyUserDefault::shared();

    HttpServer::getInstance()->sendHttpRequestByPost(startReply, java->c2d_getPhoneMessage(), 60);
    // The sound switch is copied from the Java side into the store before the title music is
    // started at the end of init.
    store->saveBool("ismusic", java->c2d_isMusicOn());

    BackIsShow = false;
    auto* keys = EventListenerKeyboard::create();
    // Java is asked first: when c2d_isGameExitAlert is false the exit goes straight to
    // c2d_exit_game and no dialog is built here. Otherwise BackIsShow is raised before the dialog
    // opens, so further presses of the key do nothing until the closing callback lowers it.
    keys->onKeyReleased = [this](EventKeyboard::KeyCode key, Event*) {
        if (key != EventKeyboard::KeyCode::KEY_BACK)
            return;
        if (!getGameManager()->getPlovex()->c2d_isGameExitAlert()) {
            getGameManager()->getPlovex()->c2d_exit_game();
            return;
        }
        if (!BackIsShow) {
            BackIsShow = true;
            showBackLayer();
        }
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(ScreenArt::commonSheet);
    frames->addSpriteFramesWithFile(languageSheet());
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages("textures/tCommonLGU.plist"));
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages("textures/tMainLangu.plist"));
    frames->addSpriteFramesWithFile("textures/tMainDefault.plist");

    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* background = ScreenArt::file("bg/bg_begin.jpg");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background, 0);
    // The opacity has to start at 0, or the fade-in would have nothing to reveal. The logo below
    // fades over the same 1.5 seconds.
    if (animated) {
        background->setOpacity(0);
        background->runAction(FadeIn::create(1.5f));
    }

    bool hasSave = store->loadBool("playerInfo");
    addButtons(hasSave);
    if (hasSave)
        offerThankYouGift();

    Sprite* logo = ScreenArt::file("start_img_2015.png");
    logo->setPosition(origin + Vec2(320, 24));
    addChild(logo, 0);
    if (animated) {
        logo->setOpacity(0);
        logo->runAction(FadeIn::create(1.5f));
    }

    // Captures the visible size by value because, in the animated case, it runs 1.5 seconds later,
    // long after init has returned.
    auto addParticles = [this, visible] {
        ScreenArt::particles("particle/spaceSky.plist", this, Vec2(visible.width / 2, visible.height / 2), 1);
        ParticleSystemQuad* bubbles =
            ScreenArt::particles("particle/paopao.plist", this, Vec2(visible.width / 2, 0), 10);
        // Bubbles rise for as long as the title shows.
        if (bubbles)
            bubbles->setAutoRemoveOnFinish(false);
    };
    // The delay equals the fade-in time, so particles appear once background and logo are fully
    // visible. As an action of this layer it is dropped if the layer is cleaned up earlier.
    if (animated)
        runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create(addParticles), nullptr));
    else
        addParticles();

    manager->getGameAudio()->playMusci(titleMusic);
    Value& visits = getPlayer()->player.timesOfInStartScene;
    visits = Value(addSaturated(visits.asInt(), 1));
    return true;
}

// Builds the menu from a table of buttons. With a saved game all three appear, at heights 512, 344
// and 176 above the origin; without one the loop skips continue and album.
void StartGame::addButtons(bool hasSave) {
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    struct Button {
        const char* frame;
        const char* name;
        void (StartGame::*handler)();
        Vec2 position;
        float delay;
    };
    const Button buttons[] = {
        {"start_btn_1.png", "newGame", &StartGame::newGameClicked, Vec2(362, 512), 1.5f},
        {"start_btn_2.png", "continue", &StartGame::continueGameClicked, Vec2(362, 344), 1.7f},
        {"start_btn_3.png", "album", &StartGame::bookClicked, Vec2(362, 176), 1.9f},
    };
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    addChild(menu);
    for (const Button& button : buttons) {
        bool isNewGame = button.handler == &StartGame::newGameClicked;
        if (!hasSave && !isNewGame)
            continue;
        // The handler is copied into a local for the lambda to capture, since the table it comes
        // from is gone once this method returns, while the button can be pressed much later.
        auto handler = button.handler;
        MenuItem* item = ScreenArt::frameButton(button.frame, [this, handler](Ref*) { (this->*handler)(); });
        item->setName(button.name);
        // Without a saved game the new-game button alone takes the continue button's place.
        item->setPosition(origin + (hasSave || !isNewGame ? button.position : Vec2(362, 344)));
        // Starts almost invisible and bounces to full size in 0.21 seconds. The delays of 1.5, 1.7
        // and 1.9 seconds make the buttons pop up one after another, the first just as the
        // background has faded in.
        if (animated_) {
            item->setScale(0.01f);
            item->runAction(Sequence::create(DelayTime::create(button.delay), ScaleTo::create(0.1f, 1.2f),
                                             ScaleTo::create(0.05f, 0.9f), ScaleTo::create(0.03f, 1.05f),
                                             ScaleTo::create(0.03f, 1.0f), nullptr));
        }
        menu->addChild(item);
    }
}

// Both conditions must hold: the stored version is exactly "1.0" and the gift flag is not yet set.
// The flag is set when the player presses the button, not when the panel is shown, so a gift left
// unclaimed is offered again on the next visit with a saved game.
void StartGame::offerThankYouGift() {
    VeyUserDefault* store = VeyUserDefault::shared();
    if (store->loadString("version") != "1.0" || store->loadBool("get1.0Gift"))
        return;
    PopUpLayer* gift = PopUpLayer::createPopUpLayer();
    QORU_FAIL_IF_VOID(!gift, "StartGame: the thank-you gift cannot be shown");
    gift->setName("thankYouGift");
    gift->initTipsLayer1(thankYouText, [this, gift](Ref*) {
        VeyUserDefault* store = VeyUserDefault::shared();
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        gift->removeFromParentAndCleanup(true);
        store->saveBool("get1.0Gift", true);
        Value& diamonds = getPlayer()->forever.diamond;
        // The gift is added to the account's "forever" data, so 250 diamonds become 350, and that
        // data is then saved at once.
        diamonds = Value(addSaturated(diamonds.asInt(), thankYouDiamonds));
        getPlayer()->saveWorldProfile();
    });
    addChild(gift, dialogZ);
}

// Without a saved game there is nothing to lose and the new game starts immediately. Otherwise
// startNewGame runs solely from the confirmation's callback, so the current record stays untouched
// until the player agrees.
void StartGame::newGameClicked() {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    if (!VeyUserDefault::shared()->loadBool("playerInfo")) {
        startNewGame();
        return;
    }
    PopUpLayer* confirm = PopUpLayer::createPopUpLayer();
    QORU_FAIL_IF_VOID(!confirm, "StartGame: the new-game confirmation cannot be shown");
    confirm->setName("newGameConfirm");
    confirm->initTipsLayer("w_file_5.png", "btn_sure_s.png", [this, confirm](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        confirm->removeFromParentAndCleanup(true);
        startNewGame();
    });
    addChild(confirm, dialogZ);
}

void StartGame::startNewGame() {
    Player* player = getPlayer();
    GameManager* manager = getGameManager();
    // The record is reset first; the file number and the opened word are then written into the
    // fresh record and would be at risk of being overwritten if they came earlier.
    player->newGameFile();
    player->fileNum = Value("1");
    player->openNewWordWithID(1, 6);
    manager->setisGuide(true);

    // Tasks that may be done only once per account stay done.
    ValueVector done = player->forever.completeTask;
    // The finished tasks were copied above because this list is emptied and refilled. With tasks 3
    // and 7 done and "only" equal to 1 just for 7, the list ends as 7 alone, and task 3 can be
    // done again.
    player->forever.completeTask.clear();
    for (const Value& id : done) {
        for (const Value& row : manager->rewardTaskVec) {
            if (row.getType() != Value::Type::MAP)
                continue;
            const ValueMap& task = row.asValueMap();
            if (valueAt(task, "TaskID").asString() != id.asString())
                continue;
            if (valueAt(task, "only").asInt() == 1)
                player->forever.completeTask.push_back(id);
            // The first row with a matching TaskID decides. An id that matches no row is not put
            // back.
            break;
        }
    }
    Director::getInstance()->replaceScene(guideMovie::createScene());
}

// A nonzero "lastEndID" means an ending was reached: its event is played on top of the title, and
// the hub is not opened from here. With 0 the guide is switched off, the profile is loaded and the
// hub replaces the title. Both paths load the profile before anything else uses the record.
void StartGame::continueGameClicked() {
    GameManager* manager = getGameManager();
    int ending = VeyUserDefault::shared()->loadInt("lastEndID");
    if (ending != 0) {
        getPlayer()->loadProfile();
        manager->addEvent(this, ending, endingZ, false);
        return;
    }
    manager->setisGuide(false);
    manager->getGameAudio()->playEffect(clickEffect);
    getPlayer()->loadProfile();
    manager->initHotSpringTime();
    manager->initNowPower();
    manager->getSpecialRewardMap();
    Director::getInstance()->replaceScene(MainLayer::createScene());
}

void StartGame::bookClicked() {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    // The album is entered from the title, where the saved profile may not have been loaded yet.
    getPlayer()->loadProfile();
    Director::getInstance()->replaceScene(PhotoAlbum::createScene());
}

// Covers the title with a half-transparent black layer (alpha 128 of 255) and puts the panel on
// it. Callers set BackIsShow first; this method does not check for a dialog that is already open.
void StartGame::showBackLayer() {
    Size visible = Director::getInstance()->getVisibleSize();
    backLayer_ = LayerColor::create(Color4B(0, 0, 0, 128));
    backLayer_->setName("exitDialog");
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from the title's buttons
    // below. The dialog's own menu lies above this layer and gets its touches first.
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, backLayer_);
    addChild(backLayer_, backLayerZ);

    Sprite* panel = ScreenArt::file("pop_1.png");
    panel->setPosition(visible.width / 2, visible.height / 2);
    // The panel has to remain the layer's first child, because closeBackLayer picks it out by that
    // position for the closing animation.
    backLayer_->addChild(panel, backLayerZ);
    Size size = panel->getContentSize();

    Label* text = Label::createWithSystemFont(exitText, "Arial", 26, Size(460, 200), TextHAlignment::CENTER,
                                              TextVAlignment::CENTER);
    text->setColor(Color3B(0, 0, 0));
    text->setPosition(size.width * 0.5f, size.height * 0.7f);
    panel->addChild(text);

    // The same frame serves as normal and selected image, so these buttons do not change their
    // look while held.
    auto pressed = [](const char* frame, const MenuCallback& callback) {
        return MenuItemSprite::create(ScreenArt::frame(frame), ScreenArt::frame(frame), callback);
    };
    MenuItem* confirm = pressed("btn_sure_s.png", [this](Ref*) {
        getGameManager()->getGameAudio()->playEffect(clickEffect);
        Director::getInstance()->end();
    });
    confirm->setPosition(size.width * 0.7f, size.height * 0.25f);
    MenuItem* cancel = pressed("btn_cancel_s.png", [this](Ref*) { closeBackLayer(); });
    cancel->setPosition(size.width * 0.3f, size.height * 0.25f);
    Menu* menu = Menu::create(confirm, cancel, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
    ScreenArt::popIn(panel);
}

// backLayer_ is cleared before the animation starts, so a second tap on cancel while the panel is
// closing stops at the check instead of closing twice. BackIsShow falls later, in the callback
// given to popOut, and until then the back key cannot open a new dialog.
void StartGame::closeBackLayer() {
    LayerColor* layer = backLayer_;
    QORU_FAIL_IF_VOID(!layer, "StartGame: no exit dialog to close");
    backLayer_ = nullptr;
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    ScreenArt::popOut(layer, layer->getChildren().front(), [this] { BackIsShow = false; });
}
