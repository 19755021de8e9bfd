#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/engine/ScrollView.h"

namespace qoru {
class Layer;
class Menu;
class MenuItem;
class Ref;
class Scene;
} // namespace qoru

class BoScrollview;

// The album page of one person: the person's pictures as thumbnails, three to a row, locked ones under a
// cover. An unlocked thumbnail opens the picture full size, with a button to share it through the Java side
// and one to replay the story event that shows it, without its rewards.
class PhotoAlbum2 : public ELayer, public gameObject, public qoru::ScrollViewDelegate {
public:
    // The page of the person, its grid built.
    static qoru::Scene* createScene(int personId);
    QORU_CREATE_FUNC(PhotoAlbum2)

    bool init() override;
    // A replay that is still running when the page goes ends the replay too, so later events keep their
    // rewards. Modifies: the game manager's review flag.
    void onExit() override;
    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    virtual bool getisBig() const { return isBig; }
    virtual void setisBig(bool value) { isBig = value; }
    virtual int getBigPhotoID() const { return bigPhotoID; }
    virtual void setBigPhotoID(int value) { bigPhotoID = value; }
    // The replay has ended. Modifies: the game manager's review flag.
    void onEventFin(EventLayer* event) override;

    void initLayerByPersonID(int personId);
    void onBigPhoto(qoru::Ref* sender);
    void showBigPhotoButton();
    // Renders the picture into "screenShot.png" and, once it is written, hands it to the Java side.
    // Modifies: the game manager's shared picture.
    void sharePicClicked(qoru::Ref* sender);
    // Modifies: the game manager's review flag, until the event ends.
    void reviewPicClicked(qoru::Ref* sender);

    BoScrollview* getGridView() const { return gridView; }
    qoru::Layer* getOverlay() const { return overlay; }
    qoru::Menu* getButtonMenu() const { return buttonMenu; }

    static constexpr int clickEffect = 18;
    static constexpr int overlayZ = 10;
    static constexpr int eventZ = 100;
    static constexpr int shareReward = 1000;

private:
    PhotoAlbum2() = default;
    void closeBigPhoto(qoru::MenuItem* photo);

    qoru::Vec2 startPoint;
    bool isBig = false;
    int bigPhotoID = 0;
    qoru::Layer* overlay = nullptr;
    BoScrollview* gridView = nullptr;
    BoScrollview* bigView = nullptr;
    qoru::Menu* buttonMenu = nullptr;
    bool replaying = false;
};
