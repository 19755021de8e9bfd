/*
 * Parses, writes, searches and edits the JSON tree. Parsing runs a recursive reader that moves one
 * cursor through the text and builds nodes with the factories and append; a failure at any level
 * ends the whole parse without a value. Both writers walk the children in stored order and share
 * one escaping routine. A member's name is kept in the child node itself, so append and assign
 * decide which name a node carries. Lookup in large objects uses an index of positions, which
 * stays valid because append adds children only at the end.
 */
#include "core/StoreJson.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";
// Small objects (stage records, companions) are searched by a walk; an index only pays for large ones.
constexpr size_t indexFrom = 16;
// Deep enough for any store document; bounds the reader's recursion on hostile text.
constexpr int maxDepth = 256;

// "/" is escaped although JSON does not require it. With keepHighBytes the bytes from 0x80 up pass
// unchanged, which keeps UTF-8 readable, but 0x7F is escaped either way.
bool needsEscape(unsigned char byte, bool keepHighBytes) {
    if (byte == '"' || byte == '\\' || byte == '/')
        return true;
    return byte < 0x20 || (byte > 0x7E && !(keepHighBytes && byte >= 0x80));
}

void writeEscaped(std::string& out, std::string_view text, bool keepHighBytes) {
    out += '"';
    // Start of the run of plain bytes not yet copied. Each escape first flushes that run and then
    // moves the start past the escaped byte; the append after the loop flushes the last run.
    size_t plainFrom = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (!needsEscape(byte, keepHighBytes))
            continue;
        out.append(text.data() + plainFrom, at - plainFrom);
        plainFrom = at + 1;
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escape[6] = {'\\', 'u', '0', '0', hexDigits[byte >> 4], hexDigits[byte & 15]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(text.data() + plainFrom, text.size() - plainFrom);
    out += '"';
}

void writeInteger(std::string& out, int64_t value) {
    // The longest value, the minimum of int64_t, takes 20 characters with its sign, so the
    // conversion cannot run out of room and its error code needs no check.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Returns -1 for anything but a hex digit, which readString takes as a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parser for one text, which must outlive it because only a view is held. Each read function
// starts at at_ and on success leaves it just past what it consumed. After a failure the position
// has no meaning, and no caller tries another reading.
class Reader {
public:
    Reader(std::string_view text, bool strict) : text_(text), strict_(strict) {}

    std::optional<StoreJson> document() {
        StoreJson value;
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        if (at_ != text_.size())
            return std::nullopt;
        return value;
    }

private:
    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool literal(std::string_view word) {
        // substr shortens the piece near the end of the text, so a cut-off word simply fails to
        // match. It would throw if at_ were past the end, which the cursor never is.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    bool readValue(StoreJson& value, int depth) {
        // The root has depth 0 and each level of nesting adds one, so a value at depth 257 is
        // refused.
        if (depth > maxDepth)
            return false;
        skipSpace();
        if (at_ >= text_.size())
            return false;
        char c = text_[at_];
        if (c == '{')
            return readObject(value, depth);
        if (c == '[')
            return readArray(value, depth);
        if (c == '"') {
            std::string text;
            if (!readString(text))
                return false;
            value = StoreJson::string(std::move(text));
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9'))
            return readNumber(value);
        if (literal("true")) {
            value = StoreJson::boolean(true);
            return true;
        }
        if (literal("false")) {
            value = StoreJson::boolean(false);
            return true;
        }
        if (literal("null")) {
            value = StoreJson();
            return true;
        }
        return false;
    }

    bool readObject(StoreJson& value, int depth) {
        // The kind must be set before any member is added, since append drops the name unless the
        // node is an object.
        value = StoreJson::object();
        ++at_;
        skipSpace();
        // The empty object is handled apart, because the loop demands a member on every pass. That
        // is also why a comma before the closing brace is refused.
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            skipSpace();
            std::string name;
            // The quote is checked here because readString steps over its first character without
            // looking at it.
            if (at_ >= text_.size() || text_[at_] != '"' || !readString(name))
                return false;
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != ':')
                return false;
            ++at_;
            StoreJson member;
            if (!readValue(member, depth + 1))
                return false;
            // A repeated name is not merged: both members stay in the tree and are written out
            // again.
            value.append(std::move(name), std::move(member));
            skipSpace();
            if (at_ >= text_.size())
                return false;
            if (text_[at_] == '}') {
                ++at_;
                return true;
            }
            if (text_[at_] != ',')
                return false;
            ++at_;
        }
    }

    bool readArray(StoreJson& value, int depth) {
        value = StoreJson::array();
        ++at_;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            StoreJson element;
            // readValue skips leading space itself and fails on "]", so an array with a trailing
            // comma is refused too.
            if (!readValue(element, depth + 1))
                return false;
            value.append(std::move(element));
            skipSpace();
            if (at_ >= text_.size())
                return false;
            if (text_[at_] == ']') {
                ++at_;
                return true;
            }
            if (text_[at_] != ',')
                return false;
            ++at_;
        }
    }

    // Expects at_ on the opening quote and leaves it past the closing one. Unescaped bytes, line
    // breaks and UTF-8 included, are taken as they are; text that ends before the closing quote
    // fails.
    bool readString(std::string& out) {
        ++at_;
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                return false;
            char escape = text_[at_++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // Checked before the digits are read, so an escape cut off by the end of the text
                // fails without reading past it.
                if (at_ + 4 > text_.size())
                    return false;
                int digits[4];
                for (int k = 0; k < 4; ++k)
                    if ((digits[k] = hexValue(text_[at_ + k])) < 0)
                        return false;
                if (strict_ && (digits[0] != 0 || digits[1] != 0))
                    return false;
                out += static_cast<char>(digits[2] << 4 | digits[3]);
                at_ += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    bool readNumber(StoreJson& value) {
        size_t start = at_;
        if (text_[at_] == '-')
            ++at_;
        size_t digitsFrom = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        // At least one digit must come before a dot or exponent, so "-" and ".5" fail. Leading
        // zeros are accepted: "007" reads as 7.
        if (at_ == digitsFrom)
            return false;
        bool real = false;
        if (at_ < text_.size() && text_[at_] == '.') {
            real = true;
            ++at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            real = true;
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
        }
        std::string_view number = text_.substr(start, at_ - start);
        int64_t integer = 0;
        auto parsed = std::from_chars(number.data(), number.data() + number.size(), integer);
        // from_chars stops at a dot or exponent and reports an error for integers out of range;
        // both cases go through double instead.
        if (real || parsed.ec != std::errc() || parsed.ptr != number.data() + number.size()) {
            // Reals and integers beyond 64 bits are not the store's own; keep their whole part.
            double v = std::strtod(std::string(number).c_str(), nullptr);
            // Casting a double outside the range of int64_t is undefined, so large values are
            // clamped first: 1e30 becomes INT64_MAX. Others are cut towards zero, so 2.75 gives 2
            // and -2.75 gives -2.
            if (std::isnan(v))
                integer = 0;
            else if (v >= 9.2e18)
                integer = INT64_MAX;
            else if (v <= -9.2e18)
                integer = INT64_MIN;
            else
                integer = static_cast<int64_t>(v);
        }
        value = StoreJson::integer(integer);
        return true;
    }

    std::string_view text_;
    bool strict_;
    size_t at_ = 0;
};

} // namespace

// The index is left out, so the copy starts without one and builds its own when a lookup needs it.
StoreJson::StoreJson(const StoreJson& other)
    : type_(other.type_), boolValue_(other.boolValue_), integerValue_(other.integerValue_), text_(other.text_),
      name_(other.name_), children_(other.children_) {}

StoreJson& StoreJson::operator=(const StoreJson& other) {
    // The full copy is made before this node is touched, so other may be one of its own
    // descendants. The name is copied along with the value, unlike in assign.
    if (this != &other)
        *this = StoreJson(other);
    return *this;
}

StoreJson::~StoreJson() = default;

StoreJson StoreJson::boolean(bool value) {
    StoreJson node;
    node.type_ = Type::Boolean;
    node.boolValue_ = value;
    return node;
}

StoreJson StoreJson::integer(int64_t value) {
    StoreJson node;
    node.type_ = Type::Integer;
    node.integerValue_ = value;
    return node;
}

StoreJson StoreJson::string(std::string value) {
    StoreJson node;
    node.type_ = Type::String;
    node.text_ = std::move(value);
    return node;
}

StoreJson StoreJson::array() {
    StoreJson node;
    node.type_ = Type::Array;
    return node;
}

StoreJson StoreJson::object() {
    StoreJson node;
    node.type_ = Type::Object;
    return node;
}

std::optional<StoreJson> StoreJson::parse(std::string_view text, bool strict) {
    return Reader(text, strict).document();
}

std::string StoreJson::write() const {
    std::string out;
    write(out);
    return out;
}

// Appends to the caller's string, so a whole tree is written into one buffer.
void StoreJson::write(std::string& out) const {
    switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Boolean: out += boolValue_ ? "true" : "false"; break;
    case Type::Integer: writeInteger(out, integerValue_); break;
    case Type::String: writeEscaped(out, text_, false); break;
    case Type::Array:
    case Type::Object: {
        bool object = type_ == Type::Object;
        out += object ? '{' : '[';
        bool first = true;
        for (const StoreJson& child : children_) {
            if (!first)
                out += ',';
            first = false;
            if (object) {
                writeEscaped(out, child.name_, false);
                out += ':';
            }
            child.write(out);
        }
        out += object ? '}' : ']';
        break;
    }
    }
}

