/*
 * Builds the friends screen and turns presses into server commands whose replies change what it
 * shows. init fills the id lists, builds the own panel and the friend table, and then asks for the
 * friend list, or for the account while no id is known. Presses lead to sendCommand or the gift
 * listener, many through a confirming pop-up, and httpResponseCallBack sorts the answers by
 * message number. A new list replaces friendList and reloads the table. The own id, nickname,
 * avatar and cooldown live in the game manager, and the panel is drawn from there.
 */
#include "server/FriendsLayer.h"

#include <algorithm>

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/RichText.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "server/AskForGiftLayer.h"
#include "server/FriendsGiftListener.h"
#include "server/HttpCommandBody.h"
#include "server/HttpFriendsListResponse.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpRequestGiftResponse.h"
#include "server/HttpServer.h"
#include "core/SensitiveWords.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/MaskLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The replies the screen hears, in the order it registers for them. The send reply goes to the gift
// listener, which outlives the screen.
constexpr int listReply = FriendsGiftListener::listReply;
constexpr int requestReply = 100002;
constexpr int nicknameReply = 100009;
constexpr int avatarReply = 100008;
constexpr int addReply = 100004;
constexpr int deleteReply = 100005;
// Sent by onAddClicked but absent from heardNumbers, so this screen does not register for its
// reply.
constexpr int refererCommand = 100007;
constexpr int heardNumbers[] = {listReply, requestReply, nicknameReply, avatarReply, addReply, deleteReply};

// The key under which the countdown is scheduled, looked up and stopped; the three calls must use
// the same one, or a second timer could start beside the first.
constexpr const char* cooldownTick = "scheduleRequestCDTime";
const Color3B black(0, 0, 0);
const Color3B red(255, 0, 0);
const Color3B boxText(108, 4, 4);

std::string localised(const std::string& name) { return VeyClass::LocalLanguages(name); }

BoMenuItemSpriteScale* button(Sprite* normal, const MenuCallback& callback) {
    return BoMenuItemSpriteScale::itemFromNormalSprite(normal, nullptr, nullptr, callback);
}

void playClick() { GameManager::shareGameManager()->getGameAudio()->playEffect(FriendsLayer::clickEffect); }

} // namespace

// The scene is returned even when the layer cannot be created; it is then empty.
Scene* FriendsLayer::createScene() {
    Scene* scene = Scene::create();
    if (FriendsLayer* layer = create())
        scene->addChild(layer);
    scene->setName("FriendsLayer");
    return scene;
}

bool FriendsLayer::init() {
    if (!ELayer::init())
        return false;
    setName("FriendsLayer");
    requestedItem = 0;
    GameManager* manager = getGameManager();
    manager->setsceneTag(sceneTagOfFriends);
    // The pop-ups take their button pictures from this sheet by frame name, so it has to be loaded
    // before the first one opens. A sheet that is already in the cache is not loaded again.
    if (!SpriteFrameCache::getInstance()->findSpriteFrame("btn_x.png"))
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(ScreenArt::commonSheet);

    // Filled before initSelfMessage, because createPortraitSprite tells cloth ids from other
    // avatar ids by this list.
    clothIds.clear();
    for (const auto& [id, fragment] : manager->clothesMap)
        clothIds.push_back(Value(id));
    buildAvatarChoices();

    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    VeyClass::addSprite("bg/bg_shop.jpg", Vec2(visible.width / 2, visible.height / 2), this, 0);
    VeyClass::addSprite("img_cutoff.png", Vec2(visible.width / 2, visible.height - 20), this, 1);
    VeyClass::addSprite("img_cutoff.png", origin + Vec2(320, 120), this, 1);
    if (GoldLayer* bars = GoldLayer::create(false, true)) {
        bars->setPosition(Vec2::ZERO);
        addChild(bars, 10);
    }

    BoMenuItemSpriteScale* notice = button(ScreenArt::file(localised("friends/haoyou_bg_3.png")),
                                           [this](Ref* sender) { onNoticeCallBack(sender); });
    notice->setPosition(Vec2(visible.width / 2, visible.height - 269));
    notice->setName("notice");
    BoMenuItemSpriteScale* add =
        button(ScreenArt::file(localised("friends/haoyou_btn_5.png")), [this](Ref*) { onAddClicked(); });
    add->setPosition(origin + Vec2(406, 166));
    add->setName("add");
    Menu* addMenu = Menu::create(add, nullptr);
    addMenu->setPosition(Vec2::ZERO);
    addChild(addMenu, 11);
    BoMenuItemSpriteScale* refresh =
        button(ScreenArt::file(localised("friends/haoyou_btn_6.png")), [this](Ref*) { refreshList(); });
    refresh->setPosition(origin + Vec2(540, 166));
    refresh->setName("refresh");
    Menu* menu = Menu::create(notice, refresh, nullptr);
    menu->setPosition(Vec2::ZERO);
    addChild(menu, 0);
    Sprite* inviteFrame = ScreenArt::picture("haoyou_bg_5.png");
    inviteFrame->setPosition(origin + Vec2(180, 166));
    addChild(inviteFrame, 0);

    // The box has a blank background and the same position as inviteFrame, which serves as its
    // visible border. Its text is read when the add button is pressed; editBoxReturn passes over
    // this box.
    inviteCodeBox = EditBox::create(Size(280, 40), Scale9Sprite::create("blank.png"));
    inviteCodeBox->setReturnType(EditBox::KeyboardReturnType::DONE);
    inviteCodeBox->setFontColor(boxText);
    inviteCodeBox->setFontSize(26);
    inviteCodeBox->setPlaceHolder("输入邀请码添加好友");
    inviteCodeBox->setPlaceholderFontColor(boxText);
    inviteCodeBox->setMaxLength(10);
    inviteCodeBox->setDelegate(this);
    inviteCodeBox->setPosition(origin + Vec2(180, 166));
    inviteCodeBox->setName("inviteCode");
    addChild(inviteCodeBox, 11);

    // Registered before the screen, so the screen takes a list first and the gift it brings after.
    manager->getFriendsGiftListener()->setScreen(this);
    initSelfMessage();
    initFriendMessage();

    // Without an account id there is nobody to ask a list for, so the start command goes out first
    // and its reply calls refreshList. Both ways come after the panel and the table are built,
    // since the reply handlers write to them.
    if (manager->uid != noUid)
        refreshList();
    else
        sendCommand(startReply, manager->getPlovex()->c2d_getPhoneMessage());
    return true;
}

