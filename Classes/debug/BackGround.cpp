/*
 * Lays out one text button for each entry of a command table and turns each press into a change of
 * the player's profile. The node tag carries all routing: up to 20 is a command, 41 to 53 a
 * companion, 100 and above one attribute of one companion. A command without a value runs at once
 * through runCommand; the others open an edit box whose confirm button repeats the tag, and
 * btnSureToChangeClicked passes it with the typed number to applyValue. The pop-up pages share a
 * single layer, emptied and refilled for each page. The helpers change the profile in memory, and
 * runCommand and btnSureToChangeClicked save it afterwards.
 */
#include "debug/BackGround.h"

#if QORU_DEV_SCREENS

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/Touch.h"
#include "screens/MainLayer.h"
#include "story/EventLayer.h"
#include "story/storyMovie.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The tag does double duty: it selects the case in runCommand or applyValue and sets the button's
// place in the grid. asksValue decides which of the two functions receives it.
struct Command {
    int tag;
    const char* caption;
    bool asksValue;
};

// The commands by tag; 14 and 18 have no button.
const Command commands[] = {
    {0, "同伴", false},          {1, "等级", true},           {2, "金币", true},
    {3, "钻石", true},           {4, "体力", true},           {5, "攻击动画ID", true},
    {6, "过场movieID", true},    {7, "事件ID", true},         {8, "一键治疗", false},
    {9, "开启前9关", false},     {10, "开启第10关", true},    {11, "一键关闭关卡", false},
    {12, "一键解锁服装", false}, {13, "一键解锁温泉", false}, {15, "一键解锁小游戏", false},
    {16, "加物品65", false},     {17, "温泉解锁", false},     {19, "温泉加时间", true},
    {20, "背包加物品", true},
};

// The id is text because the player's companion calls here take it in that form. Buttons carry the
// position in the array, not the id.
struct Companion {
    const char* name;
    const char* id;
};
// Position k becomes button tag 41 + k: id "10" stands at position 6, so its button has tag 47 and
// its attribute buttons start at 700.
const Companion companions[] = {{"麒麟", "2"},   {"南宫夜", "4"}, {"易轩然", "6"}, {"迦南", "7"},  {"鸣鹤", "8"},
                                {"燕长风", "9"}, {"落殇", "10"},  {"白虎", "11"},  {"朱雀", "12"}, {"青龙", "13"},
                                {"玄武", "14"},  {"阿巫", "61"},  {"小皮", "62"}};
constexpr int companionCount = static_cast<int>(sizeof companions / sizeof companions[0]);
// Parallel to attributeCaptions: the same index names the profile field here and its caption
// there, so both arrays need attributeCount entries in the same order.
const char* const attributeFields[] = {"maxHp", "attack", "defense", "crit", "like", "level"};
const char* const attributeCaptions[] = {"血量", "攻击", "防御", "暴击", "好感度", "等级"};
constexpr int attributeCount = 6;
const Color3B black(0, 0, 0);

// Gives null for a tag without an entry, such as 14, so callers must test the result.
const Command* commandOf(int tag) {
    for (const Command& command : commands)
        if (command.tag == tag)
            return &command;
    return nullptr;
}

MenuItemLabel* textButton(const std::string& text, int tag, const MenuCallback& callback) {
    Label* label = Label::createWithSystemFont(text, "Arial", 30);
    label->setColor(black);
    MenuItemLabel* item = MenuItemLabel::create(label, callback);
    item->setTag(tag);
    return item;
}

} // namespace

Scene* BackGround::createScene() {
    Scene* scene = Scene::create();
    // When init fails there is no panel, and the scene is returned without one.
    if (BackGround* panel = create())
        scene->addChild(panel);
    scene->setName("BackGround");
    return scene;
}

