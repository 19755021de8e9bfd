/*
 * Builds the screen of one chapter: a table with a cell per section, and two prompts that open
 * over it. initWithChapter fills sectionMap and then makes the table, which asks this layer for
 * the count, size and content of its cells. Building a cell goes through refilledRecord, which
 * renews the day's attempts and stores them in the player, where enterSection reads them when the
 * cell is touched. The prompts share openPrompt and closePrompt, and open at building when
 * GameManager's flags ask for them.
 */
#include "story/ChapterDetailsListLayer.h"

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/WhackAMole.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/CompanionList.h"
#include "story/ChaptersList.h"
#include "story/sectionGameMain.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr int listMusic = 32;
const char* const clothGiftCompanions[] = {"2", "4", "6", "7", "8", "9", "10", "11", "12", "13", "14"};

// Loading in initWithChapter and unloading in the destructor both take the path from here, so they
// name the same sheet.
std::string languageSheet() { return VeyClass::LocalLanguages("textures/tChapterListLanguage.plist"); }

void playClick() { GameManager::shareGameManager()->getGameAudio()->playEffect(ChapterDetailsListLayer::clickEffect); }

// Claims each touch that reaches the layer and keeps it from whatever lies below. Nodes drawn
// above the layer, such as its menus, come first in scene-graph priority and still get theirs.
void swallowAll(Node* layer) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

// The shaded prompt both chapter screens show: the panel pops in over a layer that blocks the screen.
Node* openPrompt(Node* host, const char* name) {
    Size visible = Director::getInstance()->getVisibleSize();
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 128));
    shade->setContentSize(visible);
    shade->setName(name);
    swallowAll(shade);
    // Order 100 lies above this screen's own children, the highest of which is the gold bar at 3.
    host->addChild(shade, 100);
    Sprite* panel = ScreenArt::file("pop_1.png");
    panel->setPosition(Vec2(visible.width / 2, visible.height / 2));
    shade->addChild(panel);
    ScreenArt::popIn(panel);
    // The panel is returned, not the shade: callers add their content to it, and closePrompt finds
    // the shade as its parent.
    return panel;
}

// Needs the panel as openPrompt returned it, still a direct child of its shade, because both are
// handed to popOut.
void closePrompt(Node* panel) {
    playClick();
    ScreenArt::popOut(panel->getParent(), panel);
}

// The frame name also becomes the node's name, so each button of a prompt is named after its
// picture.
BoMenuItemSpriteScale* promptButton(const std::string& frame, const Vec2& at, const MenuCallback& callback) {
    BoMenuItemSpriteScale* button =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::picture(frame), nullptr, nullptr, callback);
    button->setPosition(at);
    button->setName(frame);
    return button;
}

} // namespace

Scene* ChapterDetailsListLayer::createSceneWithID(int chapter) {
    Scene* scene = Scene::create();
    // When the layer cannot be built, the scene is still returned, named but empty.
    if (ChapterDetailsListLayer* layer = createChapterDetailsListLayer(chapter))
        scene->addChild(layer);
    scene->setName("ChapterDetailsListLayer");
    return scene;
}

