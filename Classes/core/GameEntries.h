#pragma once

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
