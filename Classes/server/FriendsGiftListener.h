#pragma once

#include <string>

#include "server/HttpResponseCallBackInterface.h"

class FriendsLayer;

// Takes the replies that move goods between friends: the outcome of a gift sent to a friend, which pays the
// giver, and the gift that a friend list brings, which goes into the bag. It outlives the friends screen, so a
// reply that comes after the player has left still counts, and only once; while a friends screen lives it is
// told, and shows the outcome. The game manager holds it (GameManager::getFriendsGiftListener).
class FriendsGiftListener : public HttpResponseCallBackInterface {
public:
    // Listens for the list and send replies from the start.
    FriendsGiftListener();

    // The friends screen to tell of each outcome; null while there is none.
    void setScreen(FriendsLayer* screen) { screen_ = screen; }
    FriendsLayer* getScreen() const { return screen_; }

    // Sends one of the item to the friend unless a gift still waits for its reply, so that each reply pays for
    // the item it was sent with; false, with a log line, when nothing is sent.
    bool sendGift(const std::string& friendUid, int itemId);
    // The goods id of the gift that waits for its reply; 0 while none does.
    int getPendingGiftItem() const { return pendingItem_; }

    // Modifies: the bag and the diamonds, saved.
    void httpResponseCallBack(int msgNumber, HttpResponseObject* response) override;
    // A gift without a reply costs nothing and frees the way for the next one.
    void httpRequestFailed(int msgNumber) override;

    static constexpr int listReply = 100003;
    static constexpr int sendReply = 100006;
    // What a giver is paid: one diamond.
    static constexpr int diamondGoods = 38;

private:
    void takeSendReply(HttpResponseObject* response);
    void takeListGift(HttpResponseObject* response);

    FriendsLayer* screen_ = nullptr;
    int pendingItem_ = 0;
};
