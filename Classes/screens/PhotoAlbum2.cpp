/*
 * Shows one person's pictures as a grid of three columns, opens an unlocked one at full size, and
 * from there shares it or replays its story event. createScene runs init first and then
 * initLayerByPersonID, which builds the grid. A tap leads through onBigPhoto to showBigPhotoButton
 * half a second later, and a tap on the open picture to closeBigPhoto. These steps share overlay,
 * bigView, buttonMenu and the big photo id, with overlay doubling as the sign that a picture is
 * up. A replay sets the manager's review flag, which has to be cleared again however the replay
 * ends.
 */
#include "screens/PhotoAlbum2.h"

#include <string>

#include "bridge/Plovex_android.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/PhotoAlbum.h"
#include "story/EventLayer.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/BoScrollview.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/GoldLayer.h"
#include "ui/MaskLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

const char* const albumSheet = "textures/album.plist";

Size visibleSize() { return Director::getInstance()->getVisibleSize(); }

// Builds a new action on each call, since a running action belongs to a single node and two
// buttons use it. The scale overshoots to 1.1, dips to 0.95 and settles at 1 after 0.28 seconds.
FiniteTimeAction* buttonPopIn() {
    return Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.05f, 0.95f), ScaleTo::create(0.03f, 1.0f),
                            nullptr);
}

} // namespace

Scene* PhotoAlbum2::createScene(int personId) {
    Scene* scene = Scene::create();
    if (PhotoAlbum2* layer = create()) {
        // The grid can't be built in init, because create takes no person id.
        layer->initLayerByPersonID(personId);
        scene->addChild(layer);
    }
    scene->setName("PhotoAlbum2");
    return scene;
}

bool PhotoAlbum2::init() {
    if (!ELayer::init())
        return false;
    setName("PhotoAlbum2");
    setBigPhotoID(0);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(VeyClass::LocalLanguages(albumSheet));
    // Bound to this page as a node, so the listener goes away with the page and its captured
    // pointer doesn't outlive it.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("shareSuccess",
                                    [this](EventCustom*) {
                                        // Modifies: "gold"; saves the profile.
                                        getPlayer()->addGoods(39, shareReward);
                                        // Saved after the goods are added, so that the stored
                                        // profile includes the reward.
                                        getPlayer()->saveProfile();
                                        getGameManager()->addALertWithStr(this, "分享成功获得1000金币奖励");
                                    }),
        this);
    if (GoldLayer* bar = GoldLayer::create(false, false)) {
        bar->setPosition(0, 0);
        addChild(bar, 10);
    }

    Vec2 origin = VeyClass::shared()->getOriginPoint();
    PhotoAlbum::addAlbumFrame(this);

    auto* back =
        BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_back_m.png"), nullptr, nullptr, [this](Ref*) {
            getGameManager()->getGameAudio()->playEffect(clickEffect);
            Director::getInstance()->replaceScene(PhotoAlbum::createScene());
        });
    back->setName("back");
    back->setPosition(origin + Vec2(320, 52));
    Menu* menu = Menu::create(back, nullptr);
    menu->setPosition(0, 0);
    addChild(menu, 2);
    return true;
}

void PhotoAlbum2::onExit() {
    // Covers leaving the page in the middle of a replay, which would otherwise leave the manager
    // in review mode for the next screen. Without a replay of its own, the page doesn't touch the
    // flag.
    if (replaying) {
        replaying = false;
        getGameManager()->setIsReview(false);
    }
    ELayer::onExit();
}

// The regular end of a replay. Clearing replaying as well keeps a later onExit from resetting the
// flag a second time.
void PhotoAlbum2::onEventFin(EventLayer*) {
    replaying = false;
    getGameManager()->setIsReview(false);
}

