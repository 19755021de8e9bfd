/*
 * Plays a story event from a CSV script whose rows hold a command word, a jump, a sound and
 * arguments. initData loads the rows and starts the first one; actionEvent finds the word in the
 * command table and calls its handler, which leads to nextEvent at once or after a wait. Rows that
 * end at once are looped in runRows instead of nesting. The handlers share currentRow, the three
 * character slots and the picture sprites. Once finishing_ is set no further row starts, and
 * finishNow records the event and gives control back to the host or the scene below.
 */
#include "story/EventLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/CCSVParse.h"
#include "core/ELayer.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "screens/MainLayer.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "story/PlayerSprite.h"
#include "story/guideMovie.h"

using namespace qoru;

namespace {

// The function lives in a local static, so it exists from the first call on, however early
// setNamingScene is called.
std::function<Scene*(bool)>& namingScene() {
    static std::function<Scene*(bool)> scene;
    return scene;
}

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

float textToFloat(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// A wait of a script: one that is not a finite number would hold the event for ever, so it reads as none.
float secondsOf(const std::string& text) {
    // strtod accepts texts such as "inf" and "nan", so the result has to be tested. Text without a
    // number reads as 0, and a negative number is raised to 0 below.
    float seconds = textToFloat(text);
    if (!std::isfinite(seconds)) {
        log("EventLayer: the duration \"%s\" is not a finite number; no wait", text.c_str());
        return 0.0f;
    }
    return std::max(0.0f, seconds);
}

// Rows are numbered from 1. A target outside the rows stays outside, without overflowing, so that the
// event ends there.
int rowIndexOf(int target) { return target > 0 ? target - 1 : -1; }

// These are the speakers of showsName and also 45, who gets the first box but no name label.
bool speaksOnFirstBox(int speaker) {
    return speaker == 1 || speaker == 41 || speaker == 40 || speaker == 45 || speaker == 54;
}

bool showsName(int speaker) { return speaker == 1 || speaker == 41 || speaker == 40 || speaker == 54; }

// Companions whose affection a reward row can raise, in the order the row is applied.
const int rewardCompanions[] = {2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 61, 62};

constexpr float rollInterval = 0.01f;
// Used only when the box picture cannot be loaded.
const Size dialogueBoxSize(620, 200);
constexpr int lineCharacters = 15;

} // namespace

void EventLayer::setNamingScene(std::function<Scene*(bool)> naming) { namingScene() = std::move(naming); }

// Runs the first rows already inside initData, before the layer has a parent. The scene flag can
// still be set afterwards, because it is read only in finishNow, which is called from an action. A
// layer whose initData fails is deleted here, as it has not been handed to autorelease yet.
EventLayer* EventLayer::newLayer(int eventId, bool allowSkip) {
    auto* layer = new EventLayer();
    if (!layer->initData(eventId, allowSkip)) {
        delete layer;
        return nullptr;
    }
    layer->setisScene(false);
    layer->autorelease();
    return layer;
}

Scene* EventLayer::sceneWithID(int eventId, bool allowSkip) {
    EventLayer* layer = newLayer(eventId, allowSkip);
    if (!layer)
        return nullptr;
    // Tells finishNow to pop this scene at the end instead of calling a host.
    layer->setisScene(true);
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

// actionWord retains each narration label once. wordsRoll releases those that scroll off the top,
// and the ones left when the layer goes are released here.
EventLayer::~EventLayer() {
    for (Label* label : waitingWords)
        label->release();
    for (Label* label : rollingWords)
        label->release();
}

// Claiming every touch, together with the swallowing listener set up in initData, keeps taps from
// reaching what lies under the event.
bool EventLayer::onTouchBegan(Touch* touch, Event* event) { return true; }

// ---- cells

std::string EventLayer::cell(size_t column) const {
    // Rows may be shorter than a command expects; a column that is not there reads as empty text.
    return column < currentRow.size() ? currentRow[column].asString() : std::string();
}

int EventLayer::cellInt(size_t column) const { return textToInt(cell(column)); }

float EventLayer::cellFloat(size_t column) const { return textToFloat(cell(column)); }

// Returns the slot itself and not just the character in it, so callers can fill or empty it
// through the reference. Any word other than "left" and "right", including an empty one, means the
// centre.
PlayerSprite*& EventLayer::slotFor(const std::string& word) {
    if (word == "left")
        return leftChara;
    if (word == "right")
        return rightChara;
    return centerChara;
}

PlayerSprite* EventLayer::selectPlayerSpriteFromString(const Value& word) { return slotFor(word.asString()); }

// Counts characters and not bytes, so a multi-byte character is never split. With a count of 15, a
// text of 32 characters gives pieces of 15, 15 and 2. Empty text gives one empty piece, which
// keeps a blank line in a narration. The loop relies on utf8SequenceLength moving on by at least
// one byte.
std::vector<std::string> EventLayer::cutByCharacters(const std::string& text, size_t count) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = at;
        for (size_t n = 0; n < count && at < text.size(); ++n)
            at += utf8SequenceLength(text, at);
        pieces.push_back(text.substr(start, at - start));
    }
    if (pieces.empty())
        pieces.emplace_back();
    return pieces;
}

// ---- the interpreter

