/*
 * Builds the chapter map inside a horizontally scrolling view and opens a chapter's details when
 * its picture is tapped. init creates the scroll view first and then hangs one of two maps in it
 * under mapTag. Right after a new chapter opens, getContainerNode1 draws plain pictures,
 * cross-fades the newest one from locked to open, and finally replaces itself with the map from
 * getContainerNode, whose menu items call chapterClicked. Both maps draw from the same chapter
 * table and sprite sheets. While the view scrolls, scrollViewDidScroll passes the movement on to
 * the cloud layer.
 */
#include "story/ChaptersList.h"

#include <algorithm>
#include <cmath>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "story/ChapterDetailsListLayer.h"
#include "story/MapCloudLayer.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr int mapMusic = 32;
constexpr int revealEffect = 21;
constexpr int namedEffect = 14;
constexpr int clickEffect = 18;
constexpr const char* mapSheet = "textures/tChapterList.plist";
constexpr const char* background = "bg/zelk_bg_1.jpg";

// Entry n - 1 belongs to chapter n. Both map builders loop over chapters 1 to 10, so the table has
// to keep ten entries in chapter order.
struct Chapter {
    Vec2 point;
    const char* name;
};
const Chapter chapters[] = {{{137, 369}, "南朝旧迹"}, {{33, 611}, "密阳老街"},  {{131, 876}, "千叶小镇"},
                            {{349, 678}, "虎啸山林"}, {{417, 424}, "炎汐火鸟"}, {{712, 335}, "大湖惊魂"},
                            {{939, 475}, "北越之峰"}, {{980, 770}, "大漠斜阳"}, {{622, 861}, "终焉之地"},
                            {{695, 575}, "归去来兮"}};

// Pictures stand with their bottom-left corner at the chapter's point.
Vec2 centreAt(const Vec2& point, const Node* node) {
    // Sprites and menu items are placed by their centre, so half the size is added: a 100 by 80
    // picture at point (137, 369) gets the position (187, 409).
    Size size = node->getContentSize();
    return point + Vec2(size.width / 2, size.height / 2);
}

// An id may be stored as a number or as text, so chapter 3 counts as open whether the list holds 3
// or "3".
bool opened(const ValueVector& chapterIds, int chapter) {
    return VeyClass::containsValueVector(chapterIds, Value(chapter)) ||
           VeyClass::containsValueVector(chapterIds, Value(std::to_string(chapter)));
}

} // namespace

Scene* ChaptersList::createScene() {
    Scene* scene = Scene::create();
    if (ChaptersList* layer = create())
        scene->addChild(layer);
    scene->setName("ChaptersList");
    return scene;
}

ChaptersList::~ChaptersList() {
    ScreenArt::releaseSheet(mapSheet, "textures/tChapterList.png");
    TextureCache::getInstance()->removeTextureForKey(background);
}

bool ChaptersList::init() {
    if (!ELayer::init())
        return false;
    setName("ChaptersList");
    GameManager* manager = getGameManager();
    manager->getGameAudio()->playMusci(mapMusic);
    manager->setsceneTag(3);
    // Both are reset before the scroll view gets its delegate, because scrollViewDidScroll reads
    // them.
    mapClouds = nullptr;
    lastOffsetX = 0;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheets have to be loaded before the maps are built, since the map builders take their
    // pictures from them by frame name.
    frames->addSpriteFramesWithFile(mapSheet);
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages("textures/tChapterListLanguage.plist"));

    if (GoldLayer* bars = GoldLayer::create(true, true)) {
        bars->setPosition(Vec2::ZERO);
        addChild(bars, 2);
    }
    mapClouds = MapCloudLayer::createMapCloudLayer();
    if (mapClouds)
        addChild(mapClouds, 1);

    Size visible = Director::getInstance()->getVisibleSize();
    scrollView = BoScrollview::create(Size(visible.width, static_cast<float>(mapHeight)));
    scrollView->setContentSize(Size(static_cast<float>(mapWidth), static_cast<float>(mapHeight)));
    scrollView->ignoreAnchorPointForPosition(false);
    // The view hangs from the top edge of the screen. On a screen 960 high, the lowest 176 of its
    // 1136 points lie below the bottom edge.
    scrollView->setAnchorPoint(Vec2(0, 1));
    scrollView->setPosition(Vec2(0, visible.height));
    scrollView->setDirection(ScrollView::Direction::HORIZONTAL);
    scrollView->setBounceable(true);
    scrollView->setCanOutWindows(false);
    scrollView->setDelegate(this);
    scrollView->setName("map");
    addChild(scrollView, 0);

    Node* map = nullptr;
    // The flag is cleared before the map is built, so the reveal plays once and the next visit
    // gets the map with buttons. The scroll view must exist by now, because getContainerNode1
    // scrolls it.
    if (manager->getIsNewWorld()) {
        manager->setIsNewWorld(false);
        map = getContainerNode1();
    } else {
        map = getContainerNode();
    }
    // The tag is how the reveal later finds this map and swaps it for the one with buttons.
    scrollView->addChild(map, 0, mapTag);

    if (manager->getNeedShowTreat()) {
        manager->setNeedShowTreat(false);
        showNeedTreatLayer();
    }
    // Read last, so that the first scroll callback after init measures from where the view really
    // stands.
    lastOffsetX = scrollView->getContentOffset().x;
    return true;
}

