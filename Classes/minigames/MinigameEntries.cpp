/*
 * Registers seven named entries, each of which opens one mini-game screen by replacing the running
 * scene. A handler hands back an empty string once it has asked for the scene change, and a
 * message when the game could not be made. The dice and the tile-linking game also take a "story"
 * flag: the game is then put inside a small host node that counts its "attackOver" events on a
 * label, so the end of a story step can be seen without a chapter.
 */
#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/GameEntries.h"
#include "core/gameObject.h"
#include "minigames/DiceGame.h"
#include "minigames/FlopGameLayer.h"
#include "minigames/GameScene.h"
#include "minigames/LinkLayer.h"
#include "minigames/PracticeLayer.h"
#include "minigames/WhackAMole.h"
#include "minigames/WhiteBlockGame.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"

using namespace qoru;

namespace {

// Holds a story-mode game as a section would, at z 100, and counts the "attackOver" that hand the
// section on, so that a story step can be played without a chapter around it.
class StoryStepHost : public ELayer, public gameObject {
public:
    QORU_CREATE_FUNC(StoryStepHost)
    bool init() override {
        if (!ELayer::init())
            return false;
        setName("StoryStepHost");
        Size size = Director::getInstance()->getVisibleSize();
        label = Label::createWithSystemFont("attackOver 0", "Arial", 28);
        label->setPosition(Vec2(size.width / 2, size.height / 2));
        addChild(label);
        // The lambda captures this, so the listener must not outlive the host; the destructor
        // removes it through the stored pointer.
        listener = getEventDispatcher()->addCustomEventListener("attackOver", [this](EventCustom*) {
            ++heard;
            label->setString("attackOver " + std::to_string(heard));
        });
        return true;
    }
    ~StoryStepHost() override { Director::getInstance()->getEventDispatcher()->removeEventListener(listener); }

private:
    Label* label = nullptr;
    EventListenerCustom* listener = nullptr;
    int heard = 0;
};

// Returns an error text for a null game before anything is built, so the running scene stays as it
// was. On success the game hangs under the host, and the host under a new scene.
std::string showStoryStep(Node* game, const std::string& name) {
    if (!game)
        return name + " could not be made";
    Scene* scene = Scene::create();
    scene->setName("StoryStep");
    StoryStepHost* host = StoryStepHost::create();
    scene->addChild(host);
    host->addChild(game, 100);
    Director::getInstance()->replaceScene(scene);
    return "";
}

} // namespace

void registerMinigameEntries() {
    addSavedGameEntry("practice", "practice: the mini-game menu", [](const std::vector<std::string>&) {
        Director::getInstance()->replaceScene(PracticeLayer::createScene());
        return std::string();
    });
    addSavedGameEntry("dice", "dice [story] [free]: the dice game, a story step or a (free) practice play",
                      [](const std::vector<std::string>& arguments) {
                          // "story" is tested first, so with both "story" and "free" given the
                          // story step is played and "free" has no effect.
                          if (hasEntryFlag(arguments, "story"))
                              return showStoryStep(DiceGame::createDiceGameLayer(true, true), "DiceGame");
                          Director::getInstance()->replaceScene(
                              DiceGame::createScene(false, hasEntryFlag(arguments, "free")));
                          return std::string();
                      });
    addSavedGameEntry("link", "link [story]: the tile-linking game, a story step or a practice play",
                      [](const std::vector<std::string>& arguments) {
                          // A failed create gives null, which showStoryStep turns into "LinkLayer
                          // could not be made".
                          if (hasEntryFlag(arguments, "story"))
                              return showStoryStep(LinkLayer::create(true), "LinkLayer");
                          Director::getInstance()->replaceScene(LinkLayer::createScene(false));
                          return std::string();
                      });
    addSavedGameEntry("cards", "cards: a practice play of the memory cards", [](const std::vector<std::string>&) {
        Director::getInstance()->replaceScene(FlopGameLayer::createScene(false));
        return std::string();
    });
    addSavedGameEntry("tiles", "tiles: a practice play of the tile tapping", [](const std::vector<std::string>&) {
        Director::getInstance()->replaceScene(WhiteBlockGame::createScene(false));
        return std::string();
    });
    addSavedGameEntry("fruit", "fruit: a practice play of the fruit cutting", [](const std::vector<std::string>&) {
        GameScene* scene = GameScene::create();
        // Checked before replaceScene, so a failure leaves the running scene in place. Both
        // results are spelled as std::string because a lambda without a declared return type needs
        // one type in all its returns.
        if (!scene)
            return std::string("GameScene could not be made");
        Director::getInstance()->replaceScene(scene);
        return std::string();
    });
    addSavedGameEntry("treat", "treat: the companion treatment screen", [](const std::vector<std::string>&) {
        Director::getInstance()->replaceScene(WhackAMole::createScene());
        return std::string();
    });
}
