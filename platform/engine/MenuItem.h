#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Node.h"

namespace qoru {

class Sprite;

using MenuCallback = std::function<void(Ref* sender)>;

// Something a menu can press: the menu calls selected while a finger is on it, unselected when the finger
// leaves or lifts, and activate when it lifts on it. A disabled item is never pressed by its menu.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);
    bool initWithCallback(const MenuCallback& callback);

    // Calls the callback with the item as sender, when enabled. The item stays alive meanwhile.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void setCallback(const MenuCallback& callback) { callback_ = callback; }
    // Without a callback, an activation does nothing (a toggle still shows its next item).
    bool hasCallback() const { return static_cast<bool>(callback_); }

    // The item's box in its parent's space.
    Rect rect() const;

    // What a player reads on the item: its text, else the name of its picture; "" when neither.
    virtual std::string getItemText() const;
    std::string getDescription() const override;

protected:
    MenuItem() = default;

    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by images: the normal one, the selected one while pressed, the disabled one when disabled
// (each falling back to the normal image). The item takes the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, const MenuCallback& callback);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const MenuCallback& callback);
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const MenuCallback& callback);

    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }
    virtual void setNormalImage(Node* image);
    virtual void setSelectedImage(Node* image);
    virtual void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    std::string getItemText() const override;

protected:
    MenuItemSprite() = default;
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();

    Node* normalImage_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;
};

// A sprite item from picture files; a missing picture logs and leaves that image out.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);

    void setNormalSpriteFrame(class SpriteFrame* frame);
    void setSelectedSpriteFrame(class SpriteFrame* frame);
    void setDisabledSpriteFrame(class SpriteFrame* frame);

protected:
    MenuItemImage() = default;
};

// An item shown by a label (a Label or a LabelAtlas): it grows a little while pressed and turns gray
// when disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const MenuCallback& callback);
    bool initWithLabel(Node* label, const MenuCallback& callback);

    Node* getLabel() const { return label_; }
    virtual void setLabel(Node* label);
    // Sets the label's text and takes its new size.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    std::string getItemText() const override;

protected:
    MenuItemLabel() = default;

    Node* label_ = nullptr;
    Color3B disabledColor_{126, 126, 126};
    Color3B colorBackup_ = Color3B::WHITE;
    float originalScale_ = 1;
};

// A text item in the menu font.
class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const std::string& text);
    static MenuItemFont* create(const std::string& text, const MenuCallback& callback);
    bool initWithString(const std::string& text, const MenuCallback& callback);

    // The defaults for items made afterwards.
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

    void setFontSizeObj(int size);
    void setFontNameObj(const std::string& name);

protected:
    MenuItemFont() = default;
};

// Shows one of its items at a time; every activation shows the next one, then calls the callback.
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create();
    static MenuItemToggle* create(MenuItem* item);
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    // Items up to the first null (as in the usual null-terminated lists).
    template <class... Items>
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, MenuItem* first, Items... rest) {
        std::vector<MenuItem*> items;
        bool ended = false;
        for (MenuItem* item : {first, itemOrNull(rest)...}) {
            ended = ended || item == nullptr;
            if (!ended)
                items.push_back(item);
        }
        return createWithCallback(callback, items);
    }
    ~MenuItemToggle() override;
    bool initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return subItems_; }
    unsigned int getSelectedIndex() const { return selectedIndex_; }
    // An index past the items is refused with a log line.
    void setSelectedIndex(unsigned int index);
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    std::string getItemText() const override;

    template <class T> static MenuItem* itemOrNull(T value) {
        if constexpr (std::is_pointer_v<T>)
            return value;
        else {
            static_assert(std::is_null_pointer_v<T> || std::is_integral_v<T>, "menu items or a null end");
            return nullptr;
        }
    }

protected:
    MenuItemToggle() = default;

    std::vector<MenuItem*> subItems_;
    unsigned int selectedIndex_ = 0;
    MenuItem* shownItem_ = nullptr;
};

} // namespace qoru
