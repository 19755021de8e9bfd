/*
 * Shows short-lived messages, reward panels and dialogs on one kind of layer. The factories store
 * their content first, and init then picks the matching builder. Toasts and reward panels run a
 * timed sequence and remove the layer at its end. The dialog builders are called on a finished
 * layer instead: they share initDialogFrame, which returns the panel they fill, and closeDialog
 * later finds that panel by its tag.
 */
#include "ui/PopUpLayer.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "leisure/HotSpring.h"
#include "leisure/ShopMainLayer.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Touch.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

} // namespace

// Takes a new layer whose content fields are already set, because init reads them to decide what
// to build. On failure the layer is released and null is returned.
PopUpLayer* PopUpLayer::made(PopUpLayer* layer) {
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    layer->release();
    return nullptr;
}

PopUpLayer* PopUpLayer::createWithPrompt(const std::string& text) {
    auto* layer = new PopUpLayer();
    layer->text = text;
    layer->isToast = true;
    return made(layer);
}

PopUpLayer* PopUpLayer::createWithMap(const ValueVector& rewardList) {
    auto* layer = new PopUpLayer();
    layer->rewards = rewardList;
    return made(layer);
}

PopUpLayer* PopUpLayer::createWithVector(const ValueVector& rewardLists) {
    auto* layer = new PopUpLayer();
    layer->rewardGroups = rewardLists;
    return made(layer);
}

PopUpLayer* PopUpLayer::createPopUpLayer() { return made(new PopUpLayer()); }

bool PopUpLayer::init() {
    if (!ELayer::init())
        return false;
    arrNum = 0;
    // The first list that is not empty wins, then the toast. An empty reward list builds nothing,
    // so such a layer has no sequence that would remove it.
    if (!rewards.empty())
        initWithMap(rewards);
    else if (!rewardGroups.empty())
        initWithVector();
    else if (isToast)
        initWithStr();
    return true;
}

void PopUpLayer::initWithStr() {
    Size visible = visibleSize();
    Sprite* strip = ScreenArt::file("point_s.png");
    strip->setPosition(visible.width / 2, visible.height / 2);
    strip->setScale(0);
    addChild(strip);

    Label* label = Label::createWithSystemFont(text, "Arial", 30);
    label->setColor(Color3B(255, 255, 255));
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(320, 64);
    strip->addChild(label);

    // The toast lives for 2.1 seconds: 0.3 to grow, 1.5 to be read and 0.3 to shrink, after which
    // the whole layer goes.
    strip->runAction(Sequence::create(ScaleTo::create(0.3f, 1.0f), DelayTime::create(1.5f), ScaleTo::create(0.3f, 0.1f),
                                      CallFunc::create([this] { removeFromParentAndCleanup(true); }), nullptr));
}

