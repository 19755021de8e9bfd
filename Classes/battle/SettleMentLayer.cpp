#include "battle/SettleMentLayer.h"

#include <string>

#include "core/GameManager.h"
#include "platform/base/Ref.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "story/ChapterDetailsListLayer.h"

using namespace qoru;

SettleMentLayer* SettleMentLayer::createSettleMentLayer(int worldId, int sectionId, int stageId, int stars) {
    SettleMentLayer* layer = createStandIn<SettleMentLayer>(
        "SettleMentLayer", [](StandInLayer* self) { static_cast<SettleMentLayer*>(self)->finish(); });
    if (!layer)
        return nullptr;
    layer->worldID = worldId;
    layer->chaptorID = sectionId;
    layer->stageID = stageId;
    layer->starNum = stars;
    Size size = Director::getInstance()->getVisibleSize();
    Label* result = Label::createWithSystemFont("stars " + std::to_string(stars), "Arial", 32);
    result->setPosition(Vec2(size.width / 2, size.height / 2));
    layer->addChild(result);
    return layer;
}

void SettleMentLayer::finish() {
    GameManager* manager = GameManager::shareGameManager();
    if (starNum > 0) {
        manager->setNumOfStar(starNum);
        // Held, as the battle going takes this layer with it.
        RefGuard<SettleMentLayer> self(this);
        post("attackOver");
        if (Node* battle = getParent())
            battle->removeFromParentAndCleanup(true);
        return;
    }
    manager->setNeedShowTreat(true);
    Director::getInstance()->replaceScene(ChapterDetailsListLayer::createSceneWithID(worldID));
}
