#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/Ref.h"

namespace qoru {

class Action;
class Node;

// Runs actions on their targets, one step per update(dt), in the order targets first got an action and, per
// target, in the order the actions were added. The manager owns (retains) its actions; a target is retained
// while its actions step, so an action that removes its own node finishes safely. Actions added during a
// frame's timers or during an update first step in the next frame, so an action's time starts when it is run; actions
// removed during an update (their own included) do not step again and are freed once the update ends. A node removes
// its entry when cleaned up or destroyed.
class ActionManager : public Ref {
public:
    // Autoreleased.
    static ActionManager* create();
    ~ActionManager() override;

    // Starts the action on the target; a paused target keeps its actions until resumed.
    void addAction(Action* action, Node* target, bool paused);

    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Pauses every target that has actions and returns them (retained by the handles), for resumeTargets.
    std::vector<RefPtr<Node>> pauseAllRunningActions();
    void resumeTargets(const std::vector<RefPtr<Node>>& targets);

    void update(float dt);

private:
    ActionManager() = default;

    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions; // retained; null while an update is running where one was removed
        bool paused = false;
        bool removed = false;
    };

    Element* find(const Node* target) const;
    void removeActionAt(Element& element, size_t index);
    void removeElement(Element& element);
    void compact();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    std::vector<Action*> releaseLater_;
    // Actions added while the frame being run had not reached this manager yet.
    std::vector<const Action*> heldForNextFrame_;
    unsigned int heldFrame_ = 0;
    bool updating_ = false;
};

} // namespace qoru
