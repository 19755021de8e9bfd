/*
 * Shows the reward panel, four tabs over one table, and pays out what the player claims. initData
 * loads the row tables and takes a snapshot of stars and companion likes; showUI chooses the
 * opening tab and builds the table after a delay. sortEveryThing puts the current tab's rows into
 * showVector, from which the table callbacks build their cells, each tab with its own intoData
 * method. A claim handler records the claim in the profile, grants the goods, saves and announces
 * the change by an event. checkDoneThing tells from the profile whether a tab holds something to
 * claim, which drives both the red points and the opening tab.
 */
#include "leisure/GiftMainLayer.h"

#include <initializer_list>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "ui/ChoseOnlyMenu.h"
#include "ui/ItemSprite.h"
#include "ui/MaskLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr const char* sheet = "textures/gift_default.plist";
constexpr const char* sheetPicture = "textures/gift_default.png";
constexpr int64_t secondsPerDay = 86400;

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// A menu at the frame's corner holding the one button of a row.
Menu* addButtonMenu(Node* frame, MenuItem* button) {
    button->setPosition(504, 68);
    Menu* menu = Menu::create(button, nullptr);
    menu->setPosition(0, 0);
    frame->addChild(menu);
    return menu;
}

void addMark(Node* frame, const std::string& name, const Vec2& at) {
    Sprite* mark = ScreenArt::picture(name);
    mark->setPosition(at);
    frame->addChild(mark);
}

// The place follows the index in the reward list, so an icon that cannot be made leaves its gap.
// With x 180 and step 96 the third icon stands at 372.
void addIcons(Node* frame, const ValueMap& row, float x, float step, float y, float scale) {
    const ValueVector& goods = valueAt(row, "rewardGoods").asValueVector();
    for (size_t i = 0; i < goods.size(); ++i) {
        const ValueMap& entry = goods[i].asValueMap();
        std::string path = formatted("goods/icon_%d.jpg", valueAt(entry, "rewardId").asInt());
        if (ItemSprite* icon = ItemSprite::createWithInfo(path, valueAt(entry, "num").asInt(), scale)) {
            icon->setPosition(x + step * static_cast<float>(i), y);
            frame->addChild(icon);
        }
    }
}

void addDayNumber(Node* frame, int day) {
    Label* number = Label::createWithSystemFont(formatted("%d", day), "Arial", 24);
    number->setColor(Color3B(0, 0, 0));
    number->setPosition(76, 68);
    frame->addChild(number);
}

// The rows of a table, without entries that are not rows, which are logged and left out.
ValueVector rowsOnly(ValueVector list, const std::string& table) {
    ValueVector rows;
    // The list was taken by value, so rows can be moved out of it without touching the caller's
    // table.
    for (Value& entry : list) {
        if (entry.getType() == Value::Type::MAP)
            rows.push_back(std::move(entry));
        else
            log("GiftMainLayer: %s holds an entry that is not a row; it is left out", table.c_str());
    }
    return rows;
}

// The plain name is passed on for the log line, while the file is looked up under its
// LocalLanguages name.
ValueVector rowsOfFile(const std::string& file) {
    return rowsOnly(FileUtils::getInstance()->getValueVectorFromFile(VeyClass::LocalLanguages(file)), file);
}

// The meaning depends on the table: an amount of money for the recharge rows, a day number for the
// login and seven-day rows.
int target(const ValueMap& row) { return valueAt(row, "target").asInt(); }

// The local day a moment falls on, counted from 1970.
int64_t localDay(int64_t seconds) {
    // The offset is asked for the moment itself, so two moments under different offsets are each
    // placed on their own local day.
    int64_t local = seconds + localTimeOffset(seconds);
    // Rounds down on both sides of 1970. Plain division would put second -1 on day 0; here it
    // gives -((1 + 86399) / 86400) = -1.
    return local >= 0 ? local / secondsPerDay : -((-local + secondsPerDay - 1) / secondsPerDay);
}

// A once-a-day rule: the stored local midnight lies before today's.
bool isLaterDay(int64_t today, const Value& stored) { return today > stored.asInt64(); }

// The goal of a task: a kind of value and the threshold it must reach.
enum class Goal {
    // What goalOf gives for an unknown task id; such a task cannot be completed.
    None,
    Always,
    Affiliates,
    Referer,
    Owned,
    Like,
    Game,
    Level,
    Stars,
    Clothes,
    Gifts,
    Endings,
    Cures,
    BathHours,
    SpringLevel
};

struct TaskGoal {
    Goal goal = Goal::None;
    // The companion or mini-game asked for, or 0.
    int subject = 0;
    // Stays 0 for goals that are a plain yes or no, such as owning a companion or having a game
    // unlocked.
    int threshold = 0;
};

