/*
 * Builds a character out of a body picture, a face sprite laid on it and an invisible button over
 * the whole body. The initialisation loads the face sheet, then the body, the face and the button,
 * and the destructor gives the sheet back. Two separate paths change the face: the heroine's runs
 * an endless blink on frames of her current cloth, while the others swap frames through
 * setEmoteAnimation. A tap picks an emote from the companion's affection, shows it and restores
 * DefaultEmote two seconds later.
 */
#include "story/PlayerSprite.h"

#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Animate.h"
#include "platform/engine/Animation.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

std::string sheetOf(int id) { return "character/characterEmote_" + std::to_string(id) + ".plist"; }
std::string sheetPictureOf(int id) { return "character/characterEmote_" + std::to_string(id) + ".png"; }
std::string faceFrame(int id, int n) { return "emote_" + std::to_string(id) + "_" + std::to_string(n) + ".png"; }
std::string heroineFrame(int cloth, int n) {
    return "emote_1_" + std::to_string(cloth) + "_" + std::to_string(n) + ".png";
}

constexpr int heroine = 1;
constexpr int blinkTag = 7;

} // namespace

// The result of the initialisation is not passed on. Where the body is missing, getFaceSprite and
// getTapItem give null, so callers have to check them.
PlayerSprite* PlayerSprite::newWithIDAgeEmoteNictation(int id, int emote, bool clickable) {
    auto* sprite = new PlayerSprite();
    sprite->initWithIDAgeEmoteNictation(id, emote, clickable);
    sprite->autorelease();
    return sprite;
}

Vec2 PlayerSprite::heroineFacePosition(int clothId) {
    if (clothId == 27)
        return Vec2(364, 665);
    // Both ranges include their ends: cloth 33 gives (364, 664), while cloth 34 falls through to
    // (368, 684).
    if ((clothId >= 28 && clothId <= 33) || (clothId >= 42 && clothId <= 44))
        return Vec2(364, 664);
    return Vec2(368, 684);
}

int PlayerSprite::emoteForLike(const ValueMap& thresholds, int like) {
    int best = -1;
    int bestThreshold = 0;
    for (const auto& [key, value] : thresholds) {
        int threshold = textToInt(key);
        // The map's order does not matter, because the highest threshold reached so far is kept.
        // With thresholds 0, 50 and 80 and an affection of 60, the value under 50 wins; with 20
        // and 50 and an affection of 10, the result stays -1.
        if (threshold <= like && (best == -1 || threshold >= bestThreshold)) {
            best = value.asInt();
            bestThreshold = threshold;
        }
    }
    return best;
}

// Without a player the cloth counts as 0, and the body and face names are built with that number.
int PlayerSprite::clothNow() { return m_player ? m_player->player.clothId.asInt() : 0; }

std::string PlayerSprite::bodyFile() {
    if (character == heroine)
        return "character/cloth_" + std::to_string(clothNow()) + ".png";
    return "character/character_" + std::to_string(character) + ".png";
}

bool PlayerSprite::initWithIDAgeEmoteNictation(int id, int emote, bool clickable) {
    DefaultEmote = emote;
    character = id;
    this->emote = emote;
    faceSprite = nullptr;

    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheetOf(id));
    // Set before the body is tried, so that the destructor also gives the sheet back when the body
    // fails to load.
    sheetTaken_ = true;

    // The name is kept because the destructor needs the path the body was loaded under, and the
    // cloth may have changed by then.
    bodyFile_ = bodyFile();
    if (m_gameManager) {
        const ValueMap& positions = m_gameManager->emotePositionMap;
        if (positions.count(std::to_string(id)))
            facePoint = VeyClass::stringToPointFunc(valueAt(positions, std::to_string(id)).asString());
        else
            log("PlayerSprite: no face position for character %d", id);
    }
    if (!initWithFile(bodyFile_))
        return false;

    // The emote argument plays no part in the heroine's face: she starts on frame 1 of her cloth,
    // at a place that depends on the cloth. For the others, emote 0 means no face at all.
    if (id == heroine) {
        int cloth = clothNow();
        faceSprite = Sprite::createWithSpriteFrameName(heroineFrame(cloth, 1));
        if (faceSprite) {
            faceSprite->setPosition(heroineFacePosition(cloth));
            addChild(faceSprite, 0);
            updateEmoteAnimation();
        }
    } else if (emote != 0) {
        faceSprite = Sprite::createWithSpriteFrameName(faceFrame(id, emote));
        if (faceSprite) {
            faceSprite->setPosition(facePoint);
            addChild(faceSprite, 1);
        }
    }

    // The button takes the size of the body and sits at its centre. It is made even when the
    // sprite is not clickable and is then just disabled, so getTapItem can switch it on later.
    Size size = getBoundingBox().size;
    Sprite* area = Sprite::create("blank.png", Rect(0, 0, size.width, size.height));
    if (area) {
        tapItem_ = MenuItemSprite::create(area, nullptr, [this](Ref* item) { playerSpriteClicked(item); });
        tapItem_->setPosition(Vec2(size.width / 2, size.height / 2));
        tapItem_->setEnabled(clickable);
        // This menu lets touches through, so the sprite also works inside scroll views.
        BoScrollviewMenu* menu = BoScrollviewMenu::create(tapItem_, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 1);
    }
    // Fading or tinting the sprite has to reach the face too, which is a child with an opacity and
    // colour of its own.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

