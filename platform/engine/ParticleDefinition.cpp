/*
 * Turns a parsed property list into a checked ParticleDefinition, or into an error text with no
 * definition. Only an empty list or an unusable particle count fails; the other entries fall back
 * to a default or are raised to zero.
 */
#include "platform/engine/ParticleDefinition.h"

#include <cmath>

namespace qoru {

ParticleDefinitionResult readParticleDefinition(const ValueMap& plist) {
    ParticleDefinitionResult result;
    if (plist.empty()) {
        result.error = "empty or unreadable property list";
        return result;
    }
    const Value& total = valueAt(plist, "maxParticles");
    // Zero is accepted; a missing, negative, infinite or NaN count is refused.
    if (total.isNull() || total.asFloat() < 0 || !std::isfinite(total.asFloat())) {
        result.error = "no \"maxParticles\"";
        return result;
    }
    ParticleDefinition definition;
    // Capped before the cast, since converting a float beyond int's range is undefined. Fractions
    // are cut off: 12.9 gives 12.
    definition.totalParticles = static_cast<int>(std::fmin(total.asFloat(), 1e6f));
    const Value& duration = valueAt(plist, "duration");
    // A missing or non-finite duration keeps the endless default.
    if (!duration.isNull() && std::isfinite(duration.asFloat()))
        definition.duration = duration.asFloat() < 0 ? ParticleDefinition::DURATION_INFINITY : duration.asFloat();
    // fmax also turns NaN into 0. With 200 particles living 4 seconds the rate below is 50 a
    // second; a life of 0 gives rate 0 instead of a division by zero.
    definition.life = std::fmax(0.0f, valueAt(plist, "particleLifespan").asFloat());
    definition.lifeVariance = std::fmax(0.0f, valueAt(plist, "particleLifespanVariance").asFloat());
    // A system keeps its pool full: as many particles born each second as die.
    definition.emissionRate =
        definition.life > 0 ? static_cast<float>(definition.totalParticles) / definition.life : 0.0f;
    definition.textureFileName = valueAt(plist, "textureFileName").asString();
    result.definition = definition;
    return result;
}

} // namespace qoru
