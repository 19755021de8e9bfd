#pragma once

#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace qoru {

class Node;

// What a player sees of a scene, for the host's terminal front end and for tests: texts, pictures and
// the things that can be tapped. Nothing here changes the scene.

// Visible, together with every ancestor, and not outside the window of a clipping scroll view above it.
bool isShownOnScreen(const Node* node);
// The text of a Label or LabelAtlas, else "".
std::string textOfNode(const Node* node);
// The picture a Sprite shows (frame name, or file relative to the asset folder), else "".
std::string pictureOfNode(const Node* node);
// A short name for a node: a menu item's text or picture, else the node's own text or picture, else the
// first one found among its descendants, else its name.
std::string captionOfNode(const Node* node);
// The world point at the centre of a node's box.
Vec2 worldCentreOf(const Node* node);
// The screen in world points: the director's window. Nothing that lies wholly outside it can be pressed.
Rect screenBounds();
// The name of the node's own class, without its namespaces ("DiceGame").
std::string classNameOf(const Node* node);

// Nodes under root (root included), in drawing order, that are shown on screen. A clipping scroll view
// shows only the nodes of its container that lie, at least in part, inside its window.
std::vector<Node*> findNodesByText(Node* root, const std::string& text);
// A picture matches by its whole name or by its last path parts ("b.png" matches "ui/b.png").
std::vector<Node*> findNodesByPicture(Node* root, const std::string& picture);
std::vector<Node*> findNodesByName(Node* root, const std::string& name);

struct ShownText {
    Node* node = nullptr;
    std::string text;
};
// Every text shown, in drawing order.
std::vector<ShownText> textsOnScreen(Node* root);

// The screens shown under root, in drawing order: nodes named after their own class, as screens are,
// shown and at least in part on the screen. A screen over another (a mini-game over its section, a movie
// over a list) is among them.
std::vector<Node*> screensOnScreen(Node* root);

struct TappableNode {
    Node* node = nullptr;
    std::string caption;
    Vec2 point;
};
// What a finger can press, in drawing order: the enabled menu items of enabled menus, and the nodes with
// an enabled one-by-one touch listener (menus themselves excepted), all shown on screen. A table view with
// such a listener is listed as its cells in view, by index. The point is the centre of the part of the
// node that shows on the screen and through the windows of clipping scroll views (for a cell, of its
// table's window). Left out: what lies wholly outside the screen; what lies behind a node with a
// swallowing listener (menus excepted) whose box holds the point, since such a node, a modal layer above
// all, takes every touch there first; and of the items that share a point, all but the front-most, which
// a tap there reaches first.
std::vector<TappableNode> tappablesOnScreen(Node* root);

// The tree under root, one node a line, indented by depth: description, position, size, and marks for
// hidden nodes.
std::string describeTree(const Node* root);

} // namespace qoru
