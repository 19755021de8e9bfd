#pragma once

#include <optional>
#include <string>

#include "platform/base/Value.h"

namespace qoru {

// What a particle system's property list says, as far as a headless system needs it: how long it emits,
// how many particles it holds and how long each lives, and its picture. Nothing is simulated.
struct ParticleDefinition {
    static constexpr float DURATION_INFINITY = -1;

    // Seconds of emission; DURATION_INFINITY emits for ever.
    float duration = DURATION_INFINITY;
    int totalParticles = 0;
    float life = 0;
    float lifeVariance = 0;
    float emissionRate = 0;
    std::string textureFileName;
};

struct ParticleDefinitionResult {
    std::optional<ParticleDefinition> definition;
    std::string error;
};

// Reads "duration", "maxParticles", "particleLifespan", "particleLifespanVariance" and "textureFileName";
// "maxParticles" is required. Any negative duration means for ever.
ParticleDefinitionResult readParticleDefinition(const ValueMap& plist);

} // namespace qoru
