/*
 * Shows the player's companions as full-width pages, with a data board, a name plate and buttons
 * for levelling up, gifts and a special cloth. Building the layer sorts the ids into pages; after
 * that the paged view's callbacks drive the display. The start of a glide replaces the board and
 * the plate, and its end sets the arrows, the page index and the price. Gifts and level-ups change
 * the player's record first, and the board's labels, found by tag, then count up to the new
 * values. The board's companion is remembered apart from the page index, because the two can
 * differ during a glide.
 */
#include "screens/CompanionDetailsLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "battle/GameMovie.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/WhackAMole.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Animate.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Touch.h"
#include "screens/CompanionList.h"
#include "screens/SendGiftLayer.h"
#include "story/EventLayer.h"
#include "story/PlayerSprite.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

const Color3B black(0, 0, 0);
const Color3B green(0, 255, 0);
constexpr const char* levelUpSheet = "textures/tSkill_33.plist";
constexpr const char* levelUpTexture = "textures/tSkill_33.png";

std::string localised(const std::string& name) { return VeyClass::LocalLanguages(name); }

// A missing picture leaves an empty sprite, so a screen with incomplete art still works.

Sprite* graySprite(const std::string& file) {
    Sprite* sprite = VeyClass::createGraySprite(file);
    return sprite ? sprite : Sprite::create();
}

Label* boardLabel(const std::string& text, int size, const Vec2& position, bool leftAligned) {
    Label* label = Label::createWithSystemFont(text, "Arial", static_cast<float>(size));
    label->setColor(black);
    // The left anchor keeps a number's start in place as it gains digits, such as from 9 to 10.
    // The hit points are centred on their bar instead.
    if (leftAligned)
        label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(position);
    return label;
}

// The board's labels show their number first; the percentages end in the full-width sign.
std::string labelText(int tag, int value) {
    // A value of 12 reads "12％" for the two percentage tags and "12" for the rest. Nothing may go
    // before the number, because updateCompanionMessage reads it back with atoi, which stops at
    // the sign.
    bool percent = tag == CompanionDetailsLayer::critTag || tag == CompanionDetailsLayer::likeTag;
    return formatted(percent ? "%d％" : "%d", value);
}

// The result is a reference, so the fallback for a companion without a map goes through the static
// Value::Null and not through a local map.
const ValueMap& companionEvents(GameManager* manager, int companionId) {
    const Value& entry = valueAt(manager->otherEventMap, std::to_string(companionId));
    return entry.getType() == Value::Type::MAP ? entry.asValueMap() : Value::Null.asValueMap();
}

void playEffect(int number) { GameManager::shareGameManager()->getGameAudio()->playEffect(number); }

} // namespace

