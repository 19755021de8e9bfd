/*
 * Checks how the texture cache turns files into textures, what it does with unusable ones and when
 * it lets go of a texture. The fixture points FileUtils at a test folder, a test writes small PNG
 * files there, and addImage reads them through that asset root and, if set, a read hook. The cache
 * and FileUtils are single shared instances, so both are cleared before and after each test;
 * otherwise pictures or a hook could reach the next one.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/TextureCache.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class TextureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        // Tests of other parts that ran before in this process may have left pictures in the cache.
        cache->removeAllTextures();
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
    }
    void TearDown() override {
        cache->removeAllTextures();
        // Drained after the cache is emptied, so that references still waiting in the pool do not
        // last into the next test.
        AutoreleasePool::drainCurrent();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
    TextureCache* cache = TextureCache::getInstance();
};

} // namespace

TEST_F(TextureCacheTest, PictureSizeComesFromThePngHeader) {
    folder.write("ui/button.png", pngBytes(37, 12));
    Texture2D* texture = cache->addImage("ui/button.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 37);
    EXPECT_EQ(texture->getPixelsHigh(), 12);
    EXPECT_EQ(texture->getContentSize(), Size(37, 12));
    EXPECT_EQ(texture->getPath(), folder.path() + "/ui/button.png");
    EXPECT_EQ(cache->addImage("ui/button.png"), texture) << "a picture is loaded once";
    EXPECT_EQ(cache->getTextureForKey("ui/button.png"), texture);
    EXPECT_EQ(cache->getTextureForKey(texture->getPath()), texture);
}

TEST_F(TextureCacheTest, PictureReadsThroughTheResourceDecoder) {
    // Enciphered assets reach the cache only through the read hook.
    std::string png = pngBytes(5, 6);
    std::string scrambled = png;
    for (char& c : scrambled)
        c = static_cast<char>(c ^ 0x5a);
    folder.write("secret.png", scrambled);
    // The hook receives the bytes as stored and returns what the PNG reader gets to see. XOR with
    // the same value twice gives the original byte, so this undoes the scrambling above.
    FileUtils::getInstance()->setReadHook([](const std::string&, std::string bytes) {
        for (char& c : bytes)
            c = static_cast<char>(c ^ 0x5a);
        return bytes;
    });
    Texture2D* texture = cache->addImage("secret.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getContentSize(), Size(5, 6));
}

std::string zeroWidthPng() {
    std::string bytes = pngBytes(1, 1);
    // In a PNG the width is the four bytes at offset 16, after 8 signature bytes and the length
    // and type of the first chunk (4 + 4). The signature stays intact, so the refusal has to come
    // from the size.
    bytes.replace(16, 4, std::string(4, '\0'));
    return bytes;
}

struct BadPicture {
    const char* name;
    std::string bytes; // empty: no file at all
    const char* logged;
};

class TextureCacheBadPictureTest : public TextureCacheTest, public testing::WithParamInterface<BadPicture> {};

TEST_P(TextureCacheBadPictureTest, GivesNullAndALogLine) {
    const BadPicture& bad = GetParam();
    if (!bad.bytes.empty())
        folder.write(bad.name, bad.bytes);
    LogCapture log;
    EXPECT_EQ(cache->addImage(bad.name), nullptr);
    EXPECT_TRUE(log.contains(bad.logged)) << (log.lines().empty() ? "" : log.lines().front());
    // A failed load must leave no entry behind in the cache.
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// The cut file keeps 20 bytes: it ends right after the width, so its signature is right but its
// height is gone.
INSTANTIATE_TEST_SUITE_P(Cases, TextureCacheBadPictureTest,
                         testing::Values(BadPicture{"missing.png", "", "not found"},
                                         BadPicture{"text.png", "just some text, not a picture", "not a PNG"},
                                         BadPicture{"cut.png", pngBytes(4, 4).substr(0, 20), "not a PNG"},
                                         BadPicture{"zero.png", zeroWidthPng(), "not a PNG"}));

TEST_F(TextureCacheTest, RemovingAPictureDoesNotFreeOneStillHeld) {
    folder.write("a.png", pngBytes(2, 2));
    folder.write("b.png", pngBytes(3, 3));
    Texture2D* held = cache->addImage("a.png");
    cache->addImage("b.png");
    held->retain();
    // Drops the references the pool still holds. Without this b.png could still count as used and
    // survive removeUnusedTextures, while a.png is kept by the retain above.
    AutoreleasePool::drainCurrent();

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("b.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("a.png"), held);

    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(held->getContentSize(), Size(2, 2)) << "the holder's reference keeps it alive";
    // Balances the retain above; the cache gave up its own reference when the key was removed.
    held->release();
}

TEST_F(TextureCacheTest, RemoveTextureAndRemoveAllEmptyTheCache) {
    folder.write("a.png", pngBytes(2, 2));
    folder.write("b.png", pngBytes(3, 3));
    Texture2D* a = cache->addImage("a.png");
    cache->addImage("b.png");
    cache->removeTexture(a);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}
