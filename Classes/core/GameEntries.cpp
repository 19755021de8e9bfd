#include "core/GameEntries.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"

using namespace qoru;

namespace {

// Plays a dialogue event over the front-most screen of the running scene, for scripts that reach an
// event no screen leads to yet.
std::string openEvent(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1)
        return "event needs one event number";
    const std::string& text = arguments[0];
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(text.c_str()) < 1)
        return "event needs an event number, not \"" + text + "\"";
    int id = std::atoi(text.c_str());
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene) {
        const auto& children = scene->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (auto* screen = dynamic_cast<ELayer*>(*it)) {
                if (GameManager::shareGameManager()->addEvent(screen, id, 10, false))
                    return "";
                break;
            }
    }
    return "no screen to play event " + text + " on";
}

} // namespace

void registerGameEntries() {
    // An event greets the princess by the saved name and may read the saved story's choices.
    addSavedGameEntry("event", "N", openEvent);
    registerStoryEntries();
    registerBattleEntries();
    registerScreenEntries();
    registerServerEntries();
    registerMinigameEntries();
    registerLeisureEntries();
    // No screen of the game opens the developer's panel; only a developer build lets a script reach it.
#if QORU_DEV_SCREENS
    registerDebugEntries();
#endif
}

void startGameClocks() {
    GameManager* manager = GameManager::shareGameManager();
    if (!manager->getInitedNowPower()) {
        manager->initHotSpringTime();
        manager->initNowPower();
    }
}

void loadSavedGameRecord() {
    Player* player = GameManager::shareGameManager()->getPlayer();
    if (player->isGameRecordReady())
        return;
    // A store that holds no story gives the fresh record a new game starts from, not an empty one at
    // level 0. The title knows a saved story by "playerInfo", a prepared save shows it by its "name".
    VeyUserDefault* store = VeyUserDefault::shared();
    if (store->loadBool("playerInfo") || store->hasKey("name"))
        player->loadProfile();
    else
        player->newGameFile();
}

void addSavedGameEntry(const std::string& name, const std::string& usage, EntryRegistry::Entry entry) {
    EntryRegistry::shared().add(name, usage, [entry = std::move(entry)](const std::vector<std::string>& arguments) {
        loadSavedGameRecord();
        return entry(arguments);
    });
}

bool hasEntryFlag(const std::vector<std::string>& arguments, const std::string& flag) {
    for (const std::string& argument : arguments)
        if (argument == flag)
            return true;
    return false;
}
