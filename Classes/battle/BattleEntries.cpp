/*
 * Registers text commands that open the lineup, the tutorial battle or one chosen battle directly.
 * Each handler checks its arguments first and replaces the running scene last, so a refused
 * command leaves the current scene as it was and returns a text that says why.
 * registerBattleEntries has to run before the commands can be found.
 */
#include "core/GameEntries.h"

#include <string>
#include <vector>

#include "battle/LineupLayer.h"
#include "battle/attackLayer.h"
#include "battle/guideAttackLayer.h"
#include "platform/base/Value.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/Scene.h"

using namespace qoru;

namespace {

// Accepts digits alone: "12" passes, while "", "-1", "+3" and "1.5" do not. There is no upper
// limit on the length.
bool isNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The battle of a fight-table row on the stored lineup, in a scene of its own.
std::string openFight(const std::vector<std::string>& arguments) {
    // One or three arguments pass. Two would be a chapter without its stage.
    if (arguments.empty() || arguments.size() == 2 || arguments.size() > 3)
        return "usage: fight ROW [CHAPTER STAGE]";
    for (const std::string& argument : arguments)
        if (!isNumber(argument))
            return "fight: " + argument + " is not a number";
    int row = textToInt(arguments[0]);
    // Without a chapter and stage the battle counts as chapter 1, stage 1: "fight 7" equals "fight
    // 7 1 1".
    int chapter = arguments.size() == 3 ? textToInt(arguments[1]) : 1;
    int stage = arguments.size() == 3 ? textToInt(arguments[2]) : 1;
    attackLayer* battle = attackLayer::creatWithStageId(row, chapter, stage);
    // Tested before the scene is made, so a row that gives no battle does not cost the player the
    // running scene.
    if (!battle)
        return "fight: row " + arguments[0] + " cannot be fought (see the log)";
    Scene* scene = Scene::create();
    scene->setName("attackLayer");
    scene->addChild(battle);
    Director::getInstance()->replaceScene(scene);
    return "";
}

// The lineup of a section in a scene of its own; its fight button stores the lineup and leaves.
std::string openLineup(const std::vector<std::string>& arguments) {
    // The count is tested first, which keeps the two index accesses within the list.
    if (arguments.size() != 2 || !isNumber(arguments[0]) || !isNumber(arguments[1]))
        return "usage: lineup CHAPTER STAGE";
    Director::getInstance()->replaceScene(
        LineupLayer::createSceneWithMapId(textToInt(arguments[0]), textToInt(arguments[1])));
    return "";
}

// The tutorial battle of a new game.
std::string openTutorial(const std::vector<std::string>& arguments) {
    if (!arguments.empty())
        return "usage: tutorial";
    Director::getInstance()->replaceScene(guideAttackLayer::createScene());
    return "";
}

} // namespace

void registerBattleEntries() {
    addSavedGameEntry("lineup", "lineup CHAPTER STAGE: the lineup before a section's battle", openLineup);
    addSavedGameEntry("tutorial", "tutorial: the scripted battle of a new game", openTutorial);
    addSavedGameEntry("fight", "fight ROW [CHAPTER STAGE]: the battle of a fight-table row", openFight);
}
