#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/TableView.h"
#include "server/FriendsInfo.h"

namespace qoru {
class Label;
class Menu;
class MenuItem;
class Scene;
class Sprite;
} // namespace qoru

class BoMenuItemSpriteScale;

// The friends screen: the own panel (avatar, level, uid, nickname, the item request with its cooldown), the
// friend table with the items friends ask for, and the invite-code box. Everything the player does here is a
// command to the game server; the account data live in the game manager's memory, and only the goods of
// gifts reach the saved profile. The gifts' replies are taken by FriendsGiftListener, which tells the screen.
class FriendsLayer : public ELayer,
                     public gameObject,
                     public qoru::TableViewDataSource,
                     public qoru::TableViewDelegate,
                     public qoru::EditBoxDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(FriendsLayer)
    ~FriendsLayer() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The item picker's choice: asks for confirmation, then sends the request.
    void askForGift(int goodsId);
    // Brings the request button, its gray icon and the cooldown label in line with the game manager.
    void updateNeedBtn();
    void scheduleRequestCDTime(float dt);
    // An avatar id's picture: a cloth id shows the princess in it, 100 an empty slot, any other id a portrait.
    qoru::Sprite* createPortraitSprite(int avatarId, bool large);
    void initSelfMessage();
    void initFriendMessage();

    void onPortraitCallBack(qoru::Ref* sender);
    void onChangePortraitCallBack(qoru::Ref* sender);
    void onNeedCallBack(qoru::Ref* sender);
    void onNoticeCallBack(qoru::Ref* sender);
    void deleteFriend(qoru::Ref* sender, const std::string& uid, const std::string& friendNickname);
    void sendGift(qoru::Ref* sender, const std::string& uid);

    // Modifies: the game manager's account fields; a successful request also remembers the item asked for.
    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override;
    // A request without a reply frees the way for the next one; a nickname change without one is undone.
    // Modifies: the game manager's nickname.
    void httpRequestFailed(int msgNumber) override;
    // The gift listener's news: a gift went out and was paid for; a friend's gift went into the bag.
    void giftSent();
    void showReceivedGift(const std::string& giverNickname, int itemId);

    qoru::Size tableCellSizeForIndex(qoru::TableView* table, ssize_t idx) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}

    void editBoxTextChanged(qoru::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(qoru::EditBox* editBox) override;

    // The avatar choices for a profile: the current cloth, then every person with an unlocked picture in the
    // ending-event table (person 1 aside) in ascending order, padded with empty slots (100) to 15.
    static std::vector<int> avatarChoicesFor(const qoru::ValueMap& endEvents, const qoru::ValueVector& photoEvents,
                                             int clothId);
    // The cooldown as the label shows it: hours and minutes.
    static std::string cooldownText(int seconds);
    // The goods table's title of an id, empty for an id without a row.
    static std::string goodsTitle(int goodsId);

    const std::vector<FriendsInfo>& getFriendList() const { return friendList; }
    const std::vector<int>& getAvatarChoices() const { return avatarChoices; }
    int getPendingGiftItem() const;

    static constexpr int sceneTagOfFriends = 6;
    static constexpr int emptySlot = 100;
    static constexpr int avatarSlots = 15;
    static constexpr int clickEffect = 18;
    static constexpr const char* noUid = "888888";

private:
    FriendsLayer() = default;

    // The pop-up frame every pop-up of the screen shares: a swallowing layer at z with the panel at the centre,
    // popping in. The buttons go into the menu returned; each closes the pop-up, which takes no tap while it
    // closes.
    struct PopUp {
        qoru::Node* panel = nullptr;
        qoru::Menu* menu = nullptr;
    };
    PopUp openPopUp(int z, const std::string& panelImage);
    // A frame button on the pop-up's menu: plays the click, closes the pop-up and then runs the action.
    qoru::MenuItem* popUpButton(const PopUp& popUp, const std::string& frame, const qoru::Vec2& position,
                                std::function<void()> action);
    static void closePopUp(qoru::Menu* menu);
    // A confirmation of three rich-text pieces (black, red, black) with OK and cancel.
    void confirm(const std::string& before, const std::string& highlighted, const std::string& after,
                 std::function<void()> onConfirm);

    void buildAvatarChoices();
    void sendCommand(int msgNumber, const std::string& body);
    void refreshList();
    void onAddClicked();
    void handleListReply(HttpResponseObject* response);
    void reloadOwnPanel();
    void leaveGiftListener();
    void restorePreviousNickname();

    qoru::TableView* friendTable = nullptr;
    qoru::EditBox* nicknameBox = nullptr;
    qoru::EditBox* inviteCodeBox = nullptr;
    qoru::MenuItem* ownAvatarItem = nullptr;
    BoMenuItemSpriteScale* requestButton = nullptr;
    qoru::Label* cooldownLabel = nullptr;
    qoru::Label* uidLabel = nullptr;
    qoru::Sprite* grayRequestIcon = nullptr;
    qoru::Node* ownPanel = nullptr;
    qoru::ValueVector clothIds;
    std::vector<int> avatarChoices;
    std::vector<FriendsInfo> friendList;
    // The goods id of the one request that waits for its reply; 0 while none does.
    int requestedItem = 0;
    // The nickname before the change that waits for its reply, put back when the change fails.
    std::string previousNickname;
};
