/*
 * Fills a table with one row for each key of the manager's eventPhotosMap and passes the tapped
 * row's id on to PhotoAlbum2. The table pulls its rows through the data source methods, which read
 * personList, so init fills that list before the first reloadData. A finished row keeps its
 * person's id as the cell's tag, which is how tableCellTouched knows whom to open. The isScrolled
 * flag decides whether a newly built row slides in or stands in place at once.
 */
#include "screens/PhotoAlbum.h"

#include <algorithm>
#include <string>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/PhotoAlbum2.h"
#include "screens/StartGame.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

const char* const albumSheet = "textures/album.plist";
const char* const companionSheet = "companion/companionUI.plist";

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

} // namespace

Scene* PhotoAlbum::createScene() {
    Scene* scene = Scene::create();
    // When create gives null, as when init fails, the scene is still returned, just without a
    // layer.
    if (PhotoAlbum* layer = create())
        scene->addChild(layer);
    scene->setName("PhotoAlbum");
    return scene;
}

// The background is centred on the visible size, while the rest is placed from the shared origin
// point. The caller adds its own content afterwards at z 1 or higher, so that it is drawn over the
// background and title.
void PhotoAlbum::addAlbumFrame(Node* layer) {
    Size visible = visibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* background = ScreenArt::file("bg/bg_ny.jpg");
    background->setPosition(visible.width / 2, visible.height / 2);
    layer->addChild(background, 0);
    Sprite* titleBar = ScreenArt::file("title_bg.png");
    titleBar->setPosition(origin + Vec2(320, 910));
    layer->addChild(titleBar);
    Sprite* title = ScreenArt::frame("title_cg.png");
    title->setPosition(origin + Vec2(320, 910));
    layer->addChild(title);
    // The two lines at 850 and 122 bound the list: a view 726 high centred on 486 reaches from 123
    // to 849 and just fits between them.
    for (float y : {850.0f, 122.0f}) {
        Sprite* cut = ScreenArt::file("img_cutoff.png");
        cut->setPosition(origin + Vec2(320, y));
        layer->addChild(cut, 1);
    }
    Sprite* wave = ScreenArt::file("wave_1.png");
    wave->setPosition(origin + Vec2(320, 43));
    layer->addChild(wave);
}

bool PhotoAlbum::init() {
    if (!ELayer::init())
        return false;
    setName("PhotoAlbum");
    // Must be false before reloadData, because the first rows read it to choose the slide-in.
    setIsScrolled(false);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages(albumSheet));
    // The persons' name plates are frames of the companion screens' sheet.
    frames->addSpriteFramesWithFile(companionSheet);
    if (GoldLayer* bar = GoldLayer::create(false, false)) {
        bar->setPosition(0, 0);
        addChild(bar, 10);
    }

    // The keys are text and become numbers here, so that the sort puts 10 after 9 and not after 1.
    for (const auto& [person, pictures] : getGameManager()->eventPhotosMap)
        personList.push_back(Value(person).asInt());
    // The list ends up descending because the table counts its rows from the bottom: persons 1, 2
    // and 10 become 10, 2, 1, and index 2, person 1, is the top row.
    std::sort(personList.begin(), personList.end());
    std::reverse(personList.begin(), personList.end());

    Size visible = visibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    PhotoAlbum::addAlbumFrame(this);

    table = TableView::create(this, Size(visible.width, 726));
    table->setName("persons");
    // Makes the anchor count, so that the position below names the middle of the view and not its
    // lower left corner.
    table->ignoreAnchorPointForPosition(false);
    table->setAnchorPoint(Vec2(0.5f, 0.5f));
    table->setDirection(ScrollView::Direction::VERTICAL);
    table->setPosition(origin + Vec2(320, 486));
    addChild(table, 1);
    table->reloadData();
    // Set after the first layout, so that only the player's scrolling stops the slide-in.
    table->setDelegate(this);

    auto* back =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_back_m.png"), nullptr, nullptr, [this](Ref*) {
            getGameManager()->getGameAudio()->playEffect(clickEffect);
            Director::getInstance()->replaceScene(StartGame::createScene(false));
        });
    back->setName("back");
    back->setPosition(origin + Vec2(320, 52));
    Menu* menu = Menu::create(back, nullptr);
    menu->setPosition(0, 0);
    addChild(menu, 2);
    return true;
}

// Walks the person's pictures, not the unlocked list, so unlocked ids of other persons don't
// count: pictures 1, 2, 3 against unlocked 2, 3, 9 give 2. An empty list on either side gives 0.
int PhotoAlbum::unlockedCount(const ValueVector& pictures, const ValueVector& unlocked) {
    int count = 0;
    for (const Value& id : pictures)
        if (VeyClass::containsValueVector(unlocked, id))
            ++count;
    return count;
}

Size PhotoAlbum::cellSizeForTable(TableView*) { return Size(visibleSize().width, cellHeight); }

ssize_t PhotoAlbum::numberOfCellsInTableView(TableView*) { return static_cast<ssize_t>(personList.size()); }

TableViewCell* PhotoAlbum::tableCellAtIndex(TableView* view, ssize_t idx) {
    TableViewCell* cell = view->dequeueCell();
    // A reused cell still holds the portrait of its former row, so its children go before new ones
    // are added.
    if (cell)
        cell->removeAllChildren();
    else
        cell = TableViewCell::create();
    // An index outside the list gets an empty cell instead of reading past the end.
    if (idx < 0 || static_cast<size_t>(idx) >= personList.size())
        return cell;
    int person = personList[static_cast<size_t>(idx)];
    float width = visibleSize().width;
    // The row's place counted from the top, starting at 1: with three persons, index 2 gives 1 and
    // index 0 gives 3.
    float behind = static_cast<float>(personList.size()) - static_cast<float>(idx);

    Sprite* portrait = ScreenArt::file(formatted("portrait/arttrait_%d_1.png", person));
    portrait->setName("portrait");
    if (getIsScrolled()) {
        // 80 is half of cellHeight, so the portrait stands in the middle of its row.
        portrait->setPosition(width / 2, 80);
    } else {
        ScreenArt::slideInRow(portrait, behind, 80);
    }
    cell->addChild(portrait);

    Sprite* plate = ScreenArt::frame(formatted("arttrait_n_%d.png", person));
    plate->setPosition(480, 98);
    portrait->addChild(plate);

    const Value& entry = valueAt(getGameManager()->eventPhotosMap, std::to_string(person));
    const ValueVector& pictures =
        entry.getType() == Value::Type::VECTOR ? entry.asValueVector() : Value::Null.asValueVector();
    const std::string count = formatted("%d/%lu", unlockedCount(pictures, getPlayer()->forever.photoEventArray),
                                        static_cast<unsigned long>(pictures.size()));
    Label* label = Label::createWithSystemFont(count, "Arial", 30);
    // Anchored at its right edge, so a longer count such as 10/12 grows to the left and keeps its
    // end in place.
    label->setAnchorPoint(Vec2(1, 0.5f));
    label->setPosition(574, 46);
    portrait->addChild(label);
    cell->setTag(person);
    return cell;
}

void PhotoAlbum::tableCellTouched(TableView*, TableViewCell* cell) {
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    Director::getInstance()->replaceScene(PhotoAlbum2::createScene(cell->getTag()));
}