bool EventLayer::initData(int eventId, bool allowSkip) {
    if (!Layer::init())
        return false;
    // The labels in the two lists carry a retain of their own, so they are released before the
    // lists are cleared.
    eventRows.clear();
    currentRow.clear();
    for (Label* label : waitingWords)
        label->release();
    for (Label* label : rollingWords)
        label->release();
    waitingWords.clear();
    rollingWords.clear();
    sentences.clear();
    setCGMoveTime(0);
    setEventPoint(0);

    Size size = visibleSize();
    Sprite* box = Sprite::create("portrait/dialog_bg_1.png");
    if (!box) {
        // Without its picture the box keeps its size, or no tap would reach it and the dialogue would stop.
        box = Sprite::create();
        box->setContentSize(dialogueBoxSize);
    }
    textField = MenuItemSprite::create(box, nullptr, [this](Ref* sender) { onClickTextField(sender); });
    textField->setPosition(Vec2(size.width * 0.5f, 88));
    textField->setAnchorPoint(Vec2(0.5f, 0));
    // The box is hidden until a say row needs it. The text, arrow and portrait are its children
    // and so appear and vanish with it.
    textField->setVisible(false);
    Menu* boxMenu = Menu::createWithItem(textField);
    boxMenu->setPosition(Vec2::ZERO);
    addChild(boxMenu, 4);

    textLabel = Label::createWithSystemFont("", "Helvetica-Bold", 26, Size(420, 120), TextHAlignment::LEFT,
                                            TextVAlignment::TOP);
    textLabel->setTextColor(Color4B::BLACK);
    textLabel->setAnchorPoint(Vec2(0, 1));
    textLabel->setPosition(Vec2(200, 142));
    textField->addChild(textLabel, 4);

    arrowSprite = Sprite::create("arrow_1.png");
    if (!arrowSprite)
        arrowSprite = Sprite::create();
    arrowSprite->setPosition(Vec2(592, 50));
    textField->addChild(arrowSprite, 4);
    arrowSprite->setVisible(false);
    arrowSprite->runAction(
        RepeatForever::create(Sequence::create(Spawn::create(FadeTo::create(0.8f, 100), ScaleTo::create(0.8f, 1.0f)),
                                               Spawn::create(FadeTo::create(0.8f, 255), ScaleTo::create(0.8f, 1.2f)))));

    heartSprite = Sprite::create("img_heart.png");
    if (heartSprite) {
        heartSprite->setVisible(false);
        addChild(heartSprite, 30);
    }

    auto* listener = EventListenerTouchOneByOne::create();
    // Swallowing is needed as well as claiming: without it, a touch would go on to the listeners
    // behind this layer.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    if (eventId != 0) {
        seteventId(eventId);
        CCSVParse parser;
        std::string script = VeyClass::LocalCSVPath("csv/" + std::to_string(eventId) + ".csv");
        // A missing script is only logged here; it leaves eventRows empty and is handled below
        // like a script without rows.
        if (!FileUtils::getInstance()->isFileExist(script))
            log("EventLayer: script %s of event %d not found", script.c_str(), eventId);
        parser.openFile(script.c_str());
        for (const std::string& line : parser.getLines())
            eventRows.push_back(Value(VeyClass::splitToValueVector(line, ",")));
    }
    if (eventRows.empty()) {
        // Nothing to play: the host hears the end once it has added the layer.
        log("EventLayer: event %d has no rows; it ends at once", eventId);
        scheduleOnce([this](float dt) { endWithoutRows(dt); }, 0, "endWithoutRows");
        return true;
    }
    // The event point is set to 1 while row 1 is current. It is at once the number of the current
    // row, counted from 1, and the index of the following row, counted from 0.
    currentRow = eventRows[0].asValueVector();
    setEventPoint(1);
    runRows();

    // The rows run above may already have reached the end, and then a skip button would have
    // nothing to skip.
    if (finishing_)
        return true;
    const ValueVector& seen = m_player->player.EventArray;
    bool isSeen = VeyClass::containsValueVector(seen, Value(geteventId()));
    // The prologue's event offers no skip: its scene offers its own once the event has ended.
    bool prologue = geteventId() == guideMovie::prologueEvent;
    // An event seen before can be skipped if the caller allows it, and goes through the normal
    // end. An unseen one gets a button only during the guide, outside the prologue and with
    // limitPower above 50; that button leaves the guide altogether.
    if (isSeen && allowSkip)
        addSkipButton(false);
    else if (!isSeen && !prologue && m_gameManager->getisGuide() && m_player->forever.limitPower.asInt() > 50)
        addSkipButton(true);
    return true;
}

void EventLayer::addSkipButton(bool guide) {
    // The button picture is taken from a loaded sprite sheet if one has it, otherwise from its own
    // file.
    Sprite* image = SpriteFrameCache::getInstance()->findSpriteFrame("btn_skip.png")
                        ? Sprite::createWithSpriteFrameName("btn_skip.png")
                        : Sprite::create("btn_skip.png");
    QORU_FAIL_IF_VOID(!image, "EventLayer: no picture btn_skip.png, event %d has no skip button", geteventId());
    auto* item = MenuItemSprite::create(image, nullptr, [this, guide](Ref*) {
        if (guide)
            skipGuideEvent();
        else
            actionFin();
    });
    Size size = visibleSize();
    Size box = item->getBoundingBox().size;
    item->setPosition(Vec2(size.width - box.width + 50, size.height - box.height));
    skipMenu_ = Menu::createWithItem(item);
    skipMenu_->setPosition(Vec2::ZERO);
    addChild(skipMenu_, 100);
}

// Runs the current row and those that follow it without a wait. A handler that calls nextEvent
// directly comes back in here while dispatching_ is set; it only marks the row as pending, and the
// outer loop runs it. This keeps the stack flat however many instant rows follow each other.
void EventLayer::runRows() {
    if (dispatching_) {
        pendingRow_ = true;
        return;
    }
    dispatching_ = true;
    // Rows that end at once run here one after the other; more of them than the script has rows without
    // a wait means a loop that would never give the player a frame.
    size_t chain = 0;
    do {
        pendingRow_ = false;
        // The count starts anew with each run, so loops that contain a wait are not affected. In a
        // script of 3 rows where row 3 jumps back to row 1 and none waits, the fourth pass ends
        // the event.
        if (++chain > eventRows.size()) {
            log("EventLayer: event %d loops through rows that never wait; it ends here", geteventId());
            // Cleared before actionFin, since this path leaves without reaching the reset after
            // the loop.
            dispatching_ = false;
            actionFin();
            return;
        }
        actionEvent();
    } while (pendingRow_ && !finishing_);
    dispatching_ = false;
}

// Compares the whole word, with case. The table is static, so the returned pointer stays valid; a
// word that is not in it gives null. A new command needs an entry here to be reachable.
const EventLayer::Command* EventLayer::commandOf(const std::string& word) {
    // In the order a row's word is compared with them.
    static const std::vector<Command> table = {
        {"scene", 5, &EventLayer::actionScene},
        {"music", 5, &EventLayer::actionMusic},
        {"wait", 5, &EventLayer::actionWait},
        {"in", 9, &EventLayer::actionIn},
        {"say", 8, &EventLayer::actionSay},
        {"emote", 6, &EventLayer::actionEmote},
        {"cgin", 5, &EventLayer::actionCGIn},
        {"cgout", 4, &EventLayer::actionCgout},
        {"word", 5, &EventLayer::actionWord},
        {"choose", 7, &EventLayer::actionChoose},
        {"out", 6, &EventLayer::actionOut},
        {"reward", 5, &EventLayer::actionReward},
        {"heart", 5, &EventLayer::actionHeart},
        {"shake", 5, &EventLayer::actionShake},
        {"beat", 5, &EventLayer::actionBeat},
        {"animate", 5, &EventLayer::actionAnimate},
        {"animatestop", 4, &EventLayer::actionAnimateStop},
        {"delay", 5, &EventLayer::actionDelay},
        {"move", 7, &EventLayer::actionMove},
        {"cgmove", 5, &EventLayer::actionCGMove},
        {"cgscale", 6, &EventLayer::actionCGScale},
        {"flip", 5, &EventLayer::actionFlip},
        {"fin", 4, &EventLayer::actionFin},
    };
    auto found = std::find_if(table.begin(), table.end(), [&](const Command& command) { return word == command.word; });
    return found == table.end() ? nullptr : &*found;
}

