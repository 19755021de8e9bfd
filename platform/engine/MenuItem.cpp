/*
 * Provides the pressable items that a Menu tracks: selected and unselected follow the finger on
 * and off an item, and activate runs its callback. The base class holds the enabled and selected
 * flags; the derived kinds build on its methods and show the state by swapping images, by scaling
 * and recolouring a label, or by passing it to the sub-item on show. Initialisers set up the base
 * before adding children, since it resets the flags. getItemText searches an item's content for a
 * picture name or text to describe it.
 */
#include "platform/engine/MenuItem.h"

#include "platform/base/Log.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"

namespace qoru {

namespace {

// Owns the new object until its initialiser succeeds; a failed one is deleted and the caller gets
// null.
template <class T, class Init> T* made(T* object, Init init) {
    if (init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The text of a label node, or "".
std::string textOf(const Node* node) {
    if (auto* label = dynamic_cast<const Label*>(node))
        return label->getString();
    if (auto* atlas = dynamic_cast<const LabelAtlas*>(node))
        return atlas->getString();
    // This goes through the virtual getItemText, so a nested toggle answers with the text of its
    // current choice.
    if (auto* item = dynamic_cast<const MenuItem*>(node))
        return item->getItemText();
    return "";
}

// A node's picture, or the text or picture of its first child that has one.
std::string pictureOrTextOf(const Node* node) {
    if (!node)
        return "";
    // A sprite with no picture name is not the end of the search: its text and then its children
    // are tried.
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        std::string picture = sprite->getPictureName();
        if (!picture.empty())
            return picture;
    }
    std::string text = textOf(node);
    if (!text.empty())
        return text;
    // The search is depth first: all of one child's descendants are tried before its next sibling.
    for (const Node* child : node->getChildren()) {
        std::string found = pictureOrTextOf(child);
        if (!found.empty())
            return found;
    }
    return "";
}

} // namespace

// ---- MenuItem

MenuItem* MenuItem::create() { return create(MenuCallback()); }

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return made(new MenuItem(), [&](MenuItem* item) { return item->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init())
        return false;
    // Menu's alignment methods place items by their centres, which relies on this anchor.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    callback_ = callback;
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    // Overrides in this hierarchy update their own state first and call this last, so the callback
    // sees the result, such as a toggle's new choice.
    if (!enabled_ || !callback_)
        return;
    // The callback may remove the item, and with it the callback itself.
    RefGuard<MenuItem> keep(this);
    MenuCallback callback = callback_;
    callback(this);
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

// The box in the parent's space, without the item's scale. A 40 by 20 item with a middle anchor at
// (100, 50) gives an origin of (80, 40).
Rect MenuItem::rect() const {
    Vec2 anchor = getAnchorPointInPoints();
    return Rect(position_.x - anchor.x, position_.y - anchor.y, contentSize_.width, contentSize_.height);
}

std::string MenuItem::getItemText() const {
    for (const Node* child : children_) {
        std::string found = pictureOrTextOf(child);
        if (!found.empty())
            return found;
    }
    return "";
}

std::string MenuItem::getDescription() const {
    std::string text = getItemText();
    std::string state = enabled_ ? "" : " disabled";
    return "<MenuItem" + (text.empty() ? std::string() : " | \"" + text + "\"") + state + ">";
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite) {
    return create(normalSprite, selectedSprite, disabledSprite, MenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback) {
    return create(normalSprite, selectedSprite, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const MenuCallback& callback) {
    return made(new MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    });
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const MenuCallback& callback) {
    // This comes before the images because it resets the enabled and selected flags, which decide
    // the image to show.
    if (!MenuItem::initWithCallback(callback))
        return false;
    if (!normalSprite)
        log("MenuItemSprite: no normal image; the item has no size");
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (normalImage_)
        setContentSize(normalImage_->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Swaps the child held in one of the image members, passed by reference so that it can be updated
// here. A null image just empties the slot. Setting the same image again must return early, or it
// would be added a second time and then removed.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (image == slot)
        return;
    if (image) {
        addChild(image);
        // With this anchor, an image at (0, 0) starts at the item's bottom-left corner and lines
        // up with its content box.
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    }
    if (slot)
        removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normalImage_, image);
    // Only the normal image sets the item's size, so the touch area does not change when another
    // image is shown. Clearing the image keeps the last size.
    if (normalImage_)
        setContentSize(normalImage_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabledImage_, image);
    updateImagesVisibility();
}

// Leaves at most one image visible. The disabled image needs the item disabled, the selected one
// needs it both enabled and pressed, and a state without its own image falls back to the normal
// one. For example, a disabled item with only normal and selected images shows the normal one,
// even if its selected flag is set.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normalImage_;
    if (!enabled_ && disabledImage_)
        shown = disabledImage_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    for (Node* image : {normalImage_, selectedImage_, disabledImage_})
        if (image)
            image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The base call sets the flag that updateImagesVisibility reads, so it has to come first.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

std::string MenuItemSprite::getItemText() const {
    // The normal image is asked first whichever image is visible, so the text does not change with
    // the press or enabled state.
    std::string text = pictureOrTextOf(normalImage_);
    return text.empty() ? MenuItem::getItemText() : text;
}

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create() {
    return made(new MenuItemImage(), [](MenuItemImage* item) { return item->initWithNormalImage("", "", "", {}); });
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage) {
    return create(normalImage, selectedImage, "", MenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage) {
    return create(normalImage, selectedImage, disabledImage, MenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    return made(new MenuItemImage(), [&](MenuItemImage* item) {
        return item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback) {
    // An empty name means that no image is wanted, so it gives null without trying to load
    // anything.
    auto spriteFor = [](const std::string& file) -> Node* { return file.empty() ? nullptr : Sprite::create(file); };
    Node* normal = spriteFor(normalImage);
    if (!normal && !normalImage.empty())
        log("MenuItemImage: normal image %s is missing", normalImage.c_str());
    return initWithNormalSprite(normal, spriteFor(selectedImage), spriteFor(disabledImage), callback);
}

// The frame is wrapped in a new sprite that replaces the old image, and the item takes on the new
// sprite's size.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// ---- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label) { return create(label, MenuCallback()); }

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    return made(new MenuItemLabel(), [&](MenuItemLabel* item) { return item->initWithLabel(label, callback); });
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!MenuItem::initWithCallback(callback))
        return false;
    originalScale_ = 1;
    colorBackup_ = Color3B::WHITE;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setLabel(label);
    return true;
}

// Replaces the label child and takes over its size; null removes the label and leaves the size as
// it was. The early return keeps the current label from being added twice and then removed.
void MenuItemLabel::setLabel(Node* label) {
    if (label == label_)
        return;
    if (label) {
        addChild(label);
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        setContentSize(label->getContentSize());
    }
    if (label_)
        removeChild(label_, true);
    label_ = label;
}

void MenuItemLabel::setString(const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(label_))
        label->setString(text);
    else if (auto* atlas = dynamic_cast<LabelAtlas*>(label_))
        atlas->setString(text);
    // Menu tests touches against the item's content size, not the label's, so the item has to
    // follow the new text.
    if (label_)
        setContentSize(label_->getContentSize());
}

void MenuItemLabel::activate() {
    // Menu unselects an item before activating it, so this matters when activate is called
    // directly on a pressed item.
    if (enabled_ && selected_)
        setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!enabled_)
        return;
    // The resting scale is saved only on the first press. Saving it again while pressed would
    // store 1.2 for an item of scale 1, and the item would grow to 1.44.
    if (!selected_)
        originalScale_ = getScale();
    MenuItem::selected();
    // Pressed text grows by a fifth at once; there is no frame to animate it in.
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!enabled_)
        return;
    // Without a press there is nothing to restore, and writing the saved scale would undo one set
    // since the last press.
    if (selected_)
        setScale(originalScale_);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Only a real change touches the colours. Disabling twice would otherwise save the disabled
    // colour as the one to restore.
    if (enabled_ != enabled && label_) {
        if (!enabled) {
            colorBackup_ = label_->getColor();
            label_->setColor(disabledColor_);
        } else {
            label_->setColor(colorBackup_);
        }
    }
    // The flag changes last, because the comparison above needs its old value.
    MenuItem::setEnabled(enabled);
}

std::string MenuItemLabel::getItemText() const { return label_ ? textOf(label_) : ""; }

// ---- MenuItemFont

namespace {
// This size and the name below are shared defaults, read when an item is initialised; changing
// them leaves existing items alone.
int menuFontSize = 32;
std::string& menuFontName() {
    // The string is made on first use and never destroyed, so it is still valid for code that runs
    // during static destruction.
    static std::string* name = new std::string("Marker Felt");
    return *name;
}
} // namespace

// A size of zero or less is ignored: after 20, a call with 0 leaves 20.
void MenuItemFont::setFontSize(int size) { menuFontSize = size > 0 ? size : menuFontSize; }
int MenuItemFont::getFontSize() { return menuFontSize; }
void MenuItemFont::setFontName(const std::string& name) { menuFontName() = name; }
const std::string& MenuItemFont::getFontName() { return menuFontName(); }

MenuItemFont* MenuItemFont::create(const std::string& text) { return create(text, MenuCallback()); }

MenuItemFont* MenuItemFont::create(const std::string& text, const MenuCallback& callback) {
    return made(new MenuItemFont(), [&](MenuItemFont* item) { return item->initWithString(text, callback); });
}

bool MenuItemFont::initWithString(const std::string& text, const MenuCallback& callback) {
    Label* label = Label::createWithSystemFont(text, menuFontName(), static_cast<float>(menuFontSize));
    return label && initWithLabel(label, callback);
}

// Changes this item's label and not the shared default. The item then copies the label's new size,
// which is its touch area.
void MenuItemFont::setFontSizeObj(int size) {
    if (auto* label = dynamic_cast<Label*>(label_)) {
        label->setSystemFontSize(static_cast<float>(size));
        setContentSize(label->getContentSize());
    }
}

void MenuItemFont::setFontNameObj(const std::string& name) {
    if (auto* label = dynamic_cast<Label*>(label_))
        label->setSystemFontName(name);
}

// ---- MenuItemToggle

MenuItemToggle* MenuItemToggle::create() { return createWithCallback(MenuCallback(), std::vector<MenuItem*>()); }

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    return createWithCallback(MenuCallback(), item ? std::vector<MenuItem*>{item} : std::vector<MenuItem*>());
}

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    return made(new MenuItemToggle(),
                [&](MenuItemToggle* toggle) { return toggle->initWithCallback(callback, items); });
}

// Gives back the reference that addSubItem took on each item.
MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : subItems_)
        item->release();
}

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback))
        return false;
    for (MenuItem* item : items)
        if (item)
            addSubItem(item);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    QORU_FAIL_IF_VOID(!item, "MenuItemToggle: no item to add");
    // Only the shown sub-item is a child, so the toggle needs its own reference to keep the others
    // alive.
    item->retain();
    subItems_.push_back(item);
    // The first item is shown at once, which also gives the toggle its size.
    if (subItems_.size() == 1)
        setSelectedIndex(0);
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    QORU_FAIL_IF_VOID(index >= subItems_.size(), "MenuItemToggle: index %u past the %zu items", index,
                      subItems_.size());
    selectedIndex_ = index;
    MenuItem* item = subItems_[index];
    if (shownItem_ != item) {
        // The item is removed without cleanup because it stays in the list and may be shown again.
        if (shownItem_)
            removeChild(shownItem_, false);
        addChild(item);
        shownItem_ = item;
    }
    // This runs even when the same item stays, so the toggle picks up a changed size. A
    // middle-anchored item of 80 by 30 is centred by placing it at (40, 15).
    Size size = item->getContentSize();
    setContentSize(size);
    item->setPosition(size.width / 2, size.height / 2);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    // An empty toggle fails this test for whatever index and gives null.
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
}

void MenuItemToggle::activate() {
    // The choice advances before the callback, which therefore reads the new one. It wraps around:
    // with three items, index 2 goes to 0. The check for an empty list also prevents a remainder
    // by zero.
    if (enabled_ && !subItems_.empty())
        setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned int>(subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

// Menu calls this before activate, so the pressed look is cleared on the item that was pressed,
// before the choice moves on.
void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        MenuItem::setEnabled(enabled);
        // Hidden sub-items change too, so the next one shown already has the toggle's new state.
        for (MenuItem* item : subItems_)
            item->setEnabled(enabled);
    }
}

std::string MenuItemToggle::getItemText() const {
    MenuItem* item = getSelectedItem();
    return item ? item->getItemText() : "";
}

} // namespace qoru
