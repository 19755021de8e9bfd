/*
 * Fixes the manager and player pointers once at construction, the player taken from the manager
 * just fetched.
 */
#include "core/gameObject.h"

#include "core/GameManager.h"
#include "platform/engine/Node.h"

gameObject::gameObject() : m_gameManager(GameManager::shareGameManager()), m_player(m_gameManager->getPlayer()) {}

void gameObject::callRemove(qoru::Node* node) {
    if (!node)
        return;
    node->setVisible(false);
    node->removeFromParent();
}
