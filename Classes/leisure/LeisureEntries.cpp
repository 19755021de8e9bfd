#include "core/GameEntries.h"

#include "platform/engine/EntryRegistry.h"

using namespace qoru;

void registerLeisureEntries() {}