// Gives null when the companion is not among the player's or the paged view cannot be made. The
// layer is deleted directly in that case, as it has not been handed to the autorelease pool yet.
CompanionDetailsLayer* CompanionDetailsLayer::createCompanionDetailsLayer(int companionId) {
    auto* layer = new CompanionDetailsLayer();
    if (!layer->initCompanionDetailsLayer(companionId)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Gives the sheet back once for each movie that playLevelUpMovie fetched. The counter must
// therefore grow with every fetch, even one whose animation has no frames.
CompanionDetailsLayer::~CompanionDetailsLayer() {
    for (int movie = 0; movie < levelUpMovies; ++movie)
        ScreenArt::releaseSheet(levelUpSheet, levelUpTexture);
}

// The order of the steps matters. The arrows and the level-up button must exist before the paged
// view moves, since the arrival callback changes them, and the button menu and the board must
// exist before the greeting decides whether they are shown.
bool CompanionDetailsLayer::initCompanionDetailsLayer(int companionId) {
    if (!ELayer::init())
        return false;
    setName("CompanionDetailsLayer");
    firstEventID = 0;
    companionIds.clear();
    pageIndex = 0;
    for (const Value& id : getPlayer()->getTeammatesIds())
        companionIds.push_back(id.asInt());
    VeyClass::quickSort(companionIds);
    // The position among the sorted ids is the page number: with ids 2, 4 and 7, companion 4 opens
    // on page 1. An id that is not found runs the index to the end and fails the initialisation.
    size_t start = 0;
    while (start < companionIds.size() && companionIds[start] != companionId)
        ++start;
    QORU_FAIL_IF(start == companionIds.size(), false, "CompanionDetailsLayer: companion %d is not the player's",
                 companionId);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(CompanionList::namePlateSheet);
    // One frame stands for the whole common sheet, which is loaded only when that frame is absent.
    // The treatment prompt names this same frame for its button.
    if (!frames->findSpriteFrame("btn_sure_s.png"))
        frames->addSpriteFramesWithFile(ScreenArt::commonSheet);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    VeyClass::addSprite("bg/bg_100.jpg", Vec2(visible.width / 2, visible.height / 2), this, 0);

    int count = static_cast<int>(companionIds.size());
    pageView = QmrPageScrollView::createCCCgGameScrollView(visible, Size(0, 0), count);
    QORU_FAIL_IF(!pageView, false, "CompanionDetailsLayer: no paged view");
    pageView->setContainer(Node::create());
    // The content is one screen wide for each companion, so three of them on a screen 640 wide
    // make 1920. updateContinerNode places the portraits by the same measure.
    pageView->setContentSize(Size(static_cast<float>(count) * visible.width, visible.height));
    pageView->setDirection(ScrollView::Direction::HORIZONTAL);
    pageView->setPosition(Vec2(visible.width / 2, visible.height / 2));
    pageView->pageDelegate = this;
    pageView->setName("pageView");
    addChild(pageView);

    VeyClass::addSprite("wave_1.png", origin + Vec2(320, 43), this, 0);

    leftArrowItem = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::file("companion/btn_arrow.png"), nullptr,
                                                                nullptr, [this](Ref* item) { turnPage(item, -1); });
    leftArrowItem->setPosition(origin + Vec2(44, 528));
    leftArrowItem->setName("lastPage");
    Sprite* flipped = ScreenArt::file("companion/btn_arrow.png");
    flipped->setFlippedX(true);
    rightArrowItem = BoMenuItemSpriteScale::itemFromNormalSprite(flipped, nullptr, nullptr,
                                                                 [this](Ref* item) { turnPage(item, 1); });
    rightArrowItem->setPosition(origin + Vec2(596, 528));
    rightArrowItem->setName("nextPage");
    BoMenuItemSpriteScale* back = BoMenuItemSpriteScale::itemFromNormalSprite(
        ScreenArt::file(localised("companion/btn_back_ss.png")),
        ScreenArt::file(localised("companion/btn_back_ss.png")), nullptr, [this](Ref*) {
            playEffect(clickEffect);
            // The list has to be told before the layer leaves it, because getParent gives nothing
            // after the removal.
            if (auto* list = dynamic_cast<CompanionList*>(getParent())) {
                list->setIsScrolled(false);
                if (list->getTableView())
                    list->getTableView()->reloadData();
            } else {
                log("CompanionDetailsLayer: the parent is not the companion list; nothing to reload");
            }
            removeFromParent();
        });
    back->setAnchorPoint(Vec2(0, 1));
    back->setPosition(Vec2(0, visible.height));
    back->setName("back");
    Menu* pageMenu = Menu::create(leftArrowItem, rightArrowItem, back, nullptr);
    pageMenu->setPosition(Vec2::ZERO);
    addChild(pageMenu, 2);

    levelUpItem = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::file(localised("companion/btn_levelup_2.png")),
                                                              ScreenArt::file(localised("companion/btn_levelup_2.png")),
                                                              ScreenArt::file(localised("companion/btn_levelup_1.png")),
                                                              [this](Ref* item) { btnLevelUpClicked(item); });
    levelUpItem->setPosition(origin + Vec2(160, 64));
    levelUpItem->setName("levelUp");
    BoMenuItemSpriteScale* gift =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::file(localised("companion/btn_gift.png")), nullptr,
                                                    nullptr, [this](Ref* item) { btnSendGiftClicked(item); });
    gift->setPosition(origin + Vec2(480, 64));
    gift->setName("gift");
    buttonMenu = Menu::create(levelUpItem, gift, nullptr);
    buttonMenu->setPosition(Vec2::ZERO);
    addChild(buttonMenu, 2);

    int index = static_cast<int>(start);
    // Only the opening page gets its portrait now; the delayed action at the end of this method
    // fills the others.
    updateContinerNode(index);
    pageIndex = index;
    pageView->scrollToPage(index, false);
    // The paged view reports no arrival on the page it already shows.
    if (index == 0)
        scrollViewScrollEnd(0);
    updateCompanionMessage(companionId);
    updateCompanionName(companionId);

    if (GoldLayer* bars = GoldLayer::create(false, false))
        addChild(bars, 1);

    // A companion without greetings, or whose greeting cannot be played, shows its board at once.
    const Value& greetings = valueAt(getGameManager()->stateEventMap, std::to_string(companionId));
    EventLayer* greeting = nullptr;
    if (greetings.getType() == Value::Type::VECTOR && !greetings.asValueVector().empty()) {
        const ValueVector& events = greetings.asValueVector();
        // The greeting is drawn at random from the companion's list. Its id is kept so that
        // onEventFin can tell its end from that of a gift event.
        setFirstEventID(events[static_cast<size_t>(Random::shared().below(static_cast<int>(events.size())))].asInt());
        greeting = getGameManager()->addEvent(this, firstEventID, 10, false);
    } else {
        log("CompanionDetailsLayer: companion %d has no greeting", companionId);
    }
    // While a greeting plays, the board and the buttons stay hidden until onEventFin brings them
    // back. Without one no such call would come, so they are shown here.
    if (greeting)
        hideCompanionDetailsBoard(0);
    else
        showCompanionDetailsBoard(0);

    // The other portraits follow after 1.5 seconds, so that opening the screen waits for one
    // portrait and not for all. The page already filled is skipped by updateContinerNode.
    runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] {
                                   log("start func");
                                   for (int page = 0; page < static_cast<int>(companionIds.size()); ++page)
                                       updateContinerNode(page);
                               }),
                               nullptr));
    return true;
}

