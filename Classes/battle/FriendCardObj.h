#pragma once

#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/Sprite.h"

// Statuses of a lineup card: free, fallen (cannot be picked) or standing in a slot.
enum objStatus { objStatusFree = 0, objStatusFallen = 1, objStatusInSlot = 2 };

// A companion's card on the lineup: its portrait with a small hp bar and its level, as the record stood when
// the card was made, and a mark for its status.
class FriendCardObj : public qoru::Sprite, public gameObject {
public:
    // Autoreleased; null when the companion has no portrait.
    static FriendCardObj* createWithFlag(const qoru::Value& id);
    virtual bool init(const qoru::Value& id);

    void setStatus(objStatus value);
    objStatus getStatus() const { return status; }
    void updateShow();
    const qoru::Value& getId() const { return id; }
    // The percentage the hp bar shows and the fill picture it uses.
    int getHpPercent() const { return hpPercent; }
    const std::string& getFill() const { return fill; }
    qoru::Sprite* getMark() const { return mark; }

private:
    FriendCardObj() = default;

    objStatus status = objStatusFree;
    qoru::Sprite* mark = nullptr;
    qoru::Value id;
    int hpPercent = 0;
    std::string fill;
};