// Shared by three bands of task ids, each 11 ids long and each indexing from the start. A change
// of length or order shifts the companion asked for in all three.
constexpr int likeCompanions[] = {2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// Turns a task id into its goal by fixed bands covering -5 to 96. The bands do not overlap, so the
// order of the tests does not matter.
TaskGoal goalOf(int id) {
    auto inRange = [id](int first, int last) { return id >= first && id <= last; };
    // Takes the value at the id's distance from the start of its band, without a bounds check, so
    // each list needs as many values as its band has ids. Id 36 in the band from 34 is index 2: 60
    // stars.
    auto pick = [id](int first, std::initializer_list<int> values) { return *(values.begin() + (id - first)); };
    switch (id) {
    case -5: return {Goal::Affiliates, 0, 15};
    case -4: return {Goal::Referer, 0, 2};
    case -3: return {Goal::Affiliates, 0, 1};
    case -2: return {Goal::Affiliates, 0, 3};
    case -1: return {Goal::Affiliates, 0, 5};
    case 0: return {Goal::Affiliates, 0, 10};
    case 24: return {Goal::Game, 5, 0};
    case 25: return {Goal::Game, 4, 0};
    case 26: return {Goal::Game, 6, 0};
    case 27: return {Goal::Game, 2, 0};
    case 75: return {Goal::Game, 3, 0};
    default: break;
    }
    if (inRange(1, 3))
        return {Goal::Always, 0, 0};
    // Ids 4 to 12 ask for companions 6 to 14.
    if (inRange(4, 12))
        return {Goal::Owned, id + 2, 0};
    // Id 15 gives likeCompanions[2], so companion 6 must reach 60.
    if (inRange(13, 23))
        return {Goal::Like, likeCompanions[id - 13], 60};
    // Steps of ten: id 28 asks for level 10 and id 33 for level 60.
    if (inRange(28, 33))
        return {Goal::Level, 0, (id - 27) * 10};
    if (inRange(34, 40))
        return {Goal::Stars, 0, pick(34, {10, 30, 60, 80, 100, 120, 160})};
    if (inRange(41, 43))
        return {Goal::Clothes, 0, pick(41, {3, 6, 12})};
    if (inRange(44, 48))
        return {Goal::Gifts, 0, pick(44, {3, 10, 20, 50, 100})};
    if (inRange(49, 53))
        return {Goal::Endings, 0, pick(49, {1, 3, 10, 15, 18})};
    if (inRange(54, 64))
        return {Goal::Like, likeCompanions[id - 54], 80};
    if (inRange(65, 67))
        return {Goal::Cures, 0, pick(65, {1, 3, 10})};
    if (inRange(68, 74))
        return {Goal::BathHours, 0, pick(68, {1, 3, 5, 10, 30, 50, 100})};
    // Id 76 asks for spring level 2 and id 85 for level 11.
    if (inRange(76, 85))
        return {Goal::SpringLevel, 0, id - 74};
    if (inRange(86, 96))
        return {Goal::Like, likeCompanions[id - 86], 120};
    return {};
}

} // namespace

