#pragma once

#include <cstddef>
#include <unordered_map>

#include "platform/base/Ref.h"

namespace qoru {
class Animation;
} // namespace qoru

// The builder of the battle's skill animations. The game manager creates the one instance at start-up and
// keeps it for the life of the program.
class GameMovie : public qoru::Ref {
public:
    GameMovie() = default;

    // A new animation of the skill's frames "skill_%d_%d.png", 0.1 s each, played once. Loads the skill's
    // sheet "textures/tSkill_%d.plist" into the frame cache first: each call is one more user of the sheet,
    // and the caller removes it once per call when it is done with the animation. A sheet without
    // frames, or frames missing from it, log and give an animation of the frames that are there. The count
    // of a skill's frames is read from its sheet until a call finds some, and kept from then on.
    // Autoreleased.
    qoru::Animation* getMovieWithId(int id);

    static constexpr float frameDelay = 0.1f;

private:
    // The frames each skill's sheet lists, above 0 only, read once: a movie is asked for once or twice a turn.
    std::unordered_map<int, size_t> frameCounts;
};
