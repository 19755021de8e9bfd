/*
 * Fills a layer with a centred title and, when an action is given, a "continue" button that runs
 * it with the layer as its argument. Separate helpers wrap such a layer in a named scene and post
 * events through the director's dispatcher.
 */
#include "core/StandInLayer.h"

#include "platform/base/Ref.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"

using namespace qoru;

bool StandInLayer::initStandIn(const std::string& name, std::function<void(StandInLayer*)> onContinue) {
    // A false return makes createStandIn delete the layer, so nothing is set up before this check.
    if (!ELayer::init())
        return false;
    setName(name);
    onContinue_ = std::move(onContinue);
    Size size = Director::getInstance()->getVisibleSize();
    Label* title = Label::createWithSystemFont(name, "Arial", 32);
    title->setPosition(Vec2(size.width / 2, size.height / 2 + 60));
    addChild(title);
    if (onContinue_) {
        MenuItemFont* next = MenuItemFont::create("continue", [this](Ref*) {
            // Held, as the action may remove this layer.
            RefGuard<StandInLayer> self(this);
            // The call runs on a copy, so it does not depend on the member staying unchanged
            // meanwhile.
            std::function<void(StandInLayer*)> action = onContinue_;
            action(this);
        });
        next->setName("continue");
        Menu* menu = Menu::create(next, nullptr);
        menu->setPosition(Vec2(size.width / 2, size.height / 2 - 60));
        addChild(menu);
    }
    return true;
}

Scene* StandInLayer::sceneWith(StandInLayer* layer, const std::string& name) {
    Scene* scene = Scene::create();
    // A null layer, as createStandIn returns on failure, gives an empty scene that still has its
    // name.
    if (layer)
        scene->addChild(layer);
    scene->setName(name);
    return scene;
}

void StandInLayer::post(const std::string& eventName) {
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName);
}
