#pragma once

namespace qoru {
class ParticleSystem;
}

// The blade trail of the fruit game: one particle system made on first use and kept for the life of the
// process; each play attaches it to its layer while a touch lasts.
class GameLight {
public:
    static GameLight* getInstance();
    // The blade trail; null when its definition cannot be read.
    qoru::ParticleSystem* getLight() const { return m_particle; }

    static GameLight* m_instance;
    static qoru::ParticleSystem* m_particle;

private:
    GameLight() = default;
};
