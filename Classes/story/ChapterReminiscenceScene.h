#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/ScrollView.h"

namespace qoru {
class Node;
class Scene;
} // namespace qoru

// The dialogue history of one section: every line the player has already seen there, each after its
// speaker's name, in a scrolling list. Nothing in the game opens it yet.
class ChapterReminiscenceScene : public ELayer, public gameObject, public qoru::ScrollViewDelegate {
public:
    // The history of section 3 of chapter 1.
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(ChapterReminiscenceScene)

    bool init() override;
    // Collects the "say" rows of the section's seen events, then builds the list.
    void initData(int chapter, int section);
    void initUI();
    qoru::Node* getContainerNode();
    // The speaker of a "say" row by its number: the player for 1 and 40, empty outside 1 to 40.
    std::string getCompanionNameByID(int speaker);

    void scrollViewDidScroll(qoru::ScrollView*) override {}
    void scrollViewDidZoom(qoru::ScrollView*) override {}

    const qoru::ValueVector& getSayRows() const { return sayRows; }
    float getContentHeight() const { return contentHeight; }

private:
    ChapterReminiscenceScene() = default;

    qoru::ValueVector sayRows;
    float contentHeight = 0;
};