void FriendsLayer::onEnter() {
    ELayer::onEnter();
    getGameManager()->addCloudBegan(this);
}

// startReply is not part of heardNumbers, so it needs a call of its own here, just as it does when
// initSelfMessage registers it.
void FriendsLayer::onExit() {
    ELayer::onExit();
    HttpMessageFactory* factory = HttpMessageFactory::getInstance();
    for (int number : heardNumbers)
        factory->unRegisterHttpResponse(number, this);
    factory->unRegisterHttpResponse(startReply, this);
    leaveGiftListener();
}

// Covers a screen that is destroyed without having been entered, for which onExit does not run.
// init has already given its pointer to the listener by then, and the listener lives on.
FriendsLayer::~FriendsLayer() { leaveGiftListener(); }

// The check matters when one friends screen replaces another: the new one puts itself into the
// listener during init, and the old one, leaving later, must not clear that entry.
void FriendsLayer::leaveGiftListener() {
    FriendsGiftListener* gifts = getGameManager()->getFriendsGiftListener();
    if (gifts->getScreen() == this)
        gifts->setScreen(nullptr);
}

void FriendsLayer::buildAvatarChoices() {
    Player* player = getPlayer();
    avatarChoices = avatarChoicesFor(getGameManager()->endEventMap, player->forever.photoEventArray,
                                     player->player.clothId.asInt());
}

// Builds the slots of the avatar pop-up: the worn cloth first, then the persons with at least one
// event among the player's photo events, by rising id. With cloth 5 and the persons 12 and 3 the
// result is 5, 3, 12, followed by emptySlot up to avatarSlots entries.
std::vector<int> FriendsLayer::avatarChoicesFor(const ValueMap& endEvents, const ValueVector& photoEvents,
                                                int clothId) {
    std::vector<int> persons;
    for (const auto& [key, events] : endEvents) {
        int person = Value(key).asInt();
        // Person 1 is left out, and so is a value that is not a list, which asValueVector below
        // could not read.
        if (person == 1 || events.getType() != Value::Type::VECTOR)
            continue;
        for (const Value& event : events.asValueVector()) {
            if (VeyClass::containsValueVector(photoEvents, Value(event.asString()))) {
                persons.push_back(person);
                // One matching event is enough; going on would enter the same person once for each
                // further match.
                break;
            }
        }
    }
    // Sorted as numbers, so the slots do not depend on the order of the map's text keys.
    std::sort(persons.begin(), persons.end());
    std::vector<int> choices{clothId};
    choices.insert(choices.end(), persons.begin(), persons.end());
    // Fixes the length both ways: a short list is filled up with emptySlot, and a long one loses
    // its highest person ids.
    choices.resize(avatarSlots, emptySlot);
    return choices;
}

