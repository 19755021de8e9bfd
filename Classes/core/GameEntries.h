#pragma once

#include <string>
#include <vector>

#include "platform/engine/EntryRegistry.h"

// The game's named ways in (the host's `open NAME ARGS...`), one list per subsystem, so that each
// subsystem keeps its own entries beside its screens.
void registerGameEntries();

void registerStoryEntries();
void registerBattleEntries();
void registerScreenEntries();
void registerServerEntries();
void registerMinigameEntries();
void registerLeisureEntries();
void registerDebugEntries();

// What the entries share.
// The stamina and bath clocks running, as a continue from the title starts them; once.
// Modifies: the game manager's clocks; saves the profile.
void startGameClocks();
// The saved story, when nothing has loaded one yet; a new game record when the store holds no story.
// Modifies: the profile's game record (not saved).
void loadSavedGameRecord();
// Registers an entry whose screen shows the profile: it loads the saved game before every opening, so
// that the screen shows and saves the story as continuing from the title does.
void addSavedGameEntry(const std::string& name, const std::string& usage, qoru::EntryRegistry::Entry entry);
bool hasEntryFlag(const std::vector<std::string>& arguments, const std::string& flag);
