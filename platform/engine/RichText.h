#pragma once

#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/engine/Node.h"

namespace qoru {

class Label;

// One piece of a rich text.
class RichElement : public Ref {
public:
    enum class Type { TEXT };

    Type getType() const { return type_; }
    int getTag() const { return tag_; }
    const Color3B& getColor() const { return color_; }
    uint8_t getOpacity() const { return opacity_; }

protected:
    RichElement(Type type, int tag, const Color3B& color, uint8_t opacity)
        : type_(type), tag_(tag), color_(color), opacity_(opacity) {}

    Type type_;
    int tag_;
    Color3B color_;
    uint8_t opacity_;
};

// A run of text in one font, size, colour and opacity.
class RichElementText : public RichElement {
public:
    // Autoreleased.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);

    const std::string& getText() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }

private:
    RichElementText(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                    const std::string& fontName, float fontSize)
        : RichElement(Type::TEXT, tag, color, opacity), text_(text), fontName_(fontName), fontSize_(fontSize) {}

    std::string text_;
    std::string fontName_;
    float fontSize_;
};

// Coloured pieces of text set one after another in lines, from the top-left corner. Each piece, or each part
// of it that a line break cut, is a label of the piece's font, colour and opacity, so the texts can be found
// in the tree.
//
// By default the text adapts its size: one line per paragraph ('\n'), and the content size is what the lines
// take. After ignoreContentAdaptWithSize(false) the content size is the one set, and lines break at its width,
// before a word (or a CJK character) that would cross it. The layout is redone at every change.
class RichText : public Node {
public:
    QORU_CREATE_FUNC(RichText)
    bool init() override;

    void pushBackElement(RichElement* element);
    // Before the element at index; an index past the end appends.
    void insertElement(RichElement* element, int index);
    void removeElement(int index);
    void removeElement(RichElement* element);
    size_t getElementCount() const { return elements_.size(); }
    RichElement* getElement(size_t index) const;

    // Extra space between lines.
    void setVerticalSpace(float space);
    float getVerticalSpace() const { return verticalSpace_; }

    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return adaptsToContent_; }
    void setContentSize(const Size& size) override;

    // Lays the pieces out again; every change above does it already.
    void formatText();
    // The labels of each line, top line first.
    const std::vector<std::vector<Label*>>& getLines() const { return lines_; }
    // The whole text, lines joined by '\n'.
    std::string getText() const;

    ~RichText() override;
    std::string getDescription() const override;

protected:
    RichText() = default;

    std::vector<RichElement*> elements_;
    float verticalSpace_ = 0;
    bool adaptsToContent_ = true;
    Size customSize_;
    Node* textContainer_ = nullptr;
    std::vector<std::vector<Label*>> lines_;
};

} // namespace qoru