// Shows hours and minutes and drops the seconds: 5400 gives "01:30", and 59 gives "00:00" although
// the cooldown still runs.
std::string FriendsLayer::cooldownText(int seconds) {
    return formatted("%02d:%02d", seconds / 3600, (seconds % 3600) / 60);
}

// Looks the goods up by the decimal text of the id. A missing row or a row without a title gives
// an empty string, so the sentence in the pop-up is still shown, without a name.
std::string FriendsLayer::goodsTitle(int goodsId) {
    const ValueMap& goods = GameManager::shareGameManager()->rewardMap;
    auto row = goods.find(std::to_string(goodsId));
    if (row == goods.end() || row->second.getType() != Value::Type::MAP) {
        log("FriendsLayer: goods %d has no row in the goods table", goodsId);
        return "";
    }
    const ValueMap& fields = row->second.asValueMap();
    auto title = fields.find("title");
    return title == fields.end() ? "" : title->second.asString();
}

// Tries the meanings of an avatar id in a fixed order: a cloth id shows the cropped cloth picture,
// emptySlot shows the empty frame when large, and other ids show a person's portrait. An id
// without a portrait file falls back to the cloth the player wears, so a friend's unknown avatar
// still gets a picture.
Sprite* FriendsLayer::createPortraitSprite(int avatarId, bool large) {
    // Cuts a 180 by 290 piece out of the cloth picture. At scale 0.23 that is about 41 by 67,
    // which fits the 82 high table row; at 0.55 it is 99 by about 160 for the own panel and the
    // avatar slots. If the file cannot be loaded a blank sprite takes its place, because setScale
    // and the callers use the result without a null check.
    auto princess = [large](int cloth) {
        const std::string file = formatted("character/cloth_%d.png", cloth);
        Sprite* sprite = Sprite::create(file, Rect(260, 250, 180, 290));
        if (!sprite)
            sprite = Sprite::create();
        sprite->setScale(large ? 0.55f : 0.23f);
        return sprite;
    };
    if (VeyClass::containsValueVector(clothIds, Value(std::to_string(avatarId))))
        return princess(avatarId);
    if (large && avatarId == emptySlot) {
        Sprite* empty = ScreenArt::file("haoyou_bg_8.png");
        empty->setScale(0.97f);
        return empty;
    }
    const std::string file = formatted("portrait/fightportrait_%d_1.png", avatarId);
    if (Sprite* portrait = Sprite::create(file)) {
        portrait->setScale(large ? 0.76f : 0.33f);
        return portrait;
    }
    return princess(getPlayer()->player.clothId.asInt());
}

// Registers for the replies and builds the own panel from the values in the game manager. Earlier
// registrations of this screen are dropped first, so none is left over beside the new ones.
// updateNeedBtn comes last because it needs the request button, the cooldown label and ownPanel.
void FriendsLayer::initSelfMessage() {
    HttpMessageFactory* factory = HttpMessageFactory::getInstance();
    factory->unRegisterAllHttpResponse(this);
    for (int number : heardNumbers)
        factory->regiseterHttpResponse(number, this);
    // The start reply stays heard, so a screen opened before the account was known takes it and asks for
    // the list.
    factory->regiseterHttpResponse(startReply, this);

    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* panel = ScreenArt::file(localised("friends/haoyou_bg_2.png"));
    panel->setPosition(Vec2(visible.width / 2, visible.height - 111));
    panel->setName("ownPanel");
    addChild(panel);
    ownPanel = panel;

    GameManager* manager = getGameManager();
    ownAvatarItem = MenuItemSprite::create(createPortraitSprite(manager->avatar, true), nullptr,
                                           [this](Ref* sender) { onPortraitCallBack(sender); });
    ownAvatarItem->setAnchorPoint(Vec2::ZERO);
    ownAvatarItem->setPosition(Vec2(73, 20));
    ownAvatarItem->setName("ownAvatar");

    Label* level = Label::createWithSystemFont(std::to_string(getPlayer()->player.level.asInt()), "Arial", 30);
    level->setAnchorPoint(Vec2(0, 0.5f));
    level->setColor(black);
    level->setPosition(Vec2(290, 130));
    panel->addChild(level);

    uidLabel = Label::createWithSystemFont(manager->uid, "Arial", 30);
    uidLabel->setAnchorPoint(Vec2(0, 0.5f));
    uidLabel->setColor(black);
    uidLabel->setPosition(Vec2(325, 100));
    panel->addChild(uidLabel);

    nicknameBox = EditBox::create(Size(160, 36), Scale9Sprite::create("blank.png"));
    nicknameBox->setReturnType(EditBox::KeyboardReturnType::DONE);
    nicknameBox->setAnchorPoint(Vec2(0, 0.5f));
    nicknameBox->setFontColor(boxText);
    nicknameBox->setFontSize(26);
    nicknameBox->setText(manager->nickname);
    nicknameBox->setMaxLength(12);
    nicknameBox->setDelegate(this);
    nicknameBox->setPosition(Vec2(280, 53));
    nicknameBox->setName("nickname");
    panel->addChild(nicknameBox);

    // Passes the press on to the nickname box as a finished touch, so the button starts the same
    // editing as a tap on the box itself.
    BoMenuItemSpriteScale* edit = button(ScreenArt::file("haoyou_btn_2.png"), [this](Ref*) {
        nicknameBox->touchDownAction(nicknameBox, EditBox::TouchEventType::ENDED);
    });
    edit->setPosition(Vec2(460, 55));
    edit->setName("editNickname");

    std::string requestImage = localised("friends/haoyou_btn_3.png");
    Sprite* grayRequest = VeyClass::createGraySprite(requestImage);
    requestButton = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::file(requestImage), nullptr, grayRequest,
                                                                [this](Ref* sender) { onNeedCallBack(sender); });
    requestButton->setPosition(Vec2(585, 96));
    requestButton->setName("request");

    cooldownLabel = Label::createWithSystemFont("00:00", "Arial", 30);
    cooldownLabel->setColor(black);
    cooldownLabel->setPosition(Vec2(585, 40));
    panel->addChild(cooldownLabel);

    Menu* menu = Menu::create(ownAvatarItem, edit, requestButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu);

    updateNeedBtn();
}

