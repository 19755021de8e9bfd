/*
 * Shows the player's bag as a scrolling grid of icon buttons built from two tables: the profile's
 * bag, which gives id and count, and the goods table, which decides whether an id is listed.
 * Building the screen sets up the scroll view and the menu inside it, then fills the menu through
 * the same rebuild that the item details call after a change. Each icon carries its goods id as
 * its tag, and a click passes that tag to a details layer added as a child of the bag. That parent
 * link is how the details find the bag again, so they must stay its direct child.
 */
#include "screens/Knapsack.h"

#include <algorithm>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/KnapsackItemDetailsLayer.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/GoldLayer.h"
#include "ui/ItemSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// A picture file; a missing one logs and gives an empty sprite, so the bag still works without its art.

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// The height of the scroll view: the visible area between the top bar and the bottom bar.
float viewHeight() { return visibleSize().height - 228 - VeyClass::shared()->getOriginPoint().y; }

} // namespace

// When the layer can't be created the scene still comes back, named but empty, so a caller gets no
// null from that failure.
Scene* Knapsack::createScene() {
    Scene* scene = Scene::create();
    if (Knapsack* layer = create())
        scene->addChild(layer);
    scene->setName("Knapsack");
    return scene;
}

bool Knapsack::init() {
    if (!ELayer::init())
        return false;
    setName("Knapsack");
    getGameManager()->setsceneTag(sceneTag);
    // The resource bar's buttons and the item details' close button are frames of the common sheet.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(ScreenArt::commonSheet);
    Size visible = visibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();

    Sprite* background = ScreenArt::file("bg/bg_shop.jpg");
    background->setPosition(visible.width / 2, visible.height / 2);
    addChild(background, 0);
    Sprite* topCut = ScreenArt::file("img_cutoff.png");
    topCut->setPosition(visible.width / 2, visible.height - 100);
    addChild(topCut, 1);
    Sprite* bottomCut = ScreenArt::file("img_cutoff.png");
    bottomCut->setPosition(origin + Vec2(320, 120));
    addChild(bottomCut, 1);
    Sprite* wave = ScreenArt::file("wave_1.png");
    wave->setPosition(origin + Vec2(320, 43));
    addChild(wave, 0);

    // The anchor at the middle of the top edge, which counts because ignoreAnchorPointForPosition
    // is off, makes the position below the place of the view's top. The view hangs down from
    // there, so a change of viewHeight() moves the lower edge alone.
    scrollView = BoScrollview::create(Size(visible.width, viewHeight()));
    scrollView->setName("bagGrid");
    scrollView->ignoreAnchorPointForPosition(false);
    scrollView->setAnchorPoint(Vec2(0.5f, 1));
    scrollView->setDirection(ScrollView::Direction::VERTICAL);
    scrollView->setPosition(visible.width / 2, visible.height - 104);

    container = BoScrollviewMenu::create();
    container->setPosition(0, 0);
    // The fill needs scrollView and container both set, or it returns without doing anything. It
    // doesn't need them attached to the layer yet.
    updateContainerNode();
    scrollView->addChild(container, 10);
    addChild(scrollView);

    if (GoldLayer* bar = GoldLayer::create(true, true)) {
        bar->setPosition(0, 0);
        addChild(bar, 1);
    }
    return true;
}

std::vector<std::string> Knapsack::listedIds(const ValueMap& bag, const ValueMap& goods) {
    std::vector<std::string> ids;
    for (const auto& [id, count] : bag) {
        auto row = goods.find(id);
        if (row == goods.end() || row->second.getType() != Value::Type::MAP) {
            // Such ids come from old saves or from friends' gifts; the rest of the bag still shows.
            log("Knapsack: goods %s is in the bag but not in the goods table; not shown", id.c_str());
            continue;
        }
        int type = valueAt(row->second.asValueMap(), "type").asInt();
        if (type >= 0 && type <= 2)
            ids.push_back(id);
    }
    // The bag is keyed by text, where "10" comes before "9", so the ids are compared as numbers.
    // Ids with equal numbers, such as "7" and "07", fall back to their text, which keeps the order
    // strict as std::sort requires.
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        int left = Value(a).asInt(), right = Value(b).asInt();
        return left != right ? left < right : a < b;
    });
    return ids;
}

void Knapsack::updateContainerNode() {
    if (!container || !scrollView)
        return;
    // The offset is read before the old icons go and the content size changes, so that it tells
    // where the player had scrolled to.
    Vec2 offset = scrollView->getContentOffset();
    container->removeAllChildren();

    ValueMap bag = getPlayer()->forever.bagMap;
    std::vector<std::string> ids = listedIds(bag, getGameManager()->rewardMap);
    Size visible = visibleSize();
    // With 20 icons the height is 144 * 5 + 112 = 832. In a view 600 high the top offset is then
    // 600 - 832 = -232. A single full row is 256 high and gives 344, which lifts the short grid to
    // the top of the view.
    float height = contentHeightFor(static_cast<int>(ids.size()));
    scrollView->setContentSize(Size(visible.width, height));
    // A view scrolled down into a tall grid stays where it is; otherwise the first row goes to the top.
    if (offset.y <= -5)
        scrollView->setContentOffset(offset, false);
    else
        scrollView->setContentOffset(Vec2(0, viewHeight() - height), false);

    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[i];
        auto* item = MenuItemSprite::create(ScreenArt::file("goods/icon_" + id + ".jpg"), nullptr,
                                            [this](Ref* sender) { showItemDetailsLayer(sender); });
        // The tag is the only link from the icon to its goods: showItemDetailsLayer reads it back.
        item->setTag(Value(id).asInt());
        // Icon 6 lands in column 2, row 1: 0.5 * 152 = 76 to the right of the middle and 1.5 * 144
        // = 216 below the top of the grid. The 1.5 centres four columns, at -228, -76, 76 and 228;
        // another column count needs another value here.
        int column = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
        item->setPosition(visible.width / 2 + (static_cast<float>(column) - 1.5f) * columnWidth,
                          height - (static_cast<float>(row) + 0.5f) * rowHeight);
        container->addChild(item);
        item->setScale(0.5f);
        item->runAction(ScaleTo::create(0.2f, 1.0f));

        ItemSprite::addCountLabel(item, valueAt(bag, id).asInt(), 10);
    }
}

// The click sound comes first, so it is heard even when the details can't be created and nothing
// opens.
void Knapsack::showItemDetailsLayer(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!item, "Knapsack: an icon click without its icon");
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    if (KnapsackItemDetailsLayer* details = KnapsackItemDetailsLayer::createKnapsackItemDetailsLayer(item->getTag()))
        addChild(details, detailsZ);
}
