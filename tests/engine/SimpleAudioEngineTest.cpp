/*
 * Calls the shared audio engine and then reads back what it kept: the list of calls with their
 * arguments, and the state it reports for music, effects and volumes. The engine is one instance
 * for the whole process, so the fixture resets it before and after a test; without that, the exact
 * call lists compared here could also hold calls from earlier tests. The last test brings in the
 * file utilities and the log, because a sound is looked up among the assets.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "support/TestFolder.h"

using namespace qoru;

namespace {

class SimpleAudioEngineTest : public testing::Test {
protected:
    void SetUp() override { audio->reset(); }
    void TearDown() override { audio->reset(); }

    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
};

} // namespace

TEST_F(SimpleAudioEngineTest, MusicCallsAreRecordedAndTrackPlayingState) {
    audio->preloadBackgroundMusic("music/17.mp3");
    audio->playBackgroundMusic("music/17.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    EXPECT_EQ(audio->callNames(),
              (std::vector<std::string>{"preloadBackgroundMusic", "playBackgroundMusic", "pauseBackgroundMusic",
                                        "resumeBackgroundMusic", "stopBackgroundMusic"}));
    // Index 1 is the play call, since the preload came first at index 0.
    EXPECT_TRUE(audio->calls()[1].loop);
    EXPECT_EQ(audio->calls()[1].path, "music/17.mp3");
    EXPECT_EQ(audio->getBackgroundMusicPath(), "music/17.mp3");
}

TEST_F(SimpleAudioEngineTest, EffectsGetDistinctIdsAndStopByIdOrAll) {
    unsigned int first = audio->playEffect("sound/2.mp3");
    // The arguments after the path are loop, pitch, pan and gain. Their values all differ, so two
    // of them stored in the wrong fields would fail below.
    unsigned int second = audio->playEffect("sound/4.mp3", true, 1.5f, -0.5f, 0.25f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    const SimpleAudioEngine::Call& call = audio->calls().back();
    EXPECT_EQ(call.path, "sound/4.mp3");
    EXPECT_TRUE(call.loop);
    EXPECT_FLOAT_EQ(call.pitch, 1.5f);
    EXPECT_FLOAT_EQ(call.pan, -0.5f);
    EXPECT_FLOAT_EQ(call.gain, 0.25f);
    EXPECT_EQ(call.soundId, second);

    audio->stopEffect(first);
    EXPECT_FALSE(audio->isEffectPlaying(first));
    EXPECT_TRUE(audio->isEffectPlaying(second));
    audio->pauseAllEffects();
    // A paused effect counts as not playing but keeps its id, so resuming brings it back under the
    // same number.
    EXPECT_FALSE(audio->isEffectPlaying(second));
    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isEffectPlaying(second));
    audio->stopAllEffects();
    EXPECT_EQ(audio->getPlayingEffectCount(), 0u);
    EXPECT_EQ(audio->pathsOf("playEffect"), (std::vector<std::string>{"sound/2.mp3", "sound/4.mp3"}));
    EXPECT_EQ(audio->countCalls("stopAllEffects"), 1u);
}

TEST_F(SimpleAudioEngineTest, VolumesClampAndObserverSeesEveryCall) {
    std::vector<std::string> seen;
    audio->setObserver([&](const SimpleAudioEngine::Call& call) { seen.push_back(call.name + " " + call.path); });
    audio->setBackgroundMusicVolume(1.7f);
    audio->setEffectsVolume(-1);
    audio->preloadEffect("sound/7.mp3");
    audio->unloadEffect("sound/7.mp3");
    // The observer writes into the local vector, so it is taken off before that vector goes out of
    // scope; TearDown still calls the engine afterwards.
    audio->setObserver(nullptr);
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.0f);
    // The volume calls carry no path, which leaves just the name and the joining space.
    EXPECT_EQ(seen, (std::vector<std::string>{"setBackgroundMusicVolume ", "setEffectsVolume ",
                                              "preloadEffect sound/7.mp3", "unloadEffect sound/7.mp3"}));
}

TEST_F(SimpleAudioEngineTest, ASoundThatIsNotAmongTheAssetsIsLoggedOnceAndStillRecorded) {
    TestFolder assets;
    assets.write("music/music_30.mp3", "sound");
    FileUtils::getInstance()->reset();
    FileUtils::getInstance()->setAssetRoot(assets.path());
    LogCapture log;
    audio->playBackgroundMusic("music/music_30.mp3", true);
    audio->preloadEffect("music/music_18.mp3");
    audio->playEffect("music/music_18.mp3");
    audio->playBackgroundMusic("music/music_31.mp3");
    // music_18 is asked for twice, by the preload and by the play, yet gives one line; music_30
    // exists and gives none.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"audio: sound music/music_18.mp3 not found",
                                                     "audio: sound music/music_31.mp3 not found"}));
    EXPECT_EQ(audio->pathsOf("playEffect"), std::vector<std::string>{"music/music_18.mp3"});
    FileUtils::getInstance()->reset();
}
