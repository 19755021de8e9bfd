/*
 * Registers the saved-game entry "friends", which ignores its arguments and replaces the running
 * scene with the one FriendsLayer creates.
 */
#include "core/GameEntries.h"

#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "server/FriendsLayer.h"

using namespace qoru;

void registerServerEntries() {
    addSavedGameEntry("friends", "", [](const std::vector<std::string>&) -> std::string {
        Director::getInstance()->replaceScene(FriendsLayer::createScene());
        return "";
    });
}
