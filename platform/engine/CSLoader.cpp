/*
 * Turns a scene file's description into a live node tree or a timeline. Both requests go through
 * definitionFor, which reads and parses a file on first use and then shares one immutable
 * description from a cache keyed by filename. The tree is built recursively from that description
 * and then set to frame 0, so the key-framed values are laid over the static ones.
 */
#include "platform/engine/CSLoader.h"

#include <map>

#include "platform/base/Log.h"
#include "platform/engine/ActionTimeline.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace qoru {

namespace {

std::map<std::string, std::shared_ptr<const TimelineDefinition>>& definitions() {
    static std::map<std::string, std::shared_ptr<const TimelineDefinition>> cache;
    return cache;
}

// A sprite name takes precedence over a fill. A sprite that could not be created leaves node null,
// so the plain-node branch below takes over and the children still get a parent.
Node* buildNode(const TimelineNodeDefinition& definition) {
    Node* node = nullptr;
    Sprite* sprite = nullptr;
    if (!definition.sprite.empty()) {
        // A leading '#' marks a sprite frame: "#coin.png" asks for the frame "coin.png", while
        // "coin.png" is opened as a picture.
        sprite = definition.sprite[0] == '#' ? Sprite::createWithSpriteFrameName(definition.sprite.substr(1))
                                             : Sprite::create(definition.sprite);
        node = sprite;
    } else if (definition.fill) {
        LayerColor* layer =
            LayerColor::create(Color4B(*definition.fill, 255), definition.size.width, definition.size.height);
        // Placed by its anchor like every other node of the file.
        layer->ignoreAnchorPointForPosition(false);
        node = layer;
    }
    if (!node) {
        // Only a plain node takes its size from the description here; a sprite that was created is
        // not given it.
        node = Node::create();
        node->setContentSize(definition.size);
    }
    node->setName(definition.name);
    node->setTag(definition.tag);
    node->setAnchorPoint(definition.anchor);
    node->setPosition(definition.position);
    node->setScale(definition.scaleX, definition.scaleY);
    node->setRotation(definition.rotation);
    node->setVisible(definition.visible);
    // A fill already gave the layer its colour, which definition.color would overwrite.
    if (!definition.fill)
        node->setColor(definition.color);
    // Editor nodes fade and tint with their parents.
    node->setCascadeOpacityEnabled(true);
    node->setCascadeColorEnabled(true);
    node->setOpacity(static_cast<uint8_t>(definition.opacity));
    if (sprite) {
        sprite->setFlippedX(definition.flippedX);
        sprite->setFlippedY(definition.flippedY);
    }
    for (const TimelineNodeDefinition& child : definition.children)
        node->addChild(buildNode(child), child.z);
    return node;
}

} // namespace

CSLoader* CSLoader::getInstance() {
    static CSLoader instance;
    return &instance;
}

std::shared_ptr<const TimelineDefinition> CSLoader::definitionFor(const std::string& filename) {
    auto& cache = definitions();
    auto found = cache.find(filename);
    if (found != cache.end())
        return found->second;
    ReadFailure failure{};
    std::optional<std::string> text = FileUtils::getInstance()->readData(filename, &failure);
    QORU_FAIL_IF(!text, nullptr, "CSLoader: %s %s", filename.c_str(), describeReadFailure(failure));
    TimelineParseResult result = parseTimelineDefinition(*text);
    QORU_FAIL_IF(!result.definition, nullptr, "CSLoader: %s cannot be read: %s", filename.c_str(),
                 result.error.c_str());
    auto definition = std::make_shared<const TimelineDefinition>(std::move(*result.definition));
    // Reached only after a successful parse, so a file that failed is read again on the next call.
    cache.emplace(filename, definition);
    return definition;
}

// Descriptions still held through a shared_ptr elsewhere outlive this; only the next lookup reads
// the file again.
void CSLoader::clearCache() { definitions().clear(); }

Node* CSLoader::createNode(const std::string& filename) {
    std::shared_ptr<const TimelineDefinition> definition = getInstance()->definitionFor(filename);
    if (!definition)
        return Node::create();
    Node* root = buildNode(definition->root);
    // The first frame's key-framed values hold from the start, as the editor shows them.
    ActionTimeline::applyFrame(root, *definition, 0);
    return root;
}

ActionTimeline* CSLoader::createTimeline(const std::string& filename) {
    std::shared_ptr<const TimelineDefinition> definition = getInstance()->definitionFor(filename);
    // A null definition is passed on as it is, unlike in createNode, which returns early.
    return ActionTimeline::create(definition);
}

} // namespace qoru
