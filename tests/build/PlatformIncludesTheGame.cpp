// A platform source that reaches into the game. The test "build.platform_cannot_include_the_game" compiles it
// with the platform's include paths and passes only when the game's header is not found; the platform's own
// header comes first and is found, so the failure is the game's header alone.
#include "platform/base/Log.h"

#include "Classes/core/AppDelegate.h"
