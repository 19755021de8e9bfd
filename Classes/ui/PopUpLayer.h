#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/MenuItem.h"

namespace qoru {
class Event;
class Sprite;
class Touch;
} // namespace qoru

// The game's one pop-up class, in six kinds: a toast, a reward display, a timed sequence of reward
// displays (these three take no touches and remove themselves), and three modal dialogs that dim the
// screen and swallow every touch their buttons do not take: a confirmation with a picture, one with a
// text, and the not-enough-resource prompt. Nothing keeps a pointer to a pop-up; each ends by removing
// itself or with the scene its button replaces.
class PopUpLayer : public ELayer, public gameObject {
public:
    // Toast of the text; reward display of a list of {"rewardId", "num"} maps; a display per list, one every
    // displayInterval seconds. The caller adds the pop-up. Autoreleased; null when initialisation fails.
    static PopUpLayer* createWithPrompt(const std::string& text);
    static PopUpLayer* createWithMap(const qoru::ValueVector& rewardList);
    static PopUpLayer* createWithVector(const qoru::ValueVector& rewardLists);
    // An empty pop-up for one of the three dialog fillers below.
    static PopUpLayer* createPopUpLayer();

    bool init() override;

    // Confirmation with a picture: the image frame, a cancel button that closes, and a button of the
    // confirm frame that only runs the callback (the caller closes the pop-up or leaves the screen).
    void initTipsLayer(const std::string& imageFrame, const std::string& confirmFrame,
                       const qoru::MenuCallback& callback);
    // Confirmation with a text: one confirm button that only runs the callback; there is no cancel.
    void initTipsLayer1(const std::string& text, const qoru::MenuCallback& callback);
    // Not-enough prompt: kind 0 gold, 1 diamonds, 2 stamina; any other kind has only its close button.
    void initNoItemLayer(int kind);

    void initWithStr();
    void initWithMap(const qoru::ValueVector& rewardList);
    void initWithVector();
    void CallFo(qoru::Node* sender, const qoru::ValueVector& rewardList);

    // Every touch that reaches a dialog ends there.
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }
    // Would close the dialog on a tap outside its panel; no listener is bound to it.
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);

    virtual int getarrNum() const { return arrNum; }
    virtual void setarrNum(int value) { arrNum = value; }

    static constexpr int panelTag = 0;
    static constexpr int clickEffect = 18;
    static constexpr float toastTime = 2.1f;
    static constexpr float displayTime = 2.0f;
    static constexpr float displayInterval = 2.0f;
    static constexpr const char* rewardTitle = "恭喜殿下，获得奖励！";

    qoru::ValueVector rewards;
    qoru::ValueVector rewardGroups;
    std::string text;

protected:
    PopUpLayer() = default;

private:
    static PopUpLayer* made(PopUpLayer* layer);
    // The dim, the panel (tag 0) popping in, the swallowing listener; returns the panel and its size.
    qoru::Sprite* initDialogFrame(qoru::Size& size);
    // A scale button of the frame; a missing frame logs and gives an empty image.
    static qoru::MenuItem* frameButton(const std::string& frame, bool pressedImage, const qoru::MenuCallback& callback);
    // Plays the click, shrinks the panel, then removes the pop-up.
    void closeDialog();
    // Plays the click and replaces the running scene at once.
    void leaveFor(qoru::Scene* scene);

    int arrNum = 0;
    // A toast whatever its text: an empty one still shows its strip and goes.
    bool isToast = false;
};
