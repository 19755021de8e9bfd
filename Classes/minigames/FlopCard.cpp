/*
 * The card is a sprite with two children, face and back, which are found again by tag whenever
 * they are needed. Creation shows the back alone; openCard flips the state at once and then
 * animates the change in two half turns, one side leaving before the other arrives. setCardType
 * needs an initialised card, since it hangs the icon and title on the face, where they turn and
 * hide with it.
 */
#include "minigames/FlopCard.h"

#include <string>

#include "core/GameManager.h"
#include "minigames/SmallGames.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Label.h"
#include "platform/engine/OrbitCamera.h"
#include "ui/ScreenArt.h"

using namespace qoru;

FlopCard* FlopCard::create(Sprite* face, Sprite* back, float flipTime) {
    auto* card = new FlopCard();
    if (!card->init(face, back, flipTime)) {
        delete card;
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool FlopCard::init(Sprite* face, Sprite* back, float flipTime) {
    QORU_FAIL_IF(!face || !back, false, "FlopCard: a card needs a face and a back");
    if (!Sprite::init())
        return false;
    this->flipTime = flipTime;
    isOpen = false;
    face->setPosition(Vec2::ZERO);
    face->setVisible(false);
    addChild(face, 0, faceTag);
    back->setPosition(Vec2::ZERO);
    addChild(back, 0, backTag);
    return true;
}

bool FlopCard::openCard() {
    Node* face = getChildByTag(faceTag);
    Node* back = getChildByTag(backTag);
    isOpen = !isOpen;
    Node* outgoing = isOpen ? back : face;
    Node* incoming = isOpen ? face : back;
    // With a flip time of 0.5 the outgoing side turns from 0 to 90 degrees in 0.25 seconds and
    // hides edge-on; the incoming side waits those 0.25 seconds, shows at 270 and turns on to 360.
    // Actions left from an earlier flip are stopped first, or a late Hide could blank the side now
    // arriving.
    float half = flipTime / 2;
    outgoing->stopAllActions();
    incoming->stopAllActions();
    outgoing->runAction(Sequence::create(OrbitCamera::create(half, 1, 0, 0, 90, 0, 0), Hide::create(),
                                         DelayTime::create(half), nullptr));
    incoming->runAction(Sequence::create(DelayTime::create(half), Show::create(),
                                         OrbitCamera::create(half, 1, 0, 270, 90, 0, 0), nullptr));
    return isOpen;
}

void FlopCard::setCardType(int goodsId) {
    cardType = goodsId;
    Node* face = getChildByTag(faceTag);
    QORU_FAIL_IF_VOID(!face, "FlopCard: no face to dress");
    Sprite* icon = ScreenArt::file("goods/icon_" + std::to_string(goodsId) + ".jpg");
    icon->setPosition(Vec2(72, 100));
    face->addChild(icon);
    // Goods without a map row in the reward table get an empty title.
    const Value& row = valueAt(GameManager::shareGameManager()->rewardMap, std::to_string(goodsId));
    std::string title = row.getType() == Value::Type::MAP ? valueAt(row.asValueMap(), "title").asString() : "";
    Label* label = Label::createWithSystemFont(title, "Helvetica-Bold", 20);
    label->setColor(Color3B::WHITE);
    label->setPosition(Vec2(72, 26));
    face->addChild(label);
}
