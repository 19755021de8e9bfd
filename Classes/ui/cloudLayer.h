#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Event;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

// The curtain of clouds over a change of screen. Closing, four clouds slide in from the corners and meet
// in the middle; then the running scene is replaced by the target scene, or the target layer is added to
// the running scene. Opening, the clouds start closed over a freshly shown screen and drift apart. While
// it is up it swallows every touch. Made through the game manager's cloud helpers.
class cloudLayer : public ELayer, public gameObject {
public:
    // The curtain holds a reference on its target until it is destroyed. Autoreleased; null on failure.
    static cloudLayer* creatWithScene(qoru::Scene* scene);
    static cloudLayer* creatWithLayer(qoru::Node* layer);
    // Without a target, for the opening half.
    static cloudLayer* create();

    ~cloudLayer() override;
    bool init() override;

    // Closing: clears the game manager's loaded flag; the switch comes at switchTime.
    // Modifies: GameManager Loaded.
    void animationIn();
    // Opening: sets the loaded flag and removes the curtain at openTime. Modifies: GameManager Loaded.
    void animationOut();

    virtual bool getisScene() const { return isScene; }
    virtual void setisScene(bool value) { isScene = value; }

    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }

    static constexpr float switchTime = 0.6f;
    static constexpr float openTime = 0.7f;
    static constexpr int targetLayerZ = 100;

    qoru::Sprite* cloudLowerLeft = nullptr;
    qoru::Sprite* cloudUpperRight = nullptr;
    qoru::Sprite* cloudLowerRight = nullptr;
    qoru::Sprite* cloudUpperLeft = nullptr;

private:
    cloudLayer() = default;
    static cloudLayer* made(cloudLayer* layer);
    void switchToTarget();

    bool isScene = false;
    qoru::Node* targetLayer = nullptr;
    qoru::Scene* targetScene = nullptr;
};