// Brings the panel up to date after the start reply, since it was first drawn with the values held
// before the account was known. The widgets are kept and refilled, so their positions and
// callbacks stay.
void FriendsLayer::reloadOwnPanel() {
    GameManager* manager = getGameManager();
    if (uidLabel)
        uidLabel->setString(manager->uid);
    if (nicknameBox)
        nicknameBox->setText(manager->nickname);
    if (auto* item = dynamic_cast<MenuItemSprite*>(ownAvatarItem))
        item->setNormalImage(createPortraitSprite(manager->avatar, true));
    updateNeedBtn();
}

// Puts the request button, the grey icon and the countdown in line with request_cd and
// request_item. Without a cooldown the button can be pressed and the label is hidden. During a
// cooldown the button is disabled, and the grey icon of the requested goods takes its place if an
// item is known. It can be called repeatedly, as the old icon is removed first.
void FriendsLayer::updateNeedBtn() {
    if (grayRequestIcon) {
        grayRequestIcon->removeFromParent();
        grayRequestIcon = nullptr;
    }
    if (!requestButton || !cooldownLabel)
        return;
    GameManager* manager = getGameManager();
    if (manager->request_cd < 1) {
        requestButton->setVisible(true);
        requestButton->setEnabled(true);
        cooldownLabel->setVisible(false);
        return;
    }
    if (manager->request_item != 0) {
        requestButton->setVisible(false);
        const std::string file = formatted("goods/icon_%d.jpg", manager->request_item);
        grayRequestIcon = VeyClass::createGraySprite(file);
        // Without a picture for the goods no icon is added; the button is already hidden, and the
        // countdown alone shows the state.
        if (grayRequestIcon) {
            grayRequestIcon->setScale(0.46f);
            grayRequestIcon->setPosition(requestButton->getPosition());
            grayRequestIcon->setName("grayRequestIcon");
            ownPanel->addChild(grayRequestIcon);
        }
    }
    requestButton->setEnabled(false);
    cooldownLabel->setVisible(true);
    cooldownLabel->setString(cooldownText(manager->request_cd));
    // This method also runs after list replies while the countdown is going, so the timer is
    // started only when it is not there yet.
    if (!isScheduled(cooldownTick))
        schedule([this](float dt) { scheduleRequestCDTime(dt); }, 1.0f, Scheduler::REPEAT_FOREVER, 1.0f, cooldownTick);
}

// Takes one second off per call and does not use dt. From 61 to 60 the label reads "00:01", and
// the next call turns it to "00:00". When the count goes from 1 to 0 the timer stops and
// updateNeedBtn hides the label and frees the button, so the text set afterwards is not seen.
void FriendsLayer::scheduleRequestCDTime(float dt) {
    GameManager* manager = getGameManager();
    manager->request_cd -= 1;
    if (manager->request_cd < 1) {
        unschedule(cooldownTick);
        updateNeedBtn();
    }
    cooldownLabel->setString(cooldownText(manager->request_cd));
}

