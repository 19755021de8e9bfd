#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

// The maker's logo: shows "startLogo.jpg" and, 2 s later, opens the opening movie. Launch goes straight
// to the title, so nothing in the game creates it.
class LogoLayer : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(LogoLayer)

    bool init() override;

    static constexpr float showSeconds = 2.0f;

private:
    LogoLayer() = default;
};
