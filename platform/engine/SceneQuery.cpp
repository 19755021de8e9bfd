#include "platform/engine/SceneQuery.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <typeinfo>
#include <utility>

#include "platform/base/Format.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Node.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TableView.h"
#include "platform/engine/Texture2D.h"

namespace qoru {

namespace {

// The part of a world box that shows through a clip window, or nothing. A box with no area (a bare
// node, a point) shows when it touches the window; a box with area must overlap it.
std::optional<Rect> partInside(const Rect& box, const Rect& clip) {
    float minX = std::max(box.getMinX(), clip.getMinX()), maxX = std::min(box.getMaxX(), clip.getMaxX());
    float minY = std::max(box.getMinY(), clip.getMinY()), maxY = std::min(box.getMaxY(), clip.getMaxY());
    bool flat = box.size.width <= 0 || box.size.height <= 0;
    if (flat ? (minX > maxX || minY > maxY) : (minX >= maxX || minY >= maxY))
        return std::nullopt;
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect worldBoxOf(const Node* node) {
    return node->getNodeToWorldTransform().applyToRect(Rect(Vec2::ZERO, node->getContentSize()));
}

// The window a clipping scroll view shows its container through, in world space, within the outer one.
std::optional<Rect> clipBelow(const Node* node, const std::optional<Rect>& outer) {
    auto* scroll = dynamic_cast<const ScrollView*>(node);
    if (!scroll || !scroll->isClippingToBounds())
        return outer;
    Rect window = scroll->getViewRect();
    if (!outer)
        return window;
    std::optional<Rect> inside = partInside(window, *outer);
    // Nothing of the window shows: an empty window hides every box.
    return inside ? *inside : Rect(window.origin, Size::ZERO);
}

using Visitor = std::function<void(Node*, const std::optional<Rect>& clip)>;

// Visits the shown nodes under root in drawing order: children below z 0 first, then the node, then the
// rest. Hidden nodes hide their subtrees; a node outside the window of a clipping scroll view above it is
// not shown, though its children may be.
void visitShown(Node* node, const std::optional<Rect>& clip, const Visitor& visit) {
    if (!node || !node->isVisible())
        return;
    node->sortAllChildren();
    const std::vector<Node*> children = node->getChildren();
    std::optional<Rect> inner = clipBelow(node, clip);
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        visitShown(children[i], inner, visit);
    if (!clip || partInside(worldBoxOf(node), *clip))
        visit(node, clip);
    for (; i < children.size(); ++i)
        visitShown(children[i], inner, visit);
}

void visitShown(Node* node, const std::function<void(Node*)>& visit) {
    visitShown(node, std::nullopt, [&](Node* shown, const std::optional<Rect>&) { visit(shown); });
}

// Where a finger presses a node: the centre of the part of its box that shows.
Vec2 pressPointOf(const Node* node, const std::optional<Rect>& clip) {
    if (!clip)
        return worldCentreOf(node);
    std::optional<Rect> part = partInside(worldBoxOf(node), *clip);
    return part ? Vec2(part->getMidX(), part->getMidY()) : worldCentreOf(node);
}

bool pictureMatches(const std::string& shown, const std::string& wanted) {
    if (shown.empty() || wanted.empty())
        return false;
    if (shown == wanted)
        return true;
    return shown.size() > wanted.size() && shown[shown.size() - wanted.size() - 1] == '/' &&
           shown.compare(shown.size() - wanted.size(), wanted.size(), wanted) == 0;
}

struct TouchListening {
    bool listens = false;
    bool swallows = false;
};

// The node's enabled one-by-one touch listeners: whether it has one, and whether one of them swallows.
TouchListening touchListeningOf(const Node* node) {
    TouchListening listening;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher)
        return listening;
    for (EventListener* listener : dispatcher->getListenersForTarget(node)) {
        if (listener->getType() != EventListener::Type::TOUCH_ONE_BY_ONE || !listener->isEnabled() ||
            listener->isPaused())
            continue;
        listening.listens = true;
        listening.swallows =
            listening.swallows || static_cast<const EventListenerTouchOneByOne*>(listener)->isSwallowTouches();
    }
    return listening;
}

// The screen as the outermost window; none while the director has no window yet.
std::optional<Rect> screenClip() {
    Rect screen = screenBounds();
    if (screen.size.width <= 0 || screen.size.height <= 0)
        return std::nullopt;
    return screen;
}

// A node behind a swallowing one cannot be reached where that one lies: the dispatcher hands a touch to
// the front-most listeners first, in the reverse of the drawing order, and a modal layer claims them all.
struct Cover {
    Rect box;
    long order;
};

bool isCovered(const Vec2& point, long order, const std::vector<Cover>& covers) {
    return std::any_of(covers.begin(), covers.end(),
                       [&](const Cover& cover) { return cover.order > order && cover.box.containsPoint(point); });
}

// What a listening node covers: the part of its box that shows, when it swallows.
void addCover(const Node* node, const TouchListening& listening, const std::optional<Rect>& clip, long order,
              std::vector<Cover>& covers) {
    if (!listening.swallows)
        return;
    std::optional<Rect> shown = clip ? partInside(worldBoxOf(node), *clip) : worldBoxOf(node);
    if (shown)
        covers.push_back({*shown, order});
}

// The point as the terminal lists it, to the whole point.
std::pair<long, long> roundedPoint(const Vec2& point) { return {std::lround(point.x), std::lround(point.y)}; }

std::string formatNumber(float value) { return formatted("%g", static_cast<double>(value)); }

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

// The node's own text (for a text box, what it shows), else its own picture.
std::string ownCaptionOf(const Node* node) {
    if (auto* box = dynamic_cast<const EditBox*>(node))
        return box->getDisplayedText();
    std::string text = textOfNode(node);
    return text.empty() ? pictureOfNode(node) : text;
}

// A menu item's text or picture, else the node's own text or picture, else the first one found among its
// shown descendants; "" when none shows one.
std::string shownCaptionOf(const Node* node) {
    if (auto* item = dynamic_cast<const MenuItem*>(node)) {
        std::string text = item->getItemText();
        if (!text.empty())
            return text;
    }
    std::string own = ownCaptionOf(node);
    if (!own.empty())
        return own;
    for (const Node* child : node->getChildren()) {
        if (!child->isVisible())
            continue;
        std::string found = shownCaptionOf(child);
        if (!found.empty())
            return found;
    }
    return "";
}

// The first node under root (root included) whose text or picture is the caption; null when none is.
Node* faceShowing(Node* root, const std::string& caption) {
    if (caption.empty())
        return nullptr;
    if (ownCaptionOf(root) == caption)
        return root;
    for (Node* child : root->getChildren())
        if (Node* found = faceShowing(child, caption))
            return found;
    return nullptr;
}

// An item known by what it or what it holds shows, and its node's name.
TappableNode describedWhole(Node* node, const Vec2& point) {
    std::string caption = shownCaptionOf(node);
    return {node, caption, node->getName(), faceShowing(node, caption), point};
}

// A listening node known by its own text or picture, else by its name: what it holds (a background, the
// first row of a list) does not say what a touch on the node itself does.
TappableNode describedOwn(Node* node, const Vec2& point) {
    std::string own = ownCaptionOf(node);
    return {node, own, node->getName(), own.empty() ? nullptr : node, point};
}

// Whether every pixel of the part of its picture that a sprite shows is fully transparent; remembered by
// file and part, as pictures do not change while the game runs. The file is decoded here, apart from the
// renderer's pictures, so that the listing takes no room from them; a JPEG picture has no transparency.
bool showsOnlyTransparentPixels(const Sprite* sprite) {
    Texture2D* texture = sprite->getTexture();
    if (!texture || texture->getPath().empty())
        return false;
    Rect rect = sprite->getTextureRect();
    if (sprite->isTextureRectRotated())
        rect.size = Size(rect.size.height, rect.size.width);
    static std::map<std::string, bool> known;
    std::string key = texture->getPath() + formatted("@%g,%g,%g,%g", double(rect.origin.x), double(rect.origin.y),
                                                     double(rect.size.width), double(rect.size.height));
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    std::optional<Bitmap> picture;
    if (std::optional<std::string> bytes = FileUtils::getInstance()->readData(texture->getPath()))
        picture = decodePng(*bytes);
    bool transparent = picture.has_value();
    auto left = static_cast<int>(rect.getMinX()), right = static_cast<int>(std::ceil(rect.getMaxX()));
    auto top = static_cast<int>(rect.getMinY()), bottom = static_cast<int>(std::ceil(rect.getMaxY()));
    for (int y = top; transparent && y < bottom; ++y)
        for (int x = left; transparent && x < right; ++x)
            transparent = picture->pixelAt(x, y).a == 0;
    known.emplace(key, transparent);
    return transparent;
}

// A node that a player cannot see: at opacity 0, or a sprite whose picture has no pixel to show.
bool drawsNothing(const Node* node) {
    if (node->getOpacity() == 0)
        return true;
    auto* sprite = dynamic_cast<const Sprite*>(node);
    return sprite && showsOnlyTransparentPixels(sprite);
}

// A shown picture and where it lies, in the order the scene draws them.
struct DrawnPicture {
    Node* node;
    Rect box;
};

// A tap area drawn unseen takes the picture it lies in, and that picture's name: the front-most picture
// drawn before it whose box holds its point and that has pixels to show, even while it fades in.
void nameUnseenArea(TappableNode& item, const std::vector<DrawnPicture>& drawnBefore) {
    const Node* face = item.face ? item.face : item.node;
    if (!drawsNothing(face))
        return;
    for (auto at = drawnBefore.rbegin(); at != drawnBefore.rend(); ++at) {
        auto* sprite = dynamic_cast<const Sprite*>(at->node);
        if (at->node == face || !at->box.containsPoint(item.point) || (sprite && showsOnlyTransparentPixels(sprite)))
            continue;
        item.caption = pictureOfNode(at->node);
        item.name = at->node->getName();
        item.face = at->node;
        return;
    }
}

// A menu item without a callback presses nothing; a toggle still shows its next item.
bool pressesSomething(const MenuItem* item) { return item->hasCallback() || dynamic_cast<const MenuItemToggle*>(item); }

} // namespace

bool isShownOnScreen(const Node* node) {
    if (!node)
        return false;
    for (const Node* at = node; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    for (const Node* at = node->getParent(); at; at = at->getParent()) {
        auto* scroll = dynamic_cast<const ScrollView*>(at);
        if (scroll && scroll->isClippingToBounds() && !partInside(worldBoxOf(node), scroll->getViewRect()))
            return false;
    }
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

Vec2 worldCentreOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

Rect screenBounds() { return Rect(Vec2::ZERO, Director::getInstance()->getWinSize()); }

std::string classNameOf(const Node* node) {
    if (!node)
        return "";
    const char* mangled = typeid(*node).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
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

std::vector<Node*> screensOnScreen(Node* root) {
    std::vector<Node*> screens;
    visitShown(root, screenClip(), [&](Node* node, const std::optional<Rect>&) {
        if (!node->getName().empty() && node->getName() == classNameOf(node))
            screens.push_back(node);
    });
    return screens;
}

std::vector<Node*> picturesOnScreen(Node* root) {
    std::vector<std::pair<Node*, long>> shown;
    std::vector<Cover> covers;
    long order = 0;
    visitShown(root, screenClip(), [&](Node* node, const std::optional<Rect>& clip) {
        ++order;
        if (!dynamic_cast<Menu*>(node) && !dynamic_cast<MenuItem*>(node))
            addCover(node, touchListeningOf(node), clip, order, covers);
        if (!pictureOfNode(node).empty())
            shown.push_back({node, order});
    });
    std::vector<Node*> pictures;
    for (const auto& [node, at] : shown)
        if (!isCovered(worldCentreOf(node), at, covers))
            pictures.push_back(node);
    return pictures;
}

std::vector<TappableNode> tappablesOnScreen(Node* root, const TouchParts& parts) {
    struct Found {
        TappableNode item;
        long order;
    };
    std::vector<Found> found;
    std::vector<Cover> covers;
    std::vector<DrawnPicture> drawn;
    long order = 0;
    auto add = [&](TappableNode item) {
        nameUnseenArea(item, drawn);
        // An item with neither a caption nor a name could only be listed by its engine description.
        if (!item.caption.empty() || !item.name.empty())
            found.push_back({std::move(item), order});
    };
    auto consider = [&](Node* node, const std::optional<Rect>& clip) {
        if (auto* item = dynamic_cast<MenuItem*>(node)) {
            auto* menu = dynamic_cast<Menu*>(item->getParent());
            if (menu && menu->isEnabled() && item->isEnabled() && pressesSomething(item))
                add(describedWhole(node, pressPointOf(node, clip)));
            return;
        }
        // A menu claims only the touches on its items, which are listed for themselves.
        if (dynamic_cast<Menu*>(node))
            return;
        TouchListening listening = touchListeningOf(node);
        if (!listening.listens)
            return;
        addCover(node, listening, clip, order, covers);
        // A table is pressed cell by cell, each where it shows through the table's window.
        if (auto* table = dynamic_cast<TableView*>(node)) {
            std::optional<Rect> window = table->getViewRect();
            if (clip)
                window = partInside(*window, *clip);
            if (!window)
                return;
            std::vector<TableViewCell*> cells = table->getCellsInUse();
            std::sort(cells.begin(), cells.end(),
                      [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
            for (TableViewCell* cell : cells)
                if (isShownOnScreen(cell) && partInside(worldBoxOf(cell), *window))
                    add(describedWhole(cell, pressPointOf(cell, window)));
            return;
        }
        // The parts a listener tells apart, in drawing order, each with the listener's place among the
        // listeners.
        if (PartRule isPart = parts ? parts(node) : nullptr) {
            visitShown(node, clip, [&](Node* part, const std::optional<Rect>& partClip) {
                if (part != node && isPart(part))
                    add(describedWhole(part, pressPointOf(part, partClip)));
            });
            return;
        }
        add(describedOwn(node, pressPointOf(node, clip)));
    };
    visitShown(root, screenClip(), [&](Node* node, const std::optional<Rect>& clip) {
        ++order;
        consider(node, clip);
        if (!pictureOfNode(node).empty())
            drawn.push_back({node, clip ? partInside(worldBoxOf(node), *clip).value_or(Rect()) : worldBoxOf(node)});
    });

    // Of the items at one point, the front-most is kept: the last in drawing order.
    std::set<std::pair<long, long>> taken;
    std::vector<TappableNode> tappables;
    for (auto at = found.rbegin(); at != found.rend(); ++at)
        if (!isCovered(at->item.point, at->order, covers) && taken.insert(roundedPoint(at->item.point)).second)
            tappables.push_back(at->item);
    std::reverse(tappables.begin(), tappables.end());
    return tappables;
}

std::string describeTree(const Node* root) {
    std::string out;
    if (root)
        describe(root, 0, out);
    return out;
}

} // namespace qoru
