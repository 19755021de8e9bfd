#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Event;
class Frame;
class Scene;
class Touch;
} // namespace qoru

// The opening movie that follows an ending: an editor timeline played once, then the animated title. A tap
// leaves for the title at once. Like the title it sends the start request and switches sound on.
class startMovieScene : public ELayer, public gameObject {
public:
    // A new scene named "startMovieScene" holding the movie; empty when the movie cannot initialise.
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(startMovieScene)

    // Modifies: the store's "ismusic".
    bool init() override;
    void onFrameEvent(qoru::Frame* frame);
    // The sound effects that the movies' timelines name in their frame events; the prologue's names the same.
    static void playFrameEffect(qoru::Frame* frame);
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);

    static constexpr int lastFrame = 4600;
    static constexpr int movieMusic = 48;

private:
    startMovieScene() = default;
    // Once: a tap in the frame of the movie's end must not make a second title.
    void leaveForTitle();

    bool leaving_ = false;
};
