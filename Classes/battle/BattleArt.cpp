/*
 * Builds the small pieces that battle screens share: fill bars, floating damage numbers, particle
 * effects and action sequences. Nothing is kept here between calls. showDamage passes its label
 * through onBattleClock, which takes its managers from the game manager, so the number moves with
 * the battle rather than with the rest of the screen.
 */
#include "battle/BattleArt.h"

#include "core/GameManager.h"
#include "platform/base/Format.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace battleArt {

ProgressTimer* bar(const std::string& file) {
    ProgressTimer* timer = ProgressTimer::create(ScreenArt::file(file));
    timer->setType(ProgressTimer::Type::BAR);
    timer->setMidpoint(Vec2(0, 0.5f));
    // Only the width changes, outward from the midpoint at x 0: at 50 percent the left half of the
    // picture shows at full height.
    timer->setBarChangeRate(Vec2(1, 0));
    return timer;
}

void showDamage(Node* card, int damage, const Vec2& position, const Vec2& anchor, int z) {
    const std::string text = formatted(":%d", damage);
    // The strip starts at '0' with cells of 28 by 40, and ':' follows '9' in ASCII, so the leading
    // ':' draws the eleventh cell.
    LabelAtlas* number = LabelAtlas::create(text, "num_r40.png", 28, 40, '0');
    number->setAnchorPoint(anchor);
    number->setPosition(position);
    number->setOpacity(0);
    // Comes before runAction, so that the sequence is handed to the battle's action manager.
    onBattleClock(number);
    card->addChild(number, z);
    number->runAction(Sequence::create(
        Spawn::create(FadeIn::create(0.2f), MoveBy::create(0.4f, Vec2(0, 30)), ScaleTo::create(0.4f, 1.2f), nullptr),
        FadeOut::create(0.4f), RemoveSelf::create(), nullptr));
}

void onBattleClock(Node* node) {
    GameManager* manager = GameManager::shareGameManager();
    node->setActionManager(manager->getBattleActionManager());
    // A particle system advances through scheduled updates, not actions, so the action manager
    // alone would leave it on the ordinary clock.
    if (dynamic_cast<ParticleSystem*>(node))
        node->setScheduler(manager->getBattleScheduler());
}

Node* particle(const std::string& plist) {
    ParticleSystemQuad* effect = ParticleSystemQuad::create(plist);
    if (effect)
        effect->setAutoRemoveOnFinish(true);
    return effect;
}

Sequence* steps(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> made;
    // Nulls are dropped with the order kept: {move, null, fade} becomes {move, fade}.
    for (FiniteTimeAction* action : actions)
        if (action)
            made.push_back(action);
    return Sequence::create(made);
}

} // namespace battleArt
