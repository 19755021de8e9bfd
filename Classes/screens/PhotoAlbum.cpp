#include "screens/PhotoAlbum.h"

#include "platform/engine/Scene.h"

using namespace qoru;

Scene* PhotoAlbum::createScene() { return sceneWith(createStandIn<PhotoAlbum>("PhotoAlbum"), "PhotoAlbum"); }