// Builds one panel that rises from 30 to 70 percent of the screen's height, fading in, resting at
// the centre and fading out, 2 seconds in all. It serves a single list directly and each group of
// several through CallFo.
void PopUpLayer::initWithMap(const ValueVector& rewardList) {
    Size visible = visibleSize();
    Sprite* panel = ScreenArt::file("point_m.png");
    panel->setPosition(visible.width * 0.5f, visible.height * 0.3f);
    panel->setOpacity(0);
    // Lets the title, icons and names fade together with the panel; the icons pass it on to their
    // count labels in the same way.
    panel->setCascadeOpacityEnabled(true);
    addChild(panel);

    Label* title = Label::createWithSystemFont(rewardTitle, "Arial", 30);
    title->setColor(Color3B(255, 255, 255));
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(210, 269);
    panel->addChild(title);

    const ValueMap& goods = GameManager::shareGameManager()->rewardMap;
    for (size_t i = 0; i < rewardList.size(); ++i) {
        // Rewards stand 128 apart on the panel: 262, 390, 518 and so on.
        float x = 262 + 128.0f * static_cast<float>(i);
        const ValueMap& reward = rewardList[i].asValueMap();
        int goodsId = valueAt(reward, "rewardId").asInt();
        int count = valueAt(reward, "num").asInt();

        // Clothes have no goods icon.
        Sprite* icon = Sprite::create(formatted("goods/icon_%d.jpg", goodsId));
        if (!icon)
            icon = Sprite::create(formatted("reloadingLayer/clothicon_%d.png", goodsId));
        if (icon) {
            icon->setScale(0.8f);
            icon->setPosition(x, 192);
            icon->setCascadeOpacityEnabled(true);
            panel->addChild(icon);
            ItemSprite::addCountLabel(icon, count, 10);
        } else {
            log("PopUpLayer: no icon for goods %d", goodsId);
        }

        const Value& row = valueAt(goods, std::to_string(goodsId));
        // A goods id without a table row is only logged, and the reward keeps its place in the row
        // of icons.
        if (row.getType() != Value::Type::MAP)
            log("PopUpLayer: goods %d is not in the goods table", goodsId);
        Label* name = Label::createWithSystemFont(valueAt(row.asValueMap(), "title").asString(), "Arial", 26);
        name->setColor(Color3B(255, 178, 56));
        name->setAnchorPoint(Vec2(0.5f, 0.5f));
        name->setPosition(x, 116);
        panel->addChild(name);
    }

    Vec2 centre(visible.width / 2, visible.height / 2);
    // Runs on the panel as it finishes. With a single list the layer goes at once. With groups,
    // arrNum counts the finished panels: for three groups the first two remove just their own
    // panel, and the third removes the layer. Removing the layer earlier would also drop the
    // delayed actions that still have to open the later groups.
    auto end = CallFuncN::create([this](Node* shown) {
        if (rewardGroups.empty()) {
            removeFromParentAndCleanup(true);
            return;
        }
        ++arrNum;
        if (arrNum == static_cast<int>(rewardGroups.size()))
            removeFromParentAndCleanup(true);
        else
            shown->removeFromParentAndCleanup(true);
    });
    panel->runAction(Sequence::create(
        Spawn::create(FadeIn::create(0.5f), MoveTo::create(0.5f, centre), nullptr), DelayTime::create(1.0f),
        Spawn::create(FadeOut::create(0.5f), MoveTo::create(0.5f, Vec2(visible.width * 0.5f, visible.height * 0.7f)),
                      nullptr),
        end, nullptr));
}

// Starts one delayed action per group on the layer: group 0 has no delay, group 1 waits
// displayInterval, group 2 twice that. Each callback holds its own copy of the group. An empty
// group still shows a panel with the title, so it counts towards arrNum like the others.
void PopUpLayer::initWithVector() {
    for (size_t n = 0; n < rewardGroups.size(); ++n) {
        ValueVector group = rewardGroups[n].asValueVector();
        runAction(Sequence::create(DelayTime::create(displayInterval * static_cast<float>(n)),
                                   CallFuncN::create([this, group](Node* sender) { CallFo(sender, group); }), nullptr));
    }
}

void PopUpLayer::CallFo(Node* sender, const ValueVector& rewardList) { initWithMap(rewardList); }

// The touch is converted to this layer's space, the same space the panel's bounding box is in.
// Toasts and reward panels carry no panelTag, so a touch does not close them here.
void PopUpLayer::onTouchEnded(Touch* touch, Event* event) {
    Node* panel = getChildByTag(panelTag);
    if (panel && !panel->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch)))
        removeFromParentAndCleanup(true);
}

// Lays the parts every dialog needs: a listener that swallows touches, a half-transparent black
// sheet at z-order -1 and the tagged panel. The size comes back through the parameter, and the
// callers place their contents as fractions of it.
Sprite* PopUpLayer::initDialogFrame(Size& size) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    addChild(LayerColor::create(Color4B(0, 0, 0, 128)), -1);

    Size visible = visibleSize();
    Sprite* panel = ScreenArt::file("pop_1.png");
    panel->setTag(panelTag);
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    // Measured before the pop-in shrinks it.
    size = panel->getBoundingBox().size;

    ScreenArt::popIn(panel);
    return panel;
}

MenuItem* PopUpLayer::frameButton(const std::string& frame, bool pressedImage, const MenuCallback& callback) {
    Node* normal = ScreenArt::frame(frame);
    // The pressed look is a second sprite of the same frame, because one node cannot stand in two
    // places of the tree.
    Node* selected = pressedImage ? ScreenArt::frame(frame) : nullptr;
    return BoMenuItemSpriteScale::itemFromNormalSprite(normal, selected, nullptr, callback);
}

