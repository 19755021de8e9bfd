/*
 * Turns elapsed time into a frame number and poses a node tree for it. step() adds up the time
 * since the range began and works the frame out from that sum, then reach() applies the frame and
 * tells the events passed; gotoFrameAndPlay() and gotoFrameAndPause() move the same state by hand.
 * nextEvent_ is a cursor into the event list and must be set again whenever the current frame
 * jumps. Callbacks may stop or move the timeline, so its state is checked again after each one
 * before anything else is done.
 */
#include "platform/engine/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Node.h"

namespace qoru {

namespace {

// The first node of the name in the tree, the root included, parents before children.
Node* findNamed(Node* root, const std::string& name) {
    if (root->getName() == name)
        return root;
    for (Node* child : root->getChildren())
        if (Node* found = findNamed(child, name))
            return found;
    return nullptr;
}

} // namespace

EventFrame* EventFrame::create(int frameIndex, const std::string& event) {
    auto* frame = new EventFrame(frameIndex, event);
    frame->autorelease();
    return frame;
}

// A null definition becomes an empty one, so the other methods can read definition_ without a
// check. The result is autoreleased: a caller that keeps it must retain it.
ActionTimeline* ActionTimeline::create(std::shared_ptr<const TimelineDefinition> definition) {
    if (!definition)
        definition = std::make_shared<const TimelineDefinition>();
    auto* timeline = new ActionTimeline(std::move(definition));
    timeline->autorelease();
    return timeline;
}

ActionTimeline::ActionTimeline(std::shared_ptr<const TimelineDefinition> definition)
    : definition_(std::move(definition)) {
    for (const TimelineEventDefinition& event : definition_->events)
        eventFrames_.emplace_back(EventFrame::create(event.frame, event.name));
    endFrame_ = definition_->duration;
}

// Relies on the events standing in frame order, since the search ends at the first one not before
// the frame. With events at 5, 10 and 20, frame 10 gives index 1 and frame 21 gives 3, the list's
// size, meaning none is left.
size_t ActionTimeline::firstEventFrom(int frame) const {
    size_t index = 0;
    while (index < eventFrames_.size() && eventFrames_[index]->getFrameIndex() < frame)
        ++index;
    return index;
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    int duration = definition_->duration;
    // A negative end also means the whole timeline. The end is settled before the start because it
    // is the upper bound of the clamp below: with a duration of 60, a request for 80 to 100
    // becomes 60 to 60.
    if (endIndex > duration || endIndex < 0) {
        log("ActionTimeline: end frame %d lies outside 0..%d; the timeline ends at %d", endIndex, duration, duration);
        endIndex = duration;
    }
    startFrame_ = std::clamp(startIndex, 0, endIndex);
    endFrame_ = endIndex;
    loop_ = loop;
    time_ = 0;
    currentFrame_ = startFrame_;
    // Events on the start frame itself stay due; the next step tells them, not this call.
    nextEvent_ = firstEventFrom(startFrame_);
    playing_ = true;
    applyFrame(target_, *definition_, currentFrame_);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) {
    gotoFrameAndPlay(startIndex, definition_->duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex) { gotoFrameAndPlay(startIndex, true); }

void ActionTimeline::gotoFrameAndPause(int startIndex) {
    currentFrame_ = std::clamp(startIndex, 0, definition_->duration);
    // Events on the frame shown count as already told, hence the search from one frame later.
    nextEvent_ = firstEventFrom(currentFrame_ + 1);
    playing_ = false;
    applyFrame(target_, *definition_, currentFrame_);
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& frame : eventFrames_)
        frame->setNode(target);
    // The current frame is kept, not reset, so a goto made before the action had a target takes
    // effect here.
    applyFrame(target_, *definition_, currentFrame_);
}

void ActionTimeline::applyFrame(Node* root, const TimelineDefinition& definition, int frame) {
    if (!root)
        return;
    for (const TimelineTrack& track : definition.tracks) {
        Node* node = findNamed(root, track.node);
        // A track whose node is not in this tree is passed over; the other tracks still apply.
        if (!node)
            continue;
        float value = track.valueAt(frame);
        switch (track.property) {
        case TimelineProperty::X: node->setPositionX(value); break;
        case TimelineProperty::Y: node->setPositionY(value); break;
        case TimelineProperty::ScaleX: node->setScaleX(value); break;
        case TimelineProperty::ScaleY: node->setScaleY(value); break;
        case TimelineProperty::Scale: node->setScale(value); break;
        case TimelineProperty::Rotation: node->setRotation(value); break;
        case TimelineProperty::Opacity:
            // Rounded and then held to a byte's range before the cast, which would otherwise wrap:
            // 254.6 gives 255 and -3 gives 0.
            node->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
            break;
        case TimelineProperty::Visible: node->setVisible(value >= 0.5f); break;
        }
    }
}

bool ActionTimeline::reach(int frame) {
    currentFrame_ = frame;
    applyFrame(target_, *definition_, frame);
    while (nextEvent_ < eventFrames_.size() && eventFrames_[nextEvent_]->getFrameIndex() <= frame) {
        // The cursor moves on before the callback runs, so a goto made inside the callback has the
        // last word on nextEvent_.
        RefPtr<EventFrame> event = eventFrames_[nextEvent_++];
        if (frameEventCallback_) {
            frameEventCallback_(event.get());
            if (!playing_ || !target_ || !target_->isRunning())
                return false;
        }
    }
    return true;
}

void ActionTimeline::step(float dt) {
    if (!playing_ || !target_ || !target_->isRunning())
        return;
    // Callbacks may replace the scene or remove the node, which stops and releases this action.
    RefGuard<ActionTimeline> guard(this);
    time_ += std::max(0.0f, dt);
    // Frame times summed in floats drift by a few ulps; a hair short of a frame counts as reaching it.
    long frames = static_cast<long>(std::floor(time_ * FRAMES_PER_SECOND + 1e-3f));
    // In a range of 10 to 40, 0.25 seconds make 15 frames and reach frame 25; a full second makes
    // 60 and is cut to 40.
    int frame = static_cast<int>(std::min<long>(startFrame_ + frames, endFrame_));
    // The end is handled only if every callback left the timeline playing on a running node.
    if (!reach(frame) || frame < endFrame_)
        return;
    if (lastFrameCallback_) {
        lastFrameCallback_();
        if (!playing_ || !target_ || !target_->isRunning())
            return;
    }
    if (loop_)
        gotoFrameAndPlay(startFrame_, endFrame_, true);
    else
        playing_ = false;
}

ActionTimeline* ActionTimeline::clone() const {
    // The definition is shared, but create() makes new event frames, so each copy's frames can
    // hold the node of their own target.
    ActionTimeline* copy = create(definition_);
    copy->frameEventCallback_ = frameEventCallback_;
    copy->lastFrameCallback_ = lastFrameCallback_;
    copy->startFrame_ = startFrame_;
    copy->endFrame_ = endFrame_;
    copy->currentFrame_ = currentFrame_;
    copy->nextEvent_ = nextEvent_;
    copy->loop_ = loop_;
    copy->playing_ = playing_;
    return copy;
}

ActionTimeline* ActionTimeline::reverse() const {
    log("ActionTimeline: has no reverse; a copy runs instead");
    return clone();
}

std::string ActionTimeline::getDescription() const {
    return formatted("ActionTimeline frame %d of %d..%d%s", currentFrame_, startFrame_, endFrame_,
                     playing_ ? " playing" : "");
}

} // namespace qoru
