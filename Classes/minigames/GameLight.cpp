/*
 * Hands out the shared blade trail, loading it on request. The extra retain keeps it alive while
 * no layer holds it, and after a failed load the next request tries again.
 */
#include "minigames/GameLight.h"

#include "platform/base/Log.h"
#include "platform/engine/ParticleSystem.h"

using namespace qoru;

GameLight* GameLight::m_instance = nullptr;
ParticleSystem* GameLight::m_particle = nullptr;

GameLight* GameLight::getInstance() {
    if (!m_instance)
        m_instance = new GameLight();
    if (!m_particle) {
        m_particle = ParticleSystemQuad::create("fruit/particles/blade_sparkle.plist");
        if (m_particle)
            m_particle->retain();
        else
            log("GameLight: no blade trail; the fruit game plays without it");
    }
    return m_instance;
}
