/*
 * Lets the player choose a name, typed or drawn from two lists, and moves the game on. With the
 * intro, a flash and a story event come first and the form is built when that event ends; without
 * it, the form is built during initialisation. Confirming stores the name in the player, then
 * either starts a second event that leads to the lineup, in a guided game, or saves and opens the
 * hub. Both events report back through onEventFin, which picks the next step by event id.
 */
#include "screens/SetName.h"

#include "battle/LineupLayer.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/SensitiveWords.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "screens/MainLayer.h"
#include "ui/ScreenArt.h"
#include "story/EventLayer.h"
#include "ui/GoldLayer.h"

using namespace qoru;

namespace {

// What a typed name may not hold once editing ends (the last one is a space).
constexpr const char* nameCharacters = "~`%-+=|[]{},/@$^&><. ";

// Every occurrence goes, so that doubling a character does not let one through. The characters are single
// bytes, which never occur inside a multi-byte UTF-8 character.
std::string withoutNameCharacters(const std::string& text) {
    // The characters that stay keep their order: "A%%B" becomes "AB", and a text made up only of
    // listed characters becomes empty.
    std::string kept;
    for (char c : text)
        if (std::string(nameCharacters).find(c) == std::string::npos)
            kept.push_back(c);
    return kept;
}

// The strings of one list of the name table; anything else in it is left out with a log line.
ValueVector namesOf(const ValueMap& table, const char* key) {
    ValueVector names;
    const Value& list = valueAt(table, key);
    if (list.getType() != Value::Type::VECTOR) {
        log("SetName: the name table has no list \"%s\"", key);
        return names;
    }
    // Checks the type of each entry, so getRandName can rely on non-empty strings.
    for (const Value& name : list.asValueVector()) {
        if (name.getType() == Value::Type::STRING && !name.asString().empty())
            names.push_back(name);
    }
    if (names.empty())
        log("SetName: the name table's list \"%s\" is empty", key);
    return names;
}

} // namespace

// The scene is returned even when the layer could not be made; it is then empty.
Scene* SetName::createScene(bool withIntro) {
    Scene* scene = Scene::create();
    if (SetName* layer = create(withIntro))
        scene->addChild(layer);
    scene->setName("SetName");
    return scene;
}

SetName* SetName::create(bool withIntro) {
    auto* layer = new SetName();
    if (layer->init(withIntro)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// With the intro, the name box and panel stay null until startGame runs, which is why the handlers
// test them first.
bool SetName::init(bool withIntro) {
    if (!ELayer::init())
        return false;
    setName("SetName");
    if (!withIntro) {
        startGame();
        return true;
    }
    Size visible = Director::getInstance()->getVisibleSize();
    LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 255));
    flash->setName("whiteFlash");
    addChild(flash, 100);
    // The flash is gone after one second, a second before the story event starts.
    flash->runAction(FadeOut::create(1.0f));
    Sprite* background = ScreenArt::file("bg/bg_1.jpg");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background, -1);
    background->runAction(RepeatForever::create(RotateBy::create(5.0f, 360)));
    // The delay belongs to this layer, so it goes with the layer if the scene is replaced first.
    scheduleOnce([this](float) { getGameManager()->addEvent(this, introEvent, eventZ, false); }, 2.0f, "introEvent");
    return true;
}

// Builds the form. It runs once, either from init or when the intro event ends.
void SetName::startGame() {
    getGameManager()->getGameAudio()->playMusci(namingMusic);
    std::string tablePath = VeyClass::LocalCSVPath(nameTable);
    ValueMap table = FileUtils::getInstance()->getValueMapFromFile(tablePath);
    if (table.empty())
        log("SetName: no name table in %s", tablePath.c_str());
    // Both lists have to be filled before the name box is made, because its first text is drawn
    // from them.
    firstNames = namesOf(table, "firstName");
    secondNames = namesOf(table, "secondName");

    Vec2 origin = VeyClass::shared()->getOriginPoint();
    MainLayer::addHubScenery(this, 12);

    if (GoldLayer* bars = GoldLayer::create(false, false))
        addChild(bars);

    panel = ScreenArt::file(VeyClass::LocalLanguages("point_name.png"));
    panel->setName("namePanel");
    panel->setPosition(origin + Vec2(320, 152));
    addChild(panel);

    editBox = EditBox::create(Size(240, 48), Scale9Sprite::create("blank.png"));
    editBox->setName("nameBox");
    editBox->setReturnType(EditBox::KeyboardReturnType::DONE);
    editBox->setFontColor(Color3B(255, 255, 255));
    editBox->setFontSize(30);
    editBox->setText(getRandName());
    editBox->setPlaceholderFontColor(Color3B(255, 255, 255));
    editBox->setMaxLength(maxNameLength);
    editBox->setDelegate(this);
    editBox->setPosition(278, 160);
    panel->addChild(editBox);

    MenuItemSprite* confirm =
        MenuItemSprite::create(ScreenArt::frame("btn_sure_s.png"), ScreenArt::frame("btn_sure_s.png"),
                               [this](Ref* sender) { sureItemClicked(sender); });
    confirm->setName("confirm");
    confirm->setPosition(320, 72);
    MenuItemSprite* dice = MenuItemSprite::create(ScreenArt::file("btn_dice.png"), ScreenArt::file("btn_dice.png"),
                                                  [this](Ref* sender) { rSetNameClicked(sender); });
    dice->setName("dice");
    dice->setPosition(456, 160);
    Menu* menu = Menu::create(confirm, dice, nullptr);
    menu->setPosition(0, 0);
    panel->addChild(menu);
}

