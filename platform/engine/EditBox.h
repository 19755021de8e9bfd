#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/engine/Node.h"

namespace qoru {

class EditBox;
class Event;
class EventListenerTouchOneByOne;
class Label;
class Touch;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    // The keyboard opened on the box.
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    // The keyboard closed; editBoxReturn follows at once.
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    // Every change typed on the keyboard, with the box's whole new text. setText does not report here.
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(EditBox* editBox) {}
};

// A text-entry box: a background stretched to the box's size, a label with the text (or the placeholder while
// the text is empty) at its left edge, and a keyboard that a tap on the box opens.
//
// The phone's keyboard is headless here. One box at a time has the keyboard (getFocusedEditBox); tests and the
// host's terminal type into it:
//     if (EditBox* box = EditBox::getFocusedEditBox()) { box->typeText("雪儿"); box->pressReturn(); }
// Opening tells the delegate editBoxEditingDidBegin; each typeText, deleteBackward or replaceText that changes
// the text tells editBoxTextChanged; pressReturn (or closeKeyboard, or opening another box) tells
// editBoxEditingDidEnd and then editBoxReturn. Typing holds the maximum length, counted in UTF-8 characters;
// setText sets the text as it is.
class EditBox : public Node {
public:
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS
    };
    // The phases of a touch handed to touchDownAction; ENDED opens the keyboard.
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

    // Autoreleased. The background (any node, a nine-slice sprite as a rule; may be null) becomes the box's
    // first child, stretched to the size.
    static EditBox* create(const Size& size, Node* background);
    // Over a nine-slice sprite of the picture file; a missing picture leaves an empty background (and a log line).
    static EditBox* create(const Size& size, const std::string& backgroundFile);
    bool initWithSizeAndBackground(const Size& size, Node* background);
    ~EditBox() override;

    void setText(const std::string& text);
    const char* getText() const { return text_.c_str(); }
    void setPlaceHolder(const std::string& placeholder);
    const char* getPlaceHolder() const { return placeholder_.c_str(); }
    // What the box shows: the text (dots for a password), or the placeholder while the text is empty.
    std::string getDisplayedText() const;
    bool isShowingPlaceholder() const { return text_.empty(); }

    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name);
    void setFontSize(float size);
    void setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }
    void setFontColor(const Color4B& color);
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }
    const Color4B& getFontColor() const { return fontColor_; }
    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontName(const std::string& name);
    void setPlaceholderFontSize(float size);
    void setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }
    void setPlaceholderFontColor(const Color4B& color);
    const Color4B& getPlaceholderFontColor() const { return placeholderFontColor_; }

    // In characters; 0 or less is no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    // A disabled box takes no taps; the keyboard can still be opened from code.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getBackground() const { return background_; }
    // The label that shows getDisplayedText in the font and colour of the text or of the placeholder.
    Label* getTextLabel() const { return label_; }

    // The keyboard, from code: as if the box had been tapped.
    void openKeyboard();
    void touchDownAction(Ref* sender, TouchEventType type);
    void closeKeyboard();
    bool isEditing() const { return focused_ == this; }

    // The headless keyboard, for the box that has it.
    static EditBox* getFocusedEditBox() { return focused_; }
    // Types at the end of the text, cut to the maximum length. False when the box has no keyboard.
    bool typeText(const std::string& text);
    // Deletes the last character.
    bool deleteBackward();
    // The keyboard's whole text replaces the box's (cut to the maximum length).
    bool replaceText(const std::string& text);
    // The return key: the keyboard closes.
    bool pressReturn();

    void setContentSize(const Size& size) override;
    void onExit() override;
    std::string getDescription() const override;

protected:
    EditBox() = default;

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    bool containsTouch(const Touch* touch) const;
    // Applies a text from the keyboard and tells the delegate when it changed.
    void keyboardText(std::string text);
    void updateLabel();

    std::string text_;
    std::string placeholder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    Color4B fontColor_ = Color4B::WHITE;
    std::string placeholderFontName_ = "Arial";
    float placeholderFontSize_ = 20;
    Color4B placeholderFontColor_ = Color4B(127, 127, 127, 255);
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SINGLE_LINE;
    InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    Node* background_ = nullptr;
    Label* label_ = nullptr;
    EventListenerTouchOneByOne* touchListener_ = nullptr;

    static EditBox* focused_;
};

} // namespace qoru
