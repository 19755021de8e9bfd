#include "core/GameEntries.h"

#include "leisure/TreasureLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"

using namespace qoru;

void registerLeisureEntries() {
    EntryRegistry::shared().add("treasure", "", [](const std::vector<std::string>&) -> std::string {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene)
            return "no screen to open the chests on";
        TreasureLayer* chests = TreasureLayer::createTreasureLayer();
        if (!chests)
            return "the chests could not be made";
        scene->addChild(chests, 100);
        return "";
    });
}
