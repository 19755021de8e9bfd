#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/base/Ref.h"
#include "platform/engine/Texture2D.h"

namespace qoru {

// Pictures loaded so far, keyed by their full path. The cache holds one reference to each; a sprite that
// shows a picture holds its own, so removing a picture from the cache never frees one still on screen.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The picture for a file name (resolved through FileUtils), loaded on first use; null when the file is
    // missing or is neither a PNG nor a JPEG picture, with a log line the first time a name fails.
    Texture2D* addImage(const std::string& path);
    // The picture under a key (a name as given to addImage, or its full path), or null.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    // Drops the pictures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

private:
    std::string keyFor(const std::string& name) const;

    std::map<std::string, RefPtr<Texture2D>> textures_;
    // Names already reported missing: a screen that asks for one every frame logs it once.
    std::set<std::string> reportedMissing_;
};

} // namespace qoru
