#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/engine/Action.h"
#include "platform/engine/TimelineDefinition.h"

namespace qoru {

class Node;

// A frame of a timeline that a callback is told about.
class Frame : public Ref {
public:
    int getFrameIndex() const { return frameIndex_; }
    // The node the timeline runs on, or null before it runs.
    Node* getNode() const { return node_; }
    void setNode(Node* node) { node_ = node; }

protected:
    explicit Frame(int frameIndex) : frameIndex_(frameIndex) {}

    int frameIndex_ = 0;
    Node* node_ = nullptr;
};

// A frame that carries a named event.
class EventFrame : public Frame {
public:
    static EventFrame* create(int frameIndex, const std::string& event);
    const std::string& getEvent() const { return event_; }

private:
    EventFrame(int frameIndex, const std::string& event) : Frame(frameIndex), event_(event) {}

    std::string event_;
};

// Plays a timeline description on the node tree made from the same file, at 60 frames a second: frame n
// of a range is reached n - start frames after the range starts. Each step sets the key-framed properties
// of the named nodes for the frame reached, tells the frame-event callback about every event frame reached
// since the last step (none is skipped, however long the step), and, on reaching the range's end frame,
// calls the last-frame callback; then it starts the range again when looping, or stops playing. The
// action stays with its node after it stops, so the range can be played again.
class ActionTimeline : public Action {
public:
    using FrameEventCallback = std::function<void(Frame*)>;
    using LastFrameCallback = std::function<void()>;
    static constexpr float FRAMES_PER_SECOND = 60;

    static ActionTimeline* create(std::shared_ptr<const TimelineDefinition> definition);

    // An end beyond the timeline's duration is cut to it, and a start beyond the end to the end.
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    void gotoFrameAndPlay(int startIndex, bool loop);
    void gotoFrameAndPlay(int startIndex);
    // Shows a frame and stops there.
    void gotoFrameAndPause(int startIndex);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }

    void setFrameEventCallFunc(FrameEventCallback callback) { frameEventCallback_ = std::move(callback); }
    void clearFrameEventCallFunc() { frameEventCallback_ = nullptr; }
    void setLastFrameCallFunc(LastFrameCallback callback) { lastFrameCallback_ = std::move(callback); }
    void clearLastFrameCallFunc() { lastFrameCallback_ = nullptr; }

    int getCurrentFrame() const { return currentFrame_; }
    int getStartFrame() const { return startFrame_; }
    int getEndFrame() const { return endFrame_; }
    // The timeline's length in frames.
    int getDuration() const { return definition_->duration; }
    bool isLoop() const { return loop_; }

    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionTimeline* clone() const override;
    // A timeline has no reverse: a copy.
    ActionTimeline* reverse() const override;

    std::string getDescription() const override;

    // Sets the key-framed properties of the nodes under root for a frame.
    static void applyFrame(Node* root, const TimelineDefinition& definition, int frame);

private:
    explicit ActionTimeline(std::shared_ptr<const TimelineDefinition> definition);
    // False when a callback stopped the timeline or took its node off the stage.
    bool reach(int frame);
    size_t firstEventFrom(int frame) const;

    std::shared_ptr<const TimelineDefinition> definition_;
    std::vector<RefPtr<EventFrame>> eventFrames_;
    FrameEventCallback frameEventCallback_;
    LastFrameCallback lastFrameCallback_;
    int startFrame_ = 0;
    int endFrame_ = 0;
    int currentFrame_ = 0;
    // The first event frame still to be told, in frame order.
    size_t nextEvent_ = 0;
    float time_ = 0;
    bool loop_ = false;
    bool playing_ = false;
};

} // namespace qoru
