#include "platform/engine/SceneQuery.h"

#include <cstdio>
#include <functional>

#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace qoru {

namespace {

// Visits the shown nodes under root in drawing order: children below z 0 first, then the node, then the
// rest. Hidden nodes hide their subtrees.
void visitShown(Node* node, const std::function<void(Node*)>& visit) {
    if (!node || !node->isVisible())
        return;
    node->sortAllChildren();
    const std::vector<Node*> children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        visitShown(children[i], visit);
    visit(node);
    for (; i < children.size(); ++i)
        visitShown(children[i], visit);
}

bool pictureMatches(const std::string& shown, const std::string& wanted) {
    if (shown.empty() || wanted.empty())
        return false;
    if (shown == wanted)
        return true;
    return shown.size() > wanted.size() && shown[shown.size() - wanted.size() - 1] == '/' &&
           shown.compare(shown.size() - wanted.size(), wanted.size(), wanted) == 0;
}

bool hasTouchListener(const Node* node) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher)
        return false;
    for (EventListener* listener : dispatcher->getListenersForTarget(node))
        if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE && listener->isEnabled() &&
            !listener->isPaused())
            return true;
    return false;
}

std::string formatNumber(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

void describe(const Node* node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node->getDescription();
    if (!node->getName().empty())
        out += " name=" + node->getName();
    if (node->getTag() != Node::INVALID_TAG)
        out += " tag=" + std::to_string(node->getTag());
    out += " at (" + formatNumber(node->getPositionX()) + ", " + formatNumber(node->getPositionY()) + ")";
    const Size& size = node->getContentSize();
    if (size.width != 0 || size.height != 0)
        out += " size " + formatNumber(size.width) + "x" + formatNumber(size.height);
    if (node->getLocalZOrder() != 0)
        out += " z=" + std::to_string(node->getLocalZOrder());
    if (!node->isVisible())
        out += " hidden";
    out += "\n";
    for (const Node* child : node->getChildren())
        describe(child, depth + 1, out);
}

} // namespace

bool isShownOnScreen(const Node* node) {
    if (!node)
        return false;
    for (const Node* at = node; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return true;
}

std::string textOfNode(const Node* node) {
    if (auto* label = dynamic_cast<const Label*>(node))
        return label->getString();
    if (auto* atlas = dynamic_cast<const LabelAtlas*>(node))
        return atlas->getString();
    return "";
}

std::string pictureOfNode(const Node* node) {
    if (auto* sprite = dynamic_cast<const Sprite*>(node))
        return sprite->getPictureName();
    return "";
}

std::string captionOfNode(const Node* node) {
    if (!node)
        return "";
    if (auto* item = dynamic_cast<const MenuItem*>(node)) {
        std::string text = item->getItemText();
        if (!text.empty())
            return text;
    }
    std::string own = textOfNode(node);
    if (own.empty())
        own = pictureOfNode(node);
    if (!own.empty())
        return own;
    for (const Node* child : node->getChildren()) {
        if (!child->isVisible())
            continue;
        std::string found = captionOfNode(child);
        if (!found.empty())
            return found;
    }
    return node->getName();
}

Vec2 worldCentreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

std::vector<Node*> findNodesByText(Node* root, const std::string& text) {
    std::vector<Node*> found;
    visitShown(root, [&](Node* node) {
        if (!text.empty() && textOfNode(node) == text)
            found.push_back(node);
    });
    return found;
}

std::vector<Node*> findNodesByPicture(Node* root, const std::string& picture) {
    std::vector<Node*> found;
    visitShown(root, [&](Node* node) {
        if (pictureMatches(pictureOfNode(node), picture))
            found.push_back(node);
    });
    return found;
}

std::vector<Node*> findNodesByName(Node* root, const std::string& name) {
    std::vector<Node*> found;
    visitShown(root, [&](Node* node) {
        if (!name.empty() && node->getName() == name)
            found.push_back(node);
    });
    return found;
}

std::vector<ShownText> textsOnScreen(Node* root) {
    std::vector<ShownText> texts;
    visitShown(root, [&](Node* node) {
        std::string text = textOfNode(node);
        if (!text.empty())
            texts.push_back({node, text});
    });
    return texts;
}

std::vector<TappableNode> tappablesOnScreen(Node* root) {
    std::vector<TappableNode> tappables;
    visitShown(root, [&](Node* node) {
        if (auto* item = dynamic_cast<MenuItem*>(node)) {
            auto* menu = dynamic_cast<Menu*>(item->getParent());
            if (menu && menu->isEnabled() && item->isEnabled())
                tappables.push_back({node, captionOfNode(node), worldCentreOf(node)});
            return;
        }
        if (dynamic_cast<Menu*>(node) || !hasTouchListener(node))
            return;
        tappables.push_back({node, captionOfNode(node), worldCentreOf(node)});
    });
    return tappables;
}

std::string describeTree(const Node* root) {
    std::string out;
    if (root)
        describe(root, 0, out);
    return out;
}

} // namespace qoru