ChapterDetailsListLayer* ChapterDetailsListLayer::createChapterDetailsListLayer(int chapter) {
    // A layer whose init fails is deleted at once. One that succeeds is left to the autorelease
    // pool, so the caller has to add it to a parent to keep it.
    auto* layer = new ChapterDetailsListLayer();
    if (!layer->initWithChapter(chapter)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

ChapterDetailsListLayer::~ChapterDetailsListLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(languageSheet());
}

bool ChapterDetailsListLayer::initWithChapter(int chapter) {
    if (!ELayer::init())
        return false;
    setName("ChapterDetailsListLayer");
    GameManager* manager = getGameManager();
    manager->getGameAudio()->playMusci(listMusic);
    isScrolled = false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(languageSheet());
    // One frame, the prompts' close button, stands for the whole common sheet: if it is cached,
    // the sheet is not loaded again. The destructor leaves this sheet in the cache.
    if (!SpriteFrameCache::getInstance()->findSpriteFrame("btn_x.png"))
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(ScreenArt::commonSheet);
    // Has to be set before the table builds cells, which look up their records and pictures under
    // this number.
    chapterID = chapter;
    sectionMap = sectionGameMain::readPlistOfChapter(chapter, getPlayer()->player.endWordNum.asInt());
    swallowAll(this);

    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    VeyClass::addSprite("bg/bg_ny.jpg", Vec2(visible.width / 2, visible.height / 2), this, 0);
    VeyClass::addSprite("title_bg.png", Vec2(visible.width / 2, visible.height - 136), this, 0);
    const std::string title = formatted("titli_map_%d.png", chapter);
    Sprite* titleFrame = ScreenArt::picture(title);
    titleFrame->setPosition(Vec2(visible.width / 2, visible.height - 136));
    addChild(titleFrame);
    VeyClass::addSprite("img_cutoff.png", Vec2(visible.width / 2, visible.height - 196), this, 1);
    VeyClass::addSprite("img_cutoff.png", origin + Vec2(320, 122), this, 1);
    VeyClass::addSprite("wave_1.png", origin + Vec2(320, 43), this, 0);
    BoMenuItemSpriteScale* back =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::picture("btn_back_m.png"), nullptr, nullptr, [](Ref*) {
            playClick();
            Director::getInstance()->replaceScene(ChaptersList::createScene());
        });
    back->setPosition(origin + Vec2(320, 52));
    back->setName("back");
    Menu* menu = Menu::create(back, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 2);

    // The table hangs from height - 200 and ends at origin.y + 122, level with the lower dividing
    // line. With a height of 1136 and origin 0 it is 814 high and reaches from 936 down to 122.
    // Changing one of these numbers means changing the others.
    table = TableView::create(this, Size(visible.width, visible.height - 322 - origin.y));
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setVerticalFillOrder(TableView::VerticalFillOrder::BOTTOM_UP);
    // Makes the top-centre anchor set next count when the table is positioned.
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(Vec2(0.5f, 1));
    table->setPosition(Vec2(visible.width / 2, visible.height - 200));
    table->setDelegate(this);
    table->setName("sections");
    addChild(table);

    if (GoldLayer* bar = GoldLayer::create(true, false))
        addChild(bar, 3);

    // Each flag is cleared as it is read, so a prompt opens once per request; the gift flag is
    // spent even when no gift is waiting. If both prompts open, the gift prompt is added later and
    // lies on top.
    if (manager->getNeedShowTreat()) {
        manager->setNeedShowTreat(false);
        showNeedTreatLayer();
    }
    if (manager->getNeedShowGift()) {
        manager->setNeedShowGift(false);
        if (checkCanGetClothGift())
            showGetClothGiftTipsLayer();
    }
    return true;
}

void ChapterDetailsListLayer::onEnter() {
    ELayer::onEnter();
    if (!getGameManager()->getLoaded())
        getGameManager()->addChapterTransitionAnimationBegan(this, chapterID);
}

void ChapterDetailsListLayer::onExit() { ELayer::onExit(); }

// The table pointer is null until initWithChapter has made the table, hence the test. Nothing here
// clears the flag again, so one drag ends the slide-in of rows for this layer unless setIsScrolled
// resets it.
void ChapterDetailsListLayer::scrollViewDidScroll(ScrollView*) {
    // Only a player's scroll counts: the layout at building moves the offset too.
    if (table && table->isDragging())
        isScrolled = true;
}

ssize_t ChapterDetailsListLayer::numberOfCellsInTableView(TableView*) {
    return static_cast<ssize_t>(sectionMap.size());
}

Size ChapterDetailsListLayer::tableCellSizeForIndex(TableView*, ssize_t) {
    // The row height of 160 goes with the height 80 at which tableCellAtIndex centres the
    // background; change them together.
    return Size(Director::getInstance()->getVisibleSize().width, 160);
}

// Turns the bottom-up index round so that section 1 stands at the top: with 10 sections, index 0
// is section 10 and index 9 is section 1.
int ChapterDetailsListLayer::sectionOfCell(ssize_t idx) const {
    return static_cast<int>(sectionMap.size()) - static_cast<int>(idx);
}