// Each handler has to lead to nextEvent or actionFin, directly, through an action or through a
// tap, or the event would stand still on its row. An unknown word is skipped in the same way.
void EventLayer::actionEvent() {
    std::string word = cell(1);
    // The sound in column 3 belongs to the row and not to the command, so it starts before the
    // handler and even for an unknown word.
    if (!word.empty() && m_gameManager)
        m_gameManager->getGameAudio()->playEffect(cellInt(3));
    const Command* command = commandOf(word);
    if (!command) {
        log("EventLayer: event %d row %d has the command word \"%s\", which is not known; skipped", geteventId(),
            getEventPoint(), word.c_str());
        nextEvent();
        return;
    }
    (this->*command->run)();
}

// Replaces currentRow with the following row and starts it. Handlers must therefore read all their
// cells before calling this, because cell() answers for the new row afterwards.
void EventLayer::nextEvent() {
    if (finishing_)
        return;
    // A number other than 0 in column 2 overrides the event point. A jump to 5 makes index 4 the
    // current row and sets the point to 5; a jump to -3 becomes index -1 and ends the event below.
    int jump = cellInt(2);
    if (jump != 0)
        setEventPoint(rowIndexOf(jump));
    int point = getEventPoint();
    if (point < 0 || point >= static_cast<int>(eventRows.size())) {
        log("EventLayer: event %d goes on at row %lld, outside its %zu rows; it ends there", geteventId(),
            static_cast<long long>(point) + 1, eventRows.size());
        actionFin();
        return;
    }
    const Value& row = eventRows[point];
    // A row that is not a vector counts as empty; its command word is then unknown and it is
    // skipped.
    currentRow = row.getType() == Value::Type::VECTOR ? row.asValueVector() : ValueVector();
    setEventPoint(point + 1);
    runRows();
}

void EventLayer::nextAfter(float seconds) {
    // Written as a negated comparison so that a NaN also goes on at once. Without a wait the next
    // row starts in the same call, not a frame later.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        nextEvent();
        return;
    }
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] { nextEvent(); })));
}

// Both the fin command and the plain skip button come through here. finishing_ is set first, so
// waits that are still running find nextEvent closed and a second call has no effect.
void EventLayer::actionFin() {
    if (finishing_)
        return;
    finishing_ = true;
    if (skipMenu_)
        skipMenu_->setVisible(false);
    // Holds the end back by the seconds still counted for a moving story picture. If 3 of them are
    // left, finishNow runs 3 seconds from now.
    runAction(Sequence::create(DelayTime::create(static_cast<float>(std::max(0, getCGMoveTime()))),
                               CallFunc::create([this] { finishNow(); })));
}

void EventLayer::finishNow() {
    // Modifies: "EventArray", "clothesArray"; saves the profile on a first completion outside the guide.
    Player* player = m_player;
    Value id(geteventId());
    // Only the first completion adds the id, so replaying an event leaves the list and the profile
    // as they were.
    if (!VeyClass::containsValueVector(player->player.EventArray, id)) {
        player->player.EventArray.push_back(id);
        // Finishing event 208 for the first time also adds 29 to clothesArray. This saves by
        // itself, so the addition is kept even during the guide, when the save below is left out.
        if (geteventId() == 208 && !VeyClass::containsValueVector(player->forever.clothesArray, Value(29))) {
            player->forever.clothesArray.push_back(Value(29));
            player->saveProfile();
        }
        if (!m_gameManager->getisGuide())
            player->saveProfile();
    }
    // An event with a scene of its own has no host layer to tell; popping the scene brings back
    // the one below.
    if (getisScene()) {
        Director::getInstance()->popScene();
        return;
    }
    // The host may remove the layer while it handles onEventFin. The guard keeps the object alive
    // until this method returns, and the parent is tested again before the removal.
    RefGuard<EventLayer> guard(this);
    stopAllActions();
    if (auto* host = dynamic_cast<ELayer*>(getParent()))
        host->onEventFin(this);
    else
        log("EventLayer: the host of event %d is not a screen layer; nobody hears its end", geteventId());
    if (getParent())
        removeFromParentAndCleanup(true);
}

// Scheduled by initData instead of called there, because the layer has no parent yet at that
// point. Unlike finishNow, it neither records the event as seen nor saves.
void EventLayer::endWithoutRows(float dt) {
    if (finishing_)
        return;
    finishing_ = true;
    RefGuard<EventLayer> guard(this);
    if (auto* host = dynamic_cast<ELayer*>(getParent()))
        host->onEventFin(this);
    if (getParent())
        removeFromParentAndCleanup(true);
}

// Leaves by replacing the whole scene, so finishNow does not run and the event is not added to
// EventArray. Events 98 and 1 lead to the naming scene and stay in the guide; the others end the
// guide and open the main screen.
void EventLayer::skipGuideEvent() {
    if (finishing_)
        return;
    bool naming = geteventId() == 98 || geteventId() == 1;
    if (naming) {
        // Tested before finishing_ is set, so that without a naming scene the event simply goes on
        // playing.
        QORU_FAIL_IF_VOID(!namingScene(), "EventLayer: no naming scene to skip to");
        finishing_ = true;
        Director::getInstance()->replaceScene(namingScene()(false));
        return;
    }
    finishing_ = true;
    // Modifies: the stamina clock, the guide flag; saves the profile.
    m_gameManager->initNowPower();
    m_gameManager->setisGuide(false);
    // The profile is saved after the guide flag is cleared and before the scene changes, so the
    // stored state already lies outside the guide.
    m_player->saveProfile();
    Director::getInstance()->replaceScene(MainLayer::createScene());
}

// ---- dialogue