// On failure the reference from new is given back here, because the layer has not yet been handed
// to autorelease.
GiftMainLayer* GiftMainLayer::createWhithIndex() {
    auto* layer = new GiftMainLayer();
    if (!layer->initWithIndex()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Scene* GiftMainLayer::createScene() {
    Scene* scene = Scene::create();
    scene->setName("GiftMainLayer");
    if (GiftMainLayer* layer = createWhithIndex()) {
        scene->addChild(layer);
        // Starts one screen height below its place and slides up in half a second. showUI delays
        // the table by the same time, so the rows begin to fly in about when the panel has
        // arrived.
        layer->setPosition(0, -visibleSize().height);
        layer->showUI();
        layer->runAction(EaseBackOut::create(MoveTo::create(0.5f, Vec2(0, 0))));
    }
    return scene;
}

// Day 0, 1 January 1970, was a Thursday, and adding 4 makes Sunday 0 and Saturday 6. The remainder
// is negative for days before -4, so 7 is added: day -5 gives -1 and then 6.
int GiftMainLayer::todyIs() {
    int64_t weekday = (localDay(VeyClass::getNowTime()) + 4) % 7;
    return static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
}

// Counts the local midnights between two moments, not spans of 24 hours: from 23:59 to 00:01 is
// one day. A start of 0, meaning no stamp yet, yields the days since 1970.
int GiftMainLayer::calendarDays(int64_t from, int64_t to) { return clampToInt(localDay(to) - localDay(from)); }

GiftMainLayer::~GiftMainLayer() {
    // Must name the same localized sheet that initWithIndex loaded.
    ScreenArt::releaseSheet(VeyClass::LocalLanguages(sheet), VeyClass::LocalLanguages(sheetPicture));
}

bool GiftMainLayer::initWithIndex() {
    // The plain layer: the panel does not listen for the start reply.
    if (!Layer::init())
        return false;
    setName("GiftMainLayer");
    isShow = false;
    IsScrolled = false;
    // Loaded before any picture of the panel is made; the destructor releases it.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(VeyClass::LocalLanguages(sheet));
    initData();
    return true;
}

// Stars and likes are copied once, so task goals that use them keep these figures for the life of
// the layer. Goals on other values read the profile or the manager when asked.
void GiftMainLayer::initData() {
    totalStars = 0;
    for (const Value& chapter : m_player->getWorldMapsIDs())
        totalStars = addSaturated(totalStars, m_player->starsOfChapter(chapter.asInt()));
    for (const Value& id : m_player->getTeammatesIds())
        likeMap[id.asString()] = valueAt(m_player->getteammateWithId(id.asString()), "like");

    rechargeVector = rowsOfFile("data/rewardPay.plist");
    // Fewer than seven claims means the first series is still running. The choice is made once
    // here, while tableCellAtIndex tests the size again for each cell.
    const char* seven =
        m_player->forever.haveSevenGiftVector.size() < 7 ? "data/rewardDaily.plist" : "data/rewardDaily2.plist";
    sevenVector = rowsOfFile(seven);
    loginVector = rowsOfFile("data/rewardDailyRepeat.plist");
    taskVector = rowsOnly(m_gameManager->rewardTaskVec, "the task table");
}

void GiftMainLayer::showUI() {
    // A second opening without a closing in between starts from a clean panel.
    deleteMaskLayer();
    isShow = true;
    Size size = visibleSize();
    float originX = VeyClass::shared()->getOriginPoint().x;

    maskLayer = MaskLayer::create();
    maskLayer->setPosition(0, 0);
    addChild(maskLayer);

    choseMenu = ChoseOnlyMenu::create();
    // With the second argument true all four tabs are tested and the tab number is ignored.
    bool anything = checkDoneThing(0, true);
    bool chosen = false;
    // Runs from the last tab to the first, so the last tab with something to claim is opened. When
    // nothing can be claimed, the first tab met is chosen, which is the seven-day tab unless that
    // is over.
    for (int tab = GIFT_SEVEN; tab >= GIFT_RECHARGE; --tab) {
        if (tab == GIFT_SEVEN && isSevenOver())
            continue;
        MenuItemSprite* item = MenuItemSprite::create(ScreenArt::picture(formatted("reword_btn_%d_2.png", tab + 1)),
                                                      ScreenArt::picture(formatted("reword_btn_%d_1.png", tab + 1)),
                                                      [this](Ref* sender) { onMenuItemCallBack(sender); });
        item->setTag(tab);
        // Placed by tab number and not by a running count, so the other tabs keep their places
        // when the seven-day tab is left out.
        item->setPosition(originX + 72 + 128 * static_cast<float>(tab), size.height - 112);
        choseMenu->addChild(item);
        bool claimable = checkDoneThing(tab, false);
        if (claimable) {
            Sprite* point = ScreenArt::picture("mark_redpoint.png");
            Size itemSize = item->getContentSize();
            point->setPosition(itemSize.width * 0.95f, itemSize.height * 0.75f);
            item->addChild(point, 0, redPointTag);
        }
        if (!chosen && (!anything || claimable)) {
            chosen = true;
            currentType = static_cast<GiftType>(tab);
            item->selected();
            choseMenu->setNowItem(item);
        }
    }
    choseMenu->setPosition(0, 0);
    maskLayer->addChild(choseMenu);

    // Has to be filled before the table exists, as the table asks for its row count and cells from
    // it.
    showVector = sortEveryThing(currentType);

    Sprite* background = ScreenArt::picture("reword_pop_bg.png");
    background->setAnchorPoint(Vec2(0.5f, 1));
    background->setPosition(size.width / 2, size.height - 144);
    maskLayer->addChild(background);

    // The tag lets deleteMaskLayer cancel the build if the panel closes during the delay.
    Action* build = Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { initTabelView(); }), nullptr);
    build->setTag(tableBuildTag);
    runAction(build);
}

void GiftMainLayer::initTabelView() {
    // The panel may have closed before the delay ran out, or have its table already.
    if (!maskLayer || !isShow || tableView)
        return;
    Size size = visibleSize();
    float originY = VeyClass::shared()->getOriginPoint().y;
    // The top edge lies 168 below the screen's top, so a height of 292 + originY less than the
    // screen leaves 124 + originY free at the bottom.
    tableView = TableView::create(this, Size(size.width, size.height - 292 - originY));
    tableView->setDirection(ScrollView::Direction::VERTICAL);
    // A scroll view places its corner by default; the table hangs from its top centre.
    tableView->ignoreAnchorPointForPosition(false);
    tableView->setAnchorPoint(Vec2(0.5f, 1));
    tableView->setPosition(size.width / 2, size.height - 168);
    tableView->setDelegate(this);
    maskLayer->addChild(tableView);
}

// Cancels a pending table build first, then removes the mask layer. The menu and the table are its
// children, so their pointers are cleared with it. Does no harm when nothing is open.
void GiftMainLayer::deleteMaskLayer() {
    stopActionByTag(tableBuildTag);
    if (maskLayer)
        maskLayer->removeFromParent();
    maskLayer = nullptr;
    choseMenu = nullptr;
    tableView = nullptr;
}

// The layer does not detach itself; it only sends the event and leaves the removal to whoever
// listens.
void GiftMainLayer::removeThis() { getEventDispatcher()->dispatchCustomEvent("removeGiftLayer"); }

