#pragma once

namespace qoru {
class Application;
}

namespace qoru::host {

// The start hook. On the phone the engine calls the game's start function once per process, and that
// function makes the application delegate; the host calls it here, before the view exists. Null when
// the game made no delegate: the host then shows an empty scene.
Application* callGameStart();

} // namespace qoru::host