void EventLayer::actionSay() {
    textField->setVisible(true);
    // The name label is a child of the portrait and goes with it, so both pointers are cleared
    // together.
    if (portraitSprite) {
        portraitSprite->removeFromParentAndCleanup(true);
        portraitSprite = nullptr;
        nameLabel = nullptr;
    }
    int speaker = cellInt(4);
    // If the picture cannot be loaded, the box keeps the one from the row before.
    if (Sprite* box =
            Sprite::create(speaksOnFirstBox(speaker) ? "portrait/dialog_bg_1.png" : "portrait/dialog_bg_2.png"))
        textField->setNormalImage(box);
    // A double bar separates sentences, and each tap moves on by one. Single bars stay in the text
    // and become line breaks in withMarkup.
    sentences = VeyClass::splitToValueVector(cell(5), "||");

    std::string speakerText = cell(4);
    // An empty or "0" speaker has no portrait, and so no name label either.
    if (!speakerText.empty() && speakerText != "0") {
        portraitSprite = Sprite::create("portrait/portrait_" + std::to_string(speaker) + ".png");
        if (!portraitSprite) {
            log("EventLayer: event %d has no portrait for speaker %d", geteventId(), speaker);
        } else {
            portraitSprite->setAnchorPoint(Vec2::ZERO);
            portraitSprite->setPosition(Vec2(14, 14));
            textField->addChild(portraitSprite, 4);
            // For these speakers the label shows the player's own name. It hangs on the portrait,
            // so it needs one.
            if (showsName(speaker)) {
                nameLabel = Label::createWithSystemFont(m_player->player.name.asString(), "Helvetica-Bold", 24,
                                                        Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
                nameLabel->setPosition(Vec2(254, 158));
                portraitSprite->addChild(nameLabel);
            }
        }
    }

    // Column 7 names a place and a number. With speaker 6, "bottom|3" lays portrait_6_3.png over
    // the portrait in the box, while "left|3" gives face 3 to the character in the left slot. Text
    // without a bar changes nothing.
    std::vector<std::string> face = VeyClass::splitToVector(cell(7), "|");
    if (face.size() >= 2) {
        int number = textToInt(face[1]);
        if (face[0] == "bottom") {
            std::string file = "portrait/portrait_" + std::to_string(speaker) + "_" + std::to_string(number) + ".png";
            Sprite* picture = portraitSprite ? Sprite::create(file) : nullptr;
            if (picture) {
                picture->setPosition(Vec2(92, 112));
                portraitSprite->addChild(picture);
            } else {
                log("EventLayer: event %d shows no face %s: no portrait or no picture", geteventId(), file.c_str());
            }
        } else if (PlayerSprite* character = slotFor(face[0])) {
            character->setEmoteAnimation(number);
        }
    }

    // The speaker grows slightly and moves to the front. The others turn grey and step behind,
    // except characters with a number above 99, which keep their look. sayOverFunc undoes the size
    // and the tint when the row ends.
    for (PlayerSprite* character : {leftChara, rightChara, centerChara}) {
        if (!character)
            continue;
        if (character->getcharacter() == speaker) {
            character->runAction(ScaleTo::create(0.1f, 1.02f));
            character->setLocalZOrder(3);
        } else if (character->getcharacter() <= 99) {
            character->runAction(TintTo::create(0.1f, 100, 100, 100));
            character->setLocalZOrder(2);
        }
    }
    setsentencePointer(0);
    setcharPointer(0);
    sayNew();
}

namespace {

std::string withMarkup(std::string text, const std::string& name) {
    // The bars are replaced before the name goes in, so a bar inside the player's name is not
    // turned into a line break.
    VeyClass::replace(text, "|", "\n");
    VeyClass::replace(text, "$myname", name);
    return text;
}

} // namespace

// Puts the whole sentence into the label in one go. A row without sentences shows an empty box,
// which still takes the tap that ends the row.
void EventLayer::sayNew() {
    int index = getsentencePointer();
    std::string text = index >= 0 && index < static_cast<int>(sentences.size()) ? sentences[index].asString() : "";
    textLabel->setString(withMarkup(text, m_player->player.name.asString()));
}

void EventLayer::onClickTextField(Ref* sender) { nextSentence(); }

void EventLayer::nextSentence() {
    // The box can still be on the screen while the end is being waited for, for example after a
    // skip in the middle of a line; taps are ignored then.
    if (finishing_)
        return;
    // With three sentences, the first two taps show the second and the third one, and the third
    // tap closes the box.
    if (getsentencePointer() + 1 < static_cast<int>(sentences.size())) {
        textLabel->setString("");
        setcharPointer(0);
        setsentencePointer(getsentencePointer() + 1);
        arrowSprite->setVisible(false);
        sayNew();
        return;
    }
    textField->setVisible(false);
    arrowSprite->setVisible(false);
    setcharPointer(0);
    setsentencePointer(0);
    // The characters are restored before the next row starts. That row may be another say, which
    // dims and enlarges them again, and a later restore would work against it.
    sayOverFunc();
    nextEvent();
}

void EventLayer::sayOverFunc() {
    for (PlayerSprite* character : {leftChara, rightChara, centerChara}) {
        if (character)
            character->runAction(Spawn::create(ScaleTo::create(0.1f, 1.0f), TintTo::create(0.1f, 255, 255, 255)));
    }
}

void EventLayer::typeText(float dt) {
    int index = getsentencePointer();
    if (index < 0 || index >= static_cast<int>(sentences.size()))
        return;
    std::string text = withMarkup(sentences[index].asString(), m_player->player.name.asString());
    size_t shown = static_cast<size_t>(std::max(0, getcharPointer()));
    if (shown < text.size()) {
        // A whole character at a time, so the label never holds half of one.
        shown += utf8SequenceLength(text, shown);
        setcharPointer(static_cast<int>(shown));
        textLabel->setString(text.substr(0, shown));
    }
    if (shown >= text.size())
        arrowSprite->setVisible(true);
}

// Shows narration that rolls up over a darkened stage. Here the lines are only cut and queued as
// invisible labels; wordsRoll moves them and goes on to the next row when the last one has left.
void EventLayer::actionWord() {
    Size size = visibleSize();
    Sprite* overlay = Sprite::create("blank.png", Rect(0, 0, size.width, size.height));
    if (!overlay) {
        log("EventLayer: event %d has no picture blank.png for its narration", geteventId());
        nextEvent();
        return;
    }
    overlay->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(overlay, 3, wordOverlayTag);
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 0), size.width, size.height);
    overlay->addChild(shade);
    shade->runAction(FadeTo::create(0.6f, 100));

    std::vector<std::string> lines = VeyClass::splitToVector(cell(4), "||");
    // With the counter at 0, the first call of wordsRoll brings in the first line at once.
    sett(0);
    std::string name = m_player->player.name.asString();
    for (std::string line : lines) {
        VeyClass::replace(line, "$myname", name);
        std::vector<std::string> pieces = cutByCharacters(line, lineCharacters);
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The last piece of a line is 540 wide and the full pieces before it 576.
            float width = i + 1 < pieces.size() ? 576 : 540;
            Label* label = Label::createWithSystemFont(pieces[i], "Helvetica-Bold", 36);
            label->setContentSize(Size(width, size.height * 42 / 960));
            label->setHorizontalAlignment(TextHAlignment::LEFT);
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setOpacity(0);
            overlay->addChild(label, 3);
            // The queue holds its own reference, so a label in it outlives a removal of the
            // overlay. wordsRoll or the destructor gives it back.
            label->retain();
            waitingWords.push_back(label);
        }
    }
    unschedule("wordsRoll");
    // The roll starts after 0.7 seconds, when the shade has finished its fade of 0.6.
    runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] {
                                   unschedule("wordsRoll");
                                   schedule([this](float dt) { wordsRoll(dt); }, rollInterval, "wordsRoll");
                               })));
}