void FriendsLayer::onNeedCallBack(Ref*) {
    if (AskForGiftLayer* picker = AskForGiftLayer::create())
        addChild(picker, 100);
}

void FriendsLayer::askForGift(int goodsId) {
    confirm(" 确定要向好友需求一个", goodsTitle(goodsId), "吗？", [this, goodsId] {
        // One request at a time, so the reply that starts the cooldown names the item it was sent for.
        if (requestedItem != 0) {
            log("FriendsLayer: a request for goods %d still waits for its reply; goods %d is not asked for",
                requestedItem, goodsId);
            return;
        }
        // Set before the command goes out, because a send that fails at once calls
        // httpRequestFailed, which clears it. In the opposite order the id would stay behind and
        // block further requests.
        requestedItem = goodsId;
        sendCommand(requestReply, HttpCommandBody::request(getGameManager()->uid, goodsId));
    });
}

// Builds the chain that closePopUp relies on: the mask layer holds the panel, and the panel holds
// the menu. The caller gets the panel for its texts and the menu for its buttons. The z value
// decides which of several open pop-ups lies on top.
FriendsLayer::PopUp FriendsLayer::openPopUp(int z, const std::string& panelImage) {
    MaskLayer* layer = MaskLayer::create();
    layer->setName("popUp");
    addChild(layer, z);

    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* panel = ScreenArt::file(panelImage);
    panel->setPosition(Vec2(visible.width / 2, visible.height / 2));
    layer->addChild(panel);
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 1);
    ScreenArt::popIn(panel);
    return PopUp{panel, menu};
}

// Adds a button that closes its pop-up and then runs the action; with a null action it just
// closes. The frame name doubles as the node name. The callback keeps its own copy of the action,
// since it runs long after this method has returned.
MenuItem* FriendsLayer::popUpButton(const PopUp& popUp, const std::string& frame, const Vec2& position,
                                    std::function<void()> action) {
    Menu* menu = popUp.menu;
    BoMenuItemSpriteScale* item = button(ScreenArt::frame(frame), [menu, action](Ref*) {
        playClick();
        closePopUp(menu);
        if (action)
            action();
    });
    item->setPosition(position);
    item->setName(frame);
    menu->addChild(item);
    return item;
}

// Climbs from the menu to the panel and from there to the mask layer, so a button needs to
// remember nothing but its menu.
void FriendsLayer::closePopUp(Menu* menu) {
    Node* panel = menu->getParent();
    ScreenArt::popOut(panel->getParent(), panel);
}

// Asks a question in three pieces, with the middle one in red. Both buttons close the pop-up, but
// onConfirm runs for the sure button alone. It runs at the press, so what it checks is the state
// at that moment and not the state when the question appeared.
void FriendsLayer::confirm(const std::string& before, const std::string& highlighted, const std::string& after,
                           std::function<void()> onConfirm) {
    PopUp popUp = openPopUp(100, "pop_1.png");
    Size panelSize = popUp.panel->getContentSize();
    RichText* text = RichText::create();
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(460, 200));
    text->pushBackElement(RichElementText::create(1, black, 255, before, "Arial", 26));
    text->pushBackElement(RichElementText::create(2, red, 255, highlighted, "Arial", 26));
    text->pushBackElement(RichElementText::create(3, black, 255, after, "Arial", 26));
    text->setPosition(Vec2(panelSize.width * 0.5f, panelSize.height * 0.6f));
    popUp.panel->addChild(text);
    popUpButton(popUp, "btn_sure_s.png", Vec2(panelSize.width * 0.7f, panelSize.height * 0.25f), std::move(onConfirm));
    popUpButton(popUp, "btn_cancel_s.png", Vec2(panelSize.width * 0.3f, panelSize.height * 0.25f), nullptr);
}

void FriendsLayer::onPortraitCallBack(Ref*) {
    PopUp popUp = openPopUp(100, "haoyou_bg_6.png");
    for (size_t i = 0; i < avatarChoices.size(); ++i) {
        int choice = avatarChoices[i];
        MenuItemSprite* slot = MenuItemSprite::create(createPortraitSprite(choice, true), nullptr,
                                                      [this](Ref* sender) { onChangePortraitCallBack(sender); });
        slot->setAnchorPoint(Vec2::ZERO);
        slot->setTag(choice);
        slot->setName("avatar" + std::to_string(i));
        int index = static_cast<int>(i);
        // Four slots to a row, with the first slot set apart by a few points. Index 1 lands at
        // (184, 610), index 4 starts the second row at (55, 422), and index 5 follows at (184,
        // 422).
        slot->setPosition(
            index == 0 ? Vec2(60, 615)
                       : Vec2(static_cast<float>((index % 4) * 129 + 55), static_cast<float>(610 - (index / 4) * 188)));
        // An empty slot carries emptySlot as its tag, and a press would send that as the new
        // avatar.
        if (choice == emptySlot)
            slot->setEnabled(false);
        popUp.menu->addChild(slot);
    }
    Size panelSize = popUp.panel->getContentSize();
    popUpButton(popUp, "btn_x.png", Vec2(panelSize.width * 0.97f, panelSize.height * 0.98f), nullptr);
}

