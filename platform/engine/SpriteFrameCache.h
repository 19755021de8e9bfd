#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Ref.h"
#include "platform/base/Value.h"
#include "platform/engine/SpriteFrame.h"

namespace qoru {

class Texture2D;

// Named sprite frames, most of them read from sprite sheets: a property list with a "frames" dict (in
// the texture packers' formats 0 to 3) and a "metadata" dict naming the picture.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // The sheet's picture is the metadata's "realTextureFileName" or "textureFileName", found beside the
    // property list, or else the property list's own name with ".png". Every screen that adds a sheet is one
    // more user of it: a sheet already loaded is not read again, only counted.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // A name that is taken is given to the new frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Null when no frame has the name, with a log line the first time a name is missing.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The same without the log line, for callers that test whether a frame exists.
    SpriteFrame* findSpriteFrame(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Takes one user away from a sheet; when none is left, drops the frames under the names it gave, and a
    // name that a sheet still loaded also gave shows that sheet's frame again. A sheet that is not loaded
    // is left alone: a screen often removes in its destructor what an init that failed never added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    struct LoadedFile {
        std::vector<std::string> names;
        std::string textureFile;
        // The screens that added the sheet and have not removed it: a screen built while the one before
        // it still lives shares its sheets, and the old one's removal must not take them away.
        int users = 0;
    };
    void addFrames(const std::string& plistKey, const ValueMap& sheet, Texture2D* texture,
                   const std::string& textureFile);
    std::string plistKeyFor(const std::string& plist) const;
    // Counts one more user of a sheet already loaded; true when its frames are all there, so that
    // nothing needs to be read.
    bool countUser(const std::string& plistKey);
    // Loaded, and every name the sheet gave still has a frame.
    bool isLoadedWhole(const std::string& plistKey) const;

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, LoadedFile> loadedFiles_;
    // Frames already reported missing: a screen that asks for one every frame logs it once.
    mutable std::set<std::string> reportedMissing_;
};

// Texture-packer geometry strings: "{{x,y},{w,h}}", "{x,y}", "{w,h}". Nothing when malformed.
std::optional<Rect> rectFromString(const std::string& text);
std::optional<Vec2> pointFromString(const std::string& text);
std::optional<Size> sizeFromString(const std::string& text);

} // namespace qoru
