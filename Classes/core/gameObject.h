#pragma once

class GameManager;
class Player;

namespace qoru {
class Node;
} // namespace qoru

// The second base of the screens and of the sprites that need game state: hands them the game manager
// (created here on first use) and the player's profile.
class gameObject {
public:
    gameObject();
    virtual ~gameObject() = default;

    virtual GameManager* getGameManager() { return m_gameManager; }
    virtual void setGameManager(GameManager* manager) { m_gameManager = manager; }
    virtual Player* getPlayer() { return m_player; }
    virtual void setPlayer(Player* player) { m_player = player; }

    // Hides the node, then removes it from its parent.
    void callRemove(qoru::Node* node);

protected:
    GameManager* m_gameManager = nullptr;
    Player* m_player = nullptr;
};
