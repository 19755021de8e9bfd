#include "core/GameEntries.h"

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "leisure/GiftMainLayer.h"
#include "leisure/HotSpring.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"
#include "screens/MainLayer.h"
#include "ui/ChoseOnlyMenu.h"

using namespace qoru;

namespace {

// The scene takes the place of the running one, or starts the director when nothing runs yet.
void show(Scene* scene) {
    Director* director = Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

// The game as the hub has it after a continue from the title: the saved story (or a new one when there
// is none) and the stamina and bath clocks running.
// Modifies: the profile's game record and clocks; saves the profile.
void continueGame() {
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

} // namespace

void registerLeisureEntries() {
    EntryRegistry& entries = EntryRegistry::shared();
    entries.add("spring", "", [](const std::vector<std::string>&) {
        continueGame();
        show(HotSpring::createScene());
        return std::string();
    });
    entries.add("gifts", "[TAB]", [](const std::vector<std::string>& args) {
        continueGame();
        Scene* scene = MainLayer::createScene();
        show(scene);
        auto* hub = dynamic_cast<MainLayer*>(scene->getChildByName("MainLayer"));
        if (!hub || !hub->getGiftMainLayer())
            return std::string("no gift centre in the hub");
        hub->onTaskCallBack();
        if (args.empty())
            return std::string();
        GiftMainLayer* gifts = hub->getGiftMainLayer();
        int tab = textToInt(args[0]);
        Node* item = gifts->getTabMenu() ? gifts->getTabMenu()->getChildByTag(tab) : nullptr;
        if (!item)
            return "no gift centre tab " + args[0];
        gifts->onMenuItemCallBack(item);
        return std::string();
    });
}