// Each call lifts the visible lines by one point and brings in the next line when the counter is
// back at 0.
void EventLayer::wordsRoll(float dt) {
    Size size = visibleSize();
    // The counter returns to 0 after 60 calls, and a line rises one point per call, so lines
    // follow each other 60 points apart.
    if (gett() == 0 && !waitingWords.empty()) {
        Label* label = waitingWords.front();
        waitingWords.erase(waitingWords.begin());
        rollingWords.push_back(label);
        label->setPosition(Vec2(50 * size.height / 960, label->getContentSize().height));
        label->runAction(FadeIn::create(0.2f));
    }
    float top = VeyClass::shared()->getOriginPoint().y + 860;
    // The lower limit keeps the division below away from zero when a call reports no time.
    float step = std::max(dt, 0.001f);
    for (auto it = rollingWords.begin(); it != rollingWords.end();) {
        Label* label = *it;
        label->setPositionY(label->getPositionY() + 1);
        if (label->getPositionY() >= top) {
            // While fading, the line keeps its speed. At 0.02 seconds per call it rose 50 points a
            // second, and 0.2 / 0.02 gives the 10 points it covers in the last 0.2 seconds.
            label->runAction(
                Sequence::create(Spawn::create(FadeOut::create(0.2f), MoveBy::create(0.2f, Vec2(0, 0.2f / step))),
                                 RemoveSelf::create()));
            // Gives back the reference taken in actionWord. The overlay still owns the label until
            // RemoveSelf takes it out.
            label->release();
            it = rollingWords.erase(it);
        } else {
            ++it;
        }
    }
    sett(gett() + 1);
    // This sets the distance between lines, because the counter is compared with 0 above.
    if (gett() == 60)
        sett(0);
    // The narration ends when its last line has left, not while a line still waits.
    if (rollingWords.empty() && waitingWords.empty()) {
        unschedule("wordsRoll");
        removeChildByTag(wordOverlayTag, true);
        nextAfter(1.0f);
    }
}

// Offers up to three answers from columns 4 to 6, each with three parts split by a double bar, of
// which the second is the text and the third the row to go to. The row then waits for dialogChoose
// without a time limit.
void EventLayer::actionChoose() {
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* panel = Sprite::create("blank.png", Rect(0, 0, 456, 560));
    if (!panel)
        panel = Sprite::create();
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(origin + Vec2(370, 410));
    addChild(panel, 4, panelTag);

    const float heights[] = {374, 278, 182};
    std::vector<MenuItem*> items;
    int choices = 0;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> parts = VeyClass::splitToVector(cell(4 + i), "||");
        MenuItem* item = nullptr;
        if (parts.size() == 3) {
            // Builds a button with its own label, since the normal and the selected picture each
            // need one. Null means that the picture is missing.
            auto withText = [&](const char* file) -> Node* {
                Sprite* button = Sprite::create(file);
                if (!button)
                    return nullptr;
                Label* label = Label::createWithSystemFont(parts[1], "Helvetica-Bold", 32, Size(390, 51),
                                                           TextHAlignment::LEFT, TextVAlignment::CENTER);
                label->setAnchorPoint(Vec2(0, 0.5f));
                label->setPosition(Vec2(22, 38));
                label->setColor(Color3B(115, 67, 56));
                button->addChild(label);
                return button;
            };
            Node* normal = withText("button_dialog.png");
            Node* selected = withText("button_dialog2.png");
            MenuCallback choose = [this](Ref* sender) { dialogChoose(sender); };
            // Without a button picture, the plain text becomes the item, so the answer can still
            // be chosen.
            if (normal)
                item = MenuItemSprite::create(normal, selected, choose);
            else
                item = MenuItemLabel::create(Label::createWithSystemFont(parts[1], "Helvetica-Bold", 32), choose);
            item->setPosition(Vec2(290, heights[i]));
            ++choices;
        } else {
            // A column without three parts gets an empty item that does nothing, so the list still
            // has one item per column.
            item = MenuItemSprite::create(Sprite::create(), Sprite::create(), [](Ref*) {});
        }
        // The tag leads dialogChoose back to column 4 + i of the same row.
        item->setTag(i);
        items.push_back(item);
    }
    Menu* menu = Menu::createWithArray(items);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 4);
    if (choices == 0) {
        // With nothing to tap the player could never leave the event.
        log("EventLayer: event %d row %d offers no choice; it goes on", geteventId(), getEventPoint());
        removeChildByTag(panelTag, true);
        nextEvent();
    }
}

void EventLayer::dialogChoose(Ref* sender) {
    if (finishing_)
        return;
    auto* item = dynamic_cast<MenuItem*>(sender);
    int index = item ? item->getTag() : -1;
    // The parts are read before the panel is removed, because the removal can free the tapped
    // item. The current row is still the choose row: with "a||Stay||12" in column 5, the tag is 1
    // and the target 12.
    std::vector<std::string> parts =
        index >= 0 && index < 3 ? VeyClass::splitToVector(cell(4 + index), "||") : std::vector<std::string>();
    int target = parts.size() == 3 ? textToInt(parts[2]) : 0;
    removeChildByTag(panelTag, true);
    // Target 12 sets the point to index 11, and nextEvent then plays row 12. This holds only while
    // column 2 of the choose row is 0, since nextEvent applies that jump afterwards.
    if (target != 0)
        setEventPoint(rowIndexOf(target));
    nextEvent();
}

void EventLayer::actionReward() {
    if (m_gameManager->getIsReview()) {
        nextEvent();
        return;
    }
    // Modifies: companions' "like", "yingMoLike", "gold" (not saved: the end of the event saves).
    std::string key = cell(4);
    // A reward that is not in the table is logged and gives nothing, but the event goes on.
    auto found = m_gameManager->rewardMap.find(key);
    if (found == m_gameManager->rewardMap.end() || found->second.getType() != Value::Type::MAP) {
        log("EventLayer: event %d names reward %s, which the goods table lacks", geteventId(), key.c_str());
    } else {
        ValueMap row = found->second.asValueMap();
        ValueVector owned = m_player->getTeammatesIds();
        for (int companion : rewardCompanions) {
            // The columns are named after the companion's number, "man2" for companion 2. An empty
            // one leaves that companion unchanged.
            std::string value = valueAt(row, "man" + std::to_string(companion)).asString();
            if (value.empty())
                continue;
            if (!VeyClass::containsValueVector(owned, Value(companion))) {
                log("EventLayer: reward %s raises companion %d, whom the player does not have; skipped", key.c_str(),
                    companion);
                continue;
            }
            m_player->teammateAttributeWithId(std::to_string(companion), "like", textToInt(value));
        }
        // Here the cell only acts as a switch: any text in it raises yingMoLike by 20, whatever
        // number it holds.
        if (!valueAt(row, "man5").asString().empty())
            m_player->player.yingMoLike = Value(addSaturated(m_player->player.yingMoLike.asInt(), 20));
        std::string coins = valueAt(row, "coins").asString();
        if (!coins.empty())
            m_player->forever.gold = Value(addSaturated(m_player->forever.gold.asInt(), textToInt(coins)));
    }
    nextAfter(0.5f);
}

// wait and delay do the same: both hold the event for the seconds in column 4, and an empty column
// goes on at once.
void EventLayer::actionWait() { nextAfter(secondsOf(cell(4))); }

