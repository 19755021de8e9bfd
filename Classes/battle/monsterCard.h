#pragma once

#include <string>

#include "core/gameObject.h"
#include "platform/engine/Sprite.h"

namespace qoru {
class ProgressTimer;
} // namespace qoru

// A monster on the battle field: its portrait with a hit-point bar above it, the stats of its row of the
// monster table (hit points doubled, attack times 1.6, defence doubled) and the hit feedback. A monster
// brought to 0 hit points removes itself once its bar has drained.
class monsterCard : public qoru::Sprite, public gameObject {
public:
    // Autoreleased; null, with a log line, when the monster table has no row for the id.
    static monsterCard* create(int id);
    using qoru::Sprite::init;
    virtual bool init(int id);

    virtual int getMonsterId() const { return MonsterId; }
    virtual void setMonsterId(int value) { MonsterId = value; }
    virtual const std::string& getMonsterName() const { return MonsterName; }
    virtual void setMonsterName(const std::string& value) { MonsterName = value; }
    virtual int getMonsterHp() const { return MonsterHp; }
    virtual void setMonsterHp(int value) { MonsterHp = value; }
    virtual int getMonsterMaxHp() const { return MonsterMaxHp; }
    virtual void setMonsterMaxHp(int value) { MonsterMaxHp = value; }
    virtual float getMonsterAttack() const { return MonsterAttack; }
    virtual void setMonsterAttack(float value) { MonsterAttack = value; }
    virtual float getMonsterDefense() const { return MonsterDefense; }
    virtual void setMonsterDefense(float value) { MonsterDefense = value; }
    virtual float getMonsterCrit() const { return MonsterCrit; }
    virtual void setMonsterCrit(float value) { MonsterCrit = value; }
    virtual int getnormalAttackAni() const { return normalAttackAni; }
    virtual void setnormalAttackAni(int value) { normalAttackAni = value; }
    virtual int getcritAttackAni() const { return critAttackAni; }
    virtual void setcritAttackAni(int value) { critAttackAni = value; }
    virtual int getnormalFlyAni() const { return normalFlyAni; }
    virtual void setnormalFlyAni(int value) { normalFlyAni = value; }
    virtual int getcritFlyAni() const { return critFlyAni; }
    virtual void setcritFlyAni(int value) { critFlyAni = value; }
    virtual int getnoramlAttackMusic() const { return normalAttackMusic; }
    virtual void setnoramlAttackMusic(int value) { normalAttackMusic = value; }
    virtual int getcritAttackmusic() const { return critAttackmusic; }
    virtual void setcritAttackmusic(int value) { critAttackmusic = value; }
    virtual int getnormalFlymusic() const { return normalFlymusic; }
    virtual void setnormalFlymusic(int value) { normalFlymusic = value; }
    virtual int getcritFlymusic() const { return critFlymusic; }
    virtual void setcritFlymusic(int value) { critFlymusic = value; }

    // Takes the hit on the battle clock: a skew and a hop, the hit points (not kept at 0), the bar and the
    // damage number; at 0 or below the card leaves the field 0.3 s later. True when the monster falls.
    bool underAttackRH(int damage);

    qoru::ProgressTimer* getHpBar() const { return hpBar; }

private:
    monsterCard() = default;

    int MonsterId = 0;
    std::string MonsterName;
    int MonsterHp = 0;
    int MonsterMaxHp = 0;
    float MonsterAttack = 0;
    float MonsterDefense = 0;
    float MonsterCrit = 0;
    int normalAttackAni = 0;
    int critAttackAni = 0;
    int normalFlyAni = 0;
    int critFlyAni = 0;
    int normalAttackMusic = 0;
    int critAttackmusic = 0;
    int normalFlymusic = 0;
    int critFlymusic = 0;
    qoru::ProgressTimer* hpBar = nullptr;
};
