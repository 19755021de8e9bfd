#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qoru {

// Named ways into the game that the host's `open NAME ARGS...` and the tests use: the game registers
// each screen it can start directly (a chapter's section, a fight row, a mini-game, a built screen).
class EntryRegistry {
public:
    // Opens the screen; empty when it did, else one line that says why not.
    using Entry = std::function<std::string(const std::vector<std::string>& arguments)>;

    static EntryRegistry& shared();

    // A second entry of one name replaces the first.
    void add(const std::string& name, const std::string& usage, Entry entry);
    bool has(const std::string& name) const;
    // Empty when the entry opened its screen, else the reason (an unknown name included).
    std::string open(const std::string& name, const std::vector<std::string>& arguments) const;
    // Name and usage of every entry, by name.
    std::vector<std::pair<std::string, std::string>> list() const;
    void clear();

private:
    struct Registered {
        std::string usage;
        Entry entry;
    };
    std::map<std::string, Registered> entries_;
};

} // namespace qoru