ValueMap ChapterDetailsListLayer::refilledRecord(int section) {
    Player* player = getPlayer();
    ValueMap record = player->stageRecord(chapterID, section);
    int64_t today = VeyClass::getTodayTime();
    // "timeLine" keeps the day of the last refill, and any other day counts as new. Attempts are
    // set, not added: 2 left over become 5, not 7.
    if (record["timeLine"].asInt64() != today) {
        // A section listed in foreverLockSectionVec keeps the attempts it has. Its day is stamped
        // all the same, so the list is searched once a day for it and not for every cell built.
        bool singleAttempt = false;
        for (const Value& entry : getGameManager()->foreverLockSectionVec) {
            // Entries of another type are passed over, because the lookups below need a map.
            if (entry.getType() != Value::Type::MAP)
                continue;
            const ValueMap& stage = entry.asValueMap();
            if (valueAt(stage, "map").asInt() == chapterID && valueAt(stage, "section").asInt() == section)
                singleAttempt = true;
        }
        if (!singleAttempt)
            record["challengeNum"] = freshAttempts;
        record["timeLine"] = Value(today);
        // Without storing the copy, the cell would show fresh attempts while enterSection still
        // read the old number.
        player->setWordWithIDforDict(chapterID, section, record);
    }
    return record;
}

TableViewCell* ChapterDetailsListLayer::tableCellAtIndex(TableView* view, ssize_t idx) {
    int section = sectionOfCell(idx);
    ValueMap record = refilledRecord(section);
    TableViewCell* cell = view->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A dequeued cell still holds the nodes and name of the section it showed before, so it is
    // emptied and renamed.
    cell->removeAllChildren();
    cell->setName("section" + std::to_string(section));

    std::string backgroundFile = VeyClass::LocalLanguages("ChapterDetails/level_bg.png");
    // Only -1 means locked. enterSection makes the same test, so a grey row never starts a
    // section.
    bool locked = record["unlock"].asInt() == -1;
    Sprite* background = locked ? VeyClass::createGraySprite(backgroundFile) : Sprite::create(backgroundFile);
    // The picture, stars and attempts are all children of the background, so an empty sprite takes
    // its place when the file gives none.
    if (!background)
        background = Sprite::create();
    // Locked sections share one picture; section 4 of chapter 3, once open, shows
    // "level/level_3_4.png".
    const std::string picture =
        locked ? std::string("level/level_11-1.png") : formatted("level/level_%d_%d.png", chapterID, section);
    Size visible = Director::getInstance()->getVisibleSize();
    // Rows slide in until the player has dragged the list; those built later while scrolling are
    // put straight in place.
    if (!isScrolled) {
        ScreenArt::slideInRow(background, static_cast<float>(section), 80);
    } else {
        background->setPosition(Vec2(visible.width / 2, 80));
    }
    cell->addChild(background);

    Sprite* image = ScreenArt::file(picture);
    image->setPosition(Vec2(164, 80));
    background->addChild(image);
    int stars = record["star"].asInt();
    // Three empty stars stand at x 272, 320 and 368, and full ones cover the first of them: 2
    // stars fill 272 and 320. A value above 3 still shows three.
    for (int k = 0; k < 3; ++k) {
        Vec2 at(static_cast<float>(272 + 48 * k), 80);
        Sprite* empty = ScreenArt::picture("fight_star_2.png");
        empty->setScale(0.5f);
        empty->setPosition(at);
        background->addChild(empty);
        if (k < stars) {
            Sprite* full = ScreenArt::picture("fight_star_1.png");
            full->setScale(0.5f);
            full->setPosition(at);
            background->addChild(full);
        }
    }
    Label* attempts = Label::createWithSystemFont(std::to_string(record["challengeNum"].asInt()), "Arial", 30);
    attempts->setAnchorPoint(Vec2(0, 0.5f));
    attempts->setPosition(Vec2(345, 36));
    background->addChild(attempts);
    return cell;
}

// The section is worked out from the cell's index at the touch, so a reused cell enters the
// section it shows now.
void ChapterDetailsListLayer::tableCellTouched(TableView*, TableViewCell* cell) {
    if (cell)
        enterSection(sectionOfCell(cell->getIdx()));
}

// The checks run in a fixed order and the first that fails gives the only message: locked, no
// attempts, too little stamina. The record is read as stored, without a refill, and no attempt or
// stamina is taken here. Exactly 5 stamina is enough.
void ChapterDetailsListLayer::enterSection(int section) {
    playClick();
    GameManager* manager = getGameManager();
    ValueMap record = getPlayer()->stageRecord(chapterID, section);
    if (record["unlock"].asInt() == -1) {
        manager->addALertWithStr(this, "关卡未解锁");
    } else if (record["challengeNum"].asInt() <= 0) {
        manager->addALertWithStr(this, "已用完挑战次数");
    } else if (getPlayer()->player.power.asInt() < staminaNeeded) {
        manager->addNoItemTipsLayer(this, 2);
    } else {
        Director::getInstance()->replaceScene(sectionGameMain::createSceneWithSectionAndStage(chapterID, section));
    }
}