void EventLayer::actionDelay() { nextAfter(secondsOf(cell(4))); }

void EventLayer::actionMusic() {
    std::string number = cell(4);
    // An empty or "0" number leaves the music that is playing as it is.
    if (!number.empty() && number != "0")
        m_gameManager->getGameAudio()->playMusci(textToInt(number));
    nextAfter(0.5f);
}

// ---- stage and pictures

void EventLayer::sceneCallFo(Sprite* sprite, int number) {
    sprite->setTexture("bg/bg_" + std::to_string(number) + ".jpg");
}

void EventLayer::cginCallFo2(Sprite* sprite, const std::string& id) {
    std::string path = "cg/cg_" + id + ".jpg";
    sprite->setTexture(path);
    // cgout drops the texture under this name: the picture shown now.
    sprite->setName(path);
}

void EventLayer::actionScene() {
    int number = cellInt(4);
    // A background already on the stage keeps its sprite. The texture is swapped between the two
    // fades, when the sprite is fully transparent, so the change itself is not seen. Both ways of
    // showing a background take one second.
    if (bgSprite) {
        Sprite* background = bgSprite;
        bgSprite->runAction(Sequence::create(
            FadeOut::create(0.5f), CallFunc::create([this, background, number] { sceneCallFo(background, number); }),
            FadeIn::create(0.5f), CallFunc::create([this] { nextEvent(); })));
        return;
    }
    Size size = visibleSize();
    bgSprite = Sprite::create("bg/bg_" + std::to_string(number) + ".jpg");
    if (!bgSprite) {
        log("EventLayer: event %d has no background %d", geteventId(), number);
        // Waits as long as the fade would have taken. bgSprite stays null, so the next scene row
        // tries to create it again.
        nextAfter(1.0f);
        return;
    }
    bgSprite->setPosition(Vec2(size.width / 2, size.height / 2));
    bgSprite->setOpacity(0);
    addChild(bgSprite, 1);
    bgSprite->runAction(Sequence::create(FadeIn::create(1.0f), CallFunc::create([this] { nextEvent(); })));
}

void EventLayer::actionCGIn() {
    // Modifies: "photoEventArray" (not saved: the end of the event saves).
    std::string id = cell(4);
    // The picture is noted as soon as its row is reached, as text and only once.
    ValueVector& photos = m_player->forever.photoEventArray;
    if (!VeyClass::containsValueVector(photos, Value(id)))
        photos.push_back(Value(id));

    // The flash layer of an earlier cgin is still a child, only transparent, so it is removed
    // before a new one takes its place.
    if (flashLayer)
        flashLayer->removeFromParentAndCleanup(true);
    flashLayer = LayerColor::create(Color4B(255, 255, 255, 255));
    LayerColor* flash = flashLayer;
    std::vector<FiniteTimeAction*> steps;
    // A picture already shown is replaced under cover of the white flash: 0.5 seconds of waiting,
    // 0.5 to white, the swap, 0.5 of holding and 0.5 to clear, 2 seconds in all. The first picture
    // lies under a white layer from the start, which clears within one second.
    if (cgSprite) {
        flash->setOpacity(0);
        Sprite* picture = cgSprite;
        steps = {DelayTime::create(0.5f),
                 FadeIn::create(0.5f),
                 CallFunc::create([this, flash, picture, id] {
                     flash->setOpacity(255);
                     cginCallFo2(picture, id);
                 }),
                 DelayTime::create(0.5f),
                 FadeOut::create(0.5f),
                 CallFunc::create([flash] { flash->setOpacity(0); })};
    } else {
        Size size = visibleSize();
        std::string path = "cg/cg_" + id + ".jpg";
        cgSprite = Sprite::create(path);
        if (cgSprite) {
            cgSprite->setPosition(Vec2(size.width / 2, size.height / 2));
            cgSprite->setName(path);
            addChild(cgSprite, 3);
        } else {
            log("EventLayer: event %d has no story picture %s", geteventId(), id.c_str());
        }
        steps = {DelayTime::create(0.5f), FadeOut::create(0.5f), CallFunc::create([flash] { flash->setOpacity(0); })};
    }
    if (cgSprite) {
        Size size = visibleSize();
        int number = textToInt(id);
        // These pictures start with their left edge at the left of the screen, and the one below
        // with its right edge at the right, instead of being centred.
        if (number == 714 || number == 744 || number == 10503) {
            cgSprite->setAnchorPoint(Vec2(0, 0.5f));
            cgSprite->setPosition(Vec2(0, size.height / 2));
        } else if (number == 12123) {
            cgSprite->setAnchorPoint(Vec2(1, 0.5f));
            cgSprite->setPosition(Vec2(size.width, size.height / 2));
        }
    }
    // Added after the story picture with the same order 3, so it is drawn above it.
    addChild(flash, 3);
    flash->setColor(Color3B::WHITE);
    // Placed last in the flash's own sequence, so the next row starts only when the white is gone.
    steps.push_back(CallFunc::create([this] { nextEvent(); }));
    flash->runAction(Sequence::create(steps));
}

void EventLayer::actionCgout() {
    if (!cgSprite) {
        log("EventLayer: event %d takes away a story picture that is not shown", geteventId());
        nextAfter(0.5f);
        return;
    }
    cgSprite->runAction(FadeOut::create(0.5f));
    // The wait runs on the layer and matches the fade of the picture, which is taken away only
    // when it has become invisible.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   if (cgSprite) {
                                       // Copied first, because the removal can free the sprite.
                                       // The name is the path its texture is cached under, and the
                                       // texture is dropped after the sprite that used it.
                                       std::string name = cgSprite->getName();
                                       cgSprite->removeFromParentAndCleanup(true);
                                       cgSprite = nullptr;
                                       TextureCache::getInstance()->removeTextureForKey(name);
                                   }
                                   nextEvent();
                               })));
}

// Starts a pan and goes straight on, so dialogue can run while the picture moves. The seconds are
// also counted down in CGMoveTime, which actionFin adds to the end of the event.
void EventLayer::actionCGMove() {
    float seconds = secondsOf(cell(4));
    if (!cgSprite) {
        log("EventLayer: event %d pans a story picture that is not shown", geteventId());
        nextEvent();
        return;
    }
    // Capped before the conversion, since a float beyond the range of int cannot be converted.
    // Fractions are dropped, so 4.7 seconds count as 4.
    setCGMoveTime(static_cast<int>(std::min(seconds, static_cast<float>(INT32_MAX / 2))));
    if (getCGMoveTime() > 0) {
        // A countdown left from an earlier pan is stopped first, so only one of them lowers the
        // counter.
        unschedule("updateCGMoveTime");
        schedule([this](float dt) { updateCGMoveTime(dt); }, 1.0f, "updateCGMoveTime");
    } else {
        setCGMoveTime(0);
    }
    float width = cgSprite->getBoundingBox().size.width;
    float screen = visibleSize().width;
    // The shift is the part of the picture that does not fit the screen. A picture 1280 wide on a
    // screen of 640 moves by -640, so one that starts at its left edge ends at its right edge.
    // Event 12123 moves the other way, by +640.
    float dx = geteventId() == 12123 ? width - screen : screen - width;
    cgSprite->runAction(
        Sequence::create(DelayTime::create(1.0f), MoveBy::create(std::max(0.0f, seconds), Vec2(dx, 0))));
    nextEvent();
}

