#pragma once

#include "platform/engine/Layer.h"

namespace qoru {
class Event;
class Touch;
} // namespace qoru

// A full-screen layer that takes every touch reaching it while it is on the stage, so nothing below it can
// be touched. Nodes above it still get their touches first.
class MaskLayer : public qoru::Layer {
public:
    using DismissCallback = void (qoru::Ref::*)();

    // Autoreleased. The caller places it at (0, 0) and adds it.
    static MaskLayer* create();
    bool init() override;
    // Registers the swallowing listener on every entry; leaving the stage removes it, so there is never
    // more than one.
    void onEnter() override;
    void onExit() override;

    // What dismissing calls instead of removing the mask; a null target means the mask itself.
    void setDisMiss(DismissCallback callback, qoru::Ref* target);
    // With a callback: calls it once and forgets it. Without: maskerExit.
    void disMiss();
    // With a callback: calls it and keeps it. Without: the mask removes itself.
    void maskerExit();

    bool canDismiss = false;
    bool takeTouches = true;

private:
    MaskLayer() = default;
    bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);

    qoru::Ref* dismissTarget = nullptr;
    DismissCallback dismissCallback = nullptr;
};
