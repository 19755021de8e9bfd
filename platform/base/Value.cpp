/*
 * A tagged union holds one value: scalars sit in the union itself, while text, vectors and maps
 * live on the heap and belong to exactly one Value. type_ says which member is live, so freeing,
 * copying and converting switch on it, and the two must change together. Integer conversions go
 * through 64 bits and are clamped to 32 at the end. Lookups and const container access return
 * references to shared empty objects when there is nothing to find.
 */
#include "platform/base/Value.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace qoru {

const Value Value::Null;

namespace {

// These outlive each call, so the const accessors can return a reference even when the type does
// not match.
const ValueVector emptyVector;
const ValueMap emptyMap;
const std::string emptyString;

std::string realToText(double v) {
    char buffer[64];
    // Without a format argument to_chars writes the shortest text that reads back to the same
    // value; it adds no terminator, so result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// A float needs its own overload: 0.1f gives "0.1" here, but widened to double it would give
// "0.10000000149011612".
std::string realToText(float v) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Beyond the range of 64 bits the conversion is undefined; there the limit is the answer.
int64_t realToInt64(double v) {
    // NaN fails both range tests below, so it has to be caught before the cast.
    if (std::isnan(v))
        return 0;
    // INT64_MAX rounds up to 2^63 as a double, so >= also catches that first value out of range.
    if (v >= static_cast<double>(INT64_MAX))
        return INT64_MAX;
    if (v <= static_cast<double>(INT64_MIN))
        return INT64_MIN;
    return static_cast<int64_t>(v);
}

} // namespace

int64_t textToInt64(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The magnitude is gathered negative, where the range reaches one further.
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tests for overflow before it happens. After 922337203685477580 a digit 8 gives a bound
        // of -922337203685477580 and still fits as INT64_MIN; a digit 9 gives -922337203685477579,
        // so v is below it and the result stops at the limit.
        if (v < (INT64_MIN + digit) / 10) {
            v = INT64_MIN;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                ++i;
            break;
        }
        v = v * 10 - digit;
    }
    if (negative)
        return v;
    // INT64_MIN has no positive counterpart, so "9223372036854775808" gives INT64_MAX.
    return v == INT64_MIN ? INT64_MAX : -v;
}

int textToInt(const std::string& text) { return clampToInt(textToInt64(text)); }

int clampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

int realToInt(double value) { return clampToInt(realToInt64(value)); }

Value::Value() = default;
Value::Value(int v) : type_(Type::INTEGER) { field_.intValue = v; }
Value::Value(long v) : type_(Type::INTEGER) { field_.intValue = v; }
Value::Value(long long v) : type_(Type::INTEGER) { field_.intValue = v; }
Value::Value(float v) : type_(Type::FLOAT) { field_.floatValue = v; }
Value::Value(double v) : type_(Type::DOUBLE) { field_.doubleValue = v; }
Value::Value(bool v) : type_(Type::BOOLEAN) { field_.boolValue = v; }
// Without this overload a string literal would convert to bool. A null pointer is stored as empty
// text.
Value::Value(const char* v) : type_(Type::STRING) { field_.stringValue = new std::string(v ? v : ""); }
Value::Value(const std::string& v) : type_(Type::STRING) { field_.stringValue = new std::string(v); }
Value::Value(std::string&& v) : type_(Type::STRING) { field_.stringValue = new std::string(std::move(v)); }
Value::Value(const ValueVector& v) : type_(Type::VECTOR) { field_.vectorValue = new ValueVector(v); }
Value::Value(ValueVector&& v) : type_(Type::VECTOR) { field_.vectorValue = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) : type_(Type::MAP) { field_.mapValue = new ValueMap(v); }
Value::Value(ValueMap&& v) : type_(Type::MAP) { field_.mapValue = new ValueMap(std::move(v)); }
Value::Value(const Value& other) { copyFrom(other); }
Value::Value(Value&& other) noexcept : type_(other.type_), field_(other.field_) {
    // The source must forget its pointer, or both destructors would delete the same object.
    other.type_ = Type::NONE;
    other.field_ = {};
}
Value::~Value() { reset(); }

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying first keeps the old content if an allocation throws, and lets other be an
        // element inside this value's own container.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        reset();
        type_ = other.type_;
        field_ = other.field_;
        other.type_ = Type::NONE;
        other.field_ = {};
    }
    return *this;
}

void Value::reset() {
    switch (type_) {
    case Type::STRING: delete field_.stringValue; break;
    case Type::VECTOR: delete field_.vectorValue; break;
    case Type::MAP: delete field_.mapValue; break;
    default: break;
    }
    type_ = Type::NONE;
    field_ = {};
}

