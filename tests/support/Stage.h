#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/engine/Event.h"
#include "platform/engine/GLView.h"

namespace qoru {
class Node;
class Scene;
} // namespace qoru

// A phone on the test bench: it resets the director, gives it a view, runs a scene, lets time pass in frames
// of 1/60 s and plays touches and keys through the real dispatcher. Points are in design space. The director
// is reset again when the stage goes away, so nothing outlives the test.
class Stage {
public:
    static constexpr float FRAME = 1.0f / 60;

    explicit Stage(qoru::Size frameSize = qoru::Size(640, 960), qoru::Size designSize = qoru::Size(640, 960),
                   qoru::ResolutionPolicy policy = qoru::ResolutionPolicy::FIXED_WIDTH);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    qoru::GLView* view() const { return view_; }
    // Puts the scene on the stage at once (a running one is replaced and one frame is run for it).
    void run(qoru::Scene* scene);
    qoru::Scene* scene() const;

    // Runs n frames of 1/60 s.
    void frames(int count);
    // Lets the time pass in frames of 1/60 s (rounded to whole frames).
    void advance(float seconds);

    // A touch that begins and ends at the point.
    void tap(const qoru::Vec2& point, int touchId = 0);
    // Taps the centre of the node's box; false (and no touch) when the node is not on the stage.
    bool tap(const qoru::Node* node, int touchId = 0);
    // Began at from, moved in steps, ended at to.
    void drag(const qoru::Vec2& from, const qoru::Vec2& to, int steps = 5, int touchId = 0);
    void touchBegan(const qoru::Vec2& point, int touchId = 0);
    void touchMoved(const qoru::Vec2& point, int touchId = 0);
    void touchEnded(const qoru::Vec2& point, int touchId = 0);
    void touchCancelled(const qoru::Vec2& point, int touchId = 0);

    // Pressed then released.
    void pressKey(qoru::EventKeyboard::KeyCode key);
    void pressBack() { pressKey(qoru::EventKeyboard::KeyCode::KEY_BACK); }

    // Searches the running scene, the scene itself included: parents before children, children in order.
    qoru::Node* findByName(const std::string& name) const;
    qoru::Node* findByTag(int tag) const;
    std::vector<qoru::Node*> collect(const std::function<bool(qoru::Node*)>& predicate) const;
    // The first node of the type in the running scene, in the same order; null when none.
    template <class T> T* find() const {
        std::vector<qoru::Node*> found = collect([](qoru::Node* node) { return dynamic_cast<T*>(node) != nullptr; });
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    // The centre of the node's box in design space.
    static qoru::Vec2 centreOf(const qoru::Node* node);
    // The node's box in design space, and whether one box lies inside another (edges may touch).
    static qoru::Rect boxOf(const qoru::Node* node);
    static bool holds(const qoru::Rect& outer, const qoru::Rect& inner);
    // The colour the running scene shows at a point, drawn over black as a shot is.
    qoru::Color4B drawnAt(const qoru::Vec2& point) const;

    // Shown nodes (visible with their ancestors), the front-most one: a label whose text is the text; a sprite
    // showing the picture, named by its frame or its file, whole or by its last path parts ("b.png" finds
    // "ui/b.png"). Null when none.
    qoru::Node* findByText(const std::string& text) const;
    qoru::Node* findByPicture(const std::string& picture) const;
    // Every text on screen, in drawing order; and whether one contains the fragment.
    std::vector<std::string> texts() const;
    bool showsText(const std::string& fragment) const;
    // What a finger can press (menu items and nodes with touch listeners), by caption, in drawing order.
    std::vector<std::string> tappables() const;
    // Taps the centre of the front-most node found so; false (and no touch) when there is none.
    bool tapText(const std::string& text, int touchId = 0);
    bool tapPicture(const std::string& picture, int touchId = 0);

private:
    qoru::GLView* view_ = nullptr;
};
