/*
 * Settles a finished fight and shows the result. Creating the layer already does the accounting:
 * initData stores the stage and stars, and showUI puts experience, goods and level into the
 * player's record before the result is drawn. A win then plays as a chain of action callbacks,
 * stars first and rewards after, that ends by adding the confirm button; a loss shows its tip and
 * the button at once. Confirming a win saves the profile and moves on to the essence gift or
 * LevelUpLayer, for which this layer must be a child of the battle.
 */
#include "battle/SettleMentLayer.h"

#include <string>
#include <vector>

#include "battle/LevelUpLayer.h"
#include "battle/SendLiJHLayer.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Layer.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "story/ChapterDetailsListLayer.h"
#include "ui/ItemSprite.h"
#include "ui/MaskLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// Both tables hold three places, which is why playArm and giftArm stop at three whatever the star
// count or the reward list says.
const Vec2 starSlots[] = {Vec2(208, 512), Vec2(320, 512), Vec2(430, 512)};
const Vec2 rewardPoints[] = {Vec2(128, 280), Vec2(320, 280), Vec2(512, 280)};
constexpr float risePerLayer = 250;

struct FragmentOffer {
    int cloth;
    int fragment;
};

// Clothes whose fragments a win may drop; later ones need more story endings.
std::vector<FragmentOffer> offersFor(int limitPower) {
    // The second offer opens at exactly 60 and the third only above it: 59 gives one offer, 60
    // gives two and 61 gives three.
    std::vector<FragmentOffer> offers{{28, 34}};
    if (limitPower >= 60)
        offers.push_back({32, 35});
    if (limitPower > 60)
        offers.push_back({33, 36});
    return offers;
}

} // namespace

// Creating the layer pays the win, so make it once per fight: a second one for the same stage
// would pay again at the repeat rate. A failed init returns null before anything is paid.
SettleMentLayer* SettleMentLayer::createSettleMentLayer(int worldId, int sectionId, int stageId, int stars) {
    auto* layer = new SettleMentLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->initData(worldId, sectionId, stageId, stars);
    return layer;
}

bool SettleMentLayer::init() {
    if (!ELayer::init())
        return false;
    setName("SettleMentLayer");
    m_gameManager->getGameAudio()->stopBackMusic();
    MaskLayer* mask = MaskLayer::create();
    mask->setPosition(Vec2::ZERO);
    addChild(mask);
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 200));
    dim->setPosition(Vec2::ZERO);
    addChild(dim, -1);
    return true;
}

void SettleMentLayer::initData(int worldId, int sectionId, int stageId, int stars) {
    setIsLevelUp(false);
    setWorldID(worldId);
    setchaptorID(sectionId);
    setstageID(stageId);
    setstarNum(stars);
    showUI();
}

// Each level costs 50 more than the one before, starting at 30, so levels 2, 3 and 4 begin at
// totals of 30, 110 and 240. With 115 the loop takes 30, then 80, is left with 5 against a step of
// 130 and returns 3. Totals below 30 give level 1.
int SettleMentLayer::levelForExperience(int experience) {
    int level = 1;
    int step = 30;
    while (experience >= step) {
        experience -= step;
        step += 50;
        ++level;
    }
    return level;
}

// Returns 0 for no drop. A draw of 80 or more drops nothing; otherwise one fragment is picked
// among the offers whose cloth is not owned and whose stock is under 100. With limitPower 60 and
// cloth 28 owned, fragment 35 is the only candidate left. An empty choice also gives 0, which
// avoids drawing from a range of zero.
int SettleMentLayer::drawFragment() {
    if (Random::shared().below(100) >= 80)
        return 0;
    std::vector<int> eligible;
    for (const FragmentOffer& offer : offersFor(m_player->forever.limitPower.asInt())) {
        bool owned = VeyClass::containsValueVector(m_player->forever.clothesArray, Value(offer.cloth));
        int count = valueAt(m_player->forever.bagMap, std::to_string(offer.fragment)).asInt();
        if (!owned && count < 100)
            eligible.push_back(offer.fragment);
    }
    if (eligible.empty())
        return 0;
    return eligible[static_cast<size_t>(Random::shared().below(static_cast<int>(eligible.size())))];
}

