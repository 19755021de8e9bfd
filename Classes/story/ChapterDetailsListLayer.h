#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Scene;
} // namespace qoru

// The sections of one chapter, one cell each with its picture, best stars and attempts left today. An open
// section with attempts left starts the section runner when the player has the stamina; a cell built on a
// new day refills its attempts.
class ChapterDetailsListLayer : public ELayer,
                                public gameObject,
                                public qoru::TableViewDataSource,
                                public qoru::TableViewDelegate {
public:
    static qoru::Scene* createSceneWithID(int chapter);
    static ChapterDetailsListLayer* createChapterDetailsListLayer(int chapter);
    ~ChapterDetailsListLayer() override;

    virtual bool initWithChapter(int chapter);
    virtual int getChapterID() const { return chapterID; }
    virtual void setChapterID(int value) { chapterID = value; }
    virtual bool getIsScrolled() const { return isScrolled; }
    virtual void setIsScrolled(bool value) { isScrolled = value; }

    void scrollViewDidScroll(qoru::ScrollView* view) override;
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override;
    qoru::Size tableCellSizeForIndex(qoru::TableView* table, ssize_t idx) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;

    void onEnter() override;
    void onExit() override;

    // The treat-or-level-up prompt; the chapter map shows the same one.
    static void showNeedTreatLayer(qoru::Node* host);
    void showNeedTreatLayer() { showNeedTreatLayer(this); }
    // Whether a companion liked enough has a special cloth the player does not own.
    bool checkCanGetClothGift();
    void showGetClothGiftTipsLayer();

    // The section a cell shows: cells count from the bottom.
    int sectionOfCell(ssize_t idx) const;
    // Touching a section: the entry checks, then the section runner. Modifies: nothing but the scene.
    void enterSection(int section);

    static constexpr int freshAttempts = 5;
    static constexpr int staminaNeeded = 5;
    static constexpr int clickEffect = 18;

private:
    ChapterDetailsListLayer() = default;
    // A section's record, its attempts refilled on a new day (stored, not saved).
    qoru::ValueMap refilledRecord(int section);

    int chapterID = 0;
    qoru::ValueMap sectionMap;
    bool isScrolled = false;
    qoru::TableView* table = nullptr;
};
