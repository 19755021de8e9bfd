#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/engine/ScrollView.h"

namespace qoru {
class Node;
class Scene;
} // namespace qoru

class BoScrollview;
class MapCloudLayer;

// The chapter map: a land wider than the screen with one button per chapter, each showing its name and the
// stars won in it once the chapter is open. Right after a chapter opens, the map first reveals it.
class ChaptersList : public ELayer, public gameObject, public qoru::ScrollViewDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(ChaptersList)
    ~ChaptersList() override;

    bool init() override;
    void chapterClicked(qoru::Ref* sender);
    // The map with its buttons. Modifies, during the tutorial: the stamina clock, isGuide; saves.
    qoru::Node* getContainerNode();
    // The map that reveals the newest chapter, then gives way to the one with buttons.
    qoru::Node* getContainerNode1();
    void showNeedTreatLayer();

    void scrollViewDidScroll(qoru::ScrollView* view) override;
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    // The stars won in a chapter: the sum over the records it holds.
    int starsOfChapter(int chapter);

    static constexpr int mapWidth = 1280;
    static constexpr int mapHeight = 1136;
    static constexpr int mapTag = 100;

private:
    ChaptersList() = default;
    // The name plate, name and star total on an open chapter's picture; the name label is returned.
    qoru::Node* addNamePlate(qoru::Node* picture, int chapter, int stars);

    BoScrollview* scrollView = nullptr;
    MapCloudLayer* mapClouds = nullptr;
    float lastOffsetX = 0;
};
