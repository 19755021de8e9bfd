/*
 * Keeps the game manager's account data in step with the server's start reply, from whichever
 * screen is alive. init registers the layer with the message factory and the destructor takes the
 * registration back, so the two must stay paired on the same number.
 */
#include "core/ELayer.h"

#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "server/HttpMessageFactory.h"
#include "server/HttpStartResponse.h"

bool ELayer::init() {
    // A failed base initialisation returns before the layer is registered.
    if (!Layer::init())
        return false;
    HttpMessageFactory::getInstance()->regiseterHttpResponse(startReply, this);
    return true;
}

ELayer::~ELayer() { HttpMessageFactory::getInstance()->unRegisterHttpResponse(startReply, this); }

void ELayer::httpResponseCallBack(int msgNumber, HttpResponseObject* response) {
    if (!response || msgNumber != startReply)
        return;
    // The number alone does not prove the type; a response of another class gives null here and is
    // dropped.
    auto* start = dynamic_cast<HttpStartResponse*>(response);
    if (!start)
        return;
    // Without a uid the reply names no account; the one the game knows stays, with all its data.
    QORU_FAIL_IF_VOID(start->uid.empty(), "ELayer: a start reply without a uid; the known account stays");
    GameManager* manager = GameManager::shareGameManager();
    manager->uid = start->uid;
    manager->nickname = start->nickname;
    manager->affiliate_num = start->affiliate_num;
    manager->referer = start->referer;
    manager->avatar = start->avatar;
    manager->request_cd = start->request_cd;
    manager->send_gift_today = start->send_gift_today;
    manager->request_item = start->request_item;
    manager->invite_c01 = start->invite_c01;
}