// The page the view reports goes first, so the answer can be ahead of pageIndex. When that page is
// outside the list, the last settled page is used, and 0 means that there are no companions.
int CompanionDetailsLayer::currentCompanionId() const {
    int page = pageView ? pageView->getCurPage() : pageIndex;
    if (page < 0 || page >= static_cast<int>(companionIds.size()))
        return companionIds.empty() ? 0 : companionIds[static_cast<size_t>(pageIndex)];
    return companionIds[static_cast<size_t>(page)];
}

// Finds the portrait of the last settled page, as each portrait carries its page index as its tag.
// Null is a normal result for a page whose portrait has not been made yet.
Sprite* CompanionDetailsLayer::pageSprite() const {
    if (!pageView || !pageView->getContainer())
        return nullptr;
    return dynamic_cast<Sprite*>(pageView->getContainer()->getChildByTag(pageIndex));
}

// ---- pages

void CompanionDetailsLayer::updateContinerNode(int index) {
    if (index < 0 || index >= static_cast<int>(companionIds.size()))
        return;
    Node* container = pageView->getContainer();
    // The page index doubles as the child tag, so a second call for the same page adds nothing.
    if (container->getChildByTag(index))
        return;
    PlayerSprite* sprite = PlayerSprite::newWithIDAgeEmoteNictation(companionIds[static_cast<size_t>(index)], 0, true);
    Size visible = Director::getInstance()->getVisibleSize();
    sprite->setAnchorPoint(Vec2(0.5f, 0));
    // The half centres the portrait in its page: page 2 on a screen 640 wide puts it at 1600.
    sprite->setPosition(Vec2(visible.width * (static_cast<float>(index) + 0.5f), 12));
    container->addChild(sprite, 0, index);
}

// Replaces the plate with a crossfade. The old plate fades for 0.3 seconds and removes itself,
// while nameSprite already points at the new one. The new plate waits 0.25 seconds, so the two
// overlap briefly; the first plate of the screen has nothing to wait for.
void CompanionDetailsLayer::updateCompanionName(int companionId) {
    float wait = 0;
    if (nameSprite) {
        nameSprite->stopAllActions();
        nameSprite->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        wait = 0.25f;
    }
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    nameSprite = ScreenArt::file(localised(formatted("companion/arttrait_dn_%d.png", companionId)));
    nameSprite->setCascadeOpacityEnabled(true);
    nameSprite->setPosition(origin + Vec2(540, 788));
    nameSprite->setOpacity(0);
    nameSprite->setName("namePlate");
    addChild(nameSprite, 2);
    nameSprite->runAction(Sequence::create(DelayTime::create(wait), FadeIn::create(0.3f), nullptr));
}

// Multiplies in 64 bits, so large hit points cannot overflow, and drops the fraction before the
// conversion: 1 of 3 gives 33. A maximum of 0 gives 0 instead of a division by zero.
float CompanionDetailsLayer::hpPercent(int hp, int maxHp) {
    return maxHp == 0 ? 0 : static_cast<float>(static_cast<long long>(hp) * 100 / maxHp);
}

// The limits belong to the better band: 49 takes picture 3, 50 and 79 take picture 2, and 80 takes
// picture 1.
const char* CompanionDetailsLayer::hpBarImage(float percent) {
    if (percent < 50)
        return "companion/date_bar_3.png";
    if (percent < 80)
        return "companion/date_bar_2.png";
    return "companion/date_bar_1.png";
}

// Redraws the whole row, so it serves both a new board and a changed value. Each heart stands for
// ten points, and the hearts from the eleventh on use the other picture.
void CompanionDetailsLayer::drawHearts(Node* hearts, int like) {
    hearts->removeAllChildren();
    // Affection never rises above the ceiling; a damaged save's beyond it, or below 0, draws as its limit.
    like = std::clamp(like, 0, likeCeiling);
    // The loop goes one past the full hearts to draw the part of the next. With 47 there are four
    // whole hearts and a fifth cut to 7 * 26 / 10 = 18.2 wide; with 50 the sixth has no width.
    int full = like / 10;
    for (int i = 0; i <= full; ++i) {
        std::string image = i < 10 ? "companion/mark_heart.png" : "companion/mark_hearthigh.png";
        Sprite* heart = nullptr;
        if (i < full)
            heart = Sprite::create(image);
        else
            heart = Sprite::create(image, Rect(0, 0, static_cast<float>(like % 10) * 26 / 10, 20));
        if (!heart)
            heart = Sprite::create();
        heart->setAnchorPoint(Vec2(0, 0.5f));
        heart->setPosition(Vec2(static_cast<float>(9 + 32 * i), 0));
        hearts->addChild(heart);
    }
}