bool BackGround::init() {
    if (!ELayer::init())
        return false;
    setName("BackGround");
    // The confirm button of showChangeAttributeLayer is built from this frame, so the common sheet
    // is loaded here unless the frame is already present.
    if (!SpriteFrameCache::getInstance()->findSpriteFrame("btn_sure_s.png"))
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(ScreenArt::commonSheet);
    Size visible = Director::getInstance()->getVisibleSize();
    Label* title = Label::createWithSystemFont("我是作弊器呀", "Arial", 40);
    float titleY = visible.height - title->getContentSize().height;
    title->setPosition(Vec2(visible.width / 2, titleY));
    addChild(title);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    for (const Command& command : commands) {
        MenuItemFont* item =
            MenuItemFont::create(command.caption, [this](Ref* sender) { btnStartChangeClicked(sender); });
        item->setTag(command.tag);
        int t = command.tag;
        // Three columns, filled by tag and not by table position, so tags without a button leave a
        // gap. Tag 10 gives column 1 and row 3: half the width and half the height.
        item->setPosition(Vec2(visible.width * (0.2f + 0.3f * static_cast<float>(t % 3)),
                               visible.height * (0.8f - 0.1f * static_cast<float>(t / 3))));
        menu->addChild(item);
    }
    MenuItemFont* exit =
        MenuItemFont::create("退出", [](Ref*) { Director::getInstance()->replaceScene(MainLayer::createScene()); });
    exit->setPosition(Vec2(visible.width * 0.9f, titleY));
    menu->addChild(exit);
    addChild(menu);
    return true;
}

// Reads with strtoll and then clamps to int: "12ab" gives 12, "abc" gives 0 and "99999999999"
// gives 2147483647.
int BackGround::readValue(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this call's.
    errno = 0;
    long long value = std::strtoll(start, &end, 10);
    if (end == start)
        return 0;
    // On ERANGE strtoll returns the lowest or highest long long, so the sign tells which limit was
    // passed.
    if (errno == ERANGE || value > INT_MAX)
        return value < 0 ? INT_MIN : INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Finds the layer by its tag and makes it only when absent, so moving from the companion list to
// an attribute page swaps the board and keeps the layer and its touch listener.
Node* BackGround::createPopLayer() {
    Node* layer = getChildByTag(popLayerTag);
    if (!layer) {
        Layer* created = Layer::create();
        created->setTag(popLayerTag);
        created->setName("popLayer");
        auto* listener = EventListenerTouchOneByOne::create();
        // Touches stop at this layer, so the command buttons beneath it do not react while a
        // pop-up is open.
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        listener->onTouchEnded = [created](Touch* touch, Event*) {
            Node* board = created->getChildByTag(boardTag);
            // The bounding box is in the coordinates of the board's parent, so the touch is
            // converted to the layer's space before the test. A tap that ends outside the board
            // closes the pop-up.
            if (board && !board->getBoundingBox().containsPoint(created->convertToNodeSpace(touch->getLocation())))
                created->removeFromParent();
        };
        created->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, created);
        addChild(created, 1);
        layer = created;
    }
    // Drops the former board together with its buttons and edit box; the new page starts from an
    // empty layer.
    layer->removeAllChildren();
    Sprite* board = Sprite::create("pop_1.png");
    // Callers use the returned board without a test, so a missing picture is replaced by a blank
    // sprite.
    if (!board)
        board = Sprite::create();
    Size visible = Director::getInstance()->getVisibleSize();
    board->setPosition(Vec2(visible.width / 2, visible.height / 2));
    board->setTag(boardTag);
    layer->addChild(board);
    return board;
}

void BackGround::showCompanionListLayer() {
    Node* board = createPopLayer();
    Size size = board->getContentSize();
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    for (int k = 0; k < companionCount; ++k) {
        MenuItemLabel* item = textButton(companions[k].name, firstCompanionTag + k,
                                         [this](Ref* sender) { btnStartChangeClicked(sender); });
        // Four names to a row: position 5 is column 1 of row 1, at 0.4 of the width and 0.69 of
        // the height.
        item->setPosition(Vec2(size.width * 0.2f * static_cast<float>(1 + k % 4),
                               size.height * (0.87f - 0.18f * static_cast<float>(k / 4))));
        menu->addChild(item);
    }
    board->addChild(menu);
}

