#include "server/FriendsLayer.h"

#include "platform/engine/Scene.h"

using namespace qoru;

Scene* FriendsLayer::createScene() { return sceneWith(createStandIn<FriendsLayer>("FriendsLayer"), "FriendsLayer"); }
