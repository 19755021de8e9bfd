#include "core/GameEntries.h"

#include "leisure/HotSpring.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"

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

} // namespace

void registerLeisureEntries() {
    EntryRegistry& entries = EntryRegistry::shared();
    entries.add("spring", "spring: the hot spring, as the hub's button opens it", [](const std::vector<std::string>&) {
        show(HotSpring::createScene());
        return std::string();
    });
}
