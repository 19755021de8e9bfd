/*
 * Turns asset names into full paths, reads whole files and converts XML property lists into
 * values. A named read resolves its path through fullPathForFilename, loads the bytes with
 * readFileAtPath and then hands them to the read hook if one is set; the string and property-list
 * getters build on that result. The root, search paths and hook live in one shared instance and
 * must be set before the reads that rely on them, because each lookup uses them as they stand at
 * that moment and caches nothing.
 */
#include "platform/engine/FileUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "platform/base/Log.h"

namespace qoru {

namespace fs = std::filesystem;

namespace {

// An empty folder leaves the name alone, so that a relative name does not gain a leading slash and
// become absolute. A folder already ending in a slash gets no second one: "/app/" and "a.png" give
// "/app/a.png".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Gathers six bits per character and emits a byte whenever eight are ready. Characters outside the
// alphabet, such as line breaks, indentation and '=' padding, are skipped, so wrapped text decodes
// the same as unwrapped; bits left over at the end are dropped.
std::string decodeBase64(const std::string& text) {
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    unsigned int buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = sextet(c);
        if (v < 0)
            continue;
        buffer = (buffer << 6) | static_cast<unsigned int>(v);
        bits += 6;
        // For "TWFu", 'T' is 19 and 'W' is 22, so after two characters the buffer holds 1238 in 12
        // bits; shifting right by 4 gives 77, which is 'M', and 4 bits wait for the next
        // character. Older bits may fall off the top of the unsigned buffer because they have
        // already been emitted.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// As deep as the store's JSON reader goes; deeper nesting is taken as malformed, not followed.
constexpr int maxDepth = 256;

// Converts one element and, by recursion, everything below it. The top element has depth 0, so
// depth 256 is still read and 257 is refused. One bad element anywhere makes the entire result
// empty, so callers never see a partly filled container.
std::optional<Value> readNode(const pugi::xml_node& node, int depth) {
    if (depth > maxDepth)
        return std::nullopt;
    std::string name = node.name();
    if (name == "dict") {
        ValueMap map;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            // Keys and values are siblings told apart only by order, so an element other than a
            // key here means that the pairing is lost.
            if (std::string(child.name()) != "key")
                return std::nullopt;
            std::string key = child.text().get();
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element)
                valueNode = valueNode.next_sibling();
            // A key with no element after it has no value to store.
            if (!valueNode)
                return std::nullopt;
            auto value = readNode(valueNode, depth + 1);
            if (!value)
                return std::nullopt;
            // A key that occurs twice keeps its later value.
            map[key] = std::move(*value);
            // Moves on to the value just read, so that the loop's own step lands after it;
            // otherwise the value would be taken for the next key.
            child = valueNode;
        }
        return Value(std::move(map));
    }
    if (name == "array") {
        ValueVector vector;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            auto value = readNode(child, depth + 1);
            if (!value)
                return std::nullopt;
            vector.push_back(std::move(*value));
        }
        return Value(std::move(vector));
    }
    if (name == "string" || name == "date")
        return Value(std::string(node.text().get()));
    if (name == "integer")
        return Value(textToInt(node.text().get()));
    if (name == "real")
        return Value(node.text().as_double());
    if (name == "true")
        return Value(true);
    if (name == "false")
        return Value(false);
    if (name == "data")
        return Value(decodeBase64(node.text().get()));
    // An unknown element name is malformed input, not something to skip.
    return std::nullopt;
}

} // namespace

const char* describeReadFailure(ReadFailure failure) {
    switch (failure) {
    case ReadFailure::missing: return "not found";
    case ReadFailure::unreadable: return "cannot be read";
    case ReadFailure::damaged: return "is damaged";
    }
    // Reached only for a value outside the enumerators; the switch has no default, which lets the
    // compiler warn when a new one is left out.
    return "cannot be read";
}

std::optional<Value> parsePropertyList(const std::string& text) {
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed)
        return std::nullopt;
    pugi::xml_node root = document.child("plist");
    // The plist wrapper is optional: without it, the document's own first element is taken as the
    // top value.
    pugi::xml_node top = root ? root.first_child() : document.first_child();
    while (top && top.type() != pugi::node_element)
        top = top.next_sibling();
    if (!top)
        return std::nullopt;
    // The texts are copied into the values, so the result outlives the local document.
    return readNode(top, 0);
}

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setAssetRoot(const std::string& folder) {
    // Full paths must name their file wherever they are used again: under a relative root a found path
    // would be looked for under the root a second time.
    std::error_code unresolved;
    fs::path absolute = folder.empty() ? fs::path() : fs::absolute(folder, unresolved);
    // When the path cannot be made absolute, the folder is kept as given. An empty folder stays
    // empty instead of becoming the current directory.
    assetRoot_ = unresolved || folder.empty() ? folder : absolute.string();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // Lookup takes the first match, so a path put in front overrides files of the same name in the
    // later folders.
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
}

