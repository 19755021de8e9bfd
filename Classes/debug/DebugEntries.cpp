/*
 * Registers the "cheat" entry, which replaces the running scene with the developer's panel;
 * without QORU_DEV_SCREENS the function registers nothing.
 */
#include "core/GameEntries.h"

#include "platform/engine/EntryRegistry.h"

#if QORU_DEV_SCREENS
#include "debug/BackGround.h"
#include "platform/engine/Director.h"
#endif

using namespace qoru;

void registerDebugEntries() {
#if QORU_DEV_SCREENS
    addSavedGameEntry("cheat", "", [](const std::vector<std::string>&) -> std::string {
        Director::getInstance()->replaceScene(BackGround::createScene());
        return "";
    });
#endif
}