void PhotoAlbum2::initLayerByPersonID(int personId) {
    const Value& entry = valueAt(getGameManager()->eventPhotosMap, std::to_string(personId));
    ValueVector pictures = entry.getType() == Value::Type::VECTOR ? entry.asValueVector() : ValueVector();
    if (entry.getType() != Value::Type::VECTOR)
        log("PhotoAlbum2: person %d has no pictures in the picture table", personId);
    int count = static_cast<int>(pictures.size());
    // Rounds up to whole rows: 7 pictures give (7 + 2) / 3 = 3 rows and a height of 576, while no
    // pictures give 0 rows and an empty grid.
    int rows = (count + 2) / 3;
    float height = 192.0f * static_cast<float>(rows);
    Size visible = visibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();

    // A repeated call replaces the old grid instead of stacking a second one over it.
    if (gridView)
        gridView->removeFromParent();
    gridView = BoScrollview::create(Size(visible.width, 726));
    gridView->setName("pictures");
    gridView->setContentSize(Size(visible.width, height));
    gridView->ignoreAnchorPointForPosition(false);
    gridView->setAnchorPoint(Vec2(0.5f, 0.5f));
    gridView->setPosition(origin + Vec2(320, 486));
    gridView->setDelegate(this);
    gridView->setBounceable(true);
    gridView->setDirection(ScrollView::Direction::VERTICAL);
    // A short grid starts at its top; a tall one opens on its lowest rows.
    gridView->setContentOffset(height < 726 ? Vec2(0, 726 - height) : Vec2(0, 0));
    BoScrollviewMenu* thumbnails = BoScrollviewMenu::create();
    thumbnails->setPosition(0, 0);
    gridView->addChild(thumbnails, 10);
    addChild(gridView, 1);

    const ValueVector& unlocked = getPlayer()->forever.photoEventArray;
    for (int i = 0; i < count; ++i) {
        int id = pictures[static_cast<size_t>(i)].asInt();
        // Decided once, while the grid is built, and copied into the click handler. A picture
        // unlocked later stays locked here until the grid is built again.
        bool open = VeyClass::containsValueVector(unlocked, pictures[static_cast<size_t>(i)]);
        auto* item = MenuItemSprite::create(ScreenArt::frame("cg_bgs.png"), nullptr, [this, open](Ref* sender) {
            if (open)
                onBigPhoto(sender);
            else
                getGameManager()->addALertWithStr(this, "您还未解锁此张CG哦");
        });
        // The tag carries the picture's id to onBigPhoto, which has nothing but the clicked item
        // to go by.
        item->setTag(id);
        item->setName(formatted("picture%d", id));
        // Columns lie at -192, 0 and 192 from the middle, and rows go down from the top by 180.
        // With a height of 576, picture index 4 is in the middle column of the second row, at y =
        // 576 - 80 - 180 = 316.
        item->setPosition(visible.width / 2 + static_cast<float>(i % 3 - 1) * 192,
                          height - 80 - static_cast<float>(i / 3) * 180);
        Sprite* look = ScreenArt::file(open ? formatted("cg/cgicon_%d.jpg", id) : std::string("cg/cg_bgs.png"));
        look->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
        item->addChild(look);
        thumbnails->addChild(item);
        item->setScale(0.5f);
        item->runAction(ScaleTo::create(0.2f, 1.0f));
    }
}

void PhotoAlbum2::onBigPhoto(Ref* sender) {
    auto* thumbnail = dynamic_cast<Node*>(sender);
    QORU_FAIL_IF_VOID(!thumbnail, "PhotoAlbum2: a picture click without its picture");
    // overlay stays set until the closing callback has run, so a second tap can't open another
    // picture while one is opening, shown or closing.
    QORU_FAIL_IF_VOID(overlay, "PhotoAlbum2: a picture is already shown");
    getGameManager()->getGameAudio()->playEffect(clickEffect);
    setBigPhotoID(thumbnail->getTag());
    // The thumbnail's lower left corner in world coordinates, moved by half of 192 and half of 180
    // to about its middle. A corner at (128, 300) gives (224, 390). Kept in a member because
    // closeBigPhoto sends the picture back there.
    startPoint = thumbnail->convertToWorldSpace(Vec2(0, 0)) + Vec2(96, 90);

    overlay = MaskLayer::create();
    overlay->setName("bigPhoto");
    overlay->setPosition(0, 0);
    addChild(overlay, overlayZ);

    Sprite* full = ScreenArt::file(formatted("cg/cg_%d.jpg", getBigPhotoID()));
    bigView = BoScrollview::create(visibleSize());
    // The content takes the picture's own size, so one larger than the screen can be dragged in
    // both directions.
    bigView->setContentSize(full->getContentSize());
    bigView->setPosition(0, 0);
    bigView->setDirection(ScrollView::Direction::BOTH);
    bigView->setBounceable(false);
    bigView->setContentOffset(Vec2(0, 0));
    overlay->addChild(bigView);

    // Taps are ignored until showBigPhotoButton sets isBig, so the picture can't be closed while
    // it is still growing.
    auto* photo = MenuItemSprite::create(full, nullptr, [this](Ref* item) {
        if (getisBig())
            closeBigPhoto(static_cast<MenuItem*>(item));
    });
    photo->setName("photo");
    // Anchored at its corner, so that moving to (0, 0) at full scale makes the picture cover the
    // scroll content exactly.
    photo->setAnchorPoint(Vec2(0, 0));
    photo->setPosition(startPoint);
    photo->setScale(0);
    photo->setOpacity(0);
    BoScrollviewMenu* holder = BoScrollviewMenu::create(photo, nullptr);
    holder->setPosition(0, 0);
    bigView->addChild(holder);
    photo->runAction(
        Spawn::create(MoveTo::create(0.3f, Vec2(0, 0)), ScaleTo::create(0.3f, 1.0f), FadeIn::create(0.3f), nullptr));
    // The wait of 0.5 seconds outlasts the 0.3 second growth, so the buttons appear over a picture
    // at rest.
    overlay->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { showBigPhotoButton(); }), nullptr));
}

