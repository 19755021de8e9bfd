#include "platform/host/GameStart.h"

#include "core/AppDelegate.h"
#include "platform/engine/Application.h"
#include "platform/java/JniHelper.h"

namespace qoru::host {

Application* callGameStart() {
    // The game's start function makes the delegate, which Application::getInstance() then gives.
    qoru_app_init(JniHelper::getEnv());
    return Application::getInstance();
}

} // namespace qoru::host
