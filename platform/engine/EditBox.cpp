/*
 * Shows an editable text and feeds it from a keyboard driven by code. A tap ends in openKeyboard,
 * which moves the single static focus to this box after closing the box that had it. Typing,
 * deleting and replacing each build the complete new text and give it to keyboardText, which
 * stores it, refreshes the label and tells the delegate. Setters that affect what is shown finish
 * in updateLabel, so the label follows the fields and is not set elsewhere after creation.
 */
#include "platform/engine/EditBox.h"

#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/GLView.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/Touch.h"

namespace qoru {

// Holds no reference, so closing, leaving the stage and destruction each have to clear it.
EditBox* EditBox::focused_ = nullptr;

namespace {

// The view's keyboard flag follows the focus, as the phone's soft keyboard would.
void showKeyboard(bool shown) {
    // Without a view there is no flag to set, but focus and callbacks work all the same.
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setIMEKeyboardState(shown);
}

} // namespace

EditBox* EditBox::create(const Size& size, Node* background) {
    auto* box = new EditBox();
    if (!box->initWithSizeAndBackground(size, background)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile) {
    return create(size, Scale9Sprite::create(backgroundFile));
}

bool EditBox::initWithSizeAndBackground(const Size& size, Node* background) {
    if (!Node::init())
        return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (background) {
        background_ = background;
        background_->ignoreAnchorPointForPosition(false);
        background_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        addChild(background_, -1);
    }
    label_ = Label::createWithSystemFont("", fontName_, fontSize_);
    label_->ignoreAnchorPointForPosition(false);
    label_->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    addChild(label_, 1);
    // Called once both children exist, because the override sizes and places them.
    setContentSize(size);
    updateLabel();

    touchListener_ = EventListenerTouchOneByOne::create();
    touchListener_->retain();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    touchListener_->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    return true;
}

EditBox::~EditBox() {
    // Otherwise getFocusedEditBox would return a destroyed box.
    if (focused_ == this)
        focused_ = nullptr;
    if (touchListener_) {
        // The listener's callbacks capture a bare this, so it must be removed before the box is
        // gone. It is null when initialisation stopped early.
        getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // The null checks cover a box without a background and calls made before the children exist. A
    // 200 by 40 box puts its centre-anchored background at (100, 20) and its left-anchored label
    // at (0, 20).
    if (background_) {
        background_->setContentSize(size);
        background_->setPosition(Vec2(size.width / 2, size.height / 2));
    }
    if (label_)
        label_->setPosition(Vec2(0, size.height / 2));
}

void EditBox::updateLabel() {
    if (!label_)
        return;
    // One test picks font, size and colour together, so the placeholder's style never mixes with
    // the text's.
    bool placeholder = isShowingPlaceholder();
    label_->setString(getDisplayedText());
    label_->setSystemFontName(placeholder ? placeholderFontName_ : fontName_);
    label_->setSystemFontSize(placeholder ? placeholderFontSize_ : fontSize_);
    label_->setTextColor(placeholder ? placeholderFontColor_ : fontColor_);
}

void EditBox::setPlaceHolder(const std::string& placeholder) {
    placeholder_ = placeholder;
    updateLabel();
}

void EditBox::setFontName(const std::string& name) {
    fontName_ = name;
    updateLabel();
}

void EditBox::setFontSize(float size) {
    fontSize_ = size;
    updateLabel();
}

void EditBox::setFontColor(const Color4B& color) {
    fontColor_ = color;
    updateLabel();
}

void EditBox::setPlaceholderFontName(const std::string& name) {
    placeholderFontName_ = name;
    updateLabel();
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderFontSize_ = size;
    updateLabel();
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    placeholderFontColor_ = color;
    updateLabel();
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    // Switching to or from PASSWORD changes the displayed string although the text is the same.
    updateLabel();
}

void EditBox::setText(const std::string& text) {
    text_ = text;
    updateLabel();
}

std::string EditBox::getDisplayedText() const {
    // Tested before the password case, so an empty password box shows its placeholder readable and
    // not as dots.
    if (text_.empty())
        return placeholder_;
    if (inputFlag_ != InputFlag::PASSWORD)
        return text_;
    std::string dots;
    // Counts characters, not bytes: "雪儿" is 6 bytes long and gives 2 dots.
    for (size_t i = utf8Length(text_); i > 0; --i)
        dots += "\u25CF";
    return dots;
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
    updateLabel();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    placeholderFontSize_ = size;
    updateLabel();
}

void EditBox::openKeyboard() {
    if (focused_ == this)
        return;
    // The callbacks below, the other box's included, may drop the last outside reference to this
    // one.
    RefGuard<EditBox> alive(this);
    // The box losing the keyboard reports its end and return before this one reports its
    // beginning.
    if (focused_)
        focused_->closeKeyboard();
    focused_ = this;
    showKeyboard(true);
    if (delegate_)
        delegate_->editBoxEditingDidBegin(this);
}

void EditBox::touchDownAction(Ref* sender, TouchEventType type) {
    if (type == TouchEventType::ENDED)
        openKeyboard();
}

void EditBox::closeKeyboard() {
    if (focused_ != this)
        return;
    RefGuard<EditBox> alive(this);
    // Cleared before the callbacks, so isEditing is already false in them and a delegate can open
    // this or another box from there.
    focused_ = nullptr;
    showKeyboard(false);
    if (delegate_)
        delegate_->editBoxEditingDidEnd(this);
    // Checked again because the callback just made may have removed the delegate.
    if (delegate_)
        delegate_->editBoxReturn(this);
}

bool EditBox::typeText(const std::string& text) {
    QORU_FAIL_IF(!isEditing(), false, "EditBox: typing into a box whose keyboard is closed");
    std::string typed = text;
    if (maxLength_ > 0) {
        // A full box takes nothing more; what it already holds stays, even beyond the limit.
        size_t held = utf8Length(text_);
        // With a limit of 5, 3 held characters leave room for 2. With 7 held the room is 0, where
        // a plain unsigned subtraction would wrap to a huge number.
        size_t room = held < static_cast<size_t>(maxLength_) ? static_cast<size_t>(maxLength_) - held : 0;
        typed = utf8Prefix(typed, room);
    }
    keyboardText(text_ + typed);
    return true;
}

bool EditBox::deleteBackward() {
    QORU_FAIL_IF(!isEditing(), false, "EditBox: deleting in a box whose keyboard is closed");
    // Nothing to delete still counts as success, and the delegate hears nothing.
    if (text_.empty())
        return true;
    // The last character is the one whose bytes end the text.
    size_t at = 0;
    // Steps from the front one whole character at a time, so a multi-byte one is never split. For
    // "a雪" the starts are 0 and 1, at ends as 1, and "a" remains.
    for (size_t start = 0, length; start < text_.size(); start += length) {
        length = utf8SequenceLength(text_, start);
        at = start;
    }
    keyboardText(text_.substr(0, at));
    return true;
}

bool EditBox::replaceText(const std::string& text) {
    QORU_FAIL_IF(!isEditing(), false, "EditBox: replacing the text of a box whose keyboard is closed");
    // The limit applies to the whole new text, as nothing of the old one stays: with a limit of 4,
    // "abcdef" becomes "abcd".
    keyboardText(maxLength_ > 0 ? utf8Prefix(text, static_cast<size_t>(maxLength_)) : text);
    return true;
}

bool EditBox::pressReturn() {
    QORU_FAIL_IF(!isEditing(), false, "EditBox: return pressed on a box whose keyboard is closed");
    closeKeyboard();
    return true;
}

void EditBox::keyboardText(std::string text) {
    // Typing into a full box ends here, without a callback.
    if (text == text_)
        return;
    text_ = text;
    updateLabel();
    if (delegate_) {
        // The delegate may let go of the box or call setText. The guard keeps the box alive, and
        // the string passed is this call's own copy, which a change to text_ cannot alter.
        RefGuard<EditBox> alive(this);
        delegate_->editBoxTextChanged(this, text);
    }
}

bool EditBox::containsTouch(const Touch* touch) const {
    // In the box's own space its area starts at (0, 0), wherever its parents place it.
    Vec2 point = convertTouchToNodeSpace(touch);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(point);
}

bool EditBox::onTouchBegan(Touch* touch, Event* event) {
    if (!enabled_)
        return false;
    // A hidden ancestor hides the box as well, so the whole chain up to the root is checked before
    // the touch is claimed.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return containsTouch(touch);
}

void EditBox::onTouchEnded(Touch* touch, Event* event) {
    // The finger has to lift inside the box; sliding off before letting go leaves the keyboard
    // closed.
    if (containsTouch(touch))
        openKeyboard();
}

void EditBox::onExit() {
    // The keyboard goes away with the box, without callbacks: the delegate may be leaving too.
    if (focused_ == this) {
        // Cleared directly, since closeKeyboard would call the delegate.
        focused_ = nullptr;
        showKeyboard(false);
    }
    Node::onExit();
}

std::string EditBox::getDescription() const {
    return "<EditBox | text = \"" + text_ + "\" | placeholder = \"" + placeholder_ + "\">";
}

} // namespace qoru
