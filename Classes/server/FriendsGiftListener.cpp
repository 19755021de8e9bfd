/*
 * Keeps one sent gift open at a time and books its outcome when the reply comes. sendGift records
 * the goods id in pendingItem_ and posts the command; the reply or a failure sets it back to 0,
 * which lets the next gift go. List replies come in by the same callback and can put a received
 * gift into the bag. The bag is changed and saved before the screen is told, so the result does
 * not depend on a screen being there.
 */
#include "server/FriendsGiftListener.h"

#include "core/GameManager.h"
#include "core/Player.h"
#include "platform/base/Log.h"
#include "server/FriendsLayer.h"
#include "server/HttpCommandBody.h"
#include "server/HttpFriendsListResponse.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpServer.h"

FriendsGiftListener::FriendsGiftListener() {
    HttpMessageFactory* factory = HttpMessageFactory::getInstance();
    factory->regiseterHttpResponse(listReply, this);
    factory->regiseterHttpResponse(sendReply, this);
}

bool FriendsGiftListener::sendGift(const std::string& friendUid, int itemId) {
    QORU_FAIL_IF(pendingItem_ != 0, false,
                 "FriendsGiftListener: a gift of goods %d still waits for its reply; goods %d is not sent",
                 pendingItem_, itemId);
    // Set before the send: a command that cannot be sent reports its failure at once.
    pendingItem_ = itemId;
    const std::string& uid = GameManager::shareGameManager()->uid;
    HttpServer::getInstance()->sendHttpRequestByPost(sendReply, HttpCommandBody::sendGift(uid, friendUid, itemId), 60);
    return true;
}

void FriendsGiftListener::httpResponseCallBack(int msgNumber, HttpResponseObject* response) {
    if (!response)
        return;
    if (msgNumber == sendReply)
        takeSendReply(response);
    else if (msgNumber == listReply)
        takeListGift(response);
}

void FriendsGiftListener::httpRequestFailed(int msgNumber) {
    if (msgNumber == sendReply)
        pendingItem_ = 0;
}

// The pending id is taken and cleared before the outcome is read, so a refused gift also frees the
// way and a repeated reply finds 0 and pays nothing. With goods 14 pending, a success adds one of
// goods 38 and removes one of goods 14.
void FriendsGiftListener::takeSendReply(HttpResponseObject* response) {
    int sent = pendingItem_;
    pendingItem_ = 0;
    if (!response->success)
        return;
    QORU_FAIL_IF_VOID(sent == 0, "FriendsGiftListener: a gift reply came with no gift waiting; nothing changes");
    Player* player = GameManager::shareGameManager()->getPlayer();
    player->addGoods(diamondGoods, 1);
    player->removeGoods(sent, 1);
    player->saveProfile();
    if (screen_)
        screen_->giftSent();
    else
        qoru::log("FriendsGiftListener: the gift of goods %d was confirmed after the friends screen closed", sent);
}

// Grants the first gift of the reply, one piece of it. A failed reply, one of another type or one
// without gifts leaves the bag as it is.
void FriendsGiftListener::takeListGift(HttpResponseObject* response) {
    auto* list = dynamic_cast<HttpFriendsListResponse*>(response);
    if (!list || !list->success || list->gifts.empty())
        return;
    const GiftInfo& gift = list->gifts.front();
    GameManager* manager = GameManager::shareGameManager();
    // The id comes from the server: only goods the game knows reach the bag.
    if (manager->rewardMap.count(std::to_string(gift.item_id)) == 0) {
        qoru::log("FriendsGiftListener: a gift of unknown goods %d from %s is not granted", gift.item_id,
                  gift.uid.c_str());
        return;
    }
    Player* player = manager->getPlayer();
    player->addGoods(gift.item_id, 1);
    player->saveProfile();
    if (screen_)
        screen_->showReceivedGift(gift.nickname, gift.item_id);
    else
        qoru::log("FriendsGiftListener: goods %d from %s went into the bag after the friends screen closed",
                  gift.item_id, gift.uid.c_str());
}
