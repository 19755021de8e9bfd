/*
 * Keeps sprite frames by name and fills them from property-list sheets. Adding a sheet first turns
 * its path into a key and counts a user; the sheet is read only when it is new or some of its
 * names have lost their frames. addFrames then parses the entries, stores the frames and records
 * their names in loadedFiles_. When the last user leaves, those names are erased, and loaded
 * sheets that share them are read again to fill the gaps. frames_ can differ from these records,
 * since frames are also added and removed singly.
 */
#include "platform/engine/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

namespace {

// The numbers of a string such as "{{1,2},{3,4}}", in order; nothing when anything but numbers, braces,
// commas and blanks appears, or when the count is not the one wanted.
std::optional<std::vector<float>> numbersIn(const std::string& text, size_t wanted) {
    std::vector<float> numbers;
    const char* at = text.c_str();
    while (*at) {
        char c = *at;
        // Braces and commas are skipped, not matched, so "1 2 3 4" passes as a rect too.
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t') {
            ++at;
            continue;
        }
        char* end = nullptr;
        float number = std::strtof(at, &end);
        // strtof also accepts words such as "inf" and "nan" and returns infinity on overflow,
        // which the finite check turns away; end == at means that no number was read.
        if (end == at || !std::isfinite(number))
            return std::nullopt;
        numbers.push_back(number);
        at = end;
    }
    if (numbers.size() != wanted)
        return std::nullopt;
    return numbers;
}

// Keeps the slash so that a file name can be appended: "ui/a.plist" gives "ui/", and a path
// without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "ui.v2/sheet" becomes "ui.v2/sheet.png",
    // while "ui/a.plist" becomes "ui/a.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".png";
    return path.substr(0, dot) + ".png";
}

struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    ValueVector aliases;
};

// The first key found among "x", "frame" and "textureRect" decides the layout. A rect string that
// cannot be parsed rejects the frame, while a bad offset counts as zero and a bad size falls back
// to that of the rect.
std::optional<FrameGeometry> readGeometry(const ValueMap& frame) {
    FrameGeometry geometry;
    if (frame.count("x")) {
        geometry.rect = Rect(valueAt(frame, "x").asFloat(), valueAt(frame, "y").asFloat(),
                             valueAt(frame, "width").asFloat(), valueAt(frame, "height").asFloat());
        geometry.offset = Vec2(valueAt(frame, "offsetX").asFloat(), valueAt(frame, "offsetY").asFloat());
        geometry.originalSize = Size(std::fabs(valueAt(frame, "originalWidth").asFloat()),
                                     std::fabs(valueAt(frame, "originalHeight").asFloat()));
    } else if (frame.count("frame")) {
        std::optional<Rect> rect = rectFromString(valueAt(frame, "frame").asString());
        if (!rect)
            return std::nullopt;
        geometry.rect = *rect;
        geometry.rotated = valueAt(frame, "rotated").asBool();
        geometry.offset = pointFromString(valueAt(frame, "offset").asString()).value_or(Vec2::ZERO);
        geometry.originalSize = sizeFromString(valueAt(frame, "sourceSize").asString()).value_or(Size::ZERO);
    } else if (frame.count("textureRect")) {
        std::optional<Rect> rect = rectFromString(valueAt(frame, "textureRect").asString());
        if (!rect)
            return std::nullopt;
        geometry.rect = *rect;
        geometry.rotated = valueAt(frame, "textureRotated").asBool();
        geometry.offset = pointFromString(valueAt(frame, "spriteOffset").asString()).value_or(Vec2::ZERO);
        geometry.originalSize = sizeFromString(valueAt(frame, "spriteSourceSize").asString()).value_or(Size::ZERO);
        geometry.aliases = valueAt(frame, "aliases").asValueVector();
    } else {
        return std::nullopt;
    }
    // One side of zero is enough to replace both: an original size of 0x40 with a rect of 60x30
    // becomes 60x30.
    if (geometry.originalSize.width <= 0 || geometry.originalSize.height <= 0)
        geometry.originalSize = geometry.rect.size;
    return geometry;
}

} // namespace

