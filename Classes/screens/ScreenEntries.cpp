#include "core/GameEntries.h"

#include <cstdlib>

#include "core/GameManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"
#include "screens/CompanionDetailsLayer.h"
#include "screens/CompanionList.h"

using namespace qoru;

void registerScreenEntries() {
    EntryRegistry& entries = EntryRegistry::shared();
    entries.add("companions", "companions: the companion list", [](const std::vector<std::string>&) {
        Director::getInstance()->replaceScene(CompanionList::createScene());
        return std::string();
    });
    entries.add("companion", "companion ID: the companion details over the list",
                [](const std::vector<std::string>& arguments) -> std::string {
                    if (arguments.empty())
                        return "companion needs the id of one of the player's companions";
                    Scene* scene = CompanionList::createScene();
                    auto* list =
                        scene->getChildren().empty() ? nullptr : dynamic_cast<CompanionList*>(scene->getChildren()[0]);
                    if (!list)
                        return "the companion list could not be made";
                    CompanionDetailsLayer* details =
                        CompanionDetailsLayer::createCompanionDetailsLayer(std::atoi(arguments[0].c_str()));
                    if (!details)
                        return "companion " + arguments[0] + " is not one of the player's";
                    list->addChild(details, 10);
                    Director::getInstance()->replaceScene(scene);
                    return std::string();
                });
}
