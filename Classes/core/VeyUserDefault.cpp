/*
 * Keeps the game's saved data as one JSON object per category, held in memory and backed by a file
 * of the category's name. The short load and save overloads add the current category and pass on
 * to the full ones, which reach the tree through member and put; getCategoryNode loads a category
 * on first use. Saving a value changes the tree, and flush has to follow for it to reach the disk.
 * Each flush writes an encoded file and a plain ".bac" copy, which initCategory falls back on when
 * the encoded one cannot be read. The store key is read once, at construction, and without a valid
 * one the data lives in memory.
 */
#include "core/VeyUserDefault.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "core/StoreCodec.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/Value.h"
#include "platform/engine/FileUtils.h"

namespace {

// Holds the one store for both shared and purgeShared; empty until the first shared call and again
// after a purge.
std::unique_ptr<VeyUserDefault>& instance() {
    static std::unique_ptr<VeyUserDefault> store;
    return store;
}

// The rename is only durable once the folder that holds the name is synced.
void syncFolderOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part and lies in the current folder.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure is logged and nothing more: the rename has already happened and the new file is in
    // place.
    if (handle < 0 || ::fsync(handle) != 0)
        qoru::log("VeyUserDefault: cannot sync the folder %s: %s", folder.c_str(), std::strerror(errno));
    if (handle >= 0)
        ::close(handle);
}

// A path where something other than a regular file stands (a folder, a pipe, a device) can neither be
// read nor replaced by a rename.
bool holdsSomethingElse(const std::string& path) {
    std::error_code error;
    // Links are followed, so a link to a regular file passes as one. The error code form does not
    // throw for a path that is missing.
    std::filesystem::file_status status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

// Keeps the low 32 bits instead of limiting the value: 4294967297 becomes 1 and 2147483648 becomes
// -2147483648.
int32_t cutTo32Bits(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// Text form of a list or map element. A nested list, object or other type gives an empty text, so
// the element still keeps its place.
std::string elementText(const StoreJson& node) {
    switch (node.getType()) {
    case StoreJson::Type::String: return node.getString();
    case StoreJson::Type::Integer: return std::to_string(node.getInteger());
    case StoreJson::Type::Boolean: return node.getBool() ? "true" : "false";
    default: return std::string();
    }
}

// A scalar member read as an integer: a truth value as 1 or 0, anything else but an integer as 0.
int64_t scalarInteger(const StoreJson& node) {
    switch (node.getType()) {
    case StoreJson::Type::Integer: return node.getInteger();
    case StoreJson::Type::Boolean: return node.getBool() ? 1 : 0;
    default: return 0;
    }
}

// Unlike scalarInteger, this also reads numbers out of strings, so a list saved as strings can be
// loaded as integers.
int elementInt(const StoreJson& node) {
    switch (node.getType()) {
    case StoreJson::Type::Integer: return cutTo32Bits(node.getInteger());
    case StoreJson::Type::Boolean: return node.getBool() ? 1 : 0;
    case StoreJson::Type::String: return qoru::textToInt(node.getString());
    default: return 0;
    }
}

} // namespace

// The first call, or the first after purgeShared, builds the store and loads the default category
// from disk.
VeyUserDefault* VeyUserDefault::shared() {
    std::unique_ptr<VeyUserDefault>& store = instance();
    if (!store) {
        store.reset(new VeyUserDefault());
        store->setCategory(defaultCategory);
        store->initCategory(defaultCategory);
    }
    return store.get();
}

// Pointers from earlier shared calls, and nodes reached through them, are invalid afterwards. The
// next shared call reads the key setting and the files again.
void VeyUserDefault::purgeShared() { instance().reset(); }

VeyUserDefault::VeyUserDefault() {
    key_ = qoru::Settings::shared().getString("store.key");
    // Only the length is checked. The result decides for the store's whole life whether
    // initCategory reads files and flush writes them.
    hasValidKey_ = key_.size() == storeKeyLength;
    if (!hasValidKey_)
        qoru::log("VeyUserDefault: the setting \"store.key\" is %s; it must hold %zu characters. The save is "
                  "neither read nor written in this run",
                  key_.empty() ? "missing" : "of the wrong length", storeKeyLength);
}

// Nothing is flushed here, so changes made since the last flush are lost with the store.
VeyUserDefault::~VeyUserDefault() = default;

std::string VeyUserDefault::getCategory() { return category_; }

// Changes the category that the short overloads use and loads nothing; the tree is read when it is
// first needed.
void VeyUserDefault::setCategory(const std::string& category) { category_ = category; }

// The category is the file name itself, without an extension; ".bac", ".tmp" and ".bad" are added
// to this path elsewhere.
std::string VeyUserDefault::getLocalFile(const std::string& category) const {
    return qoru::FileUtils::getInstance()->getWritablePath() + category;
}

// Expects a full path such as getLocalFile returns, not a category name, and tests it by opening
// it for reading.
bool VeyUserDefault::isCategoryExist(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// Returns the decoded text as it is on disk, so unflushed changes are missing from it. Neither the
// JSON form nor the plain copy is looked at.
std::optional<std::string> VeyUserDefault::readFile(const std::string& category) const {
    std::optional<std::string> bytes = qoru::FileUtils::readFileAtPath(getLocalFile(category));
    if (!bytes)
        return std::nullopt;
    return rc4_base64_decryptLength(key_, bytes->data(), bytes->size());
}

// Decoding, parsing and an object at the root must all succeed. Each failure gives the same empty
// result, which initCategory treats as damage.
std::optional<StoreJson> VeyUserDefault::decodeDocument(const std::string& fileBytes, const std::string& key) {
    std::optional<std::string> text = rc4_base64_decryptLength(key, fileBytes.data(), fileBytes.size());
    if (!text)
        return std::nullopt;
    std::optional<StoreJson> document = StoreJson::parse(*text);
    if (!document || !document->isObject())
        return std::nullopt;
    return document;
}

void VeyUserDefault::moveAside(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error))
        return;
    std::string aside = path + ".bad";
    // Takes the first free name, ".bad", then ".bad1", ".bad2" and so on, because a rename would
    // replace a file kept earlier.
    for (int n = 1; fs::exists(aside, error); ++n)
        aside = path + ".bad" + std::to_string(n);
    // If this fails the file stays where it was, and the caller is not told.
    fs::rename(path, aside, error);
    if (error)
        qoru::log("VeyUserDefault: cannot move %s aside: %s", path.c_str(), error.message().c_str());
    else
        qoru::log("VeyUserDefault: kept the unreadable %s as %s", path.c_str(), aside.c_str());
}

