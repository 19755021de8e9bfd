/*
 * Steps running actions on their target nodes, keeping one entry per target with its own action
 * list, plus a map from node to live entry. addAction appends to an entry, making it if needed,
 * and starts the action; update walks the entries and their lists in order, stepping actions and
 * removing finished ones. While updating_ is set, removals only null slots or mark entries and
 * move the references to releaseLater_, so the walk's indices and pointers stay valid until
 * compact sweeps up. Otherwise removals take effect at once.
 */
#include "platform/engine/ActionManager.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/Action.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

namespace qoru {

ActionManager* ActionManager::create() {
    auto* manager = new ActionManager();
    manager->autorelease();
    return manager;
}

// A retained reference sits either in an entry's slot or in releaseLater_, not in both, so it is
// released once here.
ActionManager::~ActionManager() {
    for (auto& element : elements_)
        for (Action* action : element->actions)
            if (action)
                action->release();
    for (Action* action : releaseLater_)
        action->release();
}

// Entries marked removed have already left the map, so the result is a live entry or null.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    QORU_FAIL_IF_VOID(!action || !target, "ActionManager::addAction: action or target missing");
    Element* element = find(target);
    if (!element) {
        auto created = std::make_unique<Element>();
        created->target = target;
        // The paused argument counts only for a new entry; a target that already has one keeps its
        // current state.
        created->paused = paused;
        element = created.get();
        elements_.push_back(std::move(created));
        byTarget_[target] = element;
    }
    QORU_FAIL_IF_VOID(std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end(),
                      "ActionManager::addAction: the action already runs on this target");
    action->retain();
    element->actions.push_back(action);
    // An action added in frame 12 before that frame's update is noted here, passed over by that
    // update and first stepped in frame 13. Notes from an earlier frame are dropped first.
    if (const unsigned int frame = Director::getFrameInProgress()) {
        if (heldFrame_ != frame)
            heldForNextFrame_.clear();
        heldFrame_ = frame;
        heldForNextFrame_.push_back(action);
    }
    // Starting comes last, when the action is already retained and listed; the entry is not
    // touched afterwards, since the start may call back and remove it.
    action->startWithTarget(target);
}

// During an update the slot is kept: removing B from A, B, C leaves A, null, C, so the walk still
// finds C at index 2. Erasing would shift C to index 1 and the walk would miss it.
void ActionManager::removeActionAt(Element& element, size_t index) {
    Action* action = element.actions[index];
    if (updating_) {
        element.actions[index] = nullptr;
        releaseLater_.push_back(action);
    } else {
        element.actions.erase(element.actions.begin() + static_cast<std::ptrdiff_t>(index));
        action->release();
    }
}

void ActionManager::removeElement(Element& element) {
    if (element.removed)
        return;
    element.removed = true;
    // Once out of the map, the same node can get a fresh entry within the same update; it goes to
    // the end of elements_, past the range being walked.
    byTarget_.erase(element.target);
    std::vector<Action*> actions;
    // The emptied list also ends update's inner loop for this entry through its size check.
    actions.swap(element.actions);
    if (updating_) {
        for (Action* action : actions)
            if (action)
                releaseLater_.push_back(action);
        return;
    }
    elements_.erase(std::find_if(elements_.begin(), elements_.end(),
                                 [&](const auto& candidate) { return candidate.get() == &element; }));
    // Releasing may free objects whose destructors come back here; the element is gone by now.
    for (Action* action : actions)
        if (action)
            action->release();
}