Size GiftMainLayer::cellSizeForTable(TableView* table) { return Size(608, currentType == GIFT_RECHARGE ? 144 : 136); }

ssize_t GiftMainLayer::numberOfCellsInTableView(TableView* table) { return static_cast<ssize_t>(showVector.size()); }

// From the first scroll on, cells are placed directly, without the flying-in that tableCellAtIndex
// gives a fresh table.
void GiftMainLayer::scrollViewDidScroll(ScrollView* view) { setIsScrolled(true); }

// Reverses the order: with 5 rows, cell 0 shows row 4 and cell 4 shows row 0. The index must lie
// within showVector, which tableCellAtIndex checks before it fills a cell.
const ValueMap& GiftMainLayer::rowOfCell(ssize_t idx) const {
    return valueAt(showVector, showVector.size() - 1 - static_cast<size_t>(idx)).asValueMap();
}

TableViewCell* GiftMainLayer::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell still holds the frame of its former row.
    cell->removeAllChildren();
    auto count = static_cast<ssize_t>(showVector.size());
    QORU_FAIL_IF(idx < 0 || idx >= count, cell, "GiftMainLayer: no row at cell %zd", idx);

    // Indexed by GiftType, so the order has to follow that enum.
    static const char* const frames[] = {"frame_recharge.png", "frame_reward.png", "frame_day.png", "frame_day.png"};
    float width = visibleSize().width;
    Sprite* frame = ScreenArt::picture(frames[currentType]);
    frame->setName("rowFrame");
    auto place = static_cast<float>(count - idx);
    if (!IsScrolled) {
        // Rows further down the list start further left and take longer, which staggers them. The
        // first row has place 1: it starts at -1.15 widths and takes 0.33 s; the fifth starts at
        // -1.35 widths and takes 0.45 s.
        frame->setPosition(-width * (1.1f + 0.05f * place), 68);
        frame->runAction(EaseBackOut::create(MoveTo::create(0.3f + 0.03f * place, Vec2(width / 2, 68))));
    } else {
        frame->setPosition(width / 2, 68);
    }
    cell->addChild(frame);

    switch (currentType) {
    case GIFT_RECHARGE: intoData_recharge(frame, idx); break;
    case GIFT_TASK: intoData_archive(frame, idx); break;
    case GIFT_LOGIN: intoData_login(frame, idx); break;
    case GIFT_SEVEN:
        // Seven claims complete the first series, after which the same tab is drawn by the rules
        // of the second.
        if (m_player->forever.haveSevenGiftVector.size() < 7)
            intoData_seven(frame, idx);
        else
            intoData_newSeven(frame, idx);
        break;
    }
    return cell;
}

void GiftMainLayer::onMenuItemCallBack(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "GiftMainLayer: a tab without a button");
    int tab = item->getTag();
    if (tab == currentType || tab < GIFT_RECHARGE || tab > GIFT_SEVEN)
        return;
    currentType = static_cast<GiftType>(tab);
    // The rows are replaced before reloadData, which asks for the new count and cells.
    showVector = sortEveryThing(currentType);
    // A reload of rows counts as the table's first scroll: rows fly in only on a fresh table.
    if (!showVector.empty())
        setIsScrolled(true);
    if (tableView)
        tableView->reloadData();
}

const ValueVector& GiftMainLayer::rowsOf(GiftType tab) const {
    switch (tab) {
    case GIFT_RECHARGE: return rechargeVector;
    case GIFT_TASK: return taskVector;
    case GIFT_LOGIN: return loginVector;
    case GIFT_SEVEN: break;
    }
    return sevenVector;
}

// Sorts rows into three groups and joins them: claimable now, open, already claimed. Within a
// group the table's order is kept. Login and seven-day rows use only the last two groups.
ValueVector GiftMainLayer::sortEveryThing(GiftType tab) {
    const boForever& account = m_player->forever;
    ValueVector groups[3];
    for (const Value& value : rowsOf(tab)) {
        const ValueMap& row = value.asValueMap();
        int day = target(row);
        int group = 1;
        switch (tab) {
        case GIFT_RECHARGE:
            // Tested before the amount paid, since a claimed row also meets its amount and would
            // otherwise return to the top.
            if (VeyClass::containsValueVector(account.totalPriceVector, Value(day)))
                group = 2;
            else
                group = day <= account.priceNumber.asInt() ? 0 : 1;
            break;
        case GIFT_TASK: {
            int id = valueAt(row, "TaskID").asInt();
            // Finished tasks are left out altogether and not moved to the end as in the other
            // tabs.
            if (isTaskDone(id))
                continue;
            group = isTaskCanComplete(id) ? 0 : 1;
            break;
        }
        // With 3 days claimed, days 1 to 3 go to the end and day 4 onwards comes first.
        case GIFT_LOGIN: group = day > account.rewardDailyRepeatNumber.asInt() ? 1 : 2; break;
        case GIFT_SEVEN: group = VeyClass::containsValueVector(account.haveSevenGiftVector, Value(day)) ? 2 : 1; break;
        }
        groups[group].push_back(value);
    }
    ValueVector rows = std::move(groups[0]);
    for (int group = 1; group < 3; ++group)
        rows.insert(rows.end(), groups[group].begin(), groups[group].end());
    return rows;
}

