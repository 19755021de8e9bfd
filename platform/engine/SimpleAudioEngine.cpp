/*
 * Keeps a model of what would be sounding and a log of the requests that led there, without
 * producing sound. A request that names a file first checks that the file exists, then updates the
 * music flags or the table of effects, and finally appends a Call through record(). Because the
 * state changes before the recording, an observer that queries the engine sees the result of the
 * call it is told about. Requests that change nothing, such as stopping an unknown effect, are
 * logged as well.
 */
#include "platform/engine/SimpleAudioEngine.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

namespace qoru {

namespace {

SimpleAudioEngine::Call named(const char* name, const std::string& path = "") {
    SimpleAudioEngine::Call call;
    call.name = name;
    call.path = path;
    return call;
}

} // namespace

// The instance is created on first use and is not destroyed at exit, so static destructors can
// still reach it.
SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine* instance = new SimpleAudioEngine();
    return instance;
}

// The observer receives a reference into calls_, which the next recorded call or a clear may
// invalidate; it has to copy whatever it wants to keep.
void SimpleAudioEngine::record(Call call) {
    calls_.push_back(std::move(call));
    if (observer_)
        observer_(calls_.back());
}

// Music and effects share looked_, so a path preloaded and then played is checked only the first
// time. The path is remembered whether or not the file was found.
void SimpleAudioEngine::reportIfMissing(const std::string& path) {
    // Each sound is looked for once: the assets do not change while the game runs, and sounds play often.
    if (!path.empty() && looked_.insert(path).second && !FileUtils::getInstance()->isFileExist(path))
        log("audio: sound %s not found", path.c_str());
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& path) {
    reportIfMissing(path);
    record(named("preloadBackgroundMusic", path));
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    reportIfMissing(path);
    musicPath_ = path;
    musicPlaying_ = true;
    musicPaused_ = false;
    Call call = named("playBackgroundMusic", path);
    call.loop = loop;
    record(std::move(call));
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    // musicPath_ outlives the stop, so later pause, resume or rewind calls are still recorded with
    // the last music's path.
    record(named("stopBackgroundMusic", musicPath_));
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    // Stopped music cannot become paused. Likewise, a resume after a stop only clears the pause
    // flag and does not start the music again.
    if (musicPlaying_)
        musicPaused_ = true;
    record(named("pauseBackgroundMusic", musicPath_));
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    musicPaused_ = false;
    record(named("resumeBackgroundMusic", musicPath_));
}

void SimpleAudioEngine::rewindBackgroundMusic() { record(named("rewindBackgroundMusic", musicPath_)); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Call call = named("setBackgroundMusicVolume");
    // The recorded volume is the clamped one: a request for 1.5 is logged as 1.
    call.volume = musicVolume_;
    record(std::move(call));
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Call call = named("setEffectsVolume");
    call.volume = effectsVolume_;
    record(std::move(call));
}

void SimpleAudioEngine::preloadEffect(const std::string& path) {
    reportIfMissing(path);
    record(named("preloadEffect", path));
}

unsigned int SimpleAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    reportIfMissing(path);
    unsigned int soundId = nextSoundId_++;
    // Unsigned overflow wraps to 0, which is skipped so that 0 can never name an effect.
    if (nextSoundId_ == 0)
        nextSoundId_ = 1;
    effects_[soundId] = Effect{path, false};
    Call call = named("playEffect", path);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.soundId = soundId;
    record(std::move(call));
    return soundId;
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    Call call = named("stopEffect");
    auto found = effects_.find(soundId);
    if (found != effects_.end()) {
        // The path is copied before the erase destroys the entry. An unknown id leaves it empty.
        call.path = found->second.path;
        effects_.erase(found);
    }
    call.soundId = soundId;
    record(std::move(call));
}

// A paused effect keeps its entry, so it still counts in getPlayingEffectCount() while
// isEffectPlaying() returns false for it.
void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    auto found = effects_.find(soundId);
    if (found != effects_.end())
        found->second.paused = true;
    Call call = named("pauseEffect");
    call.soundId = soundId;
    record(std::move(call));
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    auto found = effects_.find(soundId);
    if (found != effects_.end())
        found->second.paused = false;
    Call call = named("resumeEffect");
    call.soundId = soundId;
    record(std::move(call));
}

void SimpleAudioEngine::stopAllEffects() {
    effects_.clear();
    record(named("stopAllEffects"));
}

void SimpleAudioEngine::pauseAllEffects() {
    for (auto& [id, effect] : effects_)
        effect.paused = true;
    record(named("pauseAllEffects"));
}

void SimpleAudioEngine::resumeAllEffects() {
    for (auto& [id, effect] : effects_)
        effect.paused = false;
    record(named("resumeAllEffects"));
}

// Drops every effect started from this path, paused ones included; their ids then count as not
// playing.
void SimpleAudioEngine::unloadEffect(const std::string& path) {
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (it->second.path == path)
            it = effects_.erase(it);
        else
            ++it;
    }
    record(named("unloadEffect", path));
}

bool SimpleAudioEngine::isEffectPlaying(unsigned int soundId) const {
    auto found = effects_.find(soundId);
    return found != effects_.end() && !found->second.paused;
}

std::vector<std::string> SimpleAudioEngine::callNames() const {
    std::vector<std::string> names;
    for (const Call& call : calls_)
        names.push_back(call.name);
    return names;
}

size_t SimpleAudioEngine::countCalls(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& call) { return call.name == name; }));
}

// Calls recorded without a path contribute an empty string, so the result has as many entries as
// countCalls(name) for the same name.
std::vector<std::string> SimpleAudioEngine::pathsOf(const std::string& name) const {
    std::vector<std::string> paths;
    for (const Call& call : calls_)
        if (call.name == name)
            paths.push_back(call.path);
    return paths;
}

// The observer stays installed. Ids start again at 1, so an id kept from before the reset may
// match a new effect, and missing files are reported anew.
void SimpleAudioEngine::reset() {
    calls_.clear();
    musicPath_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
    musicVolume_ = 1;
    effectsVolume_ = 1;
    nextSoundId_ = 1;
    effects_.clear();
    looked_.clear();
}

} // namespace qoru
