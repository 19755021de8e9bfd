/*
 * Keeps a map from names to a usage text and a callable, and runs the callable when its name is
 * opened. One instance, made on first use, is handed out by shared; open and list only read the
 * map.
 */
#include "platform/engine/EntryRegistry.h"

namespace qoru {

EntryRegistry& EntryRegistry::shared() {
    static EntryRegistry registry;
    return registry;
}

void EntryRegistry::add(const std::string& name, const std::string& usage, Entry entry) {
    entries_[name] = Registered{usage, std::move(entry)};
}

bool EntryRegistry::has(const std::string& name) const { return entries_.count(name) != 0; }

std::string EntryRegistry::open(const std::string& name, const std::vector<std::string>& arguments) const {
    auto found = entries_.find(name);
    if (found == entries_.end())
        return "no screen is registered as \"" + name + "\"";
    // An entry may be added with an empty function: it is listed, but calling it would throw
    // std::bad_function_call.
    if (!found->second.entry)
        return "\"" + name + "\" has no screen yet";
    return found->second.entry(arguments);
}

std::vector<std::pair<std::string, std::string>> EntryRegistry::list() const {
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto& [name, registered] : entries_)
        names.emplace_back(name, registered.usage);
    return names;
}

void EntryRegistry::clear() { entries_.clear(); }

} // namespace qoru