// Answers for one tab, or for all of them when any is set, and stops at the first hit. It reads
// the profile afresh, so a claim must be recorded there before this is asked again.
bool GiftMainLayer::checkDoneThing(int tab, bool any) {
    const boForever& account = m_player->forever;
    int64_t today = VeyClass::getTodayTime();
    if (any || tab == GIFT_RECHARGE) {
        for (const Value& value : rechargeVector) {
            int amount = target(value.asValueMap());
            if (amount <= account.priceNumber.asInt() &&
                !VeyClass::containsValueVector(account.totalPriceVector, Value(amount)))
                return true;
        }
    }
    if (any || tab == GIFT_TASK) {
        for (const Value& value : taskVector) {
            int id = valueAt(value.asValueMap(), "TaskID").asInt();
            if (!isTaskDone(id) && isTaskCanComplete(id))
                return true;
        }
    }
    if ((any || tab == GIFT_LOGIN) && isLaterDay(today, account.rewardDailyRepetTime))
        return true;
    if (any || tab == GIFT_SEVEN) {
        const ValueVector& claimed = account.haveSevenGiftVector;
        if (claimed.size() < 7) {
            int days = calendarDays(account.rewardDailylTime.asInt64(), today);
            for (int day = 1; day <= 7; ++day) {
                if (VeyClass::containsValueVector(claimed, Value(day)))
                    continue;
                // Three ways to be claimable: today's day, day 1 at any time, or a missed day once
                // the series has begun. With the first claim two days ago, days is 2: day 3 is
                // today's and an unclaimed day 2 can be made up. The sum is taken in 64 bits
                // because days may be at the int limit.
                if (day == int64_t{days} + 1 || day == 1 || (day <= days && !claimed.empty()))
                    return true;
            }
        } else if (account.newRewardDailyTotalNumber.asInt() < 7 && isLaterDay(today, account.newRewardDailyTime)) {
            // The second series allows one claim a day and stops at seven in total.
            return true;
        }
    }
    return false;
}

// Both series must be finished: seven days in the first and a total above 6 in the second.
bool GiftMainLayer::isSevenOver() {
    return m_player->forever.haveSevenGiftVector.size() == 7 && m_player->forever.newRewardDailyTotalNumber.asInt() > 6;
}

// Call it after the claim has been written to the profile, or the tab still counts as claimable
// and keeps its point.
void GiftMainLayer::removeRedPointIfDone(int tab) {
    if (checkDoneThing(tab, false) || !choseMenu)
        return;
    if (Node* item = choseMenu->getChildByTag(tab))
        item->removeChildByTag(redPointTag);
}

// Shows the goods and adds them to the player, but neither marks the row as claimed nor saves;
// each claim handler does both.
void GiftMainLayer::grantRow(const ValueMap& row) {
    const ValueVector& goods = valueAt(row, "rewardGoods").asValueVector();
    m_gameManager->addAlertwithReward(this, goods);
    for (const Value& entry : goods)
        m_player->addGoods(valueAt(entry.asValueMap(), "rewardId").asInt(), valueAt(entry.asValueMap(), "num").asInt());
}

void GiftMainLayer::intoData_recharge(Node* frame, ssize_t idx) {
    const ValueMap& row = rowOfCell(idx);
    int amount = target(row);
    addIcons(frame, row, 60, 104, 60, 0.7f);
    Label* price = Label::createWithSystemFont(formatted("￥%d", amount), "Arial", 24);
    price->setAnchorPoint(Vec2(0, 0.5f));
    price->setPosition(144, 116);
    price->setColor(Color3B(255, 0, 0));
    frame->addChild(price);

    const boForever& account = m_player->forever;
    if (VeyClass::containsValueVector(account.totalPriceVector, Value(amount))) {
        addMark(frame, "mark_get.png", Vec2(504, 72));
    } else if (account.priceNumber.asInt() >= amount) {
        // The callback keeps its own copy of the row, because showVector is replaced when another
        // tab is chosen.
        ValueMap kept = row;
        MenuItemSprite* button =
            MenuItemSprite::create(ScreenArt::picture("btn_get_2.png"), nullptr, ScreenArt::picture("mark_get.png"),
                                   [this, kept](Ref* sender) { rechargeClaim(static_cast<MenuItem*>(sender), kept); });
        addButtonMenu(frame, button);
        // Overrides the height of 68 that addButtonMenu has just set, to fit the taller recharge
        // row.
        button->setPosition(504, 72);
    } else {
        addMark(frame, "btn_get_1.png", Vec2(504, 72));
    }
}

void GiftMainLayer::rechargeClaim(MenuItem* button, const ValueMap& row) {
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    // Disabled before anything is paid, so a further tap on this button grants nothing more; its
    // disabled picture is the claimed mark.
    button->setEnabled(false);
    // The amount itself is the record of the claim, and sortEveryThing and checkDoneThing look for
    // it in this list.
    m_player->forever.totalPriceVector.push_back(Value(target(row)));
    grantRow(row);
    removeRedPointIfDone(GIFT_RECHARGE);
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    m_player->saveProfile();
}

