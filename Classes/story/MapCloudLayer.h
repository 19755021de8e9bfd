#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Sprite;
} // namespace qoru

// Two bands of clouds over the chapter map: they drift left on their own and follow the map's scrolling
// while the player drags it.
class MapCloudLayer : public ELayer, public gameObject {
public:
    static MapCloudLayer* createMapCloudLayer();
    ~MapCloudLayer() override;

    bool init() override;
    virtual bool getIsMoving() const { return isMoving; }
    virtual void setIsMoving(bool value) { isMoving = value; }

    // The drift step, every 0.05 s: the bottom band 0.5 points, the top band 1 point to the left.
    void updateCloudAction(float dt);
    // Moves every cloud by -dx while the drift is stopped.
    void setCloudPositionX(float dx);

    qoru::Sprite* getBottomCloud(int index) const { return index == 0 ? bottomCloud1 : bottomCloud2; }
    qoru::Sprite* getTopCloud(int index) const { return index == 0 ? topCloud1 : topCloud2; }

private:
    MapCloudLayer() = default;
    // A copy that has left the screen on the left goes behind its twin.
    void wrap();

    bool isMoving = true;
    qoru::Sprite* bottomCloud1 = nullptr;
    qoru::Sprite* bottomCloud2 = nullptr;
    qoru::Sprite* topCloud1 = nullptr;
    qoru::Sprite* topCloud2 = nullptr;
    float bottomWidth = 0;
    float topWidth = 0;
};