// Leaves a tree in categories_ on each path, which getCategoryNode relies on: the decoded file,
// else the plain copy, else a fresh object. Without a valid key neither file is read and the fresh
// object exists in memory alone.
void VeyUserDefault::initCategory(const std::string& category) {
    std::string path = getLocalFile(category);
    std::string backup = path + ".bac";
    std::optional<StoreJson> document;
    std::error_code error;
    if (holdsSomethingElse(backup))
        moveAside(backup);
    // A file that exists but cannot be opened counts as damaged, so that it is kept, not overwritten.
    if (hasValidKey_ && (std::filesystem::exists(path, error) || std::filesystem::exists(backup, error))) {
        std::optional<std::string> bytes = qoru::FileUtils::readFileAtPath(path);
        if (bytes)
            document = decodeDocument(*bytes, key_);
        // Reached both when the main file could not be read and when its content did not decode.
        if (!document) {
            qoru::log("VeyUserDefault: %s is missing or damaged; reading its plain copy", path.c_str());
            // What stands there and cannot be read (a folder, a pipe, a file too large) would be lost or
            // would make every later save fail, so it goes aside as a damaged file does.
            if (!bytes && std::filesystem::exists(std::filesystem::symlink_status(path, error)))
                moveAside(path);
            if (std::optional<std::string> plain = qoru::FileUtils::readFileAtPath(backup)) {
                // The copy is plain JSON, so it is parsed without the key, but its root must be an
                // object too.
                document = StoreJson::parse(*plain);
                if (document && !document->isObject())
                    document.reset();
            }
            if (document) {
                // The restored tree is in memory only; the main file is written anew by the next
                // flush.
                qoru::log("VeyUserDefault: restored %s from %s", category.c_str(), backup.c_str());
            } else {
                qoru::log("VeyUserDefault: the plain copy of %s cannot be read either; starting afresh",
                          category.c_str());
                // Both files must be out of the way before the flush at the end writes the fresh
                // document to the same names. A file that is absent is simply passed over.
                moveAside(path);
                moveAside(backup);
            }
        }
    }
    if (document) {
        categories_[category] = std::make_unique<StoreJson>(std::move(*document));
        return;
    }
    auto fresh = std::make_unique<StoreJson>(StoreJson::object());
    // A fresh document starts with the device time of its creation under "time".
    fresh->append("time", StoreJson::integer(qoru::deviceTime()));
    // Must be stored before the flush: flush calls getCategoryNode, which would otherwise find no
    // tree and enter initCategory again without end.
    categories_[category] = std::move(fresh);
    flush(category);
}

