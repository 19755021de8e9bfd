#include "battle/FriendCardObj.h"

#include <cstdio>
#include <string>

#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/engine/Label.h"
#include "platform/engine/ProgressTimer.h"

using namespace qoru;

namespace {

std::string portraitOf(int id, int kind) {
    char text[64];
    std::snprintf(text, sizeof text, "portrait/fightportrait_%d_%d.png", id, kind);
    return text;
}

} // namespace

FriendCardObj* FriendCardObj::createWithFlag(const Value& id) {
    auto* card = new FriendCardObj();
    if (!card->init(id)) {
        delete card;
        return nullptr;
    }
    card->autorelease();
    return card;
}

bool FriendCardObj::init(const Value& companion) {
    if (!Sprite::initWithFile(portraitOf(companion.asInt(), 1)))
        return false;
    id = companion;
    ValueMap record = m_player->getteammateWithId(companion.asString());

    Sprite* barBackground = Sprite::create("WhackAMole/treat_s_bg.png");
    if (!barBackground)
        barBackground = Sprite::create();
    barBackground->setPosition(Vec2(75, 24));
    addChild(barBackground, 0);

    int hp = valueAt(record, "hp").asInt();
    int maxHp = valueAt(record, "maxHp").asInt();
    hpPercent = maxHp == 0 ? 0 : hp * 100 / maxHp;
    fill = hpPercent < 50   ? "WhackAMole/treat_s_1.png"
           : hpPercent < 80 ? "WhackAMole/treat_s_2.png"
                            : "WhackAMole/treat_s_3.png";
    Sprite* fillSprite = Sprite::create(fill);
    if (!fillSprite)
        fillSprite = Sprite::create();
    ProgressTimer* bar = ProgressTimer::create(fillSprite);
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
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
    if (mark) {
        mark->removeFromParent();
        mark = nullptr;
    }
    const char* markFile = nullptr;
    if (status == objStatusFree) {
        VeyClass::setDisplayFrame(this, portraitOf(id.asInt(), 1));
    } else if (status == objStatusFallen) {
        VeyClass::setDisplayFrame(this, portraitOf(id.asInt(), 2));
        markFile = "companion/mark_hurt.png";
    } else if (status == objStatusInSlot) {
        VeyClass::setDisplayFrame(this, portraitOf(id.asInt(), 1));
        markFile = "companion/mark_pick.png";
    }
    if (!markFile)
        return;
    mark = Sprite::create(VeyClass::LocalLanguages(markFile));
    if (!mark)
        mark = Sprite::create();
    mark->setPosition(Vec2(72, 48));
    mark->setScale(0.75f);
    addChild(mark, 0);
}