// Static and built on a host, so that another screen can show it without this layer; its callbacks
// therefore use the host and the panel, never `this`.
void ChapterDetailsListLayer::showNeedTreatLayer(Node* host) {
    Node* panel = openPrompt(host, "needTreat");
    Size size = panel->getContentSize();
    Sprite* title = ScreenArt::picture("w_treatorlevelup.png");
    title->setPosition(Vec2(0.5f * size.width, 0.66f * size.height));
    panel->addChild(title);
    // The captured panel pointer stays valid as long as the button does, since the button hangs
    // below the panel.
    BoMenuItemSpriteScale* close = promptButton("btn_x.png", Vec2(540, 316), [panel](Ref*) { closePrompt(panel); });
    BoMenuItemSpriteScale* treat =
        promptButton("btn_treat_s.png", Vec2(0.3f * size.width, 0.25f * size.height), [host](Ref*) {
            playClick();
            GameManager::shareGameManager()->addCloudWithScene(host, WhackAMole::createScene());
        });
    BoMenuItemSpriteScale* levelUp =
        promptButton("btn_leveup_s.png", Vec2(0.7f * size.width, 0.25f * size.height), [](Ref*) {
            playClick();
            Director::getInstance()->replaceScene(CompanionList::createScene());
        });
    Menu* menu = Menu::create(close, treat, levelUp, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);
}

// Goes through the listed companions and stops at the first who is owned, is liked enough, and has
// a cloth that the player lacks. It only looks; nothing is handed out.
bool ChapterDetailsListLayer::checkCanGetClothGift() {
    Player* player = getPlayer();
    ValueVector owned = player->getTeammatesIds();
    for (const char* id : clothGiftCompanions) {
        // The id is looked for both as text and as a number, "12" and 12, so either stored form
        // counts as owned. The cloth id below is treated the same way.
        if (!VeyClass::containsValueVector(owned, Value(id)) &&
            !VeyClass::containsValueVector(owned, Value(std::stoi(id))))
            continue;
        // A liking of 120 is enough, 119 is not.
        if (player->getteammateWithId(id)["like"].asInt() < 120)
            continue;
        // A companion without an event entry, or whose entry names no cloth, has no special gift
        // and is passed over.
        const Value& entry = valueAt(getGameManager()->otherEventMap, id);
        if (entry.getType() != Value::Type::MAP)
            continue;
        const Value& cloth = valueAt(entry.asValueMap(), "cpClothID");
        if (cloth.isNull())
            continue;
        if (!VeyClass::containsValueVector(player->forever.clothesArray, Value(cloth.asString())) &&
            !VeyClass::containsValueVector(player->forever.clothesArray, Value(cloth.asInt())))
            return true;
    }
    return false;
}

// Only tells the player about the gift: the confirm button leads to the companion list, and
// closing the prompt changes nothing in the player's data.
void ChapterDetailsListLayer::showGetClothGiftTipsLayer() {
    Node* panel = openPrompt(this, "clothGift");
    Size size = panel->getContentSize();
    Label* text = Label::createWithSystemFont("同伴界面有特殊礼物未领取，快去看看吧！", "Arial", 26);
    // The fixed box makes the text wrap within 460 and stay centred around its position.
    text->setDimensions(460, 200);
    text->setHorizontalAlignment(TextHAlignment::CENTER);
    text->setVerticalAlignment(TextVAlignment::CENTER);
    text->setColor(Color3B(0, 0, 0));
    text->setPosition(Vec2(0.5f * size.width, 0.6f * size.height));
    panel->addChild(text);
    BoMenuItemSpriteScale* close = promptButton("btn_x.png", Vec2(540, 316), [panel](Ref*) { closePrompt(panel); });
    BoMenuItemSpriteScale* confirm =
        promptButton("btn_sure_m.png", Vec2(0.5f * size.width, 0.25f * size.height), [](Ref*) {
            playClick();
            Director::getInstance()->replaceScene(CompanionList::createScene());
        });
    Menu* menu = Menu::create(close, confirm, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);
}