// The slot's tag is the avatar id. Choosing the present avatar sends nothing; another one is shown
// and stored at once, without waiting for the reply.
void FriendsLayer::onChangePortraitCallBack(Ref* sender) {
    auto* slot = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!slot, "FriendsLayer: an avatar slot without a node");
    int chosen = slot->getTag();
    GameManager* manager = getGameManager();
    if (chosen == manager->avatar)
        return;
    if (auto* item = dynamic_cast<MenuItemSprite*>(ownAvatarItem))
        item->setNormalImage(createPortraitSprite(chosen, true));
    manager->avatar = chosen;
    sendCommand(avatarReply, HttpCommandBody::modifyAvatar(manager->uid, chosen));
}

// Runs for both edit boxes, as both have this screen as their delegate. The text is written back
// only when the filter changed it, which leaves ordinary typing alone.
void FriendsLayer::editBoxTextChanged(EditBox* editBox, const std::string& text) {
    std::string filtered = SensitiveWords::filterTypedName(text, getGameManager()->sensitiveWords);
    if (filtered != text)
        editBox->setText(filtered);
}

// Takes over a finished nickname. An empty text is refused and the box gets the old name back; an
// unchanged name sends nothing. A new name is stored at once, and the old one is kept in
// previousNickname so that a refused or failed command can bring it back.
void FriendsLayer::editBoxReturn(EditBox* editBox) {
    if (editBox != nicknameBox)
        return;
    GameManager* manager = getGameManager();
    std::string text = editBox->getText();
    if (text.empty()) {
        manager->addALertWithStr(this, "ID不能为空");
        editBox->setText(manager->nickname);
        return;
    }
    if (text == manager->nickname)
        return;
    previousNickname = manager->nickname;
    manager->nickname = text;
    sendCommand(nicknameReply, HttpCommandBody::modifyNickname(manager->uid, text));
}

void FriendsLayer::onAddClicked() {
    GameManager* manager = getGameManager();
    std::string code = inviteCodeBox->getText();
    if (code.empty()) {
        manager->addALertWithStr(this, "ID不能为空");
        return;
    }
    // While the account has no referer yet, the same code is also sent as one, ahead of the friend
    // request.
    if (manager->referer.empty())
        sendCommand(refererCommand, HttpCommandBody::referer(manager->uid, code));
    sendCommand(addReply, HttpCommandBody::addFriend(manager->uid, code));
    inviteCodeBox->setText("");
}

void FriendsLayer::sendCommand(int msgNumber, const std::string& body) {
    HttpServer::getInstance()->sendHttpRequestByPost(msgNumber, body, 60);
}

void FriendsLayer::refreshList() { sendCommand(listReply, HttpCommandBody::friends(getGameManager()->uid)); }

void FriendsLayer::initFriendMessage() {
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    // The height takes origin.y off again because the position below adds it. The table's lower
    // edge is at origin.y + 205, and its upper edge stays 325 below the visible height: with a
    // height of 1136 and origin.y 0 it is 606 high and reaches from 205 to 811.
    friendTable = TableView::create(this, Size(visible.width, visible.height - 530 - origin.y));
    friendTable->setDelegate(this);
    friendTable->setDirection(ScrollView::Direction::VERTICAL);
    friendTable->ignoreAnchorPointForPosition(false);
    friendTable->setAnchorPoint(Vec2(0.5f, 0));
    friendTable->setPosition(origin + Vec2(320, 205));
    friendTable->setName("friendTable");
    addChild(friendTable);
    friendTable->reloadData();
}

Size FriendsLayer::tableCellSizeForIndex(TableView*, ssize_t) {
    return Size(Director::getInstance()->getVisibleSize().width, 82);
}

ssize_t FriendsLayer::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(friendList.size()); }

