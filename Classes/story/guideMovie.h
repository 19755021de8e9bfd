#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Frame;
class Scene;
} // namespace qoru

// The prologue of a new game: dialogue event 98, then the prologue's picture animation, then the naming
// scene. A player who has reached enough endings may skip the animation.
class guideMovie : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(guideMovie)

    bool init() override;
    void onEventFin(EventLayer* event) override;
    void onFrameEvent(qoru::Frame* frame);

    int getID() const { return ID; }
    void setID(int value) { ID = value; }

    static constexpr int prologueEvent = 98;
    static constexpr int prologueMusic = 25;
    static constexpr int lastFrame = 1160;
    static constexpr int skipAbove = 50;

private:
    guideMovie() = default;
    // The naming scene takes the place of this one, once, whichever of the last frame and the skip comes first.
    void toNaming(bool withIntro);

    int ID = 0;
    bool leaving = false;
};