void SettleMentLayer::showUI() {
    if (getstarNum() <= 0) {
        failedUI();
        return;
    }
    const Value& row = valueAt(m_gameManager->fightMap, std::to_string(getstageID()));
    fightInfo = row.getType() == Value::Type::MAP ? row.asValueMap() : ValueMap();
    if (fightInfo.empty())
        log("SettleMentLayer: the fight table has no stage %d; the win pays no experience", getstageID());
    // The order of this list is the order giftArm shows. Gold comes first even when it amounts to
    // 0, then a fragment if one dropped, then the essence on a first clear, so it never exceeds
    // three entries.
    rewards = ValueVector{Value(39)};

    if (int fragment = drawFragment()) {
        rewards.push_back(Value(fragment));
        m_player->addGoods(fragment, 1);
    }

    int experience = valueAt(fightInfo, "experience").asInt();
    boPlayer& record = m_player->player;
    // attackVector holds the stages already won. A first win pays full experience and lists reward
    // 41, which is not added to the goods because onSure turns it into the gift screen. A repeat
    // pays half, rounded down: 45 becomes 22.
    if (!VeyClass::containsValueVector(record.attackVector, Value(getstageID()))) {
        record.attackVector.push_back(Value(getstageID()));
        rewards.push_back(Value(41));
        record.exp = Value(addSaturated(record.exp.asInt(), experience));
    } else {
        record.exp = Value(addSaturated(record.exp.asInt(), experience / 2));
    }

    // One column is read, not a sum over the lower ones: two stars pay star2 alone.
    const std::string goldKey = formatted("star%d", getstarNum());
    const Value& goldCell = valueAt(fightInfo, goldKey);
    if (goldCell.isNull() || goldCell.asString().empty())
        log("SettleMentLayer: stage %d has no gold column %s; the win pays no gold", getstageID(), goldKey.c_str());
    gold = goldCell.asInt();
    m_player->addGoods(39, gold);

    // A stored level above the experience's (an old save, the cheat panel) is kept: levels only rise.
    int level = levelForExperience(record.exp.asInt());
    // Relies on the experience having been added above. One win may raise several levels, and the
    // flag then stands for all of them.
    if (level > record.level.asInt()) {
        setIsLevelUp(true);
        record.level = Value(level);
    }
    m_gameManager->setNumOfStar(getstarNum());
    winUI();
}

void SettleMentLayer::winUI() {
    m_gameManager->getGameAudio()->playEffect(winEffect);
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    winLayer = Layer::create();
    // Title and stars start 250 low on two layers, which playArm raises by the same amount so that
    // they stay aligned.
    winLayer->setPosition(Vec2(0, -risePerLayer));
    addChild(winLayer);
    Sprite* title = ScreenArt::file("settle/fight_win.png");
    title->setPosition(origin + Vec2(320, 752));
    winLayer->addChild(title);

    starLayer = Layer::create();
    starLayer->setPosition(Vec2(0, -risePerLayer));
    addChild(starLayer);
    for (const Vec2& slot : starSlots) {
        Sprite* empty = ScreenArt::frame("fight_star_2.png");
        empty->setPosition(origin + slot);
        starLayer->addChild(empty);
    }
    Sprite* count = ScreenArt::frame(formatted("fight_js_%d.png", getstarNum()));
    count->setPosition(origin + Vec2(320, 444));
    winLayer->addChild(count);
    playArm();
}

// Flies in one star per call and calls itself from that star's last action. starCount grows only
// after the landing, so until then it is the index of the star in flight. With two stars the calls
// see 0, 1 and 2, and the third raises the layers and goes on to the rewards.
void SettleMentLayer::playArm() {
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    if (starCount < getstarNum() && starCount < 3) {
        m_gameManager->getGameAudio()->playEffect(winEffect);
        Sprite* star = ScreenArt::frame("fight_star_1.png");
        star->setName("fight_star_1.png");
        star->setPosition(origin + Vec2(160 + 160.0f * starCount, 812));
        star->setScale(2.0f);
        starLayer->addChild(star);
        star->runAction(Sequence::create(
            Spawn::create(MoveTo::create(0.1f, origin + starSlots[starCount]), ScaleTo::create(0.1f, 1.0f), nullptr),
            CallFunc::create([this] { shake(); }), DelayTime::create(0.2f), CallFunc::create([this] {
                ++starCount;
                playArm();
            }),
            nullptr));
        return;
    }
    starLayer->runAction(MoveBy::create(0.5f, Vec2(0, risePerLayer)));
    winLayer->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(0, risePerLayer)),
                                         CallFunc::create([this] { gitfLayer(); }), nullptr));
}

// The offsets -10, 20 and -10 cancel out, so the layer ends where it began. The 0.08 s this takes
// fits into the 0.2 s wait in playArm, so the shake is over before the next star or the final
// rise.
void SettleMentLayer::shake() {
    starLayer->runAction(Sequence::create(MoveBy::create(0.02f, Vec2(-10, 0)), MoveBy::create(0.04f, Vec2(20, 0)),
                                          MoveBy::create(0.02f, Vec2(-10, 0)), nullptr));
}