// Fills one row for the friend at idx, in a recycled cell where the table has one. An index
// outside friendList gives an empty cell, so the table still gets a valid pointer.
TableViewCell* FriendsLayer::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A recycled cell still holds the pictures and buttons of the row it showed before.
    cell->removeAllChildren();
    if (idx < 0 || static_cast<size_t>(idx) >= friendList.size())
        return cell;
    const FriendsInfo& friendInfo = friendList[static_cast<size_t>(idx)];
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* background = ScreenArt::file("haoyou_bg_4.png");
    background->setPosition(Vec2(visible.width / 2, 41));
    cell->addChild(background);

    Sprite* portrait = createPortraitSprite(friendInfo.avatar, false);
    portrait->setAnchorPoint(Vec2::ZERO);
    bool isCloth = VeyClass::containsValueVector(clothIds, Value(std::to_string(friendInfo.avatar)));
    portrait->setPosition(isCloth ? Vec2(33, 8) : Vec2(30, 5));
    background->addChild(portrait);

    Label* name = Label::createWithSystemFont("昵称：" + friendInfo.nickname, "Arial", 30);
    name->setAnchorPoint(Vec2(0, 0.5f));
    name->setColor(black);
    name->setPosition(Vec2(90, 45));
    background->addChild(name);
    Label* need = Label::createWithSystemFont("需求", "Arial", 24);
    need->setAnchorPoint(Vec2(0, 1));
    need->setColor(black);
    need->setPosition(Vec2(300, 40));
    background->addChild(need);

    // The callbacks need copies: friendInfo refers into friendList, which the next list reply
    // replaces.
    std::string friendUid = friendInfo.uid;
    if (friendInfo.request_item != 0) {
        const std::string file = formatted("goods/icon_%d.jpg", friendInfo.request_item);
        if (Sprite* icon = Sprite::create(file)) {
            MenuItemSprite* item =
                MenuItemSprite::create(icon, nullptr, [this, friendUid](Ref* sender) { sendGift(sender, friendUid); });
            // The tag carries the goods id to sendGift, while the friend's uid travels in the
            // callback. Without a picture for the goods the row gets no gift button.
            item->setTag(friendInfo.request_item);
            item->setScale(0.45f);
            item->runAction(RepeatForever::create(
                Sequence::create(ScaleTo::create(1.0f, 0.55f), ScaleTo::create(1.0f, 0.45f), nullptr)));
            item->setPosition(Vec2(380, 41));
            item->setName("requested");
            Menu* menu = Menu::create(item, nullptr);
            menu->setPosition(Vec2::ZERO);
            background->addChild(menu);
        }
    }
    std::string friendNickname = friendInfo.nickname;
    BoMenuItemSpriteScale* remove =
        button(ScreenArt::file(localised("friends/haoyou_btn_7.png")),
               [this, friendUid, friendNickname](Ref* sender) { deleteFriend(sender, friendUid, friendNickname); });
    remove->setPosition(Vec2(510, 45));
    remove->setName("delete");
    Menu* removeMenu = Menu::create(remove, nullptr);
    removeMenu->setPosition(Vec2::ZERO);
    background->addChild(removeMenu);
    return cell;
}

void FriendsLayer::onNoticeCallBack(Ref*) {
    PopUp popUp = openPopUp(9, localised("friends/haoyou_bg_1.png"));
    popUp.panel->getParent()->setName("noticePanel");
    Size panelSize = popUp.panel->getContentSize();
    popUpButton(popUp, "btn_x.png", Vec2(panelSize.width * 0.97f, panelSize.height * 0.97f), nullptr);
}

void FriendsLayer::deleteFriend(Ref*, const std::string& uid, const std::string& friendNickname) {
    confirm(" 确定要删除好友", friendNickname, "吗？",
            [this, uid] { sendCommand(deleteReply, HttpCommandBody::delFriend(getGameManager()->uid, uid)); });
}

// Asks first and looks into the bag when the player confirms, so an item used up in the meantime
// is noticed. Nothing leaves the bag here; the gift listener removes the item once the server has
// confirmed the gift.
void FriendsLayer::sendGift(Ref* sender, const std::string& uid) {
    auto* icon = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!icon, "FriendsLayer: a requested item without a node");
    int item = icon->getTag();
    confirm(" 确定要向好友赠送一个", goodsTitle(item), "吗？", [this, uid, item] {
        const ValueMap& bag = getPlayer()->forever.bagMap;
        auto owned = bag.find(std::to_string(item));
        if (owned == bag.end() || owned->second.asInt() < 1) {
            getGameManager()->addALertWithStr(this, "没有足够的道具");
            return;
        }
        getGameManager()->getFriendsGiftListener()->sendGift(uid, item);
    });
}