// Earlier actions are stopped first, so that calling this again does not run two pulses on one
// button. A round takes 1.1 seconds, ends at the normal size and rests for 2 seconds.
void CompanionDetailsLayer::startClothPulse(Node* item) {
    item->stopAllActions();
    item->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.3f, 1.2f), ScaleTo::create(0.2f, 1.1f),
                                                           ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.4f, 1.0f),
                                                           DelayTime::create(2.0f), nullptr)));
}

// Builds a complete new board for the companion and crossfades it with the old one, on the same
// timing as the name plate. The old board removes itself after its fade, and detailsBoard points
// at the new one from this call on, so later updates reach the new labels.
void CompanionDetailsLayer::updateCompanionMessage(int companionId) {
    float wait = 0;
    if (detailsBoard) {
        detailsBoard->stopAllActions();
        detailsBoard->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        // The bar runs a fade of its own on the way out as well as on the way in. Its 0.29 seconds
        // end just before the board removes itself at 0.3.
        if (Node* bar = detailsBoard->getChildByTag(hpBarTag))
            bar->runAction(FadeOut::create(0.29f));
        wait = 0.25f;
    }
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* board = ScreenArt::file(localised(formatted("companion/w_data_%d.png", companionId)));
    board->setCascadeOpacityEnabled(true);
    board->setPosition(origin + Vec2(320, 280));
    board->setOpacity(0);
    board->setName("detailsBoard");
    // A board built while the greeting still plays must stay hidden, so it takes the state that
    // the show and hide methods keep.
    board->setVisible(isDetailsBoardShow);
    addChild(board, 2);
    board->runAction(Sequence::create(DelayTime::create(wait), FadeIn::create(0.3f), nullptr));
    detailsBoard = board;
    // scrollViewStartAdjust compares the target page with this id, so it must change together with
    // the board.
    boardCompanionId = companionId;

    ValueMap record = getPlayer()->getteammateWithId(std::to_string(companionId));
    int like = valueAt(record, "like").asInt();
    int hp = valueAt(record, "hp").asInt();
    int maxHp = valueAt(record, "maxHp").asInt();

    board->addChild(boardLabel(formatted("%d", valueAt(record, "level").asInt()), 24, Vec2(106, 312), true), 0,
                    levelTag);
    Node* hearts = Node::create();
    hearts->setPosition(Vec2(106, 280));
    board->addChild(hearts, 0, heartsTag);
    drawHearts(hearts, like);
    board->addChild(boardLabel(labelText(likeTag, like), 24, Vec2(500, 280), true), 0, likeTag);

    float percent = hpPercent(hp, maxHp);
    ProgressTimer* bar = ProgressTimer::create(ScreenArt::file(hpBarImage(percent)));
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint at the left and a change rate along x alone make the bar fill from left to
    // right at its full height.
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(Vec2(272, 248));
    bar->setOpacity(0);
    bar->setPercentage(percent);
    bar->runAction(Sequence::create(DelayTime::create(wait), FadeIn::create(0.3f), nullptr));
    board->addChild(bar, 0, hpBarTag);
    Label* hpLabel = boardLabel(std::to_string(hp) + "/" + std::to_string(maxHp), 22, Vec2(272, 248), false);
    board->addChild(hpLabel, 1, hpTag);

    board->addChild(boardLabel(formatted("%d", valueAt(record, "attack").asInt()), 24, Vec2(106, 216), true), 0,
                    attackTag);
    board->addChild(boardLabel(formatted("%d", valueAt(record, "defense").asInt()), 24, Vec2(106, 184), true), 0,
                    defenseTag);
    board->addChild(boardLabel(valueAt(record, "crit").asString() + "％", 24, Vec2(106, 152), true), 0, critTag);

    // A companion without a special cloth has no cloth button: there is nothing to hand over.
    const ValueMap& events = companionEvents(getGameManager(), companionId);
    const Value& cloth = valueAt(events, "cpClothID");
    if (cloth.isNull() || cloth.asInt() == 0)
        return;
    // A cloth the player already owns is not offered again, so the button is left out.
    if (VeyClass::containsValueVector(getPlayer()->forever.clothesArray, cloth))
        return;
    int clothId = cloth.asInt();
    int clothEvent = valueAt(events, "cpcloth").asInt();
    // Below the ceiling the button is grey but still answers, with a hint about the cloth. The two
    // ids are captured by value because the callback runs long after this method's locals are
    // gone.
    BoMenuItemSpriteScale* clothItem = BoMenuItemSpriteScale::itemFromNormalSprite(
        like < likeCeiling ? graySprite("companion/btn_dressgift.png") : ScreenArt::file("companion/btn_dressgift.png"),
        nullptr, nullptr, [this, clothId, clothEvent](Ref*) { clothGiftClicked(clothId, clothEvent); });
    clothItem->setPosition(Vec2(480, 180));
    clothItem->setName("clothGift");
    if (like >= likeCeiling)
        startClothPulse(clothItem);
    Menu* clothMenu = Menu::create(clothItem, nullptr);
    clothMenu->setPosition(Vec2::ZERO);
    board->addChild(clothMenu, 0, clothMenuTag);
}