void GiftMainLayer::intoData_login(Node* frame, ssize_t idx) {
    const ValueMap& row = rowOfCell(idx);
    int day = target(row);
    // Taken when the cell is built and passed on to the claim, which stores this same day as the
    // date of the last claim.
    int64_t today = VeyClass::getTodayTime();
    int claimed = m_player->forever.rewardDailyRepeatNumber.asInt();
    addIcons(frame, row, 180, 96, 68, 0.7f);
    addDayNumber(frame, day);

    ValueMap kept = row;
    MenuItemSprite* button = MenuItemSprite::create(
        ScreenArt::picture("btn_get_2.png"), ScreenArt::picture("btn_get_2.png"), ScreenArt::picture("btn_get_1.png"),
        [this, kept, today](Ref* sender) { loginClaim(static_cast<MenuItem*>(sender), kept, today); });
    button->setEnabled(false);
    // Only the day after the last claimed one can open, and only if that claim was on an earlier
    // day. With 3 claimed, day 4 is enabled tomorrow but not today, and days 1 to 3 show the
    // claimed mark. The difference is taken in 64 bits so that it cannot overflow.
    if (int64_t{day} - claimed == 1 && isLaterDay(today, m_player->forever.rewardDailyRepetTime))
        button->setEnabled(true);
    else if (day <= claimed)
        button->setDisabledImage(ScreenArt::picture("mark_get.png"));
    addButtonMenu(frame, button);
}

void GiftMainLayer::loginClaim(MenuItem* button, const ValueMap& row, int64_t today) {
    boForever& account = m_player->forever;
    int day = target(row);
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    log("login你领取的是第 %d 天 ", day);
    // The old count is kept for the end-of-round test below, since the stored one is raised at
    // once.
    int before = account.rewardDailyRepeatNumber.asInt();
    account.rewardDailyRepeatNumber = Value(before + 1);
    account.rewardDailyRepetTime = Value(today);
    if (auto* sprite = dynamic_cast<MenuItemSprite*>(button))
        sprite->setDisabledImage(ScreenArt::picture("mark_get.png"));
    button->setEnabled(false);
    // The twelfth claim finds 11 before it and sets the count back to 0, so the next round starts
    // at day 1. The date stays, so that cannot happen on the same day.
    if (before > 10)
        account.rewardDailyRepeatNumber = Value(0);
    grantRow(row);
    m_player->saveProfile();
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    removeRedPointIfDone(GIFT_LOGIN);
}

void GiftMainLayer::intoData_seven(Node* frame, ssize_t idx) {
    const ValueMap& row = rowOfCell(idx);
    int day = target(row);
    int64_t today = VeyClass::getTodayTime();
    const boForever& account = m_player->forever;
    const ValueVector& claimed = account.haveSevenGiftVector;
    // Days since the first claim of the series. Before that claim the stamp is unset and the
    // number is very large, so only the rule for day 1 can offer anything.
    int days = calendarDays(account.rewardDailylTime.asInt64(), today);
    addIcons(frame, row, 180, 96, 68, 0.7f);
    addDayNumber(frame, day);
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    frame->addChild(menu);

    ValueMap kept = row;
    // The tests run in order: claimed, free today, not yet open, and what is left is a missed day.
    // With day 1 claimed and days at 2, day 3 is free, day 4 is closed and day 2 gets the make-up
    // button.
    if (VeyClass::containsValueVector(claimed, Value(day))) {
        addMark(frame, "mark_get.png", Vec2(504, 68));
    } else if (day == int64_t{days} + 1 || day == 1) {
        MenuItemSprite* button =
            MenuItemSprite::create(ScreenArt::picture("btn_get_2.png"), ScreenArt::picture("btn_get_2.png"),
                                   ScreenArt::picture("mark_get.png"), [this, kept, today](Ref* sender) {
                                       sevenClaim(static_cast<MenuItem*>(sender), kept, today);
                                   });
        button->setPosition(504, 68);
        menu->addChild(button);
    } else if (day > days || claimed.empty()) {
        addMark(frame, "btn_get_1.png", Vec2(504, 68));
    } else {
        // A missed day costs diamonds, so its button leads to makeUpClaim and not straight to
        // sevenClaim.
        MenuItemSprite* button = MenuItemSprite::create(
            ScreenArt::picture("btn_sign.png"), ScreenArt::picture("btn_sign.png"), ScreenArt::picture("mark_get.png"),
            [this, kept, today](Ref* sender) { makeUpClaim(static_cast<MenuItem*>(sender), kept, today); });
        button->setPosition(504, 68);
        menu->addChild(button);
    }
}

