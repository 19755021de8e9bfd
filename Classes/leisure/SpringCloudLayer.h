#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

// The steam over the bath: every updateInterval seconds a puff rises from below the bottom edge to above
// the top, growing and fading, at the left edge, the middle and the right edge in turn.
class SpringCloudLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the initialisation fails.
    static SpringCloudLayer* createSpringCloudLayer();

    bool init() override;

    // The slot of the next puff: 0 left, 1 centre, 2 right.
    virtual int getCloudPos() const { return cloudPos; }
    virtual void setCloudPos(int value) { cloudPos = value; }

    void updateCreateCloud(float dt);

    static constexpr float updateInterval = 8.0f;

private:
    SpringCloudLayer() = default;

    int cloudPos = 0;
};