void ActionManager::removeAllActions() {
    // Marked first and released after, since releasing can free nodes that come back here.
    const bool wasUpdating = updating_;
    updating_ = true;
    for (auto& element : elements_)
        removeElement(*element);
    // Inside an update the flag stays set, and update compacts when its walk is over.
    updating_ = wasUpdating;
    if (!wasUpdating)
        compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (Element* element = find(target))
        removeElement(*element);
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    Element* element = find(action->getOriginalTarget());
    if (!element)
        return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] == action) {
            removeActionAt(*element, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    for (size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeActionAt(*element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    // Outside an update, erasing brings the next action to the same index, so i stays: tags 5, 5,
    // 7 lose both fives at index 0. During an update the slot remains as null and i must advance.
    for (size_t i = 0; i < element->actions.size();) {
        Action* action = element->actions[i];
        if (action && action->getTag() == tag) {
            removeActionAt(*element, i);
            if (updating_)
                ++i;
        } else {
            ++i;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element)
        return nullptr;
    for (Action* action : element->actions)
        if (action && action->getTag() == tag)
            return action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element)
        return 0;
    return static_cast<size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                             [](const Action* action) { return action != nullptr; }));
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    // A target cleared and given a new action during one update has two entries; counting the
    // marked one too would count the new action twice.
    for (const auto& element : elements_)
        if (!element->removed)
            count += getNumberOfRunningActionsInTarget(element->target);
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target))
        element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

std::vector<RefPtr<Node>> ActionManager::pauseAllRunningActions() {
    std::vector<RefPtr<Node>> paused;
    for (auto& element : elements_) {
        // Targets already paused are left out of the result, so resumeTargets does not wake them.
        if (element->removed || element->paused)
            continue;
        element->paused = true;
        paused.emplace_back(element->target);
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<RefPtr<Node>>& targets) {
    for (const auto& target : targets)
        resumeTarget(target.get());
}

// Must not run during a walk, as it shifts indices. An entry left without actions stays, keeping
// its paused flag and its place in the order.
void ActionManager::compact() {
    elements_.erase(
        std::remove_if(elements_.begin(), elements_.end(), [](const auto& element) { return element->removed; }),
        elements_.end());
    for (auto& element : elements_)
        element->actions.erase(std::remove(element->actions.begin(), element->actions.end(), nullptr),
                               element->actions.end());
    // The list is moved out first because a release can run destructors that call back and change
    // releaseLater_.
    std::vector<Action*> releasing;
    releasing.swap(releaseLater_);
    for (Action* action : releasing)
        action->release();
}

void ActionManager::update(float dt) {
    QORU_FAIL_IF_VOID(updating_, "ActionManager::update: called again from inside its own update");
    RefGuard<ActionManager> self(this);
    updating_ = true;
    const unsigned int frame = Director::getFrameInProgress();
    std::vector<const Action*> held;
    if (frame != 0 && heldFrame_ == frame)
        held.swap(heldForNextFrame_);
    heldForNextFrame_.clear();
    // The count is fixed here, so entries added by a step wait for the next update. Growth may
    // reallocate elements_, but the entries themselves do not move.
    const size_t elementCount = elements_.size();
    for (size_t i = 0; i < elementCount; ++i) {
        Element* element = elements_[i].get();
        if (element->removed || element->paused)
            continue;
        RefGuard<Node> target(element->target);
        const size_t actionCount = element->actions.size();
        for (size_t j = 0; j < actionCount && j < element->actions.size(); ++j) {
            // Checked before each action, so a step that pauses or clears its target also holds
            // back the actions after it.
            if (element->removed || element->paused)
                break;
            Action* action = element->actions[j];
            if (!action || (!held.empty() && std::find(held.begin(), held.end(), action) != held.end()))
                continue;
            RefGuard<Action> running(action);
            action->step(dt);
            // The step may have removed this action or emptied the list, so the slot must still
            // hold it before it is stopped; stop can do the same, hence the second check.
            if (j < element->actions.size() && element->actions[j] == action && action->isDone()) {
                action->stop();
                if (j < element->actions.size() && element->actions[j] == action)
                    removeActionAt(*element, j);
            }
        }
    }
    // Cleared before compact so that removals made by destructors during the release act at once
    // instead of queueing until the next update.
    updating_ = false;
    compact();
}

} // namespace qoru
