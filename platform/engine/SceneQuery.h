#pragma once

#include <functional>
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
    // What the item shows: its text or picture, or, for a tap area drawn unseen, the picture it lies in;
    // "" for an item known only by its name.
    std::string caption;
    // The name of the item's node, or of the picture it lies in.
    std::string name;
    // The node whose text or picture the caption is; null when it has none.
    Node* face = nullptr;
    Vec2 point;
};
// For a node whose own touch listener presses parts of it that it tells apart by their place (the cards
// of a board), tells which nodes under it are those parts; an empty rule for a node pressed as a whole.
using PartRule = std::function<bool(const Node* node)>;
using TouchParts = std::function<PartRule(const Node* listening)>;
// What a finger can press, in drawing order: the enabled menu items of enabled menus that do something
// when pressed, and the nodes with an enabled one-by-one touch listener (menus themselves excepted), all
// shown on screen. A table view with such a listener is listed as its cells in view, by index; a node
// whose parts the rule tells apart, as those parts. The point is the centre of the part of the node that
// shows on the screen and through the windows of clipping scroll views (for a cell, of its table's
// window). A listening node that shows no text or picture of its own (a layer, a scroll view) is listed
// by its name, and not at all without one; a tap area drawn unseen (at opacity 0, or in a picture of no
// pixel to show) is named by the picture it lies in. Left out: what lies wholly outside the screen; what
// lies behind a node with a swallowing listener (menus excepted) whose box holds the point, since such a
// node, a modal layer above all, takes every touch there first; and of the items that share a point, all
// but the front-most, which a tap there reaches first.
std::vector<TappableNode> tappablesOnScreen(Node* root, const TouchParts& parts = nullptr);

// The sprites that show a picture at least in part on the screen, in drawing order, but for those behind
// a pop-up: a node with a swallowing listener whose box holds the picture's middle.
std::vector<Node*> picturesOnScreen(Node* root);

// The tree under root, one node a line, indented by depth: description, position, size, and marks for
// hidden nodes.
std::string describeTree(const Node* root);

} // namespace qoru