// Finishes both free and made-up claims; for the latter, the price has already been taken from the
// profile and is saved here along with the claim.
void GiftMainLayer::sevenClaim(MenuItem* button, const ValueMap& row, int64_t today) {
    boForever& account = m_player->forever;
    int day = target(row);
    button->setEnabled(false);
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    log("seven 你领取的是第 %d 天 ", day);
    grantRow(row);
    // The first claim fixes the start date from which later days are counted. Further claims leave
    // it alone and only update the day number.
    if (account.rewardDailylTime.asInt64() != 0) {
        account.rewardDailyNumber = Value(calendarDays(account.rewardDailylTime.asInt64(), today));
    } else {
        account.rewardDailylTime = Value(today);
        account.rewardDailyNumber = Value(1);
    }
    account.haveSevenGiftVector.push_back(Value(day));
    bool seriesDone = account.haveSevenGiftVector.size() == 7;
    // Stamping today holds the second series back until tomorrow, as its claims need a later day
    // than the stamp.
    if (seriesDone)
        account.newRewardDailyTime = Value(today);
    m_player->saveProfile();
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    removeRedPointIfDone(GIFT_SEVEN);
    // The profile now counts as being in the second series while sevenVector still holds the rows
    // of the first, so the panel asks to be taken down. It comes last because a listener may
    // remove this layer.
    if (seriesDone)
        removeThis();
}

void GiftMainLayer::makeUpClaim(MenuItem* button, const ValueMap& row, int64_t today) {
    boForever& account = m_player->forever;
    // The price is checked before the button is disabled, so a player short of diamonds sees the
    // notice and can try again.
    if (account.diamond.asInt() < makeUpPrice) {
        m_gameManager->addNoItemTipsLayer(this, 1);
        return;
    }
    account.diamond = Value(account.diamond.asInt() - makeUpPrice);
    sevenClaim(button, row, today);
}

void GiftMainLayer::intoData_newSeven(Node* frame, ssize_t idx) {
    const ValueMap& row = rowOfCell(idx);
    int day = target(row);
    int64_t today = VeyClass::getTodayTime();
    const boForever& account = m_player->forever;
    // The number within the current round, unlike newRewardDailyTotalNumber, which counts towards
    // the end of the series.
    int claimed = account.newRewardDailyNumber.asInt();
    addIcons(frame, row, 180, 96, 68, 0.7f);
    addDayNumber(frame, day);

    ValueMap kept = row;
    MenuItemSprite* button = MenuItemSprite::create(
        ScreenArt::picture("btn_get_2.png"), ScreenArt::picture("btn_get_2.png"), ScreenArt::picture("btn_get_1.png"),
        [this, kept, today](Ref* sender) { newSevenClaim(static_cast<MenuItem*>(sender), kept, today); });
    button->setEnabled(false);
    // Follows the login rule with the second series' own count and date: the next day in order,
    // once a day.
    if (int64_t{day} - claimed == 1 && isLaterDay(today, account.newRewardDailyTime))
        button->setEnabled(true);
    else if (day <= claimed)
        button->setDisabledImage(ScreenArt::picture("mark_get.png"));
    addButtonMenu(frame, button);
}

void GiftMainLayer::newSevenClaim(MenuItem* button, const ValueMap& row, int64_t today) {
    boForever& account = m_player->forever;
    int day = target(row);
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    log("login你领取的是第 %d 天 ", day);
    int before = account.newRewardDailyNumber.asInt();
    account.newRewardDailyNumber = Value(before + 1);
    account.newRewardDailyTime = Value(today);
    // The total is not set back with the round below; at 7 it makes isSevenOver true, and the next
    // showUI leaves the tab out once the first series is complete too.
    account.newRewardDailyTotalNumber = Value(account.newRewardDailyTotalNumber.asInt() + 1);
    if (auto* sprite = dynamic_cast<MenuItemSprite*>(button))
        sprite->setDisabledImage(ScreenArt::picture("mark_get.png"));
    button->setEnabled(false);
    // The seventh claim finds 6 before it and returns the round's count to 0.
    if (before > 5)
        account.newRewardDailyNumber = Value(0);
    grantRow(row);
    m_player->saveProfile();
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    removeRedPointIfDone(GIFT_SEVEN);
}

bool GiftMainLayer::isTaskDone(int id) {
    return VeyClass::containsValueVector(m_player->forever.completeTask, Value(id));
}

// Counts the events of all endings that are among the player's pictures. An event listed under two
// endings counts twice.
int GiftMainLayer::endingPictures() {
    const ValueVector& pictures = m_player->forever.photoEventArray;
    int count = 0;
    for (const auto& [key, events] : m_gameManager->endEventMap)
        for (const Value& event : events.asValueVector())
            count += VeyClass::containsValueVector(pictures, event) ? 1 : 0;
    return count;
}

// The companion must be with the player now, while the like value comes from the copy made by
// initData. The id is compared as text, the form used as key in likeMap.
bool GiftMainLayer::likeAtLeast(int companion, int like) {
    std::string id = std::to_string(companion);
    if (!VeyClass::containsValueVector(m_player->getTeammatesIds(), Value(id)))
        return false;
    return valueAt(likeMap, id).asInt() >= like;
}