void SettleMentLayer::gitfLayer() {
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* panel = ScreenArt::frame("fight_jiesuan_bg.png");
    panel->setPosition(origin + Vec2(320, 268));
    panel->setOpacity(0);
    addChild(panel);
    panel->runAction(Sequence::create(FadeIn::create(0.5f), CallFunc::create([this, origin] {
                                          Sprite* title = ScreenArt::frame("fight_jiangli.png");
                                          title->setPosition(origin + Vec2(320, 364));
                                          addChild(title);
                                          giftArm();
                                      }),
                                      nullptr));
}

// Shows one reward per call, chained like playArm. The button comes after the last one, so the
// player cannot confirm while rewards are still appearing.
void SettleMentLayer::giftArm() {
    if (rewardCount >= static_cast<int>(rewards.size()) || rewardCount >= 3) {
        addSureBtn();
        return;
    }
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    int id = rewards[static_cast<size_t>(rewardCount)].asInt();
    Sprite* unit = getSpriteUnit(id, id == 39 ? gold : 1);
    unit->setPosition(origin + rewardPoints[rewardCount]);
    unit->setOpacity(0);
    addChild(unit);
    unit->runAction(Sequence::create(Spawn::create(ScaleTo::create(0.2f, 1.1f), FadeIn::create(0.2f), nullptr),
                                     ScaleTo::create(0.2f, 1.0f), CallFunc::create([this] {
                                         ++rewardCount;
                                         giftArm();
                                     }),
                                     nullptr));
}

Sprite* SettleMentLayer::getSpriteUnit(int id, int number) {
    Sprite* icon = ScreenArt::file(formatted("goods/icon_%d.jpg", id));
    icon->setName(formatted("reward_%d", id));
    // Passes the icon's opacity on to its mark, so that both fade in together when giftArm starts
    // the icon at 0.
    icon->setCascadeOpacityEnabled(true);
    const char* tag = nullptr;
    if (id == 41)
        tag = "img_jinghua.png";
    else if (id == 39)
        tag = "img_jinbi.png";
    else if (id >= 34 && id <= 36)
        tag = "img_suipian.png";
    if (tag) {
        Sprite* mark = ScreenArt::frame(tag);
        mark->setPosition(Vec2(56, -24));
        icon->addChild(mark);
    }
    ItemSprite::addCountLabel(icon, number, 10);
    return icon;
}

void SettleMentLayer::addSureBtn() {
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    auto* item = MenuItemSprite::create(ScreenArt::frame("btn_sure_m.png"), ScreenArt::frame("btn_sure_m.png"),
                                        [this](Ref* sender) { onSure(sender); });
    item->setName("btn_sure_m.png");
    item->setPosition(origin + Vec2(320, 64));
    Menu* menu = Menu::createWithItem(item);
    menu->setPosition(Vec2::ZERO);
    addChild(menu);
}

void SettleMentLayer::failedUI() {
    m_gameManager->getGameAudio()->playEffect(lossEffect);
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* title = ScreenArt::file("settle/fight_lose.png");
    title->setPosition(origin + Vec2(320, 752));
    addChild(title);
    Sprite* panel = ScreenArt::frame("fight_jiesuan_bg.png");
    panel->setPosition(origin + Vec2(320, 268));
    addChild(panel);
    Sprite* tip = ScreenArt::file("settle/fight_lose_tip.png");
    tip->setPosition(origin + Vec2(320, 268));
    addChild(tip);
    addSureBtn();
}

void SettleMentLayer::onSure(Ref* sender) {
    m_gameManager->getGameAudio()->playEffect(okEffect);
    if (getstarNum() <= 0) {
        m_gameManager->setNeedShowTreat(true);
        Director::getInstance()->replaceScene(ChapterDetailsListLayer::createSceneWithID(getWorldID()));
        return;
    }
    // The win is saved here, so a process ended on the way to the next step keeps it.
    m_player->saveProfile();
    // The next step is attached to the battle, not to this layer. The save has to come before this
    // check, so that a missing parent cannot lose the win.
    Node* battle = getParent();
    QORU_FAIL_IF_VOID(!battle, "SettleMentLayer: the settlement has no battle under it");
    bool essence = VeyClass::containsValueVector(rewards, Value(41));
    if (essence) {
        // The gift takes the level flag along and calls followWin itself after its event, hence
        // the return. The higher z puts it over the settlement, which stays in place.
        if (SendLiJHLayer* gift = SendLiJHLayer::createSendLiJHLayer(getIsLevelUp())) {
            battle->addChild(gift, getLocalZOrder() + 1);
            return;
        }
        log("SettleMentLayer: the essence gift could not be made; the section goes on");
    }
    bool levelRose = !essence && getIsLevelUp();
    if (levelRose)
        setIsLevelUp(false);
    LevelUpLayer::followWin(this, levelRose);
}