std::optional<Rect> rectFromString(const std::string& text) {
    auto numbers = numbersIn(text, 4);
    if (!numbers)
        return std::nullopt;
    return Rect((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

std::optional<Vec2> pointFromString(const std::string& text) {
    auto numbers = numbersIn(text, 2);
    if (!numbers)
        return std::nullopt;
    return Vec2((*numbers)[0], (*numbers)[1]);
}

std::optional<Size> sizeFromString(const std::string& text) {
    auto numbers = numbersIn(text, 2);
    if (!numbers)
        return std::nullopt;
    return Size((*numbers)[0], (*numbers)[1]);
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

// Different spellings of a path share one entry when they resolve to the same full path. The name
// as given is the key when none is found.
std::string SpriteFrameCache::plistKeyFor(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    std::string key = plistKeyFor(plist);
    if (countUser(key))
        return;
    ValueMap sheet = files->getValueMapFromFile(plist);
    QORU_FAIL_IF_VOID(sheet.empty(), "SpriteFrameCache: sheet %s is missing or empty", plist.c_str());

    const ValueMap& metadata = valueAt(sheet, "metadata").asValueMap();
    // Tried in order. For "ui/a.plist" whose metadata names only "b.png" they are "ui/b.png",
    // "b.png" and last "ui/a.png"; that last kind is added in any case, so front() below has an
    // entry to return.
    std::vector<std::string> candidates;
    for (const char* field : {"realTextureFileName", "textureFileName"}) {
        std::string name = valueAt(metadata, field).asString();
        if (!name.empty()) {
            candidates.push_back(folderOf(plist) + name);
            candidates.push_back(name);
        }
    }
    candidates.push_back(withPngExtension(plist));
    std::string textureFile;
    for (const std::string& candidate : candidates) {
        if (files->isFileExist(candidate)) {
            textureFile = candidate;
            break;
        }
    }
    Texture2D* texture = nullptr;
    if (textureFile.empty()) {
        // The first candidate is kept as the file name, and the frames are still added with a null
        // texture, so lookups by name work and a sprite can tell which picture it lacks.
        textureFile = candidates.front();
        log("SpriteFrameCache: picture %s of sheet %s not found", textureFile.c_str(), plist.c_str());
    } else {
        texture = TextureCache::getInstance()->addImage(textureFile);
    }
    addFrames(key, sheet, texture, textureFile);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    std::string key = plistKeyFor(plist);
    if (countUser(key))
        return;
    ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
    QORU_FAIL_IF_VOID(sheet.empty(), "SpriteFrameCache: sheet %s is missing or empty", plist.c_str());
    addFrames(key, sheet, TextureCache::getInstance()->addImage(textureFile), textureFile);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string key = plistKeyFor(plist);
    if (countUser(key))
        return;
    ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
    QORU_FAIL_IF_VOID(sheet.empty(), "SpriteFrameCache: sheet %s is missing or empty", plist.c_str());
    addFrames(key, sheet, texture, texture ? texture->getPath() : "");
}

void SpriteFrameCache::addFrames(const std::string& plistKey, const ValueMap& sheet, Texture2D* texture,
                                 const std::string& textureFile) {
    const Value& framesValue = valueAt(sheet, "frames");
    // Checked before loadedFiles_ is touched, so a sheet without a frames map leaves no new entry.
    QORU_FAIL_IF_VOID(framesValue.getType() != Value::Type::MAP, "SpriteFrameCache: sheet %s has no frames",
                      plistKey.c_str());
    // A sheet loaded before whose frames another sheet's removal took under shared names gets those
    // names back; the names it still holds keep their frames.
    bool reloading = loadedFiles_.count(plistKey) > 0;
    // The lookup creates a missing entry, which is why reloading is worked out before it. On a
    // reload the user count is already right and stays.
    LoadedFile& loaded = loadedFiles_[plistKey];
    if (!reloading)
        loaded.users = 1;
    loaded.textureFile = texture ? texture->getPath() : textureFile;
    // On a first load the name is recorded, and taken over if another sheet holds it. On a reload
    // only names without a frame are filled, and the record already lists them.
    auto give = [&](SpriteFrame* frame, const std::string& name) {
        if (reloading) {
            if (!frames_.count(name))
                addSpriteFrame(frame, name);
            return;
        }
        addSpriteFrame(frame, name);
        loaded.names.push_back(name);
    };
    for (const auto& [name, value] : framesValue.asValueMap()) {
        std::optional<FrameGeometry> geometry = readGeometry(value.asValueMap());
        if (!geometry) {
            log("SpriteFrameCache: frame %s of sheet %s is malformed", name.c_str(), plistKey.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, geometry->rect, geometry->rotated,
                                                            geometry->offset, geometry->originalSize);
        frame->setTextureFileName(texture ? texture->getPath() : textureFile);
        // One frame object serves the main name and its aliases; addSpriteFrame lets it keep the
        // first name it is stored under.
        give(frame, name);
        for (const Value& alias : geometry->aliases) {
            std::string aliasName = alias.asString();
            if (!aliasName.empty())
                give(frame, aliasName);
        }
    }
}

// Adds the user even when it returns false for a sheet with lost frames; the caller then reads the
// sheet again, and addFrames leaves the count alone.
bool SpriteFrameCache::countUser(const std::string& plistKey) {
    auto loaded = loadedFiles_.find(plistKey);
    if (loaded == loadedFiles_.end())
        return false;
    ++loaded->second.users;
    return isLoadedWhole(plistKey);
}

// Looks only at whether each name has a frame, not at which sheet the frame came from.
bool SpriteFrameCache::isLoadedWhole(const std::string& plistKey) const {
    auto loaded = loadedFiles_.find(plistKey);
    if (loaded == loadedFiles_.end())
        return false;
    for (const std::string& name : loaded->second.names)
        if (!frames_.count(name))
            return false;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    QORU_FAIL_IF_VOID(!frame || name.empty(), "SpriteFrameCache: a frame needs a frame and a name");
    if (frame->getName().empty())
        frame->setName(name);
    frames_[name] = frame;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(plistKeyFor(plist)) > 0;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second.get();
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    // insert reports true only for a new entry, and it runs only on a miss. A name stays marked
    // until removeSpriteFrames clears the set.
    if (!frame && reportedMissing_.insert(name).second)
        log("SpriteFrameCache: frame %s not found", name.c_str());
    return frame;
}

// The sheet's record keeps the name, so the next add of that sheet finds it missing and reads the
// sheet again.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto loaded = loadedFiles_.find(plistKeyFor(plist));
    // With two users the first removal lowers the count to 1 and stops here; the second goes on.
    if (loaded == loadedFiles_.end() || --loaded->second.users > 0)
        return;
    std::set<std::string> removed(loaded->second.names.begin(), loaded->second.names.end());
    for (const std::string& name : removed)
        frames_.erase(name);
    loadedFiles_.erase(loaded);
    // A sheet still loaded that gave one of the same names gets its own frame back under it.
    for (const auto& [key, other] : loadedFiles_) {
        bool shares = false;
        // frames_ is checked as well, because a sheet handled earlier in this loop may already
        // have filled the name.
        for (const std::string& name : other.names)
            shares = shares || (removed.count(name) && !frames_.count(name));
        if (!shares)
            continue;
        ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(key);
        if (sheet.empty())
            continue;
        Texture2D* texture =
            other.textureFile.empty() ? nullptr : TextureCache::getInstance()->addImage(other.textureFile);
        // The key is already in loadedFiles_, so addFrames inserts nothing into the map being
        // walked.
        addFrames(key, sheet, texture, other.textureFile);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means that the map holds the only reference. The sheet's record stays, so
        // adding the sheet again reads the dropped frames back.
        if (it->second->getReferenceCount() == 1)
            it = frames_.erase(it);
        else
            ++it;
    }
}

// Forgets the user counts too, so a later removal by a screen finds no sheet and does nothing.
// Missing names are logged anew.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedFiles_.clear();
    reportedMissing_.clear();
}

} // namespace qoru