PlayerSprite::~PlayerSprite() {
    // The sheet is named after the character's number at this moment, so the number must still be
    // the one the sprite was initialised with.
    if (!sheetTaken_)
        return;
    // The sheet and the body stay cached while another sprite of the character is shown.
    if (ScreenArt::releaseSheet(sheetOf(character), sheetPictureOf(character)))
        TextureCache::getInstance()->removeTextureForKey(bodyFile_);
}

void PlayerSprite::setEmoteAnimation(int n) {
    if (character == heroine)
        return;
    emote = n;
    // A face that exists gets the new frame or, for 0, is removed; without a face, one is made for
    // any number but 0. After a removal the pointer is cleared, because the next call decides by
    // it.
    if (faceSprite && n != 0) {
        faceSprite->setSpriteFrame(faceFrame(character, n));
    } else if (faceSprite) {
        faceSprite->removeFromParentAndCleanup(true);
        faceSprite = nullptr;
    } else if (n != 0) {
        faceSprite = Sprite::createWithSpriteFrameName(faceFrame(character, n));
        if (faceSprite) {
            faceSprite->setPosition(facePoint);
            // A face made on a mirrored body has to be mirrored here, since setFlippedX returns
            // early when the direction does not change. On a body 700 wide, a face at x = 300 goes
            // to 400.
            if (isFlippedX()) {
                faceSprite->setFlippedX(true);
                faceSprite->setPositionX(getBoundingBox().size.width - facePoint.x);
            }
            addChild(faceSprite, 0);
        }
    }
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void PlayerSprite::restoreDefaultEmote() { setEmoteAnimation(DefaultEmote); }

// Unlike setEmoteAnimation(0), this leaves emote as it was.
void PlayerSprite::removeFace() {
    if (!faceSprite)
        return;
    faceSprite->removeFromParentAndCleanup(true);
    faceSprite = nullptr;
}

void PlayerSprite::updateEmoteAnimation() {
    if (!faceSprite)
        return;
    int cloth = clothNow();
    std::vector<SpriteFrame*> frames;
    // Frames missing from the cache are left out, so the blink gets shorter instead of failing;
    // with none at all the face stays still.
    for (int n : {1, 3, 2, 1}) {
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(heroineFrame(cloth, n)))
            frames.push_back(frame);
    }
    if (frames.empty())
        return;
    Animation* twice = Animation::createWithSpriteFrames(frames, 0.1f, 2);
    Animation* once = Animation::createWithSpriteFrames(frames, 0.1f, 1);
    // A blink that is still running is stopped first, otherwise two of them would set frames on
    // the same face.
    faceSprite->stopActionByTag(blinkTag);
    // With all four frames one round lasts 2.5 + 0.8 + 5 + 0.4 + 2.5 = 11.2 seconds. The pauses at
    // its two ends add up to 5 seconds, so the double and the single blink alternate at even
    // distances.
    Action* blink =
        RepeatForever::create(Sequence::create(DelayTime::create(2.5f), Animate::create(twice), DelayTime::create(5.0f),
                                               Animate::create(once), DelayTime::create(2.5f)));
    blink->setTag(blinkTag);
    faceSprite->runAction(blink);
}

void PlayerSprite::reloadingWithClothID(int clothId) {
    if (character != heroine || !m_player || clothId == clothNow())
        return;
    // The new cloth is stored first, because bodyFile() and updateEmoteAnimation() both read it
    // back from the player.
    m_player->player.clothId = Value(clothId);
    bodyFile_ = bodyFile();
    Sprite::setTexture(bodyFile_);
    m_player->saveProfile();
    if (!faceSprite)
        return;
    // The old blink would put frames of the previous cloth back on the face, so it stops before
    // the new frame is set.
    faceSprite->stopAllActions();
    faceSprite->setPosition(heroineFacePosition(clothId));
    faceSprite->setSpriteFrame(heroineFrame(clothId, 1));
    updateEmoteAnimation();
}

void PlayerSprite::setFlippedX(bool flipped) {
    if (isFlippedX() == flipped)
        return;
    Sprite::setFlippedX(flipped);
    if (!faceSprite)
        return;
    faceSprite->setFlippedX(flipped);
    faceSprite->setPositionX(flipped ? getBoundingBox().size.width - facePoint.x : facePoint.x);
}

void PlayerSprite::playerSpriteClicked(Ref* item) {
    if (character == heroine || !m_player || !m_gameManager)
        return;
    std::string id = std::to_string(character);
    const ValueMap& table = m_gameManager->teammateEmotesMap;
    auto row = table.find(id);
    QORU_FAIL_IF_VOID(row == table.end() || row->second.getType() != Value::Type::MAP,
                      "PlayerSprite: no tap emotes for companion %s", id.c_str());
    int like = valueAt(m_player->getteammateWithId(id), "like").asInt();
    int chosen = emoteForLike(row->second.asValueMap(), like);
    if (chosen == -1)
        return;
    setEmoteAnimation(chosen);
    // The button stays off for 2.5 seconds: the default face returns after 2, and half a second
    // later the next tap is accepted. A second tap in between would start another sequence, and
    // the first would end its face too early.
    if (tapItem_)
        tapItem_->setEnabled(false);
    runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this] { restoreDefaultEmote(); }),
                               DelayTime::create(0.5f), CallFunc::create([this] {
                                   if (tapItem_)
                                       tapItem_->setEnabled(true);
                               })));
}
