/*
 * Puts one centred picture into a fresh scene and replaces that scene with the opening movie's
 * once a one-shot timer of showSeconds has run out.
 */
#include "core/LogoLayer.h"

#include "core/VeyClass.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "story/startMovieScene.h"

using namespace qoru;

Scene* LogoLayer::createScene() {
    Scene* scene = Scene::create();
    if (LogoLayer* logo = create())
        scene->addChild(logo);
    return scene;
}

bool LogoLayer::init() {
    if (!ELayer::init())
        return false;
    setName("LogoLayer");
    Director* director = Director::getInstance();
    // A missing picture leaves the screen empty; the movie still follows.
    if (Sprite* picture = Sprite::create("startLogo.jpg")) {
        Size visible = director->getVisibleSize();
        Vec2 origin = director->getVisibleOrigin();
        picture->setPosition(Vec2(origin.x + visible.width / 2, origin.y + visible.height / 2));
        addChild(picture);
    }
    // The callback captures nothing and asks for the Director again, so it keeps no pointer to
    // this layer; the movie's scene is built only when the timer fires.
    scheduleOnce([](float) { Director::getInstance()->replaceScene(startMovieScene::createScene()); }, showSeconds,
                 "openMovie");
    return true;
}
