#pragma once

#include <string>
#include <vector>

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
// The game as a continue from the title leaves it: the saved story (or a new one when none is saved) with
// the stamina and bath clocks running.
// Modifies: the profile's game record and clocks; saves the profile.
void continueSavedGame();
// The saved story, when nothing has loaded one yet. Modifies: the profile's game record.
void loadSavedGameRecord();
bool hasEntryFlag(const std::vector<std::string>& arguments, const std::string& flag);