// Called once a second; it stops itself at 0, so the counter does not become negative.
void EventLayer::updateCGMoveTime(float dt) {
    setCGMoveTime(getCGMoveTime() - 1);
    if (getCGMoveTime() <= 0) {
        setCGMoveTime(0);
        unschedule("updateCGMoveTime");
    }
}

void EventLayer::actionCGScale() {
    float scale = cellFloat(4);
    float seconds = secondsOf(cell(5));
    if (!cgSprite) {
        log("EventLayer: event %d scales a story picture that is not shown", geteventId());
        // The seconds of the scaling pass even without the picture, so the rows after it keep
        // their timing.
        nextAfter(seconds);
        return;
    }
    cgSprite->runAction(Sequence::create(ScaleTo::create(seconds, scale), CallFunc::create([this] { nextEvent(); })));
}

// Kinds 1 to 3 jerk sideways by 15, -30 and 15, the others turn by 10, -20 and 10 degrees. Each
// round adds up to 0, so the target ends where it began. Six rounds of 0.08 seconds take 0.48. The
// turning kind ends at scale 1.0, whatever scale the target had before.
Action* EventLayer::shakeAction(int kind) {
    if (kind >= 1 && kind <= 3) {
        return Repeat::create(Sequence::create(MoveBy::create(0.02f, Vec2(15, 0)), MoveBy::create(0.04f, Vec2(-30, 0)),
                                               MoveBy::create(0.02f, Vec2(15, 0))),
                              6);
    }
    return Sequence::create(ScaleTo::create(0, 1.1f),
                            Repeat::create(Sequence::create(RotateBy::create(0.02f, 10), RotateBy::create(0.04f, -20),
                                                            RotateBy::create(0.02f, 10)),
                                           6),
                            ScaleTo::create(0, 1.0f));
}

void EventLayer::actionShake() {
    int kind = cellInt(4);
    Node* target = nullptr;
    // Kinds 1 to 3 are the characters, 4 the background and 5 the story picture. Another number
    // shakes nothing and writes no log, but takes its second all the same.
    switch (kind) {
    case 1: target = leftChara; break;
    case 2: target = centerChara; break;
    case 3: target = rightChara; break;
    case 4: target = bgSprite; break;
    case 5: target = cgSprite; break;
    default: break;
    }
    if (target)
        target->runAction(shakeAction(kind));
    else if (kind >= 1 && kind <= 5)
        log("EventLayer: event %d shakes %d, which is not on the stage", geteventId(), kind);
    nextAfter(1.0f);
}

void EventLayer::actionBeat() {
    int kind = cellInt(4);
    // Each kind reads the positions of both sides, so the left and the right slot have to be
    // filled.
    if (kind >= 1 && kind <= 3 && (!leftChara || !rightChara)) {
        log("EventLayer: event %d beats without characters on both sides", geteventId());
    } else if (kind >= 1 && kind <= 3) {
        Vec2 left = leftChara->getPosition();
        Vec2 right = rightChara->getPosition();
        float leftWidth = leftChara->getBoundingBox().size.width;
        float rightWidth = rightChara->getBoundingBox().size.width;
        float half = visibleSize().width / 2;
        if (kind == 1) {
            // The left character rushes at the right one and returns. With the two at x 160 and
            // 480 and a width of 200, it moves by 320 - 100 = 220 to 380, then back to 160. The
            // right one is pushed 50 points away after 0.5 seconds, when the blow lands. Kind 2
            // mirrors this.
            leftChara->runAction(Sequence::create(MoveBy::create(0.5f, Vec2((right.x - left.x) - leftWidth / 2, 0)),
                                                  MoveTo::create(0.7f, left)));
            rightChara->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.1f, Vec2(50, 0)),
                                                   MoveBy::create(0.15f, Vec2(-50, 0))));
        } else if (kind == 2) {
            rightChara->runAction(Sequence::create(MoveBy::create(0.5f, Vec2((left.x - right.x) - rightWidth / 2, 0)),
                                                   MoveTo::create(0.7f, right)));
            leftChara->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.1f, Vec2(-50, 0)),
                                                  MoveBy::create(0.15f, Vec2(50, 0))));
        } else {
            // Both run to the middle and stop a little apart. With the middle at 320 and both 200
            // wide, they meet at 360 and 280 and then return to their places.
            rightChara->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(half - right.x + 0.2f * rightWidth, 0)),
                                                   MoveTo::create(0.2f, right)));
            leftChara->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(half - left.x - 0.2f * leftWidth, 0)),
                                                  MoveTo::create(0.2f, left)));
        }
    }
    // The next row starts after 0.5 seconds in each case; the return of kinds 1 and 2 is still
    // running then.
    nextAfter(0.5f);
}

void EventLayer::actionHeart() {
    if (!heartSprite) {
        log("EventLayer: event %d has no picture img_heart.png", geteventId());
        nextAfter(2.1f);
        return;
    }
    Size size = visibleSize();
    std::string side = cell(3);
    // The side sets where the heart rises or falls: on a screen 640 wide at x 128 for the left,
    // 512 for the right and 320 otherwise.
    float k = 0.5f;
    Vec2 control(0.9f * size.width, 0.45f * size.height);
    if (side == "left") {
        k = 0.2f;
        control = Vec2(0.1f * size.width, 0.5f * size.height);
    } else if (side == "right") {
        k = 0.8f;
    }
    Vec2 low(k * size.width, 0.1f * size.height);
    Vec2 high(k * size.width, 0.6f * size.height - 100);
    bool rising = cellInt(4) == 1;
    BezierConfig curve;
    curve.endPosition = rising ? high : low;
    // The first control point is the starting point itself, so the bend of the path comes from the
    // second one.
    curve.controlPoint_1 = rising ? low : high;
    curve.controlPoint_2 = control;
    // The one heart sprite is used again for each heart row and ends the last one hidden,
    // transparent and at scale 2, so all of that is set back first.
    heartSprite->stopAllActions();
    heartSprite->setVisible(true);
    heartSprite->setOpacity(255);
    heartSprite->setScale(1);
    heartSprite->setPosition(rising ? low : high);
    // The steps take 1.5, 0.2 and 0.4 seconds, together the 2.1 that are waited above when the
    // picture is missing.
    heartSprite->runAction(Sequence::create(Spawn::create(BezierTo::create(1.5f, curve), ScaleTo::create(1.5f, 0.8f)),
                                            DelayTime::create(0.2f),
                                            Spawn::create(FadeOut::create(0.4f), ScaleTo::create(0.4f, 2.0f)),
                                            Hide::create(), CallFunc::create([this] { nextEvent(); })));
}