// Brings one label of the present board up to date without rebuilding it. Hit points are written
// at once; the other numbers count upwards in green, and a value that is not above the shown one
// changes nothing. A missing board or an unknown tag is ignored.
void CompanionDetailsLayer::updateCompanionMessage(int tag, int value) {
    if (!detailsBoard)
        return;
    auto* label = dynamic_cast<Label*>(detailsBoard->getChildByTag(tag));
    if (!label)
        return;
    if (tag == hpTag) {
        // The value passed in is not used for hit points: the text needs the maximum as well, so
        // both numbers come from the record, which must already be updated.
        ValueMap record = getPlayer()->getteammateWithId(std::to_string(currentCompanionId()));
        int hp = valueAt(record, "hp").asInt();
        int maxHp = valueAt(record, "maxHp").asInt();
        label->setString(std::to_string(hp) + "/" + std::to_string(maxHp));
        if (auto* bar = dynamic_cast<ProgressTimer*>(detailsBoard->getChildByTag(hpBarTag))) {
            float percent = maxHp == 0 ? 0 : static_cast<float>(hp) * 100 / static_cast<float>(maxHp);
            bar->setSprite(ScreenArt::file(hpBarImage(percent)));
            bar->setPercentage(percent);
        }
        return;
    }
    // The starting point is the number on the label, not the last target. An update that arrives
    // while a count from 10 to 20 shows 14 therefore goes on from 14.
    int old = std::atoi(label->getString().c_str());
    if (old >= value)
        return;
    if (tag == likeTag) {
        if (Node* hearts = detailsBoard->getChildByTag(heartsTag))
            drawHearts(hearts, value);
        Node* clothMenu = detailsBoard->getChildByTag(clothMenuTag);
        // Reaching the ceiling swaps the grey picture for the coloured one on the same button. Its
        // callback can stay, because clothGiftClicked checks the affection at each tap.
        if (value > likeCeiling - 1 && clothMenu) {
            for (Node* child : clothMenu->getChildren()) {
                if (auto* item = dynamic_cast<MenuItemSprite*>(child)) {
                    item->setNormalImage(ScreenArt::file("companion/btn_dressgift.png"));
                    startClothPulse(item);
                }
            }
        }
    }
    label->stopAllActions();
    label->setColor(green);
    // The count takes a second however far it goes; more steps than that can show (a damaged save) are
    // not counted one by one, and the label ends at the value all the same.
    int steps = static_cast<int>(std::min<int64_t>(int64_t{value} - old, maxCountSteps));
    // The counter is on the heap because the callback runs after this method has returned, and
    // copies of the callback must share one count. From 12 to 15 there are 3 steps of a third of a
    // second each.
    auto shown = std::make_shared<int>(old);
    label->runAction(
        Sequence::create(ScaleTo::create(0.1f, 1.5f),
                         Repeat::create(Sequence::create(CallFunc::create([label, tag, shown] {
                                                             ++*shown;
                                                             label->setString(labelText(tag, *shown));
                                                         }),
                                                         DelayTime::create(1.0f / static_cast<float>(steps)), nullptr),
                                        static_cast<unsigned int>(steps)),
                         DelayTime::create(1.0f), ScaleTo::create(0.1f, 1.0f), CallFunc::create([label, tag, value] {
                             label->setColor(black);
                             label->setString(labelText(tag, value));
                         }),
                         nullptr));
}

// Takes the affection from the record, so the gift must have been entered there before this runs.
void CompanionDetailsLayer::updateCompanionMessageAfterSendGift(float) {
    ValueMap record = getPlayer()->getteammateWithId(std::to_string(currentCompanionId()));
    updateCompanionMessage(likeTag, valueAt(record, "like").asInt());
}

void CompanionDetailsLayer::showCompanionDetailsBoard(float) {
    // The flag is kept besides the visibility, because a board built later reads it.
    isDetailsBoardShow = true;
    buttonMenu->setEnabled(true);
    buttonMenu->setVisible(true);
    if (detailsBoard)
        detailsBoard->setVisible(true);
}

