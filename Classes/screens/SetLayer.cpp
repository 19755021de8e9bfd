/*
 * Shows a settings panel with a grid of buttons and can swap it in place for a contact or an about
 * panel. Each panel is made by addPanel under the same tag, which is how close finds whichever one
 * is showing. Swapping removes the children but keeps the layer, so its touch listener goes on
 * blocking the hub below. Most grid taps arrive in btnClicked, which picks the action by tag and
 * usually passes it on to the Java side; the sound switch has its own callback.
 */
#include "screens/SetLayer.h"

#include <string>
#include <vector>

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenArt.h"
#include "screens/StartGame.h"

using namespace qoru;

namespace {

// Four places to a row, the first row on top: index 0 is at (88, 240), 3 at (472, 240), 4 at (88,
// 96) and 7 at (472, 96). The division by 4 is a whole-number one and gives the row.
Vec2 gridPlace(int index) { return Vec2(static_cast<float>((index % 4) * 128 + 88), 240.0f - (index / 4) * 144.0f); }

} // namespace

// Returns an autoreleased layer for the caller to add, or null when initialisation fails, in which
// case the layer is deleted here.
SetLayer* SetLayer::createSetLayer() {
    auto* layer = new SetLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool SetLayer::init() {
    if (!ELayer::init())
        return false;
    setName("SetLayer");
    auto* modal = EventListenerTouchOneByOne::create();
    // Accepting and swallowing each touch makes the pop-up modal. The listener is tied to the
    // layer, not to a panel, so it survives a change of panel.
    modal->setSwallowTouches(true);
    modal->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(modal, this);

    Node* panel = addPanel("pop_1.png");
    Plovex_android* java = getGameManager()->getPlovex();
    struct Item {
        const char* frame;
        bool shown;
    };
    // The position in this list is also the grid place and the tag that btnClicked switches on, so
    // reordering entries means changing that switch too. Entry 1 only holds the place of the sound
    // switch, and its frame is not used. Visibility is asked once, while the pop-up is built.
    const Item items[] = {
        {"set_btn_backbegin.png", java->c2d_switch(0)},
        {"", true},
        {"set_btn_zan.png", java->c2d_switch(2)},
        {"set_btn_facebook.png", java->c2d_switch(3)},
        {"set_btn_us.png", java->c2d_switch(4)},
        {"set_btn_lipinma.png", java->c2d_canShowDuiHuanMa() && java->c2d_switch(5)},
        {"set_btn_more.png", java->c2d_canShowMoreGame() && java->c2d_switch(6)},
        {"set_btn_notice.png", java->c2d_enableAnnounce() && java->c2d_switch(7)},
    };
    Menu* grid = Menu::create();
    grid->setPosition(0, 0);
    panel->addChild(grid);
    for (int i = 0; i < 8; ++i) {
        // Sound needs two states, so it is a toggle with its own callback and gets no tag.
        if (i == soundItemIndex) {
            auto state = [](const char* frame) {
                MenuItemSprite* item = MenuItemSprite::create(ScreenArt::frame(frame), ScreenArt::frame(frame));
                item->setName(frame);
                return item;
            };
            MenuItemToggle* sound = MenuItemToggle::createWithCallback(
                [this](Ref* sender) { soundItemClicked(sender); }, state("set_btn_musicon.png"),
                state("set_btn_musicoff.png"), nullptr);
            // Index 0 is the "on" picture. The toggle changes its picture by itself on each tap
            // while the callback changes the setting, so both have to start from the same stored
            // value.
            sound->setSelectedIndex(VeyUserDefault::shared()->loadBool("ismusic") ? 0 : 1);
            sound->setName("sound");
            sound->setPosition(gridPlace(i));
            grid->addChild(sound);
            continue;
        }
        MenuItem* item = ScreenArt::frameButton(items[i].frame, [this](Ref* sender) { btnClicked(sender); });
        item->setTag(i);
        item->setName(items[i].frame);
        item->setPosition(gridPlace(i));
        // A hidden item keeps its place empty: the grid does not close up.
        if (!items[i].shown) {
            item->setEnabled(false);
            item->setVisible(false);
        }
        grid->addChild(item);
    }
    if (java->c2d_getMobileType() == 1) {
        MenuItem* about =
            ScreenArt::frameButton("set_btn_state.png", [this](Ref* sender) { stateItemClicked(sender); });
        about->setName("about");
        // The same spot as grid index 5.
        about->setPosition(216, 96);
        grid->addChild(about);
    }
    addCloseButton(panel, Vec2(540, 316));
    ScreenArt::popIn(panel);
    return true;
}

// Adds the dim along with the panel because removeAllChildren takes both away when panels are
// swapped. The dim lies at -1, behind the panel. Positions of things added to the returned node
// are relative to the panel, not to the screen.
Node* SetLayer::addPanel(const char* picture) {
    addChild(LayerColor::create(Color4B(0, 0, 0, 128)), -1);
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* panel = ScreenArt::file(picture);
    panel->setTag(panelTag);
    panel->setPosition(visible.width / 2, visible.height / 2);
    addChild(panel);
    return panel;
}

// The position is in the panel's own coordinates, so each panel picture needs its own value for
// the corner.
void SetLayer::addCloseButton(Node* panel, const Vec2& position) {
    MenuItem* closeButton = ScreenArt::frameButton("btn_x.png", [this](Ref*) { close(); });
    closeButton->setName("close");
    closeButton->setPosition(position);
    Menu* menu = Menu::create(closeButton, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

void SetLayer::close() {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Node* panel = getChildByTag(panelTag);
    // With no panel there is nothing to animate, so the layer is removed at once.
    if (!panel) {
        removeFromParentAndCleanup(true);
        return;
    }
    ScreenArt::popOut(this, panel);
}

void SetLayer::btnClicked(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "SetLayer: a grid item without a tag");
    // Tag 1 is missing because the sound toggle does not come through here. Unknown tags are
    // ignored after the click sound.
    switch (item->getTag()) {
    case 0: backBeginItemClicked(); break;
    case 2: weiboItemClicked(); break;
    case 3: shareItemClicked(); break;
    case 4: usItemClicked(); break;
    case 5: lipinmaItemClicked(); break;
    case 6: moreGameItemClicked(); break;
    case 7: noticeItemClicked(); break;
    default: break;
    }
}

void SetLayer::soundItemClicked(Ref* sender) {
    // Played before the switch, so it is silent while sound is off.
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    getGameManager()->toggleSounds();
}

void SetLayer::backBeginItemClicked() {
    // The pop-up goes with the hub; taps until then change nothing.
    ScreenArt::stopTaps(this);
    // The argument is the one the "title" entry sets from its "animated" flag, so here the title
    // opens without it.
    Director::getInstance()->replaceScene(StartGame::createScene(false));
}

void SetLayer::weiboItemClicked() { getGameManager()->getPlovex()->c2d_showWeiBoView(); }

void SetLayer::shareItemClicked() {
    // Reset before the Java side is called, so that a picture chosen in an earlier share is no
    // longer set when the link goes out.
    getGameManager()->setSharedCGID(0);
    getGameManager()->getPlovex()->c2d_shareLink();
}

void SetLayer::usItemClicked() { initContactLayer(); }

void SetLayer::lipinmaItemClicked() { getGameManager()->getPlovex()->c2d_egg(); }

void SetLayer::moreGameItemClicked() { getGameManager()->getPlovex()->c2d_showMoreGames(); }

void SetLayer::noticeItemClicked() {}

void SetLayer::initContactLayer() {
    // Has to come before addPanel, otherwise the new panel would be removed as well. It also
    // leaves just one child with the panel tag, the one close will find. The grid is not rebuilt
    // afterwards; the new panel offers only its own buttons.
    removeAllChildren();
    Node* panel = addPanel("pop_3.png");
    Sprite* maker = ScreenArt::frame("w_maker.png");
    maker->setPosition(280, 328);
    panel->addChild(maker);
    MenuItem* mail = ScreenArt::frameButton("btn_contact.png", [this](Ref* sender) { contactItemClicked(sender); });
    mail->setName("mail");
    mail->setPosition(280, 80);
    Menu* menu = Menu::create(mail, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
    addCloseButton(panel, Vec2(540, 524));
}

void SetLayer::contactItemClicked(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    getGameManager()->getPlovex()->c2d_showMailView();
}

void SetLayer::stateItemClicked(Ref* sender) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    initAboutLayer();
}

// Swaps panels in the same order as initContactLayer: clear, add the panel, fill it, then add the
// close button.
void SetLayer::initAboutLayer() {
    removeAllChildren();
    Node* panel = addPanel("pop_3.png");
    Label* heading = Label::createWithSystemFont(aboutHeading, "Arial", 36);
    heading->setColor(Color3B(0, 0, 0));
    heading->setPosition(280, 240);
    panel->addChild(heading);

    // The game's name, maker, telephone and statement of rights are the publisher's, kept with the data.
    std::string table = VeyClass::LocalLanguages(aboutTable);
    ValueMap about = FileUtils::getInstance()->getValueMapFromFile(table);
    // A missing or empty table is only logged, and the panel with its fixed texts is still built.
    if (about.empty())
        log("SetLayer: no about texts in %s", table.c_str());
    auto text = [&about](const char* key) { return valueAt(about, key).asString(); };
    // The order fixes the rows, since each text is placed by its index.
    const std::vector<std::string> lines = {
        text("gameName"), "游戏类型：角色扮演", "版本号：V1.3", text("company"), text("telephone"), "", "",
        text("statement")};
    for (size_t i = 0; i < lines.size(); ++i) {
        // A width of 510 with height 0 wraps long text and lets the label grow as tall as it
        // needs.
        Label* line =
            Label::createWithSystemFont(lines[i], "Arial", 30, Size(510, 0), TextHAlignment::LEFT, TextVAlignment::TOP);
        line->setColor(Color3B(0, 0, 0));
        // Anchored at the top left, so a wrapped text grows downwards from its row instead of
        // spreading over the one above.
        line->setAnchorPoint(Vec2(0, 1));
        // Rows are 40 apart: row 0 starts at 490, row 4 at 330 and row 7, the statement, at 210.
        // That puts the heading at 240 just above the statement.
        line->setPosition(25, 490 - 40 * static_cast<float>(i));
        panel->addChild(line);
    }
    addCloseButton(panel, Vec2(540, 524));
}