void PhotoAlbum2::showBigPhotoButton() {
    if (!overlay)
        return;
    // From here on a tap on the picture closes it.
    setisBig(true);
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    buttonMenu = Menu::create();
    buttonMenu->setPosition(0, 0);
    if (getGameManager()->getPlovex()->c2d_canSharePic()) {
        auto* share =
            BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("set_btn_facebook_l.png"), nullptr, nullptr,
                                                        [this](Ref* sender) { sharePicClicked(sender); });
        share->setName("share");
        share->setPosition(origin + Vec2(320, 240));
        // The badge marks a picture whose id isn't yet in the profile's shared list.
        if (!VeyClass::containsValueVector(getPlayer()->forever.sharedCGIDVec, Value(getBigPhotoID()))) {
            Sprite* badge = ScreenArt::frame("img_1000.png");
            badge->setName("shareBadge");
            badge->setPosition(180, 70);
            share->addChild(badge);
        }
        share->setScale(0.1f);
        share->runAction(buttonPopIn());
        buttonMenu->addChild(share);
    }
    auto* replay = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("btn_review.png"), nullptr, nullptr,
                                                               [this](Ref* sender) { reviewPicClicked(sender); });
    replay->setName("replay");
    replay->setPosition(origin + Vec2(320, 48));
    replay->setScale(0.1f);
    replay->runAction(buttonPopIn());
    buttonMenu->addChild(replay);
    overlay->addChild(buttonMenu, 1);
}

// Clears isBig first, so that a second tap during the closing animation does nothing, and removes
// the buttons, so that neither a share nor a replay can start from a picture on its way out.
void PhotoAlbum2::closeBigPhoto(MenuItem* photo) {
    setisBig(false);
    if (buttonMenu) {
        buttonMenu->removeFromParent();
        buttonMenu = nullptr;
    }
    ScreenArt::closePanel(overlay, photo,
                          Spawn::create(MoveTo::create(0.3f, startPoint - bigView->getContentOffset()),
                                        FadeOut::create(0.3f), ScaleTo::create(0.3f, 0.0f), nullptr),
                          [this] {
                              overlay = nullptr;
                              bigView = nullptr;
                          });
}

void PhotoAlbum2::sharePicClicked(Ref*) {
    GameManager* manager = getGameManager();
    manager->setSharedCGID(getBigPhotoID());
    manager->getGameAudio()->playEffect(clickEffect);
    // A new sprite from the picture's file, so that the saved image holds the whole picture
    // without the buttons or the current scroll position.
    Sprite* shot = ScreenArt::file(formatted("cg/cg_%d.jpg", getBigPhotoID()));
    shot->setAnchorPoint(Vec2(0, 0));
    shot->setPosition(0, 0);
    // Copied for the callback, which then needs neither this page nor the current big photo id, as
    // both may have changed by the time the image is written.
    int picture = getBigPhotoID();
    // The Java side is asked only for a picture that was written: an empty path says that none was.
    VeyClass::saveScreenshot(
        shot,
        [manager, picture](const std::string& path) {
            if (path.empty()) {
                log("PhotoAlbum2: picture %d was not shared, as it could not be written", picture);
                return;
            }
            manager->getPlovex()->c2d_sharepic(picture);
        },
        static_cast<Node*>(this));
}

void PhotoAlbum2::reviewPicClicked(Ref*) {
    GameManager* manager = getGameManager();
    manager->getGameAudio()->playEffect(clickEffect);
    // Both flags are set before addEvent, so that the event already starts in review mode and an
    // end reported during the call isn't overwritten afterwards. The picture's id serves as the
    // event's id too.
    manager->setIsReview(true);
    replaying = true;
    if (!manager->addEvent(this, getBigPhotoID(), eventZ, false)) {
        // No event to replay: nothing would ever end the replay.
        log("PhotoAlbum2: picture %d has no event to replay", getBigPhotoID());
        replaying = false;
        manager->setIsReview(false);
    }
}