void BackGround::showChangeCompanionLayer(int tag) {
    int k = tag - firstCompanionTag;
    // Also turns away tags 21 to 40 and 54 to 99, which btnStartChangeClicked sends here although
    // no companion has them.
    QORU_FAIL_IF_VOID(k < 0 || k >= companionCount, "BackGround: no companion for button %d", tag);
    Node* board = createPopLayer();
    Size size = board->getContentSize();
    Label* title = Label::createWithSystemFont(std::string(companions[k].name) + "-属性", "Arial", 36);
    title->setColor(black);
    title->setPosition(Vec2(size.width * 0.5f, size.height * 0.8f));
    board->addChild(title);
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    for (int a = 0; a < attributeCount; ++a) {
        // Packs companion and attribute into one tag. Subtracting 40 and not 41 makes the first
        // companion 100, which keeps these tags clear of the command tags. Button 43 with
        // attribute 1 gives 301, read back as companion 301 / 100 - 1 = 2 and attribute 301 % 100
        // = 1.
        MenuItemLabel* item = textButton(attributeCaptions[a], (tag - 40) * 100 + a,
                                         [this](Ref* sender) { btnStartChangeClicked(sender); });
        item->setPosition(Vec2(size.width * (0.2f + 0.3f * static_cast<float>(a % 3)),
                               size.height * (0.57f - 0.2f * static_cast<float>(a / 3))));
        menu->addChild(item);
    }
    board->addChild(menu);
}

// Serves two kinds of tag: below 100 the caption comes from the command table, from 100 up it is
// put together from the companion and the attribute packed in the tag.
void BackGround::showChangeAttributeLayer(int tag) {
    std::string caption;
    if (tag < 100) {
        const Command* command = commandOf(tag);
        caption = command ? command->caption : "";
    } else {
        int k = tag / 100 - 1;
        int a = tag % 100;
        QORU_FAIL_IF_VOID(k < 0 || k >= companionCount || a >= attributeCount, "BackGround: no attribute for %d", tag);
        caption = std::string(companions[k].name) + "-" + attributeCaptions[a];
    }
    Node* board = createPopLayer();
    Size size = board->getContentSize();
    Label* title = Label::createWithSystemFont(caption, "Arial", 36);
    title->setColor(black);
    title->setPosition(Vec2(size.width * 0.5f, size.height * 0.8f));
    board->addChild(title);
    // Kept in a member because btnSureToChangeClicked reads the text from it. The box belongs to
    // the board and goes when the pop-up does.
    valueEditBox = EditBox::create(Size(400, 60), Scale9Sprite::create("tip_bg.png"));
    valueEditBox->setReturnType(EditBox::KeyboardReturnType::DONE);
    valueEditBox->setDelegate(this);
    valueEditBox->setPosition(Vec2(size.width * 0.5f, size.height * 0.48f));
    valueEditBox->setName("value");
    board->addChild(valueEditBox);
    Sprite* normal = Sprite::createWithSpriteFrameName("btn_sure_s.png");
    Sprite* pressed = Sprite::createWithSpriteFrameName("btn_sure_s.png");
    BoMenuItemSpriteScale* confirm = BoMenuItemSpriteScale::itemFromNormalSprite(
        normal ? normal : Sprite::create(), pressed, nullptr, [this](Ref* sender) { btnSureToChangeClicked(sender); });
    // Carries on the tag of the thing being changed; applyValue has nothing else to tell it where
    // the number belongs.
    confirm->setTag(tag);
    confirm->setName("confirm");
    confirm->setPosition(Vec2(size.width * 0.5f, size.height * 0.2f));
    Menu* menu = Menu::create(confirm, nullptr);
    menu->setPosition(Vec2::ZERO);
    board->addChild(menu);
}

// Each edit starts from an empty box, so the old number is not extended by accident. Confirming a
// box left empty counts as 0, as readValue finds no digits.
void BackGround::editBoxEditingDidBegin(EditBox* editBox) {
    editBox->setPlaceHolder("");
    editBox->setText("");
}

