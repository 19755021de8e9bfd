#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Event;
class ProgressTimer;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

// The curtain between the chapter map and a chapter's section list, and before the ending movie. Closing,
// two halves slide together, the chapter's title is revealed from the top and the scene is replaced;
// opening, the halves start closed with the title on them, the title fades and the halves slide apart.
// Chapter finaleChapter closes slowly, shows the finale title, then opens over the finale picture before
// switching. While it exists it swallows every touch. Made through the game manager's curtain helpers.
class ChapterTransitionLayer : public ELayer, public gameObject {
public:
    // With the scene to switch to (held until the curtain goes), or without one for the opening half.
    // Autoreleased; null on failure.
    static ChapterTransitionLayer* creatWithScene(qoru::Scene* scene, int chapter);
    static ChapterTransitionLayer* creatWithScene(int chapter);

    ~ChapterTransitionLayer() override;
    bool init() override;

    // Closing half, ending in the switch (normalSwitchTime, or finaleSwitchTime for the finale).
    // Modifies: GameManager Loaded := false, except for the finale.
    void animationIn();
    // Opening half, ending in the curtain's removal at openTime. Modifies: GameManager Loaded := true.
    void animationOut();

    virtual int getChapterID() const { return chapterID; }
    virtual void setChapterID(int value) { chapterID = value; }

    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }

    static constexpr int finaleChapter = 11;
    static constexpr int finaleEffect = 6;
    static constexpr float normalSwitchTime = 1.8f;
    static constexpr float finaleSwitchTime = 6.7f;
    static constexpr float openTime = 0.9f;

    qoru::Sprite* leftHalf = nullptr;
    qoru::Sprite* rightHalf = nullptr;
    qoru::ProgressTimer* titleTimer = nullptr;

private:
    ChapterTransitionLayer() = default;
    static ChapterTransitionLayer* made(ChapterTransitionLayer* layer);
    void switchToTarget();
    void openOnFinale();

    qoru::Scene* targetScene = nullptr;
    int chapterID = 0;
};
