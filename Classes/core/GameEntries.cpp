#include "core/GameEntries.h"

void registerGameEntries() {
    registerStoryEntries();
    registerBattleEntries();
    registerScreenEntries();
    registerServerEntries();
    registerMinigameEntries();
    registerLeisureEntries();
    registerDebugEntries();
}
