/*
 * Registers named entries that each open one screen directly. An entry is a function that takes
 * text arguments, builds its scene, makes it the running one and returns a string: a message when
 * it cannot open the screen, otherwise an empty one. Screens that need a game in progress go
 * through addSavedGameEntry, while the title and the naming screen are added to the registry
 * directly. Pop-ups such as the settings are put on their host screen before that screen replaces
 * the running scene.
 */
#include "core/GameEntries.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/Player.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"
#include "screens/CompanionDetailsLayer.h"
#include "screens/CompanionList.h"
#include "screens/Knapsack.h"
#include "screens/MainLayer.h"
#include "screens/SetLayer.h"
#include "screens/SetName.h"
#include "screens/StartGame.h"
#include "story/EventLayer.h"

using namespace qoru;

void registerScreenEntries() {
    // The event layer gets a function instead of a scene, so a naming screen is built only when a
    // story asks for one.
    EventLayer::setNamingScene([](bool withIntro) { return SetName::createScene(withIntro); });
    EntryRegistry& entries = EntryRegistry::shared();
    entries.add("title", "[animated]", [](const std::vector<std::string>& arguments) {
        Director::getInstance()->replaceScene(StartGame::createScene(hasEntryFlag(arguments, "animated")));
        return std::string();
    });
    // The game in memory (a new game on its guided road), else the saved one.
    addSavedGameEntry("hub", "[guide]", [](const std::vector<std::string>& arguments) {
        GameManager::shareGameManager()->setisGuide(hasEntryFlag(arguments, "guide"));
        Director::getInstance()->replaceScene(MainLayer::createScene());
        return std::string();
    });
    entries.add("naming", "[intro] [guide]", [](const std::vector<std::string>& arguments) {
        GameManager* manager = GameManager::shareGameManager();
        manager->getPlayer()->newGameFile();
        // Read when the name is confirmed: a guided game goes on to a story event and the lineup,
        // any other is saved and goes to the hub.
        manager->setisGuide(hasEntryFlag(arguments, "guide"));
        Director::getInstance()->replaceScene(SetName::createScene(hasEntryFlag(arguments, "intro")));
        return std::string();
    });
    addSavedGameEntry("settings", "", [](const std::vector<std::string>& arguments) {
        GameManager::shareGameManager()->setisGuide(false);
        Scene* hub = MainLayer::createScene();
        Node* layer = hub->getChildByName("MainLayer");
        SetLayer* settings = SetLayer::createSetLayer();
        // Without the layer or the pop-up the hub still opens, just without settings over it.
        if (layer && settings)
            layer->addChild(settings, 10);
        Director::getInstance()->replaceScene(hub);
        return std::string();
    });
    addSavedGameEntry("companions", "", [](const std::vector<std::string>&) {
        Director::getInstance()->replaceScene(CompanionList::createScene());
        return std::string();
    });
    addSavedGameEntry("companion", "ID", [](const std::vector<std::string>& arguments) -> std::string {
        if (arguments.empty())
            return "companion needs the id of one of the player's companions";
        Scene* scene = CompanionList::createScene();
        auto* list = dynamic_cast<CompanionList*>(scene->getChildByName("CompanionList"));
        if (!list)
            return "the companion list could not be made";
        CompanionDetailsLayer* details =
            CompanionDetailsLayer::createCompanionDetailsLayer(std::atoi(arguments[0].c_str()));
        // Checked before the scene is replaced, so an id that gives no details leaves the current
        // screen running. Text that is not a number reaches this point as id 0.
        if (!details)
            return "companion " + arguments[0] + " is not one of the player's";
        list->addChild(details, 10);
        Director::getInstance()->replaceScene(scene);
        return std::string();
    });
    addSavedGameEntry("bag", "bag: the bag of the saved game", [](const std::vector<std::string>&) {
        startGameClocks();
        Director::getInstance()->replaceScene(Knapsack::createScene());
        return std::string();
    });
}