void FriendsLayer::httpResponseCallBack(int msgNumber, HttpResponseObject* response) {
    if (!response)
        return;
    GameManager* manager = getGameManager();
    switch (msgNumber) {
    case startReply:
        // The base class handles the reply first, and the account id is tested after that. While
        // it is still noUid no list is asked for.
        ELayer::httpResponseCallBack(msgNumber, response);
        if (response->success && manager->uid != noUid) {
            reloadOwnPanel();
            refreshList();
        }
        return;
    case requestReply: {
        // Taken out and cleared before the result is looked at, so a refused request also lets the
        // player ask again.
        int asked = requestedItem;
        requestedItem = 0;
        if (!response->success)
            return;
        if (auto* request = dynamic_cast<HttpRequestGiftResponse*>(response))
            manager->request_cd = request->request_cd;
        // The reply names no item: the one asked for is what the own panel shows during the cooldown.
        if (asked != 0)
            manager->request_item = asked;
        manager->addALertWithStr(this, "需求成功");
        updateNeedBtn();
        return;
    }
    case avatarReply:
        if (response->success)
            manager->addALertWithStr(this, "修改成功");
        return;
    case nicknameReply:
        if (response->success) {
            manager->addALertWithStr(this, "修改成功");
            previousNickname.clear();
        } else {
            restorePreviousNickname();
        }
        return;
    case listReply: handleListReply(response); return;
    case addReply:
        if (response->success) {
            manager->addALertWithStr(this, "添加成功");
            refreshList();
        } else {
            manager->addALertWithStr(this, response->msg);
        }
        return;
    case deleteReply:
        if (response->success) {
            manager->addALertWithStr(this, "删除成功");
            refreshList();
        }
        return;
    default: return;
    }
}

// Undoes what was set ahead of a reply that will not come: the waiting request and the new
// nickname.
void FriendsLayer::httpRequestFailed(int msgNumber) {
    if (msgNumber == requestReply)
        requestedItem = 0;
    else if (msgNumber == nicknameReply)
        restorePreviousNickname();
}

// Called by the gift listener once the gift is booked. The fresh list shows what the friend asks
// for now.
void FriendsLayer::giftSent() {
    getGameManager()->addALertWithStr(this, "赠送成功");
    refreshList();
}

int FriendsLayer::getPendingGiftItem() const {
    return GameManager::shareGameManager()->getFriendsGiftListener()->getPendingGiftItem();
}

// Does nothing to the name when previousNickname is empty, which means that no change is waiting.
// Clearing it at the end keeps a second failure from bringing back an old name.
void FriendsLayer::restorePreviousNickname() {
    if (!previousNickname.empty()) {
        getGameManager()->nickname = previousNickname;
        if (nicknameBox)
            nicknameBox->setText(previousNickname);
    }
    previousNickname.clear();
}

void FriendsLayer::handleListReply(HttpResponseObject* response) {
    GameManager* manager = getGameManager();
    auto* list = dynamic_cast<HttpFriendsListResponse*>(response);
    if (!response->success || !list) {
        manager->addALertWithStr(this, response->msg);
        return;
    }
    // The table reads its row count and rows from friendList, so the new list has to be in place
    // before reloadData.
    friendList = list->friends;
    friendTable->reloadData();
    // Without friends there is nobody to ask, so the notice opens and the request button is
    // disabled. A later list with friends goes through updateNeedBtn, which enables the button
    // again unless a cooldown runs.
    if (friendList.empty()) {
        onNoticeCallBack(nullptr);
        requestButton->setEnabled(false);
    } else {
        updateNeedBtn();
    }
}

void FriendsLayer::showReceivedGift(const std::string& giverNickname, int itemId) {
    // One level above the notice, which uses 9: a reply with no friends but with a gift opens
    // both, and the gift then lies on top. The item is already in the bag, so the single button
    // just closes the pop-up.
    PopUp popUp = openPopUp(10, "pop_1.png");
    popUp.panel->getParent()->setName("receivedGift");
    Size panelSize = popUp.panel->getContentSize();
    RichText* text = RichText::create();
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(460, 200));
    text->pushBackElement(RichElementText::create(1, red, 255, giverNickname, "Arial", 26));
    text->pushBackElement(RichElementText::create(2, black, 255, "送了你一个", "Arial", 26));
    text->pushBackElement(RichElementText::create(3, red, 255, goodsTitle(itemId), "Arial", 26));
    text->setPosition(Vec2(panelSize.width * 0.5f, panelSize.height * 0.6f));
    popUp.panel->addChild(text);
    popUpButton(popUp, "btn_sure_s.png", Vec2(panelSize.width * 0.5f, panelSize.height * 0.2f), nullptr);
}
