/*
 * Registers four named entries that open a leisure screen of a saved game directly. The hot spring
 * and the shop start the game clocks and replace the scene, the chests are laid over the scene
 * already running, and the gift centre is reached by building the hub and working its tab menu. A
 * handler that cannot go on returns a text that says why.
 */
#include "core/GameEntries.h"

#include <cstdlib>

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "leisure/GiftMainLayer.h"
#include "leisure/HotSpring.h"
#include "leisure/ShopMainLayer.h"
#include "leisure/TreasureLayer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "screens/MainLayer.h"
#include "ui/ChoseOnlyMenu.h"

using namespace qoru;

void registerLeisureEntries() {
    addSavedGameEntry("spring", "", [](const std::vector<std::string>&) {
        startGameClocks();
        Director::getInstance()->replaceScene(HotSpring::createScene());
        return std::string();
    });
    // The day's offers live in the story's record, so the shop opens on a continued game.
    addSavedGameEntry("shop", "shop [PAGE]  the shop on tab PAGE (0 goods, 1 gold, 2 diamonds, 3 gift bags, 4 offers)",
                      [](const std::vector<std::string>& arguments) -> std::string {
                          int page = 0;
                          if (!arguments.empty()) {
                              const std::string& text = arguments[0];
                              char* end = nullptr;
                              long value = std::strtol(text.c_str(), &end, 10);
                              // strtol stops at the first character it cannot use, so "2x" leaves
                              // end on the x and is refused. An empty text would pass that test
                              // with value 0 and needs its own check. A number too big for a long
                              // comes back as the largest long and fails the range test.
                              if (text.empty() || *end != '\0' || value < 0 || value >= ShopMainLayer::tabCount)
                                  return "shop: PAGE is a number from 0 to 4";
                              page = static_cast<int>(value);
                          }
                          // Checked before the scene is replaced, so a refused call leaves the
                          // current screen as it was.
                          if (arguments.size() > 1)
                              return "shop takes at most one argument, the page";
                          startGameClocks();
                          Director::getInstance()->replaceScene(ShopMainLayer::createScene(page));
                          return "";
                      });
    addSavedGameEntry("treasure", "", [](const std::vector<std::string>&) -> std::string {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (!scene)
            return "no screen to open the chests on";
        TreasureLayer* chests = TreasureLayer::createTreasureLayer();
        if (!chests)
            return "the chests could not be made";
        // The high order draws the chests above children of the scene that have a lower one.
        scene->addChild(chests, 100);
        return "";
    });
    addSavedGameEntry(
        "gifts",
        "gifts [TAB]  the hub with the gift centre slid in, on tab TAB (0 recharge, 1 tasks, 2 login, 3 sign-in)",
        [](const std::vector<std::string>& args) {
            startGameClocks();
            Scene* scene = MainLayer::createScene();
            Director::getInstance()->replaceScene(scene);
            auto* hub = dynamic_cast<MainLayer*>(scene->getChildByName("MainLayer"));
            if (!hub || !hub->getGiftMainLayer())
                return std::string("no gift centre in the hub");
            hub->onTaskCallBack();
            if (args.empty())
                return std::string();
            GiftMainLayer* gifts = hub->getGiftMainLayer();
            ChoseOnlyMenu* tabs = gifts->getTabMenu();
            auto* item = tabs ? dynamic_cast<MenuItem*>(tabs->getChildByTag(textToInt(args[0]))) : nullptr;
            if (!item)
                return "no gift centre tab " + args[0];
            // The tab is chosen as a finger would choose it.
            if (MenuItem* shown = tabs->getNowItem())
                shown->unselected();
            // The old tab is unselected first, or two would look chosen. The look, the menu's
            // record and the page are separate, so each is set in turn.
            item->selected();
            tabs->setNowItem(item);
            gifts->onMenuItemCallBack(item);
            return std::string();
        });
}
