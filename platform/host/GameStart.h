#pragma once

namespace qoru {
class Application;
}

namespace qoru::host {

// The start hook. On the phone the engine calls the game's start function once per process, and that
// function makes the application delegate; the host calls it here, before the view exists. Null when
// the game made no delegate: the host then shows an empty scene.
Application* callGameStart();

// Plays dialogue event id over the front-most screen of the running scene, for scripts that reach an event
// no screen leads to yet; false when no screen can host it.
bool startGameEvent(int id);

} // namespace qoru::host
