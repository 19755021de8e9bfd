/*
 * Lets the host start the game by making its application delegate, and put a dialogue event on a
 * screen of the running scene.
 */
#include "platform/host/GameStart.h"

#include "core/AppDelegate.h"
#include "core/ELayer.h"
#include "core/GameManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Application.h"
#include "platform/java/JniHelper.h"

namespace qoru::host {

Application* callGameStart() {
    // The game's start function makes the delegate, which Application::getInstance() then gives.
    qoru_app_init(JniHelper::getEnv());
    return Application::getInstance();
}

bool startGameEvent(int id) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene)
        return false;
    const auto& children = scene->getChildren();
    // Children are searched from last to first, so the ELayer nearest the end of the list hosts
    // the event and other kinds of node are skipped.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (auto* screen = dynamic_cast<ELayer*>(*it))
            return GameManager::shareGameManager()->addEvent(screen, id, 10, false) != nullptr;
    }
    return false;
}

} // namespace qoru::host