std::string SetName::getRandName() {
    // An empty list never divides a draw by zero: the other part stands alone.
    Random& random = Random::shared();
    // The draw is used as an index, so it has to lie between 0 and the size minus one. With 3
    // first and 2 second names there are 6 pairs; the fallback name is used only when both parts
    // come out empty.
    std::string first =
        firstNames.empty() ? "" : firstNames[random.below(static_cast<int>(firstNames.size()))].asString();
    std::string second =
        secondNames.empty() ? "" : secondNames[random.below(static_cast<int>(secondNames.size()))].asString();
    std::string name = first + second;
    return name.empty() ? fallbackName : name;
}

void SetName::rSetNameClicked(Ref* sender) {
    if (editBox)
        editBox->setText(getRandName());
}

void SetName::editBoxEditingDidBegin(EditBox* box) {
    // Lifts the panel by 150 while the player types. The move is relative, so editBoxReturn has to
    // undo it once for each start of editing, or the panel would drift.
    if (panel)
        panel->runAction(MoveBy::create(0.1f, Vec2(0, 150)));
}

void SetName::editBoxReturn(EditBox* box) {
    if (panel)
        panel->runAction(MoveBy::create(0.1f, Vec2(0, -150)));
}

void SetName::editBoxTextChanged(EditBox* box, const std::string& text) {
    std::string shown = SensitiveWords::filterTypedName(text, getGameManager()->sensitiveWords);
    // The box is written only when the filter changed something, so ordinary typing is left alone.
    if (shown != text)
        box->setText(shown);
}

void SetName::editBoxEditingDidEnd(EditBox* box) {
    std::string text = box->getText();
    // An emptied box gets a new random name instead of staying blank.
    if (text.empty()) {
        box->setText(getRandName());
        return;
    }
    box->setText(withoutNameCharacters(text));
}

void SetName::sureItemClicked(Ref* sender) {
    QORU_FAIL_IF_VOID(!editBox, "SetName: no name box");
    // Catches what the end of editing can leave behind: a typed "..." is stripped to nothing
    // there, and a random name is drawn here instead.
    if (std::string(editBox->getText()).empty())
        editBox->setText(getRandName());
    getPlayer()->player.name = Value(std::string(editBox->getText()));
    GameManager* manager = getGameManager();
    if (manager->getisGuide()) {
        // The name reaches the save file with the next save of the guided road.
        editBox = nullptr;
        // Both pointers are cleared before their nodes are removed, so a late callback from the
        // box finds no panel to move.
        panel = nullptr;
        removeAllChildren();
        // The way forward is then in onEventFin, which opens the lineup when this event ends.
        manager->addEvent(this, namedEvent, eventZ, false);
        return;
    }
    // Saved before the hub replaces this screen, since this path has no later step here that would
    // write the name.
    getPlayer()->saveProfile();
    Director::getInstance()->replaceScene(MainLayer::createScene());
}

// Events with other ids end without effect on this screen.
void SetName::onEventFin(EventLayer* event) {
    QORU_FAIL_IF_VOID(!event, "SetName: an event ended without its layer");
    switch (event->geteventId()) {
    case introEvent: startGame(); break;
    case namedEvent: Director::getInstance()->replaceScene(LineupLayer::createSceneWithMapId(1, 1)); break;
    default: break;
    }
}