int ChaptersList::starsOfChapter(int chapter) { return getPlayer()->starsOfChapter(chapter); }

// The plate is a child of the picture, centred on its bottom edge, and so moves and fades out of
// the tree with it. The chapter must be from 1 to 10, as it indexes the table. The name label is
// returned so that the reveal can animate it.
Node* ChaptersList::addNamePlate(Node* picture, int chapter, int stars) {
    Sprite* plate = ScreenArt::frame("zelk_bg_2.png");
    plate->setPosition(Vec2(picture->getContentSize().width / 2, 0));
    picture->addChild(plate);
    Size size = plate->getContentSize();
    Label* name = Label::createWithSystemFont(chapters[chapter - 1].name, "Arial", 26);
    name->setPosition(Vec2(0.5f * size.width, 0.72f * size.height));
    plate->addChild(name);
    const std::string total = formatted("X %d", stars);
    Label* starLabel = Label::createWithSystemFont(total, "Arial", 22);
    starLabel->setPosition(Vec2(0.6f * size.width, 0.22f * size.height));
    plate->addChild(starLabel);
    return name;
}

Node* ChaptersList::getContainerNode() {
    Node* node = Node::create();
    node->setName("chapterMap");
    Sprite* land = ScreenArt::file(background);
    // With its corner at the origin, the picture's own coordinates are the map's coordinates, so
    // the chapter points can be used unchanged for the menu inside it.
    land->setAnchorPoint(Vec2::ZERO);
    node->addChild(land);
    BoScrollviewMenu* menu = BoScrollviewMenu::create();
    menu->setPosition(Vec2::ZERO);
    land->addChild(menu, 1);

    GameManager* manager = getGameManager();
    ValueVector chapterIds = getPlayer()->getWorldMapsIDs();
    for (int n = 1; n <= 10; ++n) {
        MenuItemSprite* item = MenuItemSprite::create(ScreenArt::frame(formatted("zelk_gk_%d.png", n)), nullptr,
                                                      ScreenArt::frame(formatted("zelk_gk_%d_1.png", n)),
                                                      [this](Ref* sender) { chapterClicked(sender); });
        // chapterClicked reads the chapter number back from this tag.
        item->setTag(n);
        item->setName("chapter" + std::to_string(n));
        // A disabled item shows the locked picture and cannot be tapped; it gets no name plate
        // either.
        if (!opened(chapterIds, n))
            item->setEnabled(false);
        else
            addNamePlate(item, n, starsOfChapter(n));
        if (n == 1 && manager->getisGuide()) {
            // The tutorial ends on the first visit to the map.
            manager->initNowPower();
            // Cleared before saving, so that the saved profile no longer holds the tutorial state.
            manager->setisGuide(false);
            getPlayer()->saveProfile();
            // One pulse takes 0.6 seconds; three of them and a rest of 0.3 make a cycle of 2.1
            // seconds.
            auto* pulse = Sequence::create(ScaleTo::create(0.3f, 1.1f), ScaleTo::create(0.3f, 1.0f), nullptr);
            item->runAction(
                RepeatForever::create(Sequence::create(Repeat::create(pulse, 3), DelayTime::create(0.3f), nullptr)));
        }
        item->setPosition(centreAt(chapters[n - 1].point, item));
        menu->addChild(item);
    }
    return node;
}

