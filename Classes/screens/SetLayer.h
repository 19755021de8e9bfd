#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Ref;
} // namespace qoru

// The settings pop-up over the hub: back to the title, the sound switch, and the Java side's social view,
// link sharing, contact mail, gift code and more games, each shown as the Java side's switches say; on
// mobile type 1 an about panel with the game's facts. It saves nothing but the sound switch.
class SetLayer : public ELayer, public gameObject {
public:
    static SetLayer* createSetLayer();

    bool init() override;

    // Grid items by their tag.
    void btnClicked(qoru::Ref* sender);
    // Modifies: the store's "ismusic" (written at once).
    void soundItemClicked(qoru::Ref* sender);
    void stateItemClicked(qoru::Ref* sender);
    void contactItemClicked(qoru::Ref* sender);

    void backBeginItemClicked();
    void weiboItemClicked();
    void shareItemClicked();
    void usItemClicked();
    void lipinmaItemClicked();
    void moreGameItemClicked();
    void noticeItemClicked();
    void initContactLayer();

    static constexpr int panelTag = 0;
    static constexpr int clickEffect = 18;
    static constexpr int soundItemIndex = 1;
    static constexpr const char* aboutTable = "data/about.plist";
    static constexpr const char* aboutHeading = "免责声明";

private:
    SetLayer() = default;
    // The dim, and a panel of the picture at the centre with the tag of the panel.
    qoru::Node* addPanel(const char* picture);
    void addCloseButton(qoru::Node* panel, const qoru::Vec2& position);
    void close();
    void initAboutLayer();
};
