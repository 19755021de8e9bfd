/*
 * Swallows touches through a listener that lives from onEnter to onExit, and dismisses either by
 * calling a stored method or by removing the layer.
 */
#include "ui/MaskLayer.h"

#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"

using namespace qoru;

MaskLayer* MaskLayer::create() {
    auto* mask = new MaskLayer();
    mask->init();
    mask->autorelease();
    return mask;
}

bool MaskLayer::init() {
    if (!Layer::init())
        return false;
    canDismiss = false;
    takeTouches = true;
    dismissTarget = this;
    return true;
}

void MaskLayer::onEnter() {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    Layer::onEnter();
}

void MaskLayer::onExit() {
    getEventDispatcher()->removeEventListenersForTarget(this);
    Layer::onExit();
}

bool MaskLayer::onTouchBegan(Touch* touch, Event* event) {
    if (canDismiss)
        disMiss();
    return takeTouches;
}

void MaskLayer::setDisMiss(DismissCallback callback, Ref* target) {
    dismissCallback = callback;
    // The target is kept as a plain pointer, so it must stay alive as long as the callback may be
    // called.
    dismissTarget = target ? target : this;
}

void MaskLayer::disMiss() {
    if (dismissCallback) {
        DismissCallback callback = dismissCallback;
        // Forgotten before the call, so a callback that calls disMiss again reaches maskerExit and
        // removes the mask.
        dismissCallback = nullptr;
        (dismissTarget->*callback)();
        return;
    }
    maskerExit();
}

// The callback stays set, so it must not call maskerExit itself, or the two would call each other
// without end.
void MaskLayer::maskerExit() {
    if (dismissCallback) {
        (dismissTarget->*dismissCallback)();
        return;
    }
    removeFromParentAndCleanup(true);
}
