/*
 * Turns a list of retained text elements into positioned labels. Changes to the elements, spacing
 * or size mode end in formatText, which discards the old labels and lays everything out again. It
 * works in two passes: the first cuts the texts into labels and sets their x while collecting line
 * widths and heights, the second derives the content size and sets each y from the top down. Label
 * pointers taken from lines_ are therefore good only until the next layout.
 */
#include "platform/engine/RichText.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/Label.h"
#include "platform/engine/TextLayout.h"

namespace qoru {

namespace {

// The byte length of the UTF-8 character at text[at]; a malformed byte counts alone.
size_t characterLength(const std::string& text, size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    // The high bits of the lead byte give the length: 0xC3 means 2 bytes, 0xE2 means 3. A stray
    // continuation byte matches none of the patterns and counts as 1.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size())
        return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

bool isWordByte(char byte) {
    auto value = static_cast<unsigned char>(byte);
    // Bytes of non-ASCII characters do not count as word bytes, so a line may break next to such a
    // character without looking for a space.
    return value < 0x80 && value != ' ' && value != '\t';
}

// The bytes of the longest run of whole characters at the start of text that is at most width wide.
size_t fittingPrefix(const std::string& text, float fontSize, float width) {
    size_t fits = 0;
    for (size_t at = 0; at < text.size();) {
        size_t next = at + characterLength(text, at);
        // Measures the whole prefix each time instead of adding up character widths. A zero or
        // negative width normally lets nothing fit and gives 0.
        if (measureTextWidth(text.substr(0, next), fontSize) > width)
            break;
        fits = next;
        at = next;
    }
    return fits;
}

// While a line is being filled, width is also the x at which its next label goes.
struct Line {
    std::vector<Label*> labels;
    float width = 0;
    float height = 0;
};

} // namespace

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    auto* element = new RichElementText(tag, color, opacity, text, fontName, fontSize);
    element->autorelease();
    return element;
}

bool RichText::init() {
    if (!Node::init())
        return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Cascading is switched on here and on the container, because the labels sit two levels down
    // and both levels must pass opacity and colour on.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    textContainer_ = Node::create();
    textContainer_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    textContainer_->setCascadeOpacityEnabled(true);
    textContainer_->setCascadeColorEnabled(true);
    addChild(textContainer_);
    return true;
}

RichText::~RichText() {
    for (RichElement* element : elements_)
        element->release();
}

RichElement* RichText::getElement(size_t index) const { return index < elements_.size() ? elements_[index] : nullptr; }

void RichText::pushBackElement(RichElement* element) {
    QORU_FAIL_IF_VOID(!element, "RichText: no element to add");
    // This reference is given back by removeElement or the destructor.
    element->retain();
    elements_.push_back(element);
    formatText();
}

void RichText::insertElement(RichElement* element, int index) {
    QORU_FAIL_IF_VOID(!element, "RichText: no element to insert");
    // A negative index is caught before the cast, which would turn it into a huge number and
    // append instead of inserting at the front.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), elements_.size());
    element->retain();
    elements_.insert(elements_.begin() + static_cast<long>(at), element);
    formatText();
}

void RichText::removeElement(int index) {
    QORU_FAIL_IF_VOID(index < 0 || static_cast<size_t>(index) >= elements_.size(),
                      "RichText: no element %d to remove (%zu elements)", index, elements_.size());
    RichElement* element = elements_[static_cast<size_t>(index)];
    elements_.erase(elements_.begin() + index);
    element->release();
    formatText();
}

void RichText::removeElement(RichElement* element) {
    // If the same element was added twice, its first occurrence goes.
    auto it = std::find(elements_.begin(), elements_.end(), element);
    QORU_FAIL_IF_VOID(it == elements_.end(), "RichText: the element to remove is not in the text");
    removeElement(static_cast<int>(it - elements_.begin()));
}

void RichText::setVerticalSpace(float space) {
    verticalSpace_ = space;
    formatText();
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    if (adaptsToContent_ == ignore)
        return;
    adaptsToContent_ = ignore;
    formatText();
}

void RichText::setContentSize(const Size& size) {
    // Remembered even while the text adapts to its content, so that the size takes effect once
    // adapting is switched off.
    customSize_ = size;
    // textContainer_ is missing only while Node::init sets the first size.
    if (!textContainer_) {
        Node::setContentSize(size);
        return;
    }
    formatText();
}

void RichText::formatText() {
    if (!textContainer_)
        return;
    textContainer_->removeAllChildren();
    // Zero stands for no limit, so only '\n' breaks lines then.
    float maxWidth = adaptsToContent_ ? 0 : customSize_.width;
    std::vector<Line> lines(1);

    auto place = [&](const RichElementText* element, const std::string& piece) {
        Label* label = Label::createWithSystemFont(piece, element->getFontName(), element->getFontSize());
        label->setColor(element->getColor());
        label->setOpacity(element->getOpacity());
        label->ignoreAnchorPointForPosition(false);
        // With the anchor at the bottom left, labels of different font sizes on one line share its
        // bottom edge.
        label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        textContainer_->addChild(label);
        Line& line = lines.back();
        label->setPositionX(line.width);
        line.width += label->getContentSize().width;
        line.height = std::max(line.height, lineHeightForFontSize(element->getFontSize()));
        line.labels.push_back(label);
    };

    for (RichElement* element : elements_) {
        // The type check is what makes the static_cast below valid.
        if (element->getType() != RichElement::Type::TEXT)
            continue;
        const auto* text = static_cast<const RichElementText*>(element);
        float size = text->getFontSize();
        float lineHeight = lineHeightForFontSize(size);
        const std::string& whole = text->getText();
        size_t start = 0;
        while (true) {
            size_t end = whole.find('\n', start);
            std::string rest = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
            while (!rest.empty()) {
                // Lines continue across elements, so the room left depends on what earlier
                // elements put on this line.
                float room = maxWidth - lines.back().width;
                if (maxWidth <= 0 || measureTextWidth(rest, size) <= room) {
                    place(text, rest);
                    break;
                }
                size_t cut = fittingPrefix(rest, size, room);
                // A word that the line would cut goes whole to the next line, unless it is the line's first.
                if (cut > 0 && cut < rest.size() && isWordByte(rest[cut]) && isWordByte(rest[cut - 1])) {
                    // If "hello wo" of "hello world" fits, cut is 8 and the last space is at 5, so
                    // cut becomes 6 and "world" moves down whole.
                    size_t space = rest.find_last_of(' ', cut - 1);
                    if (space != std::string::npos)
                        cut = space + 1;
                    else if (lines.back().width > 0)
                        cut = 0;
                }
                // Retries the same text on a fresh line. This happens at most once in a row, as
                // the new line has width 0.
                if (cut == 0 && lines.back().width > 0) {
                    lines.emplace_back();
                    continue;
                }
                // Not even one character fits an empty line: one is placed regardless, or the loop
                // would not end.
                if (cut == 0)
                    cut = characterLength(rest, 0);
                place(text, rest.substr(0, cut));
                rest.erase(0, cut);
                // Drops one space at the break so that the next line does not start with it.
                if (!rest.empty() && rest[0] == ' ')
                    rest.erase(0, 1);
                lines.emplace_back();
            }
            if (end == std::string::npos)
                break;
            // A line break ends the line, and an empty line still takes the height of its font.
            lines.back().height = std::max(lines.back().height, lineHeight);
            lines.emplace_back();
            start = end + 1;
        }
    }
    // Drops lines opened after the last text. Blank lines ended by '\n' have a height and stay:
    // "a\n" gives one line, "a\n\n" two.
    while (lines.size() > 1 && lines.back().labels.empty() && lines.back().height == 0)
        lines.pop_back();

    float total = 0;
    float widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        total += lines[i].height + (i > 0 ? verticalSpace_ : 0);
        widest = std::max(widest, lines[i].width);
    }
    Size size = adaptsToContent_ ? Size(widest, total) : customSize_;
    // The qualified call is needed: the override would overwrite customSize_ and call formatText
    // again without end.
    Node::setContentSize(size);
    textContainer_->setContentSize(size);

    lines_.clear();
    // With two lines of height 20 and a space of 5, the adapted height is 45 and the labels get y
    // 25 and 0. With a set size, lines that do not fit go below 0.
    float y = size.height;
    for (const Line& line : lines) {
        y -= line.height;
        for (Label* label : line.labels)
            label->setPositionY(y);
        lines_.push_back(line.labels);
        y -= verticalSpace_;
    }
}

std::string RichText::getText() const {
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Wrapped lines are joined by '\n' too, and spaces dropped at breaks are missing, so the
        // result can differ from the elements' texts.
        if (i > 0)
            text += '\n';
        for (const Label* label : lines_[i])
            text += label->getString();
    }
    return text;
}

std::string RichText::getDescription() const {
    return "<RichText | elements = " + std::to_string(elements_.size()) +
           " | lines = " + std::to_string(lines_.size()) + ">";
}

} // namespace qoru