void BackGround::btnStartChangeClicked(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "BackGround: a button without a node");
    // Copied out before a page is opened, since createPopLayer removes the board on which the
    // pressed button may stand.
    int tag = item->getTag();
    // The larger range is tested first; the companion test below is open upwards and would catch
    // attribute tags too.
    if (tag >= 100) {
        showChangeAttributeLayer(tag);
        return;
    }
    if (tag > 20) {
        showChangeCompanionLayer(tag);
        return;
    }
    const Command* command = commandOf(tag);
    QORU_FAIL_IF_VOID(!command, "BackGround: no command %d", tag);
    if (command->asksValue)
        showChangeAttributeLayer(tag);
    else
        runCommand(tag);
}

// Cases that leave by break reach the save at the end. The companion list and unknown tags return
// before it, as they change nothing.
void BackGround::runCommand(int tag) {
    Player* player = getPlayer();
    boForever& forever = player->forever;
    switch (tag) {
    case 0: showCompanionListLayer(); return;
    case 8: healAll(); break;
    case 9: openFirstNineChapters(); break;
    case 11: closeAllChapters(); break;
    case 12:
        // The keys of the clothes map serve as goods ids, turned from text into numbers through
        // Value; one piece of each is added.
        for (const auto& [id, fragment] : getGameManager()->clothesMap)
            player->addGoods(Value(id).asInt(), 1);
        break;
    case 13:
        // This command sets both level and hours, while command 17 sets the level alone.
        forever.hotSpringLevel = 11;
        forever.hotSpringHours = 350;
        break;
    case 15:
        // Looks for each number both as text and as an integer, so an entry held in either form is
        // not added twice. New entries are integers.
        for (int game = 2; game <= 6; ++game)
            if (!VeyClass::containsValueVector(forever.smallGamesUnlock, Value(std::to_string(game))) &&
                !VeyClass::containsValueVector(forever.smallGamesUnlock, Value(game)))
                forever.smallGamesUnlock.push_back(Value(game));
        break;
    case 16: player->addGoods(65, 1); break;
    case 17: forever.hotSpringLevel = 11; break;
    default: return;
    }
    player->saveProfile();
}

void BackGround::btnSureToChangeClicked(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "BackGround: a confirm button without a node");
    int tag = item->getTag();
    // The text must be read before the pop-up is removed below, because the edit box goes with it.
    int value = readValue(valueEditBox ? valueEditBox->getText() : "");
    applyValue(tag, value);
    getPlayer()->saveProfile();
    if (Node* layer = getChildByTag(popLayerTag))
        layer->removeFromParent();
}

// Tags from 100 up change one attribute of a stored companion; lower tags are the commands that
// ask for a value. It does not save: btnSureToChangeClicked does so after the call.
void BackGround::applyValue(int tag, int value) {
    Player* player = getPlayer();
    if (tag >= 100) {
        int k = tag / 100 - 1;
        int a = tag % 100;
        QORU_FAIL_IF_VOID(k < 0 || k >= companionCount || a >= attributeCount, "BackGround: no attribute for %d", tag);
        const char* id = companions[k].id;
        ValueMap record = player->getteammateWithId(id);
        // Only a stored companion can be changed; anything else would write half a record.
        QORU_FAIL_IF_VOID(record.empty(), "BackGround: companion %s is not in the profile; nothing changes", id);
        const char* field = attributeFields[a];
        // A field the record lacks counts as 0, so the whole typed value becomes the change.
        int current = record.count(field) ? record[field].asInt() : 0;
        // Passes the change and not the new value: with 30 stored and 100 typed it passes 70. The
        // subtraction runs in long long because two int values far apart would overflow int.
        player->teammateAttributeWithId(id, field, static_cast<int>(static_cast<long long>(value) - current));
        return;
    }
    switch (tag) {
    case 1: player->player.level = value; break;
    case 2: player->forever.gold = value; break;
    case 3: player->forever.diamond = value; break;
    case 4: player->player.power = value; break;
    case 6:
        // The movie becomes a child of the panel and not of the pop-up, so it stays when the
        // pop-up is removed right after this call.
        if (storyMovie* movie = storyMovie::creatWithID(value)) {
            movie->setPosition(Vec2::ZERO);
            addChild(movie, 100);
        } else {
            getGameManager()->addALertWithStr(this, "没有这个动画");
        }
        break;
    case 7:
        if (!getGameManager()->addEvent(this, value, 10, false))
            getGameManager()->addALertWithStr(this, "没有这个事件");
        break;
    case 10: openChapterTen(value); break;
    case 19: player->forever.hotSpringHours = addSaturated(value, player->forever.hotSpringTimeHour.asInt()); break;
    // The typed number is the goods id; the amount is fixed at 100.
    case 20: player->addGoods(value, 100); break;
    default: break;
    }
}

