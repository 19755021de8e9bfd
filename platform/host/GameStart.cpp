#include "platform/host/GameStart.h"

#include "platform/engine/Application.h"

namespace qoru::host {

Application* callGameStart() {
    // The game's start function is called here once the game has one; it makes the delegate, which
    // Application::getInstance() then gives.
    return Application::getInstance();
}

} // namespace qoru::host
