/*
 * Loads pictures on first use and hands out the same Texture2D for the same full path afterwards.
 * The lookups and removals by key turn a name into that path through keyFor, while addImage
 * resolves it itself and stores nothing when a load fails, so a later call tries again.
 */
#include "platform/engine/TextureCache.h"

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

namespace qoru {

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache();
    return instance;
}

// A key already in the map is taken as it is, which spares a file lookup for full paths. An
// unresolved name gives an empty path, which matches nothing because addImage never stores one.
std::string TextureCache::keyFor(const std::string& name) const {
    if (textures_.count(name))
        return name;
    return FileUtils::getInstance()->fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& path) {
    QORU_FAIL_IF(path.empty(), nullptr, "TextureCache: no picture named");
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        // insert reports true only for a name not yet in the set, which limits the message to one.
        if (reportedMissing_.insert(path).second)
            log("TextureCache: picture %s not found", path.c_str());
        return nullptr;
    }
    auto found = textures_.find(fullPath);
    if (found != textures_.end())
        return found->second.get();
    ReadFailure failure{};
    std::optional<std::string> bytes = FileUtils::getInstance()->readData(fullPath, &failure);
    if (!bytes) {
        if (reportedMissing_.insert(fullPath).second)
            log("TextureCache: picture %s %s", fullPath.c_str(), describeReadFailure(failure));
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithData(fullPath, *bytes);
    if (!texture)
        return nullptr;
    textures_[fullPath] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (key.empty())
        return nullptr;
    auto found = textures_.find(keyFor(key));
    return found == textures_.end() ? nullptr : found->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (key.empty())
        return;
    textures_.erase(keyFor(key));
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture)
        return;
    // The map is ordered by path, so finding a texture by pointer takes a full scan. erase returns
    // the next valid iterator; advancing the erased one would be undefined.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.get() == texture)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so erasing the entry frees the texture.
        if (it->second->getReferenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    // Forgetting the reported names lets a picture that is still missing be logged again.
    reportedMissing_.clear();
}

} // namespace qoru
