#include "core/GameEntries.h"

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"
#include "screens/Knapsack.h"

using namespace qoru;

namespace {

// The bag, the wardrobe and the album open on the saved game as a continue from the title leaves it: the
// saved story (or a new one when there is none) with the stamina and bath clocks running.
// Modifies: the profile's game record and clocks; saves the profile.
void continueSavedGame() {
    GameManager* manager = GameManager::shareGameManager();
    Player* player = manager->getPlayer();
    if (!player->isGameRecordReady()) {
        if (VeyUserDefault::shared()->hasKey("name"))
            player->loadProfile();
        else
            player->newGameFile();
    }
    if (!manager->getInitedNowPower()) {
        manager->initHotSpringTime();
        manager->initNowPower();
    }
}

void showScene(Scene* scene) {
    Director* director = Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

} // namespace

void registerScreenEntries() {
    EntryRegistry& entries = EntryRegistry::shared();
    entries.add("bag", "bag: the bag of the saved game", [](const std::vector<std::string>&) {
        continueSavedGame();
        showScene(Knapsack::createScene());
        return std::string();
    });
}
