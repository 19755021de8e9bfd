#pragma once

#include "platform/base/Ref.h"
#include "platform/base/Value.h"

// The game's music and sound effects by number: every sound is "music/music_%d.mp3". Sound is on or off
// as a whole through the store flag "ismusic".
class GameAudio : public qoru::Ref {
public:
    GameAudio();
    ~GameAudio() override;

    // Loops the music of the number, unless sound is off or it is the music already playing.
    // Modifies: the current music.
    void playMusci(int number);
    // Plays the sound of the number once while sound is on.
    void playEffect(int number);
    // Modifies: the current music (none).
    void stopBackMusic();
    // Stops the music and every effect. Modifies: the current music (none).
    void stopMusic();
    void pauseMusic();
    void resumeMusic();

    // The number of the music playing, 0 for none.
    int getCurrentMusic() const { return currentMusic_; }
    // The numbers meant as background music.
    const qoru::ValueVector& getMusicList() const { return musicList_; }

    static std::string pathOf(int number);

private:
    qoru::ValueVector musicList_;
    int currentMusic_ = 0;
};
