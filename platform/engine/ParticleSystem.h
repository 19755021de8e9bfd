#pragma once

#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/ParticleDefinition.h"

namespace qoru {

class Texture2D;

// A particle emitter without particles: it keeps what its definition says (duration, pool size, life,
// picture) and its running state, and ends when its duration ends. An emitter set to remove itself on
// finish leaves its parent then. It starts active; its clock runs on its node's scheduler while it is
// on a running scene.
class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = ParticleDefinition::DURATION_INFINITY;

    // A missing or malformed property list logs and gives an emitter that has already ended, so the
    // caller can place it and nothing shows.
    static ParticleSystem* create(const std::string& plist);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    ~ParticleSystem() override;

    bool init() override;
    bool initWithFile(const std::string& plist);
    bool initWithDictionary(const ValueMap& dictionary);
    virtual bool initWithTotalParticles(int numberOfParticles);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Starts emitting again from the beginning of the duration.
    void resetSystem();
    // Stops emitting; an auto-removing emitter leaves its parent.
    void stopSystem();
    bool isActive() const { return active_; }
    // Seconds since the emitter last started.
    float getElapsed() const { return elapsed_; }

    void setDuration(float duration) { duration_ = duration < 0 ? DURATION_INFINITY : duration; }
    float getDuration() const { return duration_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setTotalParticles(int total) { totalParticles_ = total < 0 ? 0 : total; }
    int getTotalParticles() const { return totalParticles_; }
    void setLife(float life) { life_ = life; }
    float getLife() const { return life_; }
    void setLifeVar(float variance) { lifeVariance_ = variance; }
    float getLifeVar() const { return lifeVariance_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getEmissionRate() const { return emissionRate_; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // The picture named by the definition or by the texture given, "" for none.
    const std::string& getTextureFileName() const { return textureFileName_; }
    // The property list the emitter came from, "" for a stock effect.
    const std::string& getPlistFile() const { return plistFile_; }

    std::string getDescription() const override;

protected:
    ParticleSystem() = default;
    void applyDefinition(const ParticleDefinition& definition);

    std::string plistFile_;
    std::string textureFileName_;
    Texture2D* texture_ = nullptr;
    float duration_ = DURATION_INFINITY;
    float elapsed_ = 0;
    int totalParticles_ = 0;
    float life_ = 0;
    float lifeVariance_ = 0;
    float emissionRate_ = 0;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
};

// The quad-drawing emitter the game names; the same emitter here.
class ParticleSystemQuad : public ParticleSystem {
public:
    static ParticleSystemQuad* create();
    static ParticleSystemQuad* create(const std::string& plist);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

protected:
    ParticleSystemQuad() = default;
};

// Stock effects with their own parameters and no property list; they emit for ever.
class ParticleSmoke : public ParticleSystemQuad {
public:
    static ParticleSmoke* create();
    static ParticleSmoke* createWithTotalParticles(int numberOfParticles);
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSmoke() = default;
};

class ParticleSnow : public ParticleSystemQuad {
public:
    static ParticleSnow* create();
    static ParticleSnow* createWithTotalParticles(int numberOfParticles);
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSnow() = default;
};

class ParticleRain : public ParticleSystemQuad {
public:
    static ParticleRain* create();
    static ParticleRain* createWithTotalParticles(int numberOfParticles);
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleRain() = default;
};

} // namespace qoru
