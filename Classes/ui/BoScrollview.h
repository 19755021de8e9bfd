#pragma once

#include "platform/engine/ScrollView.h"

// The game's scroll view: the engine's view with the touch handling and the offset setting done here, and
// one switch, canOutWindows. Off, the content can never be pulled beyond its ends, even on a bouncing view;
// on (the default), a drag beyond an end follows the finger at outsideFactor of its movement and springs
// back after release. Buttons inside it sit in a BoScrollviewMenu.
class BoScrollview : public qoru::ScrollView {
public:
    // Without a container the view makes its own layer. Autoreleased; null on failure.
    static BoScrollview* create(const qoru::Size& viewSize, qoru::Node* container = nullptr);

    bool initWithViewSize(const qoru::Size& viewSize, qoru::Node* container = nullptr) override;
    void setTouchEnabled(bool enabled) override;
    // Not animated: held within the offsets unless the view both bounces and may go out of its window.
    void setContentOffset(const qoru::Vec2& offset, bool animated = false) override;
    // A sine-eased move; the delegate hears of every frame and of the end.
    void setContentOffsetInDuration(const qoru::Vec2& offset, float duration) override;
    void setDirection(Direction direction) override { ScrollView::setDirection(direction); }

    bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchMoved(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchEnded(qoru::Touch* touch, qoru::Event* event) override;
    void onTouchCancelled(qoru::Touch* touch, qoru::Event* event) override;

    bool getCanOutWindows() const { return canOutWindows; }
    void setCanOutWindows(bool value) { canOutWindows = value; }

    static constexpr float outsideFactor = 0.35f;

protected:
    BoScrollview() = default;
    void deaccelerateScrolling(float dt) override;
    void performedAnimatedScroll(float dt) override;
    void stoppedAnimatedScroll() override;

private:
    bool canOutWindows = true;
};
