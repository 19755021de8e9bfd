#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Value.h"

namespace qoru {
class Label;
class Layer;
class Node;
class Scene;
class Sprite;
} // namespace qoru

class Player;

// What the mini-games share: their ids, their rows of the mini-game table, the opening event, the bonus
// item, the day's free play, and the one table from game id to the scene of a practice play that serves
// both the menu and the result pop-up's again button.
class SmallGames {
public:
    static constexpr int treatId = 1;
    static constexpr int diceId = 2;
    static constexpr int linkId = 3;
    static constexpr int fruitId = 4;
    static constexpr int tileId = 5;
    static constexpr int cardsId = 6;
    static constexpr int firstGame = 2;
    static constexpr int lastGame = 6;

    static constexpr int clickEffect = 18;
    static constexpr int eventZ = 10;
    static constexpr int resultZ = 5;
    static constexpr int diceResultZ = 10;
    static constexpr int firstBonus = 12;
    static constexpr int bonusKinds = 11;
    static constexpr int goldId = 39;
    // The gold a dice play needs, free or paid.
    static constexpr int diceGoldNeeded = 100;

    // The game's row of "data/smallGames.plist"; an empty map (and a log line) when the table lacks it.
    static const qoru::ValueMap& row(int gameId);

    // The opening event of a play: the row's "firstEvent" until the game is in "smallGamesEvents", then its
    // "startEvent", queued on the game at z 10 without skip. With markWhenQueued a queued first event marks
    // the game at once. Returns the event queued; 0 when none could be (no id, or no event layer), and the
    // caller then starts play at once, so a game is never left waiting for an event that will not come.
    // Modifies: "smallGamesEvents" (not saved).
    static int queueOpeningEvent(qoru::Layer* game, int gameId, bool markWhenQueued);
    // The running score as the score games show it.
    static std::string scoreText(int score);
    // A score game's end: the score paid as gold, the best score kept under bestKey, one bonus item, the
    // profile saved and the result pop-up over the game.
    // Modifies: gold, the bag, "highestScoreOfSmallGameMap"; saves the profile.
    static void settleScoreGame(qoru::Layer* game, int gameId, const std::string& bestKey, int score);
    // A won play's pay: the gold and one bonus item, with the profile saved; returns the result map of
    // the pop-up, {"result": 1, "39": gold, bonus id: 1}.
    // Modifies: gold, the bag; saves the profile.
    static qoru::ValueMap payWin(int gold);
    // The best score at the top left and the running score (0) at the top right of a score game; the
    // running score's label is returned, named "score".
    static qoru::Label* addScoreLabels(qoru::Node* game, int best);
    // Modifies: "smallGamesEvents" (not saved).
    static void markFirstEventPlayed(int gameId);

    // The diamonds of a play once the day's free play is used: the row's "diamond", or the price of the
    // result pop-up's again button when the row has none.
    static int playPrice(int gameId);

    // One of the goods 12 to 22.
    static int drawBonusItem();

    // The day's free play is left while today's local midnight is later than the stored one.
    static bool hasFreePlay(Player* player, int gameId);
    // Modifies: "smallGamesTime" (padded to six entries; not saved).
    static void stampFreePlay(Player* player, int gameId);
    // The stored midnight of the game's last free play; a missing entry reads as 0.
    static int64_t freePlayStamp(Player* player, int gameId);

    // A new scene of a practice play of the game; null for ids without a game.
    static qoru::Scene* practiceScene(int gameId, bool freePlay);
    // A paid practice play: too few diamonds, or for the dice too little gold, show the not-enough prompt
    // on the host and charge nothing; otherwise, once the play's scene is made, the price is taken, the
    // profile saved and the running scene replaced by the play. A game without a scene takes nothing.
    // Modifies: "diamond"; saves the profile.
    static void startPaidPlay(qoru::Node* host, int gameId, int price);
    // The day's free play: for the dice too little gold shows the not-enough prompt on the host and uses
    // nothing; otherwise, once the play's scene is made, the day's play is stamped, the profile saved and the
    // running scene replaced by the play. A game without a scene uses nothing.
    // Modifies: "smallGamesTime"; saves the profile.
    static void startFreePlay(qoru::Node* host, int gameId);

    // The common buttons and the result pop-up's frames, which the games' pop-ups show.
    static void loadCommonFrames();
    // A grey sprite of the sheet frame, or an empty sprite when it is missing, so that a screen with a
    // missing picture still builds.
    static qoru::Sprite* graySprite(const std::string& frame);

    static void post(const std::string& eventName);
};
