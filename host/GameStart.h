#pragma once

#include <string>

namespace qoru {
class Application;
}

namespace qoru::host {

// The start hook. On the phone the engine calls the game's start function once per process, and that
// function makes the application delegate; the host calls it here, before the view exists. Null when
// the game made no delegate: the host then shows an empty scene.
Application* callGameStart();

// Writes a prepared profile into the writable folder as the game's save and its plain copy, before the
// game opens its store. The file is the JSON that qoru-save prints, or a save file of the store key in
// the settings. Empty when it did, else the reason.
// Modifies: the save files of the writable folder.
std::string installPreparedSave(const std::string& file);

} // namespace qoru::host
