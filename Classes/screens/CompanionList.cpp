/*
 * Shows the player's companions as a vertical table, one row per id, between a background with two
 * dividers and the resource bar. The ids are taken once in init, while each row reads its
 * companion's record anew whenever the table asks for it. A flag set by the first scroll links the
 * scroll callback with the row builder and decides whether a portrait slides in or is placed at
 * once. Touching a row opens that companion's details as a child layer over the list.
 */
#include "screens/CompanionList.h"

#include <string>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/CompanionDetailsLayer.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

Scene* CompanionList::createScene() {
    Scene* scene = Scene::create();
    // If the layer cannot be created, the scene is still returned, named but empty.
    if (CompanionList* layer = create())
        scene->addChild(layer);
    scene->setName("CompanionList");
    return scene;
}

bool CompanionList::init() {
    if (!ELayer::init())
        return false;
    setName("CompanionList");
    isScrolled = false;
    log(">>>init");
    getGameManager()->setsceneTag(sceneTagOfList);
    // Filled before the table is created, because the row count and the rows come from this list.
    companionIds = getPlayer()->getTeammatesIds();
    // The rows show the name plates as sheet frames; the resource bar its buttons.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(namePlateSheet);
    // One frame stands for the whole common sheet: if it is found, the sheet is not loaded again.
    if (!frames->findSpriteFrame("main_btn_1.png"))
        frames->addSpriteFramesWithFile(ScreenArt::commonSheet);

    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    VeyClass::addSprite("bg/bg_100.jpg", Vec2(visible.width / 2, visible.height / 2), this, 0);
    VeyClass::addSprite("img_cutoff.png", Vec2(visible.width / 2, visible.height - 100), this, 1);
    VeyClass::addSprite("img_cutoff.png", origin + Vec2(320, 120), this, 1);

    // With a visible height of 1136 and an origin of 0, the table is 908 high and runs from 1032
    // down to 124, which leaves 4 points to the dividers at 1036 and 120.
    tableView = TableView::create(this, Size(visible.width, visible.height - 228 - origin.y));
    // Makes the anchor count, so the position below is the middle of the table's top edge.
    tableView->ignoreAnchorPointForPosition(false);
    tableView->setAnchorPoint(Vec2(0.5f, 1));
    tableView->setDirection(ScrollView::Direction::VERTICAL);
    tableView->setPosition(Vec2(visible.width / 2, visible.height - 104));
    tableView->setDelegate(this);
    tableView->setName("companionTable");
    addChild(tableView);

    if (GoldLayer* bars = GoldLayer::create(true, true)) {
        bars->setPosition(Vec2::ZERO);
        addChild(bars);
    }
    return true;
}

void CompanionList::scrollViewDidScroll(ScrollView*) { isScrolled = true; }

Size CompanionList::cellSizeForTable(TableView*) {
    return Size(Director::getInstance()->getVisibleSize().width, rowHeight);
}

ssize_t CompanionList::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(companionIds.size()); }

TableViewCell* CompanionList::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell still carries the portrait of its former row.
    cell->removeAllChildren();
    if (idx < 0 || idx >= static_cast<ssize_t>(companionIds.size()))
        return cell;

    Size visible = Director::getInstance()->getVisibleSize();
    int id = companionIds[idx].asInt();
    ValueMap record = getPlayer()->getteammateWithId(std::to_string(id));
    bool hurt = valueAt(record, "death").asInt() == 1;
    Sprite* portrait =
        Sprite::create(formatted(hurt ? "portrait/arttrait_%d_2.png" : "portrait/arttrait_%d_1.png", id));
    // An empty sprite stands in for a missing picture, since the plate, level and mark need a
    // parent.
    if (!portrait)
        portrait = Sprite::create();
    portrait->setName("portrait");
    Vec2 resting(visible.width / 2, 80);
    if (!isScrolled) {
        // The rows further down start further out and take longer, so the list unfolds from the top.
        ScreenArt::slideInRow(portrait, static_cast<float>(companionIds.size() - idx), 80);
    } else {
        // Rows are built again as they come into view, so sliding here would replay during
        // scrolling.
        portrait->setPosition(resting);
    }
    cell->addChild(portrait);

    if (Sprite* plate = Sprite::createWithSpriteFrameName(formatted("arttrait_n_%d.png", id))) {
        plate->setScale(0.7f);
        plate->setPosition(Vec2(410, 125));
        portrait->addChild(plate);
    }
    Label* level = Label::createWithSystemFont(formatted("等级:%d", valueAt(record, "level").asInt()), "Arial", 30);
    level->setAnchorPoint(Vec2(0, 0.5f));
    level->setColor(Color3B(255, 255, 255));
    level->setPosition(Vec2(490, 125));
    portrait->addChild(level);

    std::string mark;
    // Hurt goes before picked: a companion that is both shows only the hurt mark, and one that is
    // neither shows none.
    if (hurt)
        mark = "companion/mark_hurt.png";
    else if (VeyClass::containsValueVector(getPlayer()->player.teammatesList, Value(std::to_string(id))))
        mark = "companion/mark_pick.png";
    if (!mark.empty()) {
        if (Sprite* sprite = Sprite::create(VeyClass::LocalLanguages(mark))) {
            sprite->setPosition(Vec2(506, 58));
            portrait->addChild(sprite);
        }
    }
    return cell;
}

void CompanionList::tableCellTouched(TableView*, TableViewCell* cell) {
    ssize_t idx = cell->getIdx();
    QORU_FAIL_IF_VOID(idx < 0 || idx >= static_cast<ssize_t>(companionIds.size()),
                      "CompanionList: touched row %zd is not a companion", idx);
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    // The id comes from the player's own companions, as the details layer requires; when its
    // creation fails, the list simply stays as it is.
    if (CompanionDetailsLayer* details = CompanionDetailsLayer::createCompanionDetailsLayer(companionIds[idx].asInt()))
        addChild(details, 10);
}