void CompanionDetailsLayer::hideCompanionDetailsBoard(float) {
    isDetailsBoardShow = false;
    buttonMenu->setEnabled(false);
    buttonMenu->setVisible(false);
    if (detailsBoard)
        detailsBoard->setVisible(false);
}

// Tells apart the two kinds of events this screen waits for. The end of a gift event saves the
// profile, clears the gift backdrop and then lets the affection count up; the end of the greeting
// reveals the board. Other events are ignored.
void CompanionDetailsLayer::onEventFin(EventLayer* event) {
    if (!event)
        return;
    int ended = event->geteventId();
    const ValueMap& events = companionEvents(getGameManager(), currentCompanionId());
    const Value& gift = valueAt(events, "gift");
    const Value& special = valueAt(events, "specialgift");
    // The null checks keep an absent entry from being read as a number and compared with the ended
    // event's id.
    if ((!gift.isNull() && gift.asInt() == ended) || (!special.isNull() && special.asInt() == ended)) {
        getPlayer()->saveProfile();
        if (getChildByTag(giftBackdropTag))
            removeChildByTag(giftBackdropTag);
        runAction(Sequence::create(DelayTime::create(0.2f),
                                   CallFunc::create([this] { updateCompanionMessageAfterSendGift(0); }), nullptr));
        return;
    }
    if (firstEventID != 0 && ended == firstEventID)
        runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { showCompanionDetailsBoard(0); }),
                                   nullptr));
}

// ---- paging

// The paged view's start of the glide rebuilds the board and the name plate for the new page.
void CompanionDetailsLayer::turnPage(Ref* sender, int step) {
    log(step > 0 ? "rightItemClicked" : "leftItemClicked");
    playEffect(clickEffect);
    // The arrow stays disabled until scrollViewScrollEnd sets both arrows for the page reached, so
    // a second tap on it cannot add another step during the glide.
    if (auto* item = dynamic_cast<MenuItem*>(sender))
        item->setEnabled(false);
    pageView->scrollToPage(pageView->getCurPage() + step, true);
}

// Takes the page the glide is heading for. onTouchMoved may have dimmed the board and the plate by
// now, so each of them is either faded back in or replaced by a new one.
void CompanionDetailsLayer::scrollViewStartAdjust(int page, float duration) {
    if (page < 0 || page >= static_cast<int>(companionIds.size()))
        return;
    // A glide back to the page the board shows only fades it in again; the board is not always the
    // current page's, since a page button can redirect a swipe's glide.
    if (companionIds[static_cast<size_t>(page)] == boardCompanionId) {
        if (detailsBoard) {
            detailsBoard->stopAllActions();
            detailsBoard->runAction(FadeIn::create(duration));
        }
        if (nameSprite) {
            nameSprite->stopAllActions();
            nameSprite->runAction(FadeIn::create(duration));
        }
        return;
    }
    if (detailsBoard)
        updateCompanionMessage(companionIds[static_cast<size_t>(page)]);
    if (nameSprite)
        updateCompanionName(companionIds[static_cast<size_t>(page)]);
}

// Settles the screen on the page reached. With a single companion page 0 is also the last, and
// both arrows disappear. After the build pageIndex changes only here, so during a glide it still
// names the page being left.
void CompanionDetailsLayer::scrollViewScrollEnd(int page) {
    int last = static_cast<int>(companionIds.size()) - 1;
    leftArrowItem->setVisible(page != 0);
    leftArrowItem->setEnabled(page != 0);
    rightArrowItem->setVisible(page != last);
    rightArrowItem->setEnabled(page != last);
    pageIndex = page;
    updateLevelUpNeedGoldLabel();
}

// ---- touches

bool CompanionDetailsLayer::onTouchBegan(Touch* touch, Event*) {
    // onTouchMoved measures the drag from this offset, so it is stored for every touch, on the
    // portrait or not.
    touchBeganOffset = pageView->getContentOffset();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Vec2 location = touch->getLocation();
    Sprite* sprite = pageSprite();
    // The portrait's box is in the container's coordinates, which shift with the scrolling, so the
    // touch is converted first. Touches up to 448 above the origin do not count, although the
    // portrait starts at a height of 12.
    if (location.y > origin.y + 448 && sprite &&
        sprite->getBoundingBox().containsPoint(pageView->getContainer()->convertToNodeSpace(location))) {
        sprite->runAction(ScaleTo::create(0.1f, 0.98f));
        playEffect(tapEffect);
        ValueMap record = getPlayer()->getteammateWithId(std::to_string(companionIds[static_cast<size_t>(pageIndex)]));
        // The hearts appear from an affection of 100 on. The tag check prevents a second set on
        // the same portrait, and onTouchEnded takes them away.
        if (valueAt(record, "like").asInt() > 99 && !sprite->getChildByTag(heartParticleTag)) {
            if (ParticleSystem* hearts = ParticleSystemQuad::create("particle/particle_heart.plist")) {
                Size visible = Director::getInstance()->getVisibleSize();
                hearts->setPosition(Vec2(visible.width / 2, visible.height / 2 - 100));
                sprite->addChild(hearts, -1, heartParticleTag);
            }
        }
    }
    // Claiming each touch is what makes the moved and ended callbacks follow, and the dimming
    // during a swipe depends on them.
    return true;
}

