#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/EditBox.h"

namespace qoru {
class Scene;
} // namespace qoru

// The developer's panel that writes the profile directly: level, currencies, stamina, the companions'
// attributes, chapter progress, clothes, the hot spring, mini-game unlocks and bag items; it also starts a
// story movie or a dialogue event by number. Only a developer build has it, and no screen opens it.
class BackGround : public ELayer, public gameObject, public qoru::EditBoxDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(BackGround)

    bool init() override;

    // The pop-up layer (tag 101) emptied, with its board (tag 102); null when it cannot be made.
    qoru::Node* createPopLayer();
    void showCompanionListLayer();
    void showChangeCompanionLayer(int tag);
    void showChangeAttributeLayer(int tag);
    // Modifies: the profile, saved, for the commands that change it.
    void btnStartChangeClicked(qoru::Ref* sender);
    void btnSureToChangeClicked(qoru::Ref* sender);

    void editBoxEditingDidBegin(qoru::EditBox* editBox) override;

    // A typed value: an optional sign and the leading digits, 0 when there are none, within 32 bits.
    static int readValue(const std::string& text);

    static constexpr int popLayerTag = 101;
    static constexpr int boardTag = 102;
    static constexpr int firstCompanionTag = 41;

private:
    BackGround() = default;

    void runCommand(int tag);
    void applyValue(int tag, int value);
    void healAll();
    void openFirstNineChapters();
    void openChapterTen(int ending);
    void closeAllChapters();
    // The sections of a section list, 0 when it cannot be read.
    static qoru::ValueMap sectionList(const std::string& name);

    qoru::EditBox* valueEditBox = nullptr;
};