Node* ChaptersList::getContainerNode1() {
    Node* node = Node::create();
    node->setName("revealMap");
    Sprite* land = ScreenArt::file(background);
    land->setAnchorPoint(Vec2::ZERO);
    node->addChild(land);

    ValueVector chapterIds = getPlayer()->getWorldMapsIDs();
    // The highest id counts as the newest chapter, whatever its place in the list.
    int newest = 0;
    for (const Value& id : chapterIds)
        newest = std::max(newest, id.asInt());
    float width = Director::getInstance()->getVisibleSize().width;
    GameAudio* audio = getGameManager()->getGameAudio();
    for (int n = 1; n <= 10; ++n) {
        Vec2 point = chapters[n - 1].point;
        if (!opened(chapterIds, n)) {
            Sprite* locked = ScreenArt::frame(formatted("zelk_gk_%d_1.png", n));
            locked->setPosition(centreAt(point, locked));
            node->addChild(locked, 1);
            continue;
        }
        if (n != newest) {
            Sprite* open = ScreenArt::frame(formatted("zelk_gk_%d.png", n));
            open->setPosition(centreAt(point, open));
            addNamePlate(open, n, starsOfChapter(n));
            node->addChild(open, 1);
            continue;
        }
        // Centres the newest chapter unless that would scroll past an end of the map. On a screen
        // 640 wide, a point at x 712 gives the offset -392, one at 980 is only 300 from the right
        // end and gives -640, and one at 137 leaves the view at the left end.
        if (width / 2 <= mapWidth - point.x && width / 2 < point.x)
            scrollView->setContentOffsetInDuration(Vec2(width / 2 - point.x, 0), 0.2f);
        else if (width / 2 > mapWidth - point.x)
            scrollView->setContentOffsetInDuration(Vec2(width - mapWidth, 0), 0.2f);
        audio->playEffect(revealEffect);
        Sprite* locked = ScreenArt::frame(formatted("zelk_gk_%d_1.png", n));
        locked->setPosition(centreAt(point, locked));
        node->addChild(locked, 1);
        // Runs in step with the open picture's fade below: both wait 0.3 seconds and then take 2
        // seconds, so one picture turns into the other.
        locked->runAction(Sequence::create(DelayTime::create(0.3f), FadeOut::create(2.0f),
                                           CallFunc::create([locked] { locked->removeFromParent(); }), nullptr));
        Sprite* open = ScreenArt::frame(formatted("zelk_gk_%d.png", n));
        open->setPosition(centreAt(point, open));
        open->setOpacity(0);
        open->setName("revealed");
        node->addChild(open, 1);
        open->runAction(Sequence::create(
            DelayTime::create(0.3f), FadeIn::create(2.0f), CallFunc::create([this, open, n, audio] {
                audio->playEffect(namedEffect);
                // The plate appears only after the fade, with 0 stars for the chapter that has
                // just opened.
                Node* name = addNamePlate(open, n, 0);
                name->runAction(Sequence::create(ScaleTo::create(0.5f, 1.2f), ScaleTo::create(0.5f, 1.0f),
                                                 CallFunc::create([this] {
                                                     // About 3.3 seconds after the start, the old map
                                                     // goes and the one with buttons takes over its tag.
                                                     scrollView->removeChildByTag(mapTag);
                                                     scrollView->addChild(getContainerNode(), 0, mapTag);
                                                 }),
                                                 nullptr));
            }),
            nullptr));
    }
    return node;
}

void ChaptersList::chapterClicked(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item)
        return;
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    int chapter = item->getTag();
    Scene* list = ChapterDetailsListLayer::createSceneWithID(chapter);
    getGameManager()->addChapterTransitionAnimationWithScene(this, list, chapter);
}

void ChaptersList::showNeedTreatLayer() { ChapterDetailsListLayer::showNeedTreatLayer(this); }

void ChaptersList::scrollViewDidScroll(ScrollView* view) {
    float x = view->getContentOffset().x;
    if (mapClouds) {
        // Beyond 1.2 points per callback the clouds follow the map at half its movement and their
        // own motion stops. An offset going from -100 to -110 passes 5 to them. Smaller changes
        // let them move by themselves again.
        if (std::abs(lastOffsetX - x) > 1.2f) {
            if (mapClouds->getIsMoving())
                mapClouds->setIsMoving(false);
            mapClouds->setCloudPositionX((lastOffsetX - x) * 0.5f);
        } else if (!mapClouds->getIsMoving()) {
            mapClouds->setIsMoving(true);
        }
    }
    lastOffsetX = x;
}