// Makes a deep copy, nested containers included. It overwrites field_ without freeing it, so it
// may only run on a value that owns nothing, as in the copy constructor.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    switch (type_) {
    case Type::STRING: field_.stringValue = new std::string(*other.field_.stringValue); break;
    case Type::VECTOR: field_.vectorValue = new ValueVector(*other.field_.vectorValue); break;
    case Type::MAP: field_.mapValue = new ValueMap(*other.field_.mapValue); break;
    default: field_ = other.field_; break;
    }
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: an integer 1 and a double 1.0 are unequal.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case Type::NONE: return true;
    case Type::INTEGER: return field_.intValue == other.field_.intValue;
    case Type::FLOAT: return field_.floatValue == other.field_.floatValue;
    case Type::DOUBLE: return field_.doubleValue == other.field_.doubleValue;
    case Type::BOOLEAN: return field_.boolValue == other.field_.boolValue;
    case Type::STRING: return *field_.stringValue == *other.field_.stringValue;
    case Type::VECTOR: return *field_.vectorValue == *other.field_.vectorValue;
    case Type::MAP: return *field_.mapValue == *other.field_.mapValue;
    }
    return false;
}

int Value::asInt() const { return clampToInt(asInt64()); }

int64_t Value::asInt64() const {
    switch (type_) {
    case Type::INTEGER: return field_.intValue;
    case Type::FLOAT: return realToInt64(field_.floatValue);
    case Type::DOUBLE: return realToInt64(field_.doubleValue);
    case Type::BOOLEAN: return field_.boolValue ? 1 : 0;
    case Type::STRING: return textToInt64(*field_.stringValue);
    default: return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (type_) {
    case Type::INTEGER: return static_cast<double>(field_.intValue);
    case Type::FLOAT: return field_.floatValue;
    case Type::DOUBLE: return field_.doubleValue;
    case Type::BOOLEAN: return field_.boolValue ? 1.0 : 0.0;
    // strtod also reads fractions and exponents, so "1e3" is 1000 here but 1 through asInt64().
    case Type::STRING: return std::strtod(field_.stringValue->c_str(), nullptr);
    default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
    case Type::INTEGER: return field_.intValue != 0;
    case Type::FLOAT: return field_.floatValue != 0.0f;
    case Type::DOUBLE: return field_.doubleValue != 0.0;
    case Type::BOOLEAN: return field_.boolValue;
    case Type::STRING: {
        const std::string& s = *field_.stringValue;
        // Other text counts as true, "0.0" and "no" included.
        return !(s.empty() || s == "0" || s == "false");
    }
    // Containers read as false even when they have elements.
    default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::INTEGER: return std::to_string(field_.intValue);
    case Type::FLOAT: return realToText(field_.floatValue);
    case Type::DOUBLE: return realToText(field_.doubleValue);
    case Type::BOOLEAN: return field_.boolValue ? "true" : "false";
    case Type::STRING: return *field_.stringValue;
    default: return emptyString;
    }
}

const ValueVector& Value::asValueVector() const { return type_ == Type::VECTOR ? *field_.vectorValue : emptyVector; }
const ValueMap& Value::asValueMap() const { return type_ == Type::MAP ? *field_.mapValue : emptyMap; }

ValueVector& Value::asValueVector() {
    if (type_ == Type::NONE)
        *this = Value(ValueVector{});
    if (type_ != Type::VECTOR) {
        // Writes to a value of another type land in this per-thread scratch vector and are lost:
        // the next such call on the thread empties it.
        static thread_local ValueVector scratch;
        scratch.clear();
        return scratch;
    }
    return *field_.vectorValue;
}

ValueMap& Value::asValueMap() {
    if (type_ == Type::NONE)
        *this = Value(ValueMap{});
    if (type_ != Type::MAP) {
        static thread_local ValueMap scratch;
        scratch.clear();
        return scratch;
    }
    return *field_.mapValue;
}

std::string Value::getDescription() const {
    std::ostringstream out;
    switch (type_) {
    case Type::NONE: out << "null"; break;
    case Type::STRING: out << '"' << *field_.stringValue << '"'; break;
    case Type::VECTOR: {
        out << '[';
        bool first = true;
        for (const Value& v : *field_.vectorValue) {
            out << (first ? "" : ", ") << v.getDescription();
            first = false;
        }
        out << ']';
        break;
    }
    case Type::MAP: {
        out << '{';
        bool first = true;
        // The map is unordered, so the order of entries in the text is not fixed.
        for (const auto& [k, v] : *field_.mapValue) {
            out << (first ? "" : ", ") << '"' << k << "\": " << v.getDescription();
            first = false;
        }
        out << '}';
        break;
    }
    default: out << asString(); break;
    }
    return out.str();
}

// The reference points into the map or at Value::Null, so it must not be used after the entry is
// erased or the map is gone.
const Value& valueAt(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

const Value& valueAt(const ValueVector& vector, size_t index) {
    return index < vector.size() ? vector[index] : Value::Null;
}

int addSaturated(int value, int64_t delta) {
    // Limiting delta first keeps the 64-bit sum itself from overflowing; 2000000000 plus
    // 2000000000 then gives 4000000000, which is cut to 2147483647.
    return clampToInt(static_cast<int64_t>(value) + std::clamp<int64_t>(delta, INT32_MIN * 2LL, INT32_MAX * 2LL));
}

} // namespace qoru