void CompanionDetailsLayer::onTouchMoved(Touch*, Event*) {
    float moved = std::fabs(touchBeganOffset.x - pageView->getContentOffset().x);
    // The board fades with the distance dragged: 160 gives 127, and from 320 on it is gone.
    // Without the cap a longer drag would give a negative number, which does not fit the unsigned
    // type.
    auto opacity = static_cast<uint8_t>(moved >= 320 ? 0 : 255 - 255 * moved / 320);
    if (detailsBoard)
        detailsBoard->setOpacity(opacity);
    if (nameSprite)
        nameSprite->setOpacity(opacity);
}

void CompanionDetailsLayer::onTouchEnded(Touch*, Event*) {
    // This runs for touches that began beside the portrait too; scaling to 1.0 changes nothing for
    // a portrait that was not pressed.
    if (Sprite* sprite = pageSprite()) {
        sprite->runAction(ScaleTo::create(0.1f, 1.0f));
        if (sprite->getChildByTag(heartParticleTag))
            sprite->removeChildByTag(heartParticleTag);
    }
}

// ---- gifts and the cloth

void CompanionDetailsLayer::btnSendGiftClicked(Ref*) {
    playEffect(clickEffect);
    const ValueMap& bag = getPlayer()->forever.bagMap;
    bool hasGift = false;
    // One listed gift with an entry in the bag is enough to open the picker.
    for (const Value& id : getGameManager()->giftProps)
        hasGift = hasGift || bag.count(id.asString()) > 0;
    if (!hasGift) {
        getGameManager()->addALertWithStr(this, noGiftToast);
        return;
    }
    // The buttons are hidden only once the picker exists, so a failed creation leaves them in
    // place.
    if (SendGiftLayer* picker = SendGiftLayer::createSendGiftLayer(currentCompanionId())) {
        buttonMenu->setVisible(false);
        addChild(picker, 5);
    }
}

// Hands the cloth over once the affection has reached the ceiling, and until then only shows the
// hint. The affection is read anew at the tap, since it may have risen after the button was made.
void CompanionDetailsLayer::clothGiftClicked(int clothId, int eventId) {
    playEffect(clickEffect);
    ValueMap record = getPlayer()->getteammateWithId(std::to_string(currentCompanionId()));
    if (valueAt(record, "like").asInt() < likeCeiling) {
        showClothHint(clothId);
        return;
    }
    getGameManager()->addEvent(this, eventId, 100, false);
    // Removing the menu keeps the cloth from being handed over twice from this board. The ids are
    // this call's own copies, so they stay valid even if the removal destroys the callback that
    // carried them.
    if (detailsBoard)
        detailsBoard->removeChildByTag(clothMenuTag);
    getPlayer()->addGoods(clothId, 1);
    getPlayer()->saveProfile();
}

void CompanionDetailsLayer::showClothHint(int clothId) {
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* hint = ScreenArt::file("point_s.png");
    hint->setPosition(Vec2(visible.width / 2, visible.height * 0.4f));
    hint->setScale(0);
    hint->setName("clothHint");
    const Value& row = valueAt(getGameManager()->rewardMap, std::to_string(clothId));
    // A cloth without a reward row leaves the hint's text empty.
    std::string text = row.getType() == Value::Type::MAP ? valueAt(row.asValueMap(), "cloth").asString() : "";
    Label* label = Label::createWithSystemFont(text, "Arial", 30);
    label->setColor(Color3B(255, 255, 255));
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(320, 64));
    hint->addChild(label);
    addChild(hint, 999);
    // The hint needs no owner: it removes itself after 0.3 + 1.5 + 0.3 = 2.1 seconds.
    hint->runAction(Sequence::create(ScaleTo::create(0.3f, 1.0f), DelayTime::create(1.5f), ScaleTo::create(0.3f, 0.1f),
                                     RemoveSelf::create(), nullptr));
}

// ---- level-up

