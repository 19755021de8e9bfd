#include "core/GameEntries.h"

#include <cstdlib>

#include "leisure/ShopMainLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"

using namespace qoru;

namespace {

// The running scene is replaced, or the first one is run.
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

    entries.add("shop", "shop [PAGE]  the shop on tab PAGE (0 goods, 1 gold, 2 diamonds, 3 gift bags, 4 offers)",
                [](const std::vector<std::string>& arguments) -> std::string {
                    int page = 0;
                    if (!arguments.empty()) {
                        const std::string& text = arguments[0];
                        char* end = nullptr;
                        long value = std::strtol(text.c_str(), &end, 10);
                        if (text.empty() || *end != '\0' || value < 0 || value >= ShopMainLayer::tabCount)
                            return "shop: PAGE is a number from 0 to 4";
                        page = static_cast<int>(value);
                    }
                    if (arguments.size() > 1)
                        return "shop takes at most one argument, the page";
                    show(ShopMainLayer::createScene(page));
                    return "";
                });
}
