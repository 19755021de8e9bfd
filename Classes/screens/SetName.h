#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/EditBox.h"

namespace qoru {
class Node;
class Ref;
class Scene;
} // namespace qoru

class EventLayer;

// The naming of a new game's heroine: after story event 1 a panel offers a random name from the name table,
// which the player may roll again or edit; forbidden words are masked while typing and characters that have no
// place in a name are cut out when editing ends. Confirming stores the name; in guide mode story event 2 and
// the tutorial lineup follow, else the profile is saved and the hub opens.
class SetName : public ELayer, public gameObject, public qoru::EditBoxDelegate {
public:
    static qoru::Scene* createScene(bool withIntro);
    static SetName* create(bool withIntro);

    virtual bool init(bool withIntro);
    void onEventFin(EventLayer* event) override;

    void startGame();
    // A first part and a second part of the name table; when one list is empty the other alone, when both
    // are, fallbackName.
    std::string getRandName();
    // Modifies: the game record's "name"; outside the guide, saves the profile.
    void sureItemClicked(qoru::Ref* sender);
    void rSetNameClicked(qoru::Ref* sender);

    void editBoxEditingDidBegin(qoru::EditBox* editBox) override;
    void editBoxEditingDidEnd(qoru::EditBox* editBox) override;
    void editBoxTextChanged(qoru::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(qoru::EditBox* editBox) override;

    qoru::EditBox* getEditBox() const { return editBox; }
    qoru::Node* getPanel() const { return panel; }

    static constexpr int namingMusic = 31;
    static constexpr int introEvent = 1;
    static constexpr int namedEvent = 2;
    static constexpr int eventZ = 5;
    static constexpr int maxNameLength = 12;
    static constexpr const char* nameTable = "data/randomName.plist";
    static constexpr const char* fallbackName = "殿下";

private:
    SetName() = default;

    qoru::ValueVector firstNames;
    qoru::ValueVector secondNames;
    qoru::EditBox* editBox = nullptr;
    qoru::Node* panel = nullptr;
};