// Relies on the tag set by initDialogFrame, so it fails its check on a layer that has no dialog
// panel.
void PopUpLayer::closeDialog() {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Node* panel = getChildByTag(panelTag);
    QORU_FAIL_IF_VOID(!panel, "PopUpLayer: no panel to close");
    ScreenArt::popOut(this, panel);
}

void PopUpLayer::leaveFor(Scene* scene) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Director::getInstance()->replaceScene(scene);
}

// A picture with two buttons. Cancel closes the dialog by itself, while confirm only runs the
// callback, so closing after a confirmation is up to the callback. A missing picture is logged and
// the buttons are still built.
void PopUpLayer::initTipsLayer(const std::string& imageFrame, const std::string& confirmFrame,
                               const MenuCallback& callback) {
    Size size;
    Sprite* panel = initDialogFrame(size);
    if (Sprite* picture = Sprite::createWithSpriteFrameName(imageFrame)) {
        picture->setPosition(size.width * 0.5f, size.height * 0.66f);
        panel->addChild(picture);
    } else {
        log("PopUpLayer: no frame %s", imageFrame.c_str());
    }
    MenuItem* cancel = frameButton("btn_cancel_s.png", true, [this](Ref*) { closeDialog(); });
    cancel->setPosition(size.width * 0.3f, size.height * 0.25f);
    MenuItem* confirm = frameButton(confirmFrame, true, callback);
    confirm->setPosition(size.width * 0.7f, size.height * 0.25f);
    Menu* menu = Menu::create(cancel, confirm, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

void PopUpLayer::initTipsLayer1(const std::string& message, const MenuCallback& callback) {
    Size size;
    Sprite* panel = initDialogFrame(size);
    // The text wraps at 460 and is centred both ways in a box 200 high.
    Label* label = Label::createWithSystemFont(message, "Arial", 26, Size(460, 200), TextHAlignment::CENTER,
                                               TextVAlignment::CENTER);
    label->setColor(Color3B(0, 0, 0));
    label->setPosition(size.width * 0.5f, size.height * 0.6f);
    panel->addChild(label);
    // The single button closes nothing on its own; what a press does is left to the callback.
    MenuItem* confirm = frameButton("btn_sure_s.png", true, callback);
    confirm->setPosition(size.width * 0.5f, size.height * 0.2f);
    Menu* menu = Menu::create(confirm, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

// The kind picks both the picture and the ways out. Kind 0 offers shop page 1, kind 1 page 2, and
// kind 2 the hot spring beside page 0. These are the pages GoldLayer's gold, diamond and stamina
// buttons open. With another kind the dialog has just its close button.
void PopUpLayer::initNoItemLayer(int kind) {
    Size size;
    Sprite* panel = initDialogFrame(size);
    std::string pictureFrame = formatted("w_lessItem%d.png", kind);
    if (Sprite* picture = Sprite::createWithSpriteFrameName(pictureFrame)) {
        picture->setPosition(size.width * 0.5f, size.height * 0.7f);
        panel->addChild(picture);
    } else {
        log("PopUpLayer: no frame %s", pictureFrame.c_str());
    }
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu);

    MenuItem* close = frameButton("btn_x.png", false, [this](Ref*) { closeDialog(); });
    close->setPosition(size.width - 30, size.height - 30);
    menu->addChild(close);

    // The helper may use the locals by reference since it runs only inside this method, but the
    // click callback copies page because it runs later.
    auto shopButton = [&](int page, float x) {
        MenuItem* shop =
            frameButton("btn_shop.png", false, [this, page](Ref*) { leaveFor(ShopMainLayer::createScene(page)); });
        shop->setPosition(size.width * x, size.height * 0.25f);
        menu->addChild(shop);
    };
    switch (kind) {
    case 0: shopButton(1, 0.5f); break;
    case 1: shopButton(2, 0.5f); break;
    case 2: {
        MenuItem* spring = frameButton("btn_spring.png", false, [this](Ref*) { leaveFor(HotSpring::createScene()); });
        spring->setPosition(size.width * 0.3f, size.height * 0.25f);
        menu->addChild(spring);
        shopButton(0, 0.7f);
        break;
    }
    default: break;
    }
}