void FileUtils::setWritablePath(const std::string& folder) { writablePath_ = folder; }

std::string FileUtils::getWritablePath() const {
    // An unset path is returned empty; adding a slash would turn it into the root of the file
    // system.
    if (writablePath_.empty() || writablePath_.back() == '/')
        return writablePath_;
    return writablePath_ + "/";
}

// With root "/app" and search path "hd", "a.png" is tried as "/app/hd/a.png" and then as
// "/app/a.png". Only regular files count, so a folder of that name does not end the search. The
// error_code overload makes a path that cannot be examined count as absent instead of throwing.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty())
        return "";
    std::error_code error;
    if (isAbsolutePath(filename))
        return fs::is_regular_file(filename, error) ? filename : "";
    for (const std::string& searchPath : searchPaths_) {
        std::string folder = isAbsolutePath(searchPath) ? searchPath : joinPath(assetRoot_, searchPath);
        std::string candidate = joinPath(folder, filename);
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    std::string candidate = joinPath(assetRoot_, filename);
    if (fs::is_regular_file(candidate, error))
        return candidate;
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

std::optional<std::string> FileUtils::readRawData(const std::string& filename, ReadFailure* failure) const {
    std::string path = fullPathForFilename(filename);
    std::optional<std::string> bytes = path.empty() ? std::nullopt : readFileAtPath(path);
    // The reason is written only on failure; after a successful read the caller's variable keeps
    // its old value.
    if (!bytes && failure)
        *failure = path.empty() ? ReadFailure::missing : ReadFailure::unreadable;
    return bytes;
}

std::optional<std::string> FileUtils::readFileAtPath(const std::string& path) {
    // Not blocking, so that a pipe standing at the path is refused instead of waited on.
    int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    struct stat status {};
    // The check is made on the open descriptor, so it concerns the very file that is read next,
    // even if the path is replaced meanwhile.
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(file);
        log("FileUtils: %s is not a regular file; not read", path.c_str());
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    bool failed = false;
    while (!failed) {
        ssize_t got = ::read(file, buffer, sizeof buffer);
        // A signal interrupted the read before any bytes arrived; this is no failure, so the read
        // is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        // Counting the bytes as they arrive also covers a file that grows during the read. A file
        // of exactly maxFileSize passes.
        if (bytes.size() + static_cast<size_t>(got) > maxFileSize) {
            log("FileUtils: %s is larger than %zu bytes; not read", path.c_str(), maxFileSize);
            failed = true;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(file);
    if (failed)
        return std::nullopt;
    return bytes;
}

std::optional<std::string> FileUtils::readData(const std::string& filename, ReadFailure* failure) const {
    auto bytes = readRawData(filename, failure);
    if (!bytes || !readHook_)
        return bytes;
    // The hook gets the resolved path, not the caller's name, and takes over the bytes. It is not
    // called when the raw read fails, so missing and unreadable keep their own reasons.
    std::optional<std::string> usable = readHook_(fullPathForFilename(filename), std::move(*bytes));
    if (!usable && failure)
        *failure = ReadFailure::damaged;
    return usable;
}

// An empty result may also mean an empty file, an unreadable one or bytes refused by the hook;
// callers that must tell these apart use readData.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
    auto bytes = readData(filename);
    return bytes ? *bytes : std::string();
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    ReadFailure failure{};
    auto bytes = readData(filename, &failure);
    QORU_FAIL_IF(!bytes, ValueMap{}, "FileUtils: property list %s %s", filename.c_str(), describeReadFailure(failure));
    auto value = parsePropertyList(*bytes);
    // Both conditions matter: text may parse well and still have an array or a plain value at its
    // top.
    QORU_FAIL_IF(!value || value->getType() != Value::Type::MAP, ValueMap{},
                 "FileUtils: %s is not a property list with a dict at its top", filename.c_str());
    return std::move(value->asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    ReadFailure failure{};
    auto bytes = readData(filename, &failure);
    QORU_FAIL_IF(!bytes, ValueVector{}, "FileUtils: property list %s %s", filename.c_str(),
                 describeReadFailure(failure));
    auto value = parsePropertyList(*bytes);
    QORU_FAIL_IF(!value || value->getType() != Value::Type::VECTOR, ValueVector{},
                 "FileUtils: %s is not a property list with an array at its top", filename.c_str());
    // The list is moved out of the local value, which saves copying the whole tree.
    return std::move(value->asValueVector());
}

void FileUtils::reset() {
    assetRoot_.clear();
    searchPaths_.clear();
    writablePath_.clear();
    readHook_ = nullptr;
}

} // namespace qoru
