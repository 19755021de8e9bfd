#pragma once

#include <functional>
#include <string>

#include "platform/engine/MenuItem.h"

namespace qoru {
class FiniteTimeAction;
class Node;
class ParticleSystemQuad;
class Sprite;
} // namespace qoru

// Pictures and buttons of the screens. A missing picture or frame logs and
// gives an empty sprite, so a screen with incomplete art still works and its buttons can still be pressed.
class ScreenArt {
public:
    static qoru::Sprite* file(const std::string& picture);
    static qoru::Sprite* frame(const std::string& frameName);
    // A frame when a loaded sheet holds one of that name, else the picture file.
    static qoru::Sprite* picture(const std::string& name);
    // A growing button with only a normal image from the frame / the picture file.
    static qoru::MenuItem* frameButton(const std::string& frameName, const qoru::MenuCallback& callback);
    static qoru::MenuItem* fileButton(const std::string& picture, const qoru::MenuCallback& callback);
    static qoru::MenuItem* pictureButton(const std::string& name, const qoru::MenuCallback& callback);
    // A particle system that the engine removes when it ends, added to the parent.
    static qoru::ParticleSystemQuad* particles(const std::string& plist, qoru::Node* parent, const qoru::Vec2& position,
                                               int z);
    // The common sheet of buttons and bars that the title loads; screens that may open without the title
    // load it themselves.
    static constexpr const char* commonSheet = "textures/tCommon.plist";
    // Gives back a screen's use of a sprite sheet; the sheet's picture leaves the texture cache with the
    // sheet's last user, so that a screen still showing it never loads it a second time. True when that
    // user was the last.
    static bool releaseSheet(const std::string& plist, const std::string& picture);
    // The dialog pop-in: from scale 0 to 1.1, 0.9 and 1.0.
    static void popIn(qoru::Node* panel);
    // A panel's leaving, for every panel that goes with an animation: its menus and touch listeners stop at
    // once and, until it is gone, it takes every touch that reaches it, so that no tap acts twice or falls
    // through to the screen behind; then the animated node (the panel or a part of it) runs the animation,
    // `then` runs, and the panel is removed.
    static void closePanel(qoru::Node* panel, qoru::Node* animated, qoru::FiniteTimeAction* animation,
                           const std::function<void()>& then = nullptr);
    // The dialog pop-out that answers popIn: the animated node shrinks to 0.1 in 0.2 s, then the panel goes.
    static void popOut(qoru::Node* panel, qoru::Node* animated, const std::function<void()>& then = nullptr);
    // For a part of a screen that slides away and comes back: its menus and touch listeners, and those of
    // every node under it, stop or take touches again.
    static void stopTaps(qoru::Node* node);
    static void resumeTaps(qoru::Node* node);
    // A list row's entrance: from left of the screen to its centre at the height, springing in. The higher the
    // rank, the further out it starts and the longer it takes, so a list unfolds row by row.
    static void slideInRow(qoru::Node* row, float rank, float y);
};