// Returns the category's tree, loading it if needed. The tree belongs to categories_, so callers
// must not delete the pointer or keep it past a reload or purge.
StoreJson* VeyUserDefault::getCategoryNode(const std::string& category) {
    auto found = categories_.find(category);
    if (found == categories_.end() || !found->second) {
        initCategory(category);
        // Looked up again because the first search may have ended at end(), while initCategory has
        // since added the entry.
        found = categories_.find(category);
    }
    return found->second.get();
}

bool VeyUserDefault::flush() { return flush(category_); }

bool VeyUserDefault::flush(const std::string& category) {
    // Fetched before the key check, so flushing a category not yet in memory loads it first.
    StoreJson* document = getCategoryNode(category);
    QORU_FAIL_IF(!hasValidKey_, false, "VeyUserDefault: %s not written: no valid store key", category.c_str());
    std::string text;
    // Reserves the last written size and an eighth more, 9000 bytes after 8000, to spare regrowth
    // while the text is built. The size is shared by all categories and is merely a hint.
    text.reserve(lastSize_ + lastSize_ / 8);
    document->write(text);
    lastSize_ = text.size();
    return writeDocument(getLocalFile(category), text, key_);
}

bool VeyUserDefault::writeDocument(const std::string& path, const std::string& text, const std::string& key) {
    bool written = writeFileSafely(path, rc4_base64_encrypt(key, text));
    // The call stands left of && so that the plain copy is written even when the encoded file
    // failed. The result is true only if both succeeded.
    written = writeFileSafely(path + ".bac", text) && written;
    return written;
}

