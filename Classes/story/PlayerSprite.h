#pragma once

#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "platform/engine/Sprite.h"

namespace qoru {
class MenuItemSprite;
class Ref;
} // namespace qoru

// A story character's full-body picture with a face on top. Character 1 is the heroine: her body is the
// cloth she wears ("clothId") and her face only blinks. Any other character has one body and a face that
// emotes can switch or remove; a tappable companion shows for a moment the face its affection earns.
// The face sheet of a character is loaded by its first sprite and unloaded by its last.
class PlayerSprite : public qoru::Sprite, public gameObject {
public:
    // Autoreleased, whatever the initialisation gives (a missing body leaves an empty sprite).
    static PlayerSprite* newWithIDAgeEmoteNictation(int id, int emote, bool clickable);
    ~PlayerSprite() override;

    bool initWithIDAgeEmoteNictation(int id, int emote, bool clickable);

    virtual int getcharacter() const { return character; }
    virtual void setcharacter(int value) { character = value; }
    virtual int getemote() const { return emote; }
    virtual void setemote(int value) { emote = value; }
    virtual int getDefaultEmote() const { return DefaultEmote; }
    virtual void setDefaultEmote(int value) { DefaultEmote = value; }
    virtual int getdress() const { return dress; }
    virtual void setdress(int value) { dress = value; }
    // Mirrors the body and keeps the face in place on it.
    void setFlippedX(bool flipped) override;

    // Face n on a character other than the heroine; 0 removes the face.
    void setEmoteAnimation(int n);
    void restoreDefaultEmote();
    // Takes the face off the body, the heroine's too (a character leaving the stage).
    void removeFace();
    // (Re)starts the heroine's blink.
    void updateEmoteAnimation();
    // Dresses the heroine in another cloth. Modifies: "clothId"; saves the profile.
    void reloadingWithClothID(int clothId);
    void playerSpriteClicked(qoru::Ref* item);
    void dressUp() {}

    qoru::Sprite* getFaceSprite() const { return faceSprite; }
    qoru::MenuItemSprite* getTapItem() const { return tapItem_; }
    const qoru::Vec2& getFacePoint() const { return facePoint; }

    // Where the heroine's face sits on the body of a cloth.
    static qoru::Vec2 heroineFacePosition(int clothId);
    // The emote of the highest threshold not above the affection, or -1 when none is reached.
    static int emoteForLike(const qoru::ValueMap& thresholds, int like);

protected:
    PlayerSprite() = default;
    int clothNow();
    std::string bodyFile();

    int character = 0;
    int emote = 0;
    int DefaultEmote = 0;
    int dress = 0;
    qoru::Sprite* faceSprite = nullptr;
    qoru::Vec2 facePoint;
    qoru::MenuItemSprite* tapItem_ = nullptr;
    bool sheetTaken_ = false;
    std::string bodyFile_;
};