// Passes each companion's own maxHp to the attribute call under "hp"; a record without maxHp
// passes 0.
void BackGround::healAll() {
    Player* player = getPlayer();
    for (const Value& id : player->getTeammatesIds()) {
        ValueMap record = player->getteammateWithId(id.asString());
        int maxHp = record.count("maxHp") ? record["maxHp"].asInt() : 0;
        player->teammateAttributeWithId(id.asString(), "hp", maxHp);
    }
}

// The path goes through LocalLanguages first. For the number of sections callers rely on the count
// of keys alone and then number the sections from 1.
ValueMap BackGround::sectionList(const std::string& name) {
    return FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalLanguages(name));
}

// Opens each chapter with its section count, then rewrites its section records one by one. A
// chapter whose list comes back empty is opened with 0 sections and the inner loop does not run.
void BackGround::openFirstNineChapters() {
    Player* player = getPlayer();
    for (int chapter = 1; chapter <= 9; ++chapter) {
        int count = static_cast<int>(sectionList("data/sectionList_" + std::to_string(chapter) + ".plist").size());
        player->openNewWordWithID(chapter, count);
        for (int section = 1; section <= count; ++section) {
            // Works on a copy of the stored record, so writing it back changes "unlock" and keeps
            // its other fields.
            ValueMap record = player->getBigWorldMap(chapter)[std::to_string(section)].asValueMap();
            record["unlock"] = Value(0);
            player->setWordWithIDforDict(chapter, section, record);
        }
    }
}

// Chapter ten is made of a shared list and one chosen by the ending, which is stored in the
// profile first.
void BackGround::openChapterTen(int ending) {
    Player* player = getPlayer();
    player->player.endWordNum = ending;
    ValueMap sections = sectionList("data/sectionList_10_0.plist");
    // An entry of the ending's list replaces a shared entry with the same key, so the count is
    // that of distinct keys: 5 shared and 3 own with one key in common make 7.
    for (const auto& [key, entry] : sectionList("data/sectionList_10_" + std::to_string(ending) + ".plist"))
        sections[key] = entry;
    int count = static_cast<int>(sections.size());
    player->openNewWordWithID(10, count);
    for (int section = 1; section <= count; ++section) {
        ValueMap record = player->getBigWorldMap(10)[std::to_string(section)].asValueMap();
        record["unlock"] = Value(0);
        player->setWordWithIDforDict(10, section, record);
    }
}

// Goes through pointers so that the profile's own ten maps are emptied and not copies. Chapter 1
// is then opened again with 6 sections, which leaves the player a place to start.
void BackGround::closeAllChapters() {
    boPlayer& record = getPlayer()->player;
    for (ValueMap* map :
         {&record.WorldMap1, &record.WorldMap2, &record.WorldMap3, &record.WorldMap4, &record.WorldMap5,
          &record.WorldMap6, &record.WorldMap7, &record.WorldMap8, &record.WorldMap9, &record.WorldMap10})
        map->clear();
    getPlayer()->openNewWordWithID(1, 6);
}

#endif
