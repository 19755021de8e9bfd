#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qoru {

class Value;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueVector = std::vector<Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// The variant every table, record and reward list is made of. Conversions never throw: a value that
// cannot be read as the asked type reads as that type's zero. Integers are held in 64 bits, so that a
// time stamp after January 2038 is kept as it is; asInt() gives the nearest 32-bit value.
class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    Value(int v);
    Value(long v);
    Value(long long v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(const std::string& v);
    Value(std::string&& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Text reads as an optional sign and the leading digits ("12ab" is 12, "" is 0); reals truncate.
    // Both stop at the limits of their type instead of wrapping round.
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    // Integers in decimal; reals in the shortest form that reads back; booleans as "true"/"false".
    std::string asString() const;

    // These give an empty container when the value holds something else; the mutable forms turn a
    // null value into an empty container first and leave other types alone.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    std::string getDescription() const;

private:
    void reset();
    void copyFrom(const Value& other);

    Type type_ = Type::NONE;
    union {
        int64_t intValue;
        float floatValue;
        double doubleValue;
        bool boolValue;
        std::string* stringValue;
        ValueVector* vectorValue;
        ValueMap* mapValue;
    } field_{};
};

// Lookups that do not insert and do not throw on a missing key.
const Value& valueAt(const ValueMap& map, const std::string& key);
const Value& valueAt(const ValueVector& vector, size_t index);

// atoi as the game relies on it: optional whitespace, sign, leading digits; clamps instead of overflowing.
int textToInt(const std::string& text);
int64_t textToInt64(const std::string& text);

// A sum of stored counts: it stops at the limits of a 32-bit integer instead of wrapping round.
int addSaturated(int value, int64_t delta);
// A result worked out in 64 bits, brought back to 32 at the nearest limit.
int clampToInt(int64_t value);
// A real truncated to an integer at the nearest limit (NaN gives 0), where a plain cast is undefined.
int realToInt(double value);

} // namespace qoru
