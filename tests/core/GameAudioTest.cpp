/*
 * Checks which calls GameAudio makes to SimpleAudioEngine, which keeps a record of them. GameAudio
 * remembers the number of the current music, 0 for none, and ignores a repeated request for it;
 * the stored flag ismusic decides whether music or effects play at all.
 */
#include <gtest/gtest.h>

#include "core/GameAudio.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Settings.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

class GameAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().set("store.key", "TestStoreKey14");
        FileUtils::getInstance()->setWritablePath(folder.path());
        // With the key and the folder set, the shared store is dropped so that a test does not see
        // flags saved before it.
        VeyUserDefault::purgeShared();
        audio = new GameAudio();
        // Comes last, so that the record starts empty after GameAudio is built.
        engine->reset();
    }
    void TearDown() override {
        audio->release();
        engine->reset();
        VeyUserDefault::purgeShared();
        FileUtils::getInstance()->reset();
    }
    void sound(bool on) { VeyUserDefault::shared()->saveBool("ismusic", on); }

    TestFolder folder;
    SimpleAudioEngine* engine = SimpleAudioEngine::getInstance();
    GameAudio* audio = nullptr;
};

} // namespace

TEST_F(GameAudioTest, MusicPlaysByNumberAndLoops) {
    sound(true);
    audio->playMusci(30);
    EXPECT_EQ(engine->pathsOf("playBackgroundMusic"), std::vector<std::string>{"music/music_30.mp3"});
    ASSERT_FALSE(engine->calls().empty());
    EXPECT_TRUE(engine->calls().back().loop);
    EXPECT_EQ(audio->getCurrentMusic(), 30);
}

TEST_F(GameAudioTest, TheSameMusicTwiceDoesNotRestart) {
    sound(true);
    audio->playMusci(30);
    engine->clearCalls();
    audio->playMusci(30);
    EXPECT_TRUE(engine->calls().empty());
    audio->playMusci(31);
    EXPECT_EQ(engine->callNames(), (std::vector<std::string>{"stopBackgroundMusic", "playBackgroundMusic"}));
}

TEST_F(GameAudioTest, NothingPlaysWhileSoundIsOff) {
    audio->playMusci(30); // "ismusic" absent
    sound(false);
    // Effects obey ismusic too: iseffect alone does not let them play.
    VeyUserDefault::shared()->saveBool("iseffect", true);
    audio->playMusci(30);
    audio->playEffect(18);
    EXPECT_TRUE(engine->calls().empty());
    // A refused request is not remembered, or the same number would be ignored once sound is on.
    EXPECT_EQ(audio->getCurrentMusic(), 0);

    sound(true);
    audio->playMusci(30);
    audio->playEffect(18);
    EXPECT_EQ(engine->pathsOf("playBackgroundMusic"), std::vector<std::string>{"music/music_30.mp3"});
    EXPECT_EQ(engine->pathsOf("playEffect"), std::vector<std::string>{"music/music_18.mp3"});
    EXPECT_FALSE(engine->calls().back().loop);
}

TEST_F(GameAudioTest, AfterStoppingTheSameMusicStartsAgain) {
    sound(true);
    audio->playMusci(31);
    // Sets the current number back to 0; otherwise the second request for 31 would count as a
    // repeat.
    audio->stopBackMusic();
    EXPECT_EQ(audio->getCurrentMusic(), 0);
    audio->playMusci(31);
    EXPECT_EQ(engine->countCalls("playBackgroundMusic"), 2u);

    audio->playEffect(18);
    // Ends effects as well as music and also forgets the number, so 31 starts a third time.
    audio->stopMusic();
    EXPECT_EQ(engine->getPlayingEffectCount(), 0u);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    audio->playMusci(31);
    EXPECT_EQ(engine->countCalls("playBackgroundMusic"), 3u);
}
