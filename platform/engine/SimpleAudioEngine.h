#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qoru {

// Background music and sound effects, without a sound device: every call is recorded, so tests can read
// what the game played and the host can print it. A sound file that is not among the assets is logged
// once, as a missing picture is.
class SimpleAudioEngine {
public:
    // One recorded call: its name ("playBackgroundMusic", "playEffect", ...) and its arguments.
    struct Call {
        std::string name;
        std::string path;
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;
        float volume = 0;
        unsigned int soundId = 0;
    };
    using Observer = std::function<void(const Call& call)>;

    static SimpleAudioEngine* getInstance();

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic() const { return true; }
    bool isBackgroundMusicPlaying() const { return musicPlaying_ && !musicPaused_; }
    // The music last started, whether or not it still plays.
    const std::string& getBackgroundMusicPath() const { return musicPath_; }

    // Volumes are clamped to 0..1.
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

    void preloadEffect(const std::string& path);
    // A new id for every effect started (never 0).
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopEffect(unsigned int soundId);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void unloadEffect(const std::string& path);
    // Effects started and not stopped; one-shot effects count as playing until stopped, since nothing
    // here knows how long they last.
    size_t getPlayingEffectCount() const { return effects_.size(); }
    bool isEffectPlaying(unsigned int soundId) const;

    const std::vector<Call>& calls() const { return calls_; }
    // The names of the calls in order, and how many calls had a name; handy in tests.
    std::vector<std::string> callNames() const;
    size_t countCalls(const std::string& name) const;
    // Paths given to a call of a name, in order.
    std::vector<std::string> pathsOf(const std::string& name) const;
    void clearCalls() { calls_.clear(); }
    // Called on every recorded call (the host prints them).
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // Back to silence and full volume, forgetting every call (tests).
    void reset();

private:
    struct Effect {
        std::string path;
        bool paused = false;
    };
    void record(Call call);
    void reportIfMissing(const std::string& path);

    std::vector<Call> calls_;
    // Sounds looked for among the assets, so that a missing one is reported once.
    std::set<std::string> looked_;
    Observer observer_;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1;
    float effectsVolume_ = 1;
    unsigned int nextSoundId_ = 1;
    std::unordered_map<unsigned int, Effect> effects_;
};

} // namespace qoru