// Writes a temporary file beside the target and renames it over the target. Being in the same
// folder makes the rename a single step, so a reader finds the complete old content or the
// complete new one.
bool VeyUserDefault::writeFileSafely(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".tmp";
    // A stale temporary, or a link planted in its place, is removed so that the new file is always one
    // this process has just created and never the target of a link.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        qoru::log("VeyUserDefault: cannot remove the stale %s: %s", temporary.c_str(), std::strerror(errno));
    // O_EXCL makes the call fail if anything still stands under the name, for instance when the
    // unlink above did not succeed.
    int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    QORU_FAIL_IF(file < 0, false, "VeyUserDefault: cannot write %s: %s", temporary.c_str(), std::strerror(errno));
    const char* data = bytes.data();
    size_t left = bytes.size();
    int failure = 0;
    // write may take only a part: of 10000 bytes, 4096 taken leave 5904 for the next turn. An
    // interrupted call is repeated, any other error ends the loop.
    while (left > 0 && failure == 0) {
        ssize_t wrote = ::write(file, data, left);
        if (wrote < 0 && errno != EINTR)
            failure = errno;
        if (wrote > 0) {
            data += wrote;
            left -= static_cast<size_t>(wrote);
        }
    }
    // The content must be on disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file.
    if (failure == 0 && ::fsync(file) != 0)
        failure = errno;
    // Closed even after a failure, to free the handle. Its own error counts only if none came
    // before, so the log names the first cause.
    if (::close(file) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    // The target has not been touched at this point; only the temporary is removed. The cause was
    // saved in failure because unlink may change errno.
    if (failure != 0) {
        ::unlink(temporary.c_str());
        qoru::log("VeyUserDefault: cannot write %s: %s", path.c_str(), std::strerror(failure));
        return false;
    }
    // Comes after the rename, whose new name it makes durable. A failed sync is logged there and
    // the result here stays true.
    syncFolderOf(path);
    return true;
}

// Prints nothing: it returns the tree as indented text, unflushed changes included.
std::string VeyUserDefault::printf(const std::string& category) { return getCategoryNode(category)->writeIndented(); }

// Null when the key is absent. The node belongs to the tree, so the loaders copy what they need
// from it.
const StoreJson* VeyUserDefault::member(const std::string& key, const std::string& category) {
    return getCategoryNode(category)->find(key);
}

// An existing member is overwritten where it stands, whatever its type was, and a new one goes to
// the end. Looking first keeps a key from being added twice.
void VeyUserDefault::put(const std::string& key, StoreJson value, const std::string& category) {
    StoreJson* document = getCategoryNode(category);
    if (StoreJson* existing = document->find(key))
        existing->assign(std::move(value));
    else
        document->append(key, std::move(value));
}

bool VeyUserDefault::hasKey(const std::string& key) { return hasKey(key, category_); }
// A member of any type counts, including one the typed loaders cannot convert.
bool VeyUserDefault::hasKey(const std::string& key, const std::string& category) {
    return member(key, category) != nullptr;
}

bool VeyUserDefault::loadBool(const std::string& key) { return loadBool(key, false, category_); }
bool VeyUserDefault::loadBool(const std::string& key, bool defaultValue) {
    return loadBool(key, defaultValue, category_);
}
// The default applies only to an absent key. An integer is true unless 0, and a member of another
// type, such as the string "true", gives false even if the default is true.
bool VeyUserDefault::loadBool(const std::string& key, bool defaultValue, const std::string& category) {
    const StoreJson* node = member(key, category);
    if (!node)
        return defaultValue;
    if (node->getType() == StoreJson::Type::Integer)
        return node->getInteger() != 0;
    return node->getType() == StoreJson::Type::Boolean && node->getBool();
}

int VeyUserDefault::loadInt(const std::string& key) { return loadInt(key, 0, category_); }
int VeyUserDefault::loadInt(const std::string& key, int defaultValue) { return loadInt(key, defaultValue, category_); }
// A member that is neither integer nor truth value gives 0, not the default. A value saved by
// saveInt64 beyond 32 bits is cut: 5000000000 reads as 705032704.
int VeyUserDefault::loadInt(const std::string& key, int defaultValue, const std::string& category) {
    const StoreJson* node = member(key, category);
    return node ? cutTo32Bits(scalarInteger(*node)) : defaultValue;
}

int64_t VeyUserDefault::loadInt64(const std::string& key) { return loadInt64(key, 0, category_); }
int64_t VeyUserDefault::loadInt64(const std::string& key, int64_t defaultValue) {
    return loadInt64(key, defaultValue, category_);
}
// The full-width counterpart of loadInt, with the same rule for absent keys and other types.
int64_t VeyUserDefault::loadInt64(const std::string& key, int64_t defaultValue, const std::string& category) {
    const StoreJson* node = member(key, category);
    return node ? scalarInteger(*node) : defaultValue;
}

std::string VeyUserDefault::loadString(const std::string& key) { return loadString(key, std::string(), category_); }
std::string VeyUserDefault::loadString(const std::string& key, const std::string& defaultValue) {
    return loadString(key, defaultValue, category_);
}
// Stricter than the number loaders: a wrong type and an empty string also give the default. A
// stored integer 5 is not turned into "5", and a saved empty string reads back as the default.
std::string VeyUserDefault::loadString(const std::string& key, const std::string& defaultValue,
                                       const std::string& category) {
    const StoreJson* node = member(key, category);
    if (!node || node->getType() != StoreJson::Type::String || node->getString().empty())
        return defaultValue;
    return node->getString();
}

std::vector<std::string> VeyUserDefault::loadVectorString(const std::string& key) {
    return loadVectorString(key, category_);
}
// The second text is the category, not a default as in loadString. An absent key or a member that
// is no array gives an empty list.
std::vector<std::string> VeyUserDefault::loadVectorString(const std::string& key, const std::string& category) {
    std::vector<std::string> list;
    if (const StoreJson* node = member(key, category); node && node->isArray()) {
        list.reserve(node->size());
        // Each element adds one entry, convertible or not, so indexes match the stored array.
        for (const StoreJson& element : node->children())
            list.push_back(elementText(element));
    }
    return list;
}

std::vector<int> VeyUserDefault::loadVectorInt(const std::string& key) { return loadVectorInt(key, category_); }
// The string "12" loads as 12 and true as 1, while a nested list or object leaves a 0 in its
// place.
std::vector<int> VeyUserDefault::loadVectorInt(const std::string& key, const std::string& category) {
    std::vector<int> list;
    if (const StoreJson* node = member(key, category); node && node->isArray()) {
        list.reserve(node->size());
        for (const StoreJson& element : node->children())
            list.push_back(elementInt(element));
    }
    return list;
}

std::map<std::string, std::string> VeyUserDefault::loadMapSS(const std::string& key) {
    return loadMapSS(key, category_);
}
// The result is ordered by name, not by position in the file. Should a name occur twice in the
// object, the later entry wins.
std::map<std::string, std::string> VeyUserDefault::loadMapSS(const std::string& key, const std::string& category) {
    std::map<std::string, std::string> map;
    if (const StoreJson* node = member(key, category); node && node->isObject())
        for (const StoreJson& entry : node->children())
            map[entry.name()] = elementText(entry);
    return map;
}

std::map<std::string, int> VeyUserDefault::loadMapSI(const std::string& key) { return loadMapSI(key, category_); }
// Values follow the rules of elementInt, so a map saved by saveMapSS with numbers as text can be
// read here.
std::map<std::string, int> VeyUserDefault::loadMapSI(const std::string& key, const std::string& category) {
    std::map<std::string, int> map;
    if (const StoreJson* node = member(key, category); node && node->isObject())
        for (const StoreJson& entry : node->children())
            map[entry.name()] = elementInt(entry);
    return map;
}

void VeyUserDefault::saveBool(const std::string& key, bool value) { saveBool(key, value, category_); }
// As with all the save methods, the type stored before under the key does not matter; put replaces
// it.
void VeyUserDefault::saveBool(const std::string& key, bool value, const std::string& category) {
    put(key, StoreJson::boolean(value), category);
}

void VeyUserDefault::saveInt(const std::string& key, int value) { saveInt(key, value, category_); }
void VeyUserDefault::saveInt(const std::string& key, int value, const std::string& category) {
    put(key, StoreJson::integer(value), category);
}

void VeyUserDefault::saveInt64(const std::string& key, int64_t value) { saveInt64(key, value, category_); }
// Has to be read back with loadInt64 if the value may exceed 32 bits.
void VeyUserDefault::saveInt64(const std::string& key, int64_t value, const std::string& category) {
    put(key, StoreJson::integer(value), category);
}

void VeyUserDefault::saveString(const std::string& key, const std::string& value) { saveString(key, value, category_); }
// An empty value is stored and hasKey finds it, though loadString answers with its default.
void VeyUserDefault::saveString(const std::string& key, const std::string& value, const std::string& category) {
    put(key, StoreJson::string(value), category);
}

void VeyUserDefault::saveVectorString(const std::string& key, std::vector<std::string> value) {
    saveVectorString(key, std::move(value), category_);
}
// The array is built apart and put in whole, so it replaces the earlier list and never adds to it.
void VeyUserDefault::saveVectorString(const std::string& key, std::vector<std::string> value,
                                      const std::string& category) {
    StoreJson list = StoreJson::array();
    list.reserve(value.size());
    // The parameter is this function's own copy, so its strings can be moved out.
    for (std::string& element : value)
        list.append(StoreJson::string(std::move(element)));
    put(key, std::move(list), category);
}

void VeyUserDefault::saveVectorInt(const std::string& key, std::vector<int> value) {
    saveVectorInt(key, std::move(value), category_);
}
// An empty list is stored as an empty array: hasKey then answers true, while loadVectorInt gives
// the same empty result as for an absent key.
void VeyUserDefault::saveVectorInt(const std::string& key, std::vector<int> value, const std::string& category) {
    StoreJson list = StoreJson::array();
    list.reserve(value.size());
    for (int element : value)
        list.append(StoreJson::integer(element));
    put(key, std::move(list), category);
}

void VeyUserDefault::saveMapSS(const std::string& key, std::map<std::string, std::string> value) {
    saveMapSS(key, std::move(value), category_);
}
// Names in a std::map are unique and sorted, so members are appended without a lookup and the
// object is written in name order.
void VeyUserDefault::saveMapSS(const std::string& key, std::map<std::string, std::string> value,
                               const std::string& category) {
    StoreJson map = StoreJson::object();
    map.reserve(value.size());
    for (auto& [name, text] : value)
        map.append(name, StoreJson::string(std::move(text)));
    put(key, std::move(map), category);
}

void VeyUserDefault::saveMapSI(const std::string& key, std::map<std::string, int> value) {
    saveMapSI(key, std::move(value), category_);
}
// Replaces the whole object, so names missing from the new map are gone. The numbers are stored as
// integers, and loadMapSS would give 7 as "7".
void VeyUserDefault::saveMapSI(const std::string& key, std::map<std::string, int> value, const std::string& category) {
    StoreJson map = StoreJson::object();
    map.reserve(value.size());
    for (auto& [name, number] : value)
        map.append(name, StoreJson::integer(number));
    put(key, std::move(map), category);
}