std::string StoreJson::writeIndented() const {
    std::string out;
    writeIndented(out, 0);
    out += '\n';
    return out;
}

void StoreJson::writeIndented(std::string& out, int depth) const {
    // Scalars and empty containers stay on one line, the latter as "{}" or "[]". Strings are
    // written apart, because the compact writer would escape their high bytes.
    if ((type_ != Type::Array && type_ != Type::Object) || children_.empty()) {
        if (type_ == Type::String)
            writeEscaped(out, text_, true);
        else
            write(out);
        return;
    }
    bool object = type_ == Type::Object;
    out += object ? "{\n" : "[\n";
    for (size_t k = 0; k < children_.size(); ++k) {
        // Two spaces per level. The opening bracket follows whatever the caller has already put on
        // the line, so only the children and the closing bracket are indented here.
        out.append(static_cast<size_t>(depth + 1) * 2, ' ');
        if (object) {
            writeEscaped(out, children_[k].name_, true);
            out += ": ";
        }
        children_[k].writeIndented(out, depth + 1);
        out += k + 1 < children_.size() ? ",\n" : "\n";
    }
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += object ? '}' : ']';
}

// The result points into children_, so a later append to this node can leave it dangling.
const StoreJson* StoreJson::find(std::string_view name) const {
    if (type_ != Type::Object)
        return nullptr;
    if (children_.size() < indexFrom) {
        for (const StoreJson& child : children_)
            if (child.name_ == name)
                return &child;
        return nullptr;
    }
    // A lookup may build or extend the index even on a const object, so threads sharing a large
    // object must not search it at the same time without a lock.
    if (!index_)
        index_ = std::make_unique<Index>();
    // Indexes only the children added since the last lookup: with 20 covered and 25 present,
    // positions 20 to 24 are added. try_emplace leaves an existing entry alone, so the first of
    // several equal names wins.
    for (; index_->covered < children_.size(); ++index_->covered)
        index_->first.try_emplace(children_[index_->covered].name_, index_->covered);
    auto found = index_->first.find(std::string(name));
    return found == index_->first.end() ? nullptr : &children_[found->second];
}

StoreJson* StoreJson::find(std::string_view name) {
    // Casting away const is allowed here because this overload is called on a node that is not
    // const.
    return const_cast<StoreJson*>(static_cast<const StoreJson*>(this)->find(name));
}

StoreJson& StoreJson::append(std::string name, StoreJson value) {
    // Replaces any name the value brought along, for example from another object; in an array it
    // becomes empty.
    value.name_ = type_ == Type::Object ? std::move(name) : std::string();
    children_.push_back(std::move(value));
    // The reference holds until the next append, which may move the children to new storage.
    return children_.back();
}

void StoreJson::assign(StoreJson value) {
    // The name is set aside because move assignment overwrites it too. As name and position both
    // survive, an index held by the parent stays correct.
    std::string name = std::move(name_);
    *this = std::move(value);
    name_ = std::move(name);
}