// Adds one particle effect by its number in column 4. Another number adds nothing, and the row
// takes half a second either way.
void EventLayer::actionAnimate() {
    std::string kind = cell(4);
    ParticleSystem* weather = nullptr;
    if (kind == "99") {
        weather = ParticleSmoke::createWithTotalParticles(130);
        weather->setPosition(Vec2(450, 640));
    } else if (kind == "98") {
        weather = ParticleSnow::createWithTotalParticles(130);
        weather->setPosition(Vec2(450, 840));
    } else if (kind == "97") {
        weather = ParticleRain::createWithTotalParticles(130);
        weather->setPosition(Vec2(450, 940));
    }
    if (weather) {
        weather->setLife(5.0f);
        if (Texture2D* texture = TextureCache::getInstance()->addImage("blank.png"))
            weather->setTexture(texture);
        addChild(weather);
    }
    nextAfter(0.5f);
}

void EventLayer::actionAnimateStop() { nextAfter(0.5f); }

// ---- characters

namespace {

// The word before the bar and the seconds after it.
std::pair<std::string, float> wordAndSeconds(const std::string& text) {
    // "left|0.5" gives the word "left" and 0.5 seconds. Without a bar the time is 0, so the
    // movement is immediate.
    std::vector<std::string> parts = VeyClass::splitToVector(text, "|");
    float seconds = parts.size() > 1 ? secondsOf(parts[1]) : 0.0f;
    return {parts.empty() ? std::string() : parts[0], seconds};
}

} // namespace

void EventLayer::actionIn() {
    Size size = visibleSize();
    int id = cellInt(5);
    auto [from, seconds] = wordAndSeconds(cell(6));
    std::string slot = cell(7);
    PlayerSprite* character = PlayerSprite::newWithIDAgeEmoteNictation(id, cellInt(8), false);
    character->setAnchorPoint(Vec2(0.5f, 0));
    addChild(character, 2);
    // Character 3 floats up and down by 50 points for as long as it is on the stage.
    if (id == 3) {
        character->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(1.0f, Vec2(0, 50)), MoveBy::create(1.0f, Vec2(0, -50)))));
    }
    // Characters with a number above 100 stand 88 points lower.
    float y = id > 100 ? -88 : 0;
    // Entrances from the sides start outside the screen: on a width of 640, at x -320 or 960.
    if (from == "left") {
        character->setPosition(Vec2(-size.width / 2, y));
    } else if (from == "right") {
        character->setPosition(Vec2(1.5f * size.width, y));
    } else if (from == "fadein") {
        character->setOpacity(0);
        // The face is a sprite of its own, so its opacity is set and faded separately, here and
        // below.
        if (character->getFaceSprite())
            character->getFaceSprite()->setOpacity(0);
    }
    // The places are 160 points to either side of the middle: 160, 320 and 480 on a width of 640.
    Vec2 target(size.width / 2, y);
    if (slot == "left")
        target.x = size.width / 2 - 160;
    else if (slot == "right")
        target.x = size.width / 2 + 160;
    // Taken by reference, so the assignment below changes the slot itself. A character already
    // there is removed first, since nothing would point to it afterwards.
    PlayerSprite*& holder = slotFor(slot);
    if (holder) {
        holder->stopAllActions();
        holder->removeFromParentAndCleanup(true);
    }
    holder = character;
    if (from == "fadein") {
        character->setPosition(target);
        if (character->getFaceSprite())
            character->getFaceSprite()->runAction(FadeIn::create(seconds));
        character->runAction(FadeIn::create(seconds));
    } else {
        character->runAction(MoveTo::create(seconds, target));
    }
    // The row ends with the entrance; the layer keeps the time, since the next row may replace the character.
    nextAfter(seconds);
}

void EventLayer::actionOut() {
    Size size = visibleSize();
    // Kept in a member because the callback below runs after the wait and uses it to find the slot
    // again.
    setOutChara(cell(4));
    auto [way, seconds] = wordAndSeconds(cell(5));
    PlayerSprite* character = slotFor(getOutChara());
    if (!character) {
        log("EventLayer: event %d sends off the %s slot, which is empty", geteventId(), getOutChara().c_str());
        nextAfter(seconds);
        return;
    }
    // A word other than "fadeout" and "left" sends the character off to the right.
    if (way == "fadeout")
        character->runAction(FadeOut::create(seconds));
    else if (way == "left")
        character->runAction(MoveTo::create(seconds, Vec2(-size.width / 2, character->getPositionY())));
    else
        character->runAction(MoveTo::create(seconds, Vec2(1.5f * size.width, character->getPositionY())));
    character->removeFace();
    runAction(Sequence::create(DelayTime::create(seconds), CallFunc::create([this] {
                                   // Emptied together with the removal, so later rows find a free
                                   // slot and not a pointer to a character that is gone.
                                   PlayerSprite*& holder = slotFor(getOutChara());
                                   if (holder) {
                                       holder->removeFromParentAndCleanup(true);
                                       holder = nullptr;
                                   }
                                   nextEvent();
                               })));
}

void EventLayer::actionEmote() {
    if (PlayerSprite* character = slotFor(cell(4)))
        character->setEmoteAnimation(cellInt(5));
    else
        log("EventLayer: event %d changes the face in the empty %s slot", geteventId(), cell(4).c_str());
    nextAfter(0.5f);
}

void EventLayer::actionMove() {
    Size size = visibleSize();
    PlayerSprite*& from = slotFor(cell(4));
    PlayerSprite* character = from;
    if (!character) {
        log("EventLayer: event %d moves from the empty %s slot", geteventId(), cell(4).c_str());
        nextAfter(0.5f);
        return;
    }
    // The old slot is emptied before the new one is filled. If both words name the same slot, the
    // character stays in it; in the other order it would be lost.
    from = nullptr;
    std::string to = cell(5);
    // The places are parts of the width, 128, 320 and 512 on a screen of 640, and so not quite
    // those used by actionIn.
    float x = to == "left" ? 0.2f : to == "right" ? 0.8f : 0.5f;
    character->runAction(MoveTo::create(std::max(0.0f, cellFloat(6)), Vec2(x * size.width, 0)));
    slotFor(to) = character;
    // The next row comes after half a second, however long the walk in column 6 takes.
    nextAfter(0.5f);
}

// Sets the mirrored state and does not toggle it, so a second flip of the same character changes
// nothing.
void EventLayer::actionFlip() {
    if (PlayerSprite* character = slotFor(cell(4)))
        character->setFlippedX(true);
    else
        log("EventLayer: event %d turns the empty %s slot", geteventId(), cell(4).c_str());
    nextAfter(1.0f);
}
