/*
 * Plays numbered sounds through the engine's audio object, provided the stored sound flag is on.
 * The number in currentMusic_ ties the methods together: playMusci sets it, both stop methods set
 * it back to 0, and pausing leaves it, so a request for the paused music does nothing.
 */
#include "core/GameAudio.h"

#include "core/VeyUserDefault.h"
#include "platform/base/Format.h"
#include "platform/engine/SimpleAudioEngine.h"

using namespace qoru;

namespace {

// Read from the store at each play call, so a changed flag counts from the next sound on.
bool soundOn() { return VeyUserDefault::shared()->loadBool("ismusic"); }

} // namespace

GameAudio::GameAudio() {
    for (int number : {16, 17, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 39, 42})
        musicList_.push_back(Value(number));
    // Nothing is preloaded: playing never depends on it, and the recorded audio has no load time.
    currentMusic_ = 0;
}

GameAudio::~GameAudio() = default;

std::string GameAudio::pathOf(int number) { return formatted("music/music_%d.mp3", number); }

void GameAudio::playMusci(int number) {
    // Asking again for the current number lets the music run on instead of starting it over.
    if (!soundOn() || number == currentMusic_)
        return;
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic(pathOf(number), true);
    currentMusic_ = number;
}

void GameAudio::playEffect(int number) {
    if (!soundOn())
        return;
    SimpleAudioEngine::getInstance()->playEffect(pathOf(number), false, 1.0f, 0.0f, 1.0f);
}

void GameAudio::stopBackMusic() {
    // Without this reset playMusci would take the stopped music for the current one and not start
    // it again.
    currentMusic_ = 0;
    SimpleAudioEngine::getInstance()->stopBackgroundMusic();
}

void GameAudio::stopMusic() {
    currentMusic_ = 0;
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->stopAllEffects();
}

void GameAudio::pauseMusic() {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
}

void GameAudio::resumeMusic() {
    SimpleAudioEngine* audio = SimpleAudioEngine::getInstance();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
}