void CompanionDetailsLayer::updateLevelUpNeedGoldLabel() {
    if (!levelUpItem)
        return;
    // The old price has to go first, or two labels would share the tag and lie on top of each
    // other.
    if (levelUpItem->getChildByTag(priceTag))
        levelUpItem->removeChildByTag(priceTag);
    ValueMap record = getPlayer()->getteammateWithId(std::to_string(currentCompanionId()));
    int level = valueAt(record, "level").asInt();
    int price = levelUpPrice(level);
    std::string atlas = "companion/num_g26.png";
    // A companion may rise only while it is below the player's own level; at that level the price
    // still shows, but the button is disabled. Too little gold changes just the digits' picture,
    // so a tap can still lead to the tip about missing items.
    if (level < getPlayer()->player.level.asInt()) {
        levelUpItem->setEnabled(true);
        atlas = getPlayer()->forever.gold.asInt() < price ? "companion/num_r26.png" : "num_w26.png";
    } else {
        levelUpItem->setEnabled(false);
    }
    LabelAtlas* label = LabelAtlas::create(formatted("%i", price), atlas, 16, 24, '0');
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(118, 40));
    label->setName(atlas);
    levelUpItem->addChild(label, 3, priceTag);
}

// Takes the place of the level-up for a companion marked as dead. Confirming closes the prompt and
// goes to the treatment scene; no gold is spent and no level is raised here.
void CompanionDetailsLayer::openTreatPrompt() {
    PopUpLayer* prompt = PopUpLayer::createPopUpLayer();
    if (!prompt)
        return;
    prompt->initTipsLayer("w_data_treat.png", "btn_sure_s.png", [this, prompt](Ref*) {
        playEffect(clickEffect);
        prompt->removeFromParent();
        getGameManager()->addCloudWithScene(this, WhackAMole::createScene());
    });
    prompt->setName("treatPrompt");
    addChild(prompt, 100);
}

void CompanionDetailsLayer::playLevelUpMovie() {
    Animation* animation = getGameManager()->getGameMovie()->getMovieWithId(levelUpMovie);
    ++levelUpMovies;
    // The first frame gives the sprite its opening picture. An animation without frames only skips
    // the movie, and the caller goes on with the level-up.
    SpriteFrame* first = animation->getFrames().empty() ? nullptr : animation->getFrames().front()->getSpriteFrame();
    if (!first) {
        log("CompanionDetailsLayer: the level-up animation has no frames");
        return;
    }
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* movie = Sprite::createWithSpriteFrame(first);
    movie->setOpacity(255);
    movie->setScale(2.0f);
    movie->setPosition(Vec2(visible.width / 2, visible.height / 2));
    movie->setName("levelUpMovie");
    addChild(movie, 10);
    movie->runAction(Sequence::create(Animate::create(animation), RemoveSelf::create(), nullptr));
}

// The level, the death mark and the gold are checked before anything changes, and each refusal has
// its own answer: a toast, the treatment prompt or the tip. Only then is the price paid, the level
// raised and the board updated.
void CompanionDetailsLayer::btnLevelUpClicked(Ref* sender) {
    int companionId = currentCompanionId();
    ValueMap record = getPlayer()->getteammateWithId(std::to_string(companionId));
    int level = valueAt(record, "level").asInt();
    // The level is checked again here because the timer at the end of this method enables the
    // button without looking at it.
    if (level >= getPlayer()->player.level.asInt()) {
        getGameManager()->addALertWithStr(this, levelToast);
        return;
    }
    if (valueAt(record, "death").asInt() == 1) {
        openTreatPrompt();
        return;
    }
    int price = levelUpPrice(level);
    if (getPlayer()->forever.gold.asInt() < price) {
        getGameManager()->addNoItemTipsLayer(this, 0);
        return;
    }
    playLevelUpMovie();
    playEffect(levelUpEffect);
    // The price is widened before it is negated, and the check above keeps the result from falling
    // below 0: 500 gold and a price of 120 leave 380. The event follows the change, so its
    // listeners find the new amount.
    getPlayer()->forever.gold = Value(addSaturated(getPlayer()->forever.gold.asInt(), -int64_t{price}));
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    ValueMap raised = getPlayer()->levelUpTeammate(std::to_string(companionId));
    // The level has already risen, so this shows the price of the next one. It may also enable the
    // button, which is why the pause below has to come after it.
    updateLevelUpNeedGoldLabel();
    updateCompanionMessage(levelTag, valueAt(raised, "level").asInt());
    updateCompanionMessage(attackTag, valueAt(raised, "attack").asInt());
    updateCompanionMessage(defenseTag, valueAt(raised, "defense").asInt());
    updateCompanionMessage(critTag, valueAt(raised, "crit").asInt());
    updateCompanionMessage(hpTag, valueAt(raised, "hp").asInt());
    if (auto* item = dynamic_cast<MenuItem*>(sender)) {
        // The pause of 2.5 seconds outlasts the counting labels, which need about 0.1 + 1 + 1 +
        // 0.1 = 2.2 seconds.
        item->setEnabled(false);
        item->runAction(
            Sequence::create(DelayTime::create(2.5f), CallFunc::create([item] { item->setEnabled(true); }), nullptr));
    }
    // Saving comes last, so the gold paid and the level gained reach the profile together.
    getPlayer()->saveProfile();
}