// Tests only whether the goal is reached; a finished task still passes, so callers ask isTaskDone
// first.
bool GiftMainLayer::isTaskCanComplete(int id) {
    TaskGoal goal = goalOf(id);
    const boPlayer& record = m_player->player;
    const boForever& account = m_player->forever;
    switch (goal.goal) {
    case Goal::None: return false;
    case Goal::Always: return true;
    case Goal::Affiliates: return m_gameManager->affiliate_num >= goal.threshold;
    // Bytes of the UTF-8 text.
    case Goal::Referer: return m_gameManager->referer.size() >= static_cast<size_t>(goal.threshold);
    case Goal::Owned:
        return VeyClass::containsValueVector(m_player->getTeammatesIds(), Value(std::to_string(goal.subject)));
    case Goal::Like: return likeAtLeast(goal.subject, goal.threshold);
    case Goal::Game: return VeyClass::containsValueVector(account.smallGamesUnlock, Value(goal.subject));
    case Goal::Level: return record.level.asInt() >= goal.threshold;
    case Goal::Stars: return totalStars >= goal.threshold;
    case Goal::Clothes: return static_cast<int>(account.clothesArray.size()) >= goal.threshold;
    case Goal::Gifts: return record.giveGiftNum.asInt() >= goal.threshold;
    case Goal::Endings: return endingPictures() >= goal.threshold;
    case Goal::Cures: return record.cureNum.asInt() >= goal.threshold;
    case Goal::BathHours: return account.hotSpringHours.asInt() >= goal.threshold;
    case Goal::SpringLevel: return account.hotSpringLevel.asInt() >= goal.threshold;
    }
    // The switch handles each Goal by name; this return serves a value outside the enum.
    return false;
}

void GiftMainLayer::intoData_archive(Node* frame, ssize_t idx) {
    const ValueMap& row = rowOfCell(idx);
    int id = valueAt(row, "TaskID").asInt();
    // sortEveryThing leaves finished tasks out, but a task claimed since then is still in
    // showVector, and its cell shows the claimed mark when it is built again.
    if (isTaskDone(id)) {
        addMark(frame, "mark_get.png", Vec2(504, 68));
    } else if (isTaskCanComplete(id)) {
        ValueMap kept = row;
        MenuItemSprite* button =
            MenuItemSprite::create(ScreenArt::picture("btn_get_2.png"), ScreenArt::picture("btn_get_1.png"),
                                   [this, kept](Ref* sender) { taskClaim(static_cast<MenuItem*>(sender), kept); });
        button->setTag(id);
        addButtonMenu(frame, button);
    } else {
        MenuItemSprite* button = MenuItemSprite::create(ScreenArt::picture("mark_notget.png"),
                                                        ScreenArt::picture("mark_notget.png"), [](Ref*) {});
        button->setTag(id);
        // Disabling the menu makes the picture a mere sign that takes no taps.
        addButtonMenu(frame, button)->setEnabled(false);
    }

    for (const Value& value : valueAt(row, "rewardGoods").asValueVector()) {
        const ValueMap& entry = value.asValueMap();
        int goods = valueAt(entry, "rewardId").asInt();
        // Goods 45 to 55 have their icons in another folder: 45 gives
        // "reloadingLayer/clothicon_45.png", while 44 gives "goods/icon_44.jpg".
        std::string path = goods >= 45 && goods <= 55 ? formatted("reloadingLayer/clothicon_%d.png", goods)
                                                      : formatted("goods/icon_%d.jpg", goods);
        if (ItemSprite* icon = ItemSprite::createWithInfo(path, valueAt(entry, "num").asInt(), 0.9f)) {
            icon->setPosition(76, 68);
            frame->addChild(icon);
        }
    }

    // The fixed box wraps long text at 276 wide and centres it vertically within 96, so short and
    // long details line up with the icon.
    Label* detail = Label::createWithSystemFont(valueAt(row, "detail").asString(), "Arial", 26, Size(276, 96),
                                                TextHAlignment::LEFT, TextVAlignment::CENTER);
    detail->setColor(Color3B(168, 97, 81));
    detail->setPosition(272, 70);
    frame->addChild(detail);
}

void GiftMainLayer::taskClaim(MenuItem* button, const ValueMap& row) {
    int id = valueAt(row, "TaskID").asInt();
    m_gameManager->getGameAudio()->playEffect(clickEffect);
    // The button was made without a disabled picture, so the claimed mark is set before it is
    // disabled.
    if (auto* sprite = dynamic_cast<MenuItemSprite*>(button))
        sprite->setDisabledImage(ScreenArt::picture("mark_get.png"));
    button->setEnabled(false);
    grantRow(row);
    ValueVector& done = m_player->forever.completeTask;
    // Keeps each id in the list once, even if the handler runs again for the same task.
    if (!VeyClass::containsValueVector(done, Value(id)))
        done.push_back(Value(id));
    m_player->saveProfile();
    // Has to follow the entry in completeTask, as the finished task would otherwise still count as
    // claimable.
    removeRedPointIfDone(GIFT_TASK);
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
}
