/*
 * Builds a companion's portrait card for the lineup and redraws it as its status changes. The
 * record is read once, in init, so later changes to hp or level do not reach a card that exists.
 * setStatus stores the status and calls updateShow, which swaps the portrait and replaces the
 * mark.
 */
#include "battle/FriendCardObj.h"

#include <string>

#include "battle/BattleArt.h"
#include "battle/teammatesCard.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/engine/Label.h"
#include "platform/engine/ProgressTimer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

std::string portraitOf(int id, int kind) { return formatted("portrait/fightportrait_%d_%d.png", id, kind); }

} // namespace

FriendCardObj* FriendCardObj::createWithFlag(const Value& id) {
    auto* card = new FriendCardObj();
    // Until autorelease the card belongs to this function, so a failed init deletes it directly.
    if (!card->init(id)) {
        delete card;
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool FriendCardObj::init(const Value& companion) {
    // The portrait is the one thing that can fail here, and it is tried before any child is added.
    if (!Sprite::initWithFile(portraitOf(companion.asInt(), 1)))
        return false;
    id = companion;
    ValueMap record = m_player->getteammateWithId(companion.asString());

    Sprite* barBackground = ScreenArt::file("WhackAMole/treat_s_bg.png");
    barBackground->setPosition(Vec2(75, 24));
    addChild(barBackground, 0);

    int hp = valueAt(record, "hp").asInt();
    int maxHp = valueAt(record, "maxHp").asInt();
    // The product is taken in 64 bits, so a large hp does not overflow, and the division drops the
    // fraction: 50 of 150 gives 33. A maximum of 0 gives 0 instead of dividing by it.
    hpPercent = maxHp == 0 ? 0 : clampToInt(int64_t(hp) * 100 / maxHp);
    fill = teammatesCard::fillFor(static_cast<float>(hpPercent));
    ProgressTimer* bar = battleArt::bar(fill);
    bar->setPosition(Vec2(75, 24));
    bar->setPercentage(static_cast<float>(hpPercent));
    addChild(bar, 1);

    Label* level = Label::createWithSystemFont("等级 " + std::to_string(valueAt(record, "level").asInt()), "Arial", 30);
    level->setTextColor(Color4B::BLACK);
    level->setAnchorPoint(Vec2(0, 0.5f));
    level->setPosition(Vec2(25, 50));
    addChild(level, 0);
    return true;
}

void FriendCardObj::setStatus(objStatus value) {
    status = value;
    updateShow();
}

void FriendCardObj::updateShow() {
    // The old mark goes first, so repeated calls never stack marks. The pointer is cleared because
    // the child list, not this field, keeps the mark alive.
    if (mark) {
        mark->removeFromParent();
        mark = nullptr;
    }
    const char* markFile = nullptr;
    if (status == objStatusFree) {
        VeyClass::setDisplayFrame(this, portraitOf(id.asInt(), 1));
    } else if (status == objStatusFallen) {
        // The fallen status uses portrait kind 2; the other two use kind 1, which also undoes an
        // earlier fall.
        VeyClass::setDisplayFrame(this, portraitOf(id.asInt(), 2));
        markFile = "companion/mark_hurt.png";
    } else if (status == objStatusInSlot) {
        VeyClass::setDisplayFrame(this, portraitOf(id.asInt(), 1));
        markFile = "companion/mark_pick.png";
    }
    if (!markFile)
        return;
    mark = ScreenArt::file(VeyClass::LocalLanguages(markFile));
    mark->setPosition(Vec2(72, 48));
    mark->setScale(0.75f);
    addChild(mark, 0);
}
