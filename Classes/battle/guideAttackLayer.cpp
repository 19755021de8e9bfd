/*
 * Plays a fixed battle as a chain of timed actions and dialogue events, with no turns. init builds
 * the stage and starts a sequence on the skill sprite that strikes the companion and then raises
 * the opening dialogue. When a dialogue closes, onEventFin looks at its id: the opening one leads
 * to the rescue, whose flash raises the closing one, and that one leads to the hub. The normal
 * path therefore passes through onEventFin twice, while the skip button goes to the hub directly.
 */
#include "battle/guideAttackLayer.h"

#include "battle/BattleArt.h"
#include "battle/GameMovie.h"
#include "battle/teammatesCard.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Animate.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "screens/MainLayer.h"
#include "story/EventLayer.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

Scene* guideAttackLayer::createScene() {
    Scene* scene = Scene::create();
    scene->setName("guideAttackLayer");
    // If the layer cannot be made, the caller still gets a scene, but an empty one.
    if (guideAttackLayer* layer = create())
        scene->addChild(layer);
    return scene;
}

guideAttackLayer::~guideAttackLayer() {
    ScreenArt::releaseSheet("textures/tAttack.plist", "textures/tAttack.png");
    ScreenArt::releaseSheet("textures/tSkill_25.plist", "textures/tSkill_25.png");
}

bool guideAttackLayer::init() {
    if (!ELayer::init())
        return false;
    setName("guideAttackLayer");
    m_gameManager->setisGuide(true);
    addChild(GoldLayer::create(false, false), 10);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("textures/tAttack.plist");
    // The skill's sheet is loaded by its animation, so the animation is made before the sprite of its first
    // frame; both sheets are taken before anything can fail, as the destructor gives both back.
    Animation* animation = m_gameManager->getGameMovie()->getMovieWithId(skillId);

    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    Sprite* background = ScreenArt::file("bg/bg_52.jpg");
    background->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(background);

    Sprite* monster = ScreenArt::file("portrait/monster_56.png");
    monster->setPosition(Vec2(0.5f * visible.width, 0.66f * visible.height - 120));
    monster->setScale(1.2f);
    addChild(monster, 0, monsterTag);
    // The two moves cancel out, so the monster is back at its start after 2 s and the repetition
    // cannot make it drift.
    monster->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(1, Vec2(0, 50)), MoveBy::create(1, Vec2(0, -50)), nullptr)));

    card = teammatesCard::create(companionId);
    QORU_FAIL_IF(!card, false, "guideAttackLayer: companion %d has no card", companionId);
    card->setPosition(origin + Vec2(320, 290));
    addChild(card, 1);

    Sprite* skill = ScreenArt::frame("skill_25_1.png");
    skill->setName("skill_25_1.png");
    skill->setOpacity(0);
    skill->setScale(2.0f);
    skill->setPosition(card->getPosition());
    addChild(skill, 10);
    // An action is registered with the manager its node has at that moment, so the battle clock
    // has to be set before runAction.
    battleArt::onBattleClock(skill);
    // At battle speed 1 the skill is fully visible and its sound plays at 1.1 s. The hit waits for
    // the end of the animation, and the dialogue opens 0.8 s after the hit.
    skill->runAction(
        battleArt::steps({DelayTime::create(1.0f), FadeIn::create(0.1f),
                          CallFunc::create([this] { m_gameManager->getGameAudio()->playEffect(11); }),
                          animation ? Animate::create(animation) : nullptr,
                          CallFunc::create([this] { card->underAttackRH(999); }), DelayTime::create(0.8f),
                          CallFunc::create([this] { m_gameManager->addEvent(this, openingEvent, eventZ, false); })}));

    // The flag was set at the top of init, so in practice limitPower decides: at 50 there is no
    // button, at 51 there is one.
    if (m_gameManager->getisGuide() && m_player->forever.limitPower.asInt() > 50) {
        Sprite* image = SpriteFrameCache::getInstance()->findSpriteFrame("btn_skip.png")
                            ? Sprite::createWithSpriteFrameName("btn_skip.png")
                            : ScreenArt::file("btn_skip.png");
        auto* skip = MenuItemSprite::create(image, nullptr, [this](Ref*) {
            // Modifies: the stamina clock, the guide flag; saves the profile.
            m_gameManager->initNowPower();
            m_gameManager->setisGuide(false);
            // The save follows initNowPower so that the change to the stamina clock is part of
            // what is written.
            m_player->saveProfile();
            Director::getInstance()->replaceScene(MainLayer::createScene());
        });
        skip->setName("btn_skip.png");
        const Size size = skip->getContentSize();
        // The item is placed by its centre: on a 640 by 960 screen a button of 100 by 60 lands at
        // (590, 900), its right edge flush with the screen.
        skip->setPosition(Vec2(visible.width - size.width + 50, visible.height - size.height));
        Menu* menu = Menu::createWithItem(skip);
        // Children are placed relative to the menu, so at zero the item's position counts in the
        // layer's own coordinates.
        menu->setPosition(Vec2::ZERO);
        addChild(menu, 50);
    }
    return true;
}

void guideAttackLayer::onEventFin(EventLayer* event) {
    // The closing dialogue ends here, and so does a null or unexpected event, so the player is not
    // left on a finished stage.
    if (!event || event->geteventId() != openingEvent) {
        Director::getInstance()->replaceScene(MainLayer::createScene());
        return;
    }
    removeChildByTag(monsterTag);
    const Size visible = Director::getInstance()->getVisibleSize();
    Sprite* rescuer = ScreenArt::file("character/character_105.png");
    rescuer->setName("character_105.png");
    // With the anchor at the bottom centre, the y of -88 puts the lowest 88 units of the figure
    // below the layer's edge.
    rescuer->setAnchorPoint(Vec2(0.5f, 0));
    rescuer->setPosition(Vec2(0.5f * visible.width, -88));
    addChild(rescuer, 0);
    m_gameManager->getGameAudio()->playEffect(6);

    Sprite* light = ScreenArt::file("light_1.png");
    light->setPosition(Vec2(visible.width / 2, visible.height / 2));
    light->setScale(0);
    // One step above the flash at 100, so the light stays visible against the white.
    addChild(light, 101);
    light->runAction(Spawn::create(ScaleTo::create(0.4f, 6), RotateBy::create(0.4f, 240), nullptr));

    LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 255));
    flash->setName("whiteFlash");
    flash->setOpacity(0);
    addChild(flash, 100);
    // The layer starts transparent, is fully white at 0.5 s, just after the light has finished
    // growing at 0.4 s, and raises the dialogue at 1.0 s. It is not faded out again, so the white
    // remains behind the dialogue. These actions are not put on the battle clock.
    flash->runAction(Sequence::create(
        DelayTime::create(0.3f), FadeIn::create(0.2f), DelayTime::create(0.5f),
        CallFunc::create([this] { m_gameManager->addEvent(this, closingEvent, eventZ, false); }), nullptr));
    m_gameManager->getGameAudio()->stopBackMusic();
}
