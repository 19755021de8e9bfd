#include "story/startMovieScene.h"

#include "platform/engine/Scene.h"

using namespace qoru;

Scene* startMovieScene::createScene() {
    Scene* scene = Scene::create();
    scene->setName("startMovieScene");
    return scene;
}
