/*
 * Checks how a property list is turned into a particle definition. The reader gives a result that
 * holds either a definition or an error text, so the tests look at the definition before they use
 * its fields.
 */
#include <gtest/gtest.h>

#include "platform/engine/ParticleDefinition.h"

using namespace qoru;

TEST(ParticleDefinition, ReadsDurationPoolLifeAndPicture) {
    ValueMap plist{{"duration", Value(0.4f)},
                   {"maxParticles", Value(50)},
                   {"particleLifespan", Value(2.0f)},
                   {"textureFileName", Value("particle/star.png")}};
    ParticleDefinitionResult result = readParticleDefinition(plist);
    ASSERT_TRUE(result.definition) << result.error;
    EXPECT_FLOAT_EQ(result.definition->duration, 0.4f);
    EXPECT_EQ(result.definition->totalParticles, 50);
    // The rate is not in the list but derived from it: 50 particles / 2 seconds of life = 25 a
    // second.
    EXPECT_FLOAT_EQ(result.definition->emissionRate, 25);
    EXPECT_EQ(result.definition->textureFileName, "particle/star.png");
}

TEST(ParticleDefinition, NegativeOrMissingDurationMeansForEver) {
    // A whole number, a fraction and no key at all must end as the same constant, so -3.5 is not
    // kept as it was read.
    for (ValueMap plist :
         {ValueMap{{"maxParticles", Value(1)}, {"duration", Value(-1)}},
          ValueMap{{"maxParticles", Value(1)}, {"duration", Value(-3.5f)}}, ValueMap{{"maxParticles", Value(1)}}}) {
        ParticleDefinitionResult result = readParticleDefinition(plist);
        ASSERT_TRUE(result.definition);
        EXPECT_EQ(result.definition->duration, ParticleDefinition::DURATION_INFINITY);
    }
}

TEST(ParticleDefinition, RefusesListsWithoutAPool) {
    EXPECT_FALSE(readParticleDefinition(ValueMap{}).definition);
    ParticleDefinitionResult result = readParticleDefinition(ValueMap{{"duration", Value(1)}});
    EXPECT_FALSE(result.definition);
    // The error has to name the key that is absent.
    EXPECT_NE(result.error.find("maxParticles"), std::string::npos);
}
