#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The save store's JSON tree. Its text form is part of the save-file format: strings are escaped byte
// by byte (every byte outside printable ASCII as "\u00XX", upper-case hex) and each "\u" escape reads
// back as the one byte of its last two digits, so UTF-8 text survives unchanged. Members keep the
// order in which they were appended; a lookup by name finds the first member of that name.
class StoreJson {
public:
    enum class Type { Null, Boolean, Integer, String, Array, Object };

    StoreJson() = default;
    StoreJson(const StoreJson& other);
    StoreJson& operator=(const StoreJson& other);
    StoreJson(StoreJson&& other) noexcept = default;
    StoreJson& operator=(StoreJson&& other) noexcept = default;
    ~StoreJson();
    static StoreJson boolean(bool value);
    static StoreJson integer(int64_t value);
    static StoreJson string(std::string value);
    static StoreJson array();
    static StoreJson object();

    // Whitespace between tokens is allowed; anything after the value is not. Strict parsing also
    // refuses "\u" escapes above 00FF, which the format cannot carry (tools reading hand-edited text).
    static std::optional<StoreJson> parse(std::string_view text, bool strict = false);

    // The store's compact form: no whitespace at all.
    std::string write() const;
    void write(std::string& out) const;
    // Indented for people: the same escapes, except that bytes above 0x7F stay as they are.
    std::string writeIndented() const;

    Type getType() const { return type_; }
    bool isObject() const { return type_ == Type::Object; }
    bool isArray() const { return type_ == Type::Array; }
    bool getBool() const { return boolValue_; }
    int64_t getInteger() const { return integerValue_; }
    const std::string& getString() const { return text_; }

    // Children of an array or members of an object, in order; a member's name is its name().
    const std::vector<StoreJson>& children() const { return children_; }
    const std::string& name() const { return name_; }
    size_t size() const { return children_.size(); }

    // The first member of that name, or null.
    const StoreJson* find(std::string_view name) const;
    StoreJson* find(std::string_view name);

    // Appends to an array (the name is ignored there) or an object.
    StoreJson& append(std::string name, StoreJson value);
    StoreJson& append(StoreJson value) { return append(std::string(), std::move(value)); }
    void reserve(size_t count) { children_.reserve(count); }
    // Replaces this node's value and kind, keeping its name and so its place among its siblings.
    void assign(StoreJson value);

private:
    void writeIndented(std::string& out, int depth) const;

    Type type_ = Type::Null;
    bool boolValue_ = false;
    int64_t integerValue_ = 0;
    std::string text_;
    std::string name_;
    std::vector<StoreJson> children_;
    // First index of each name among the first `covered` children, built on demand for large objects.
    struct Index {
        std::unordered_map<std::string, size_t> first;
        size_t covered = 0;
    };
    mutable std::unique_ptr<Index> index_;
};
