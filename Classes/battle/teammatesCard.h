#pragma once

#include <string>

#include "core/gameObject.h"
#include "platform/engine/Sprite.h"

namespace qoru {
class Node;
class ProgressTimer;
} // namespace qoru

// A companion on the battle field: the card frame with the portrait, the hit-point bar and up to four beans,
// the battle stats read from the companion's record, and the hit feedback. Every hit is written back into
// the stored record (not saved). While the guide runs the card takes its tutorial form.
class teammatesCard : public qoru::Sprite, public gameObject {
public:
    // Autoreleased; null when the sprite cannot be made.
    static teammatesCard* create(int id);
    using qoru::Sprite::init;
    virtual bool init(int id);
    ~teammatesCard() override;

    virtual int getteammatesId() const { return teammatesId; }
    virtual void setteammatesId(int value) { teammatesId = value; }
    virtual int getteammatessLevel() const { return teammatessLevel; }
    virtual void setteammatessLevel(int value) { teammatessLevel = value; }
    virtual const std::string& getteammatesName() const { return teammatesName; }
    virtual void setteammatesName(const std::string& value) { teammatesName = value; }
    virtual int getteammatesHp() const { return teammatesHp; }
    virtual void setteammatesHp(int value) { teammatesHp = value; }
    virtual int getteammatesMaxHp() const { return teammatesMaxHp; }
    virtual void setteammatesMaxHp(int value) { teammatesMaxHp = value; }
    virtual float getteammatesAttack() const { return teammatesAttack; }
    virtual void setteammatesAttack(float value) { teammatesAttack = value; }
    virtual float getteammatesDefense() const { return teammatesDefense; }
    virtual void setteammatesDefense(float value) { teammatesDefense = value; }
    virtual int getteammatesCrit() const { return teammatesCrit; }
    virtual void setteammatesCrit(int value) { teammatesCrit = value; }
    virtual int getisdeath() const { return isdeath; }
    virtual void setisdeath(int value) { isdeath = value; }
    virtual int getteammatesBean() const { return teammatesBean; }
    virtual void setteammatesBean(int value) { teammatesBean = value; }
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

    // Changes the beans by n (a gain is ignored at four) and pops in the icons that are new.
    void addBean(int n);
    // The companion starts an attack: one bean more.
    void starAttack();
    // The red flash of a hit, on the normal clock.
    void underAttack();
    // Takes the hit: hit points (kept at 0 or more), the stored record, the bar, the damage number and, at 0,
    // the fallen look. True when the companion falls.
    // Modifies: the companion's stored "hp" and "death" (outside the guide).
    bool underAttackRH(int damage);

    // The share of the bar for the hit points, 0 when the record has no maximum.
    static float barPercent(int hp, int maxHp);
    // The bar's picture at a share: low below 50, middle below 80, else high.
    static std::string fillFor(float percent);
    // The picture of a companion card's first fill: high above 79, else as above.
    static std::string startFillFor(float percent);

    static constexpr int filledBeanTag = 100;
    static constexpr int emptyBeanTag = 200;
    static constexpr int maxBeans = 4;

    qoru::ProgressTimer* getHpBar() const { return hpBar; }

private:
    teammatesCard() = default;
    void showFallenLook();

    int teammatesId = 0;
    int teammatessLevel = 0;
    std::string teammatesName;
    int teammatesHp = 0;
    int teammatesMaxHp = 0;
    float teammatesAttack = 0;
    float teammatesDefense = 0;
    int teammatesCrit = 0;
    int isdeath = 0;
    int teammatesBean = 0;
    int normalAttackAni = 0;
    int critAttackAni = 0;
    int normalFlyAni = 0;
    int critFlyAni = 0;
    int normalAttackMusic = 0;
    int critAttackmusic = 0;
    int normalFlymusic = 0;
    int critFlymusic = 0;
    qoru::ProgressTimer* hpBar = nullptr;
    qoru::Sprite* redFlash = nullptr;
    qoru::Sprite* hpBarBg = nullptr;
    qoru::Sprite* portrait = nullptr;
};
