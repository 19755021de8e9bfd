#include <gtest/gtest.h>

#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Label.h"
#include "platform/engine/LabelAtlas.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneQuery.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/TextureCache.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class SceneQueryTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        folder.write("ui/card.png", pngBytes(80, 120));
        folder.write("num.png", pngBytes(220, 32));
        scene = Scene::create();
        stage.run(scene);
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
    Stage stage;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(SceneQueryTest, OnlyTextsShownWithTheirAncestorsAreOnScreen) {
    Layer* dialog = Layer::create();
    scene->addChild(dialog);
    dialog->addChild(Label::createWithSystemFont("确定", "Arial", 30));
    scene->addChild(LabelAtlas::create("120", "num.png", 22, 32, '0'));
    Label* later = Label::createWithSystemFont("背后", "Arial", 30);
    scene->addChild(later, -1);

    EXPECT_EQ(stage.texts(), (std::vector<std::string>{"背后", "确定", "120"})) << "in drawing order";
    dialog->setVisible(false);
    EXPECT_EQ(stage.texts(), (std::vector<std::string>{"背后", "120"}));
    EXPECT_EQ(stage.findByText("确定"), nullptr);
    EXPECT_TRUE(stage.showsText("12"));
}

TEST_F(SceneQueryTest, PicturesAreFoundByWholeNameOrLastPathParts) {
    Sprite* card = Sprite::create("ui/card.png");
    scene->addChild(card);
    EXPECT_EQ(stage.findByPicture("ui/card.png"), card);
    EXPECT_EQ(stage.findByPicture("card.png"), card);
    EXPECT_EQ(stage.findByPicture("rd.png"), nullptr) << "only whole path parts match";
}

TEST_F(SceneQueryTest, NodesWithTouchListenersAreTappableByTheirCaption) {
    Sprite* card = Sprite::create("ui/card.png");
    card->setPosition(100, 200);
    scene->addChild(card);
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return true;
    };
    card->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, card);

    std::vector<TappableNode> tappables = tappablesOnScreen(scene);
    ASSERT_EQ(tappables.size(), 1u);
    EXPECT_EQ(tappables[0].caption, "ui/card.png");
    EXPECT_TRUE(tappables[0].point.equals(Vec2(100, 200)));
    EXPECT_TRUE(stage.tapPicture("card.png"));
    EXPECT_EQ(touches, 1);

    listener->setEnabled(false);
    EXPECT_TRUE(tappablesOnScreen(scene).empty());
}

TEST_F(SceneQueryTest, TreeListsEveryNodeWithItsPlaceAndMarks) {
    Sprite* card = Sprite::create("ui/card.png");
    card->setName("card");
    card->setTag(7);
    card->setVisible(false);
    scene->addChild(card, 3);
    std::string tree = describeTree(scene);
    EXPECT_NE(tree.find("  <Sprite | \"ui/card.png\"> name=card tag=7 at (0, 0) size 80x120 z=3 hidden"),
              std::string::npos)
        << tree;
}
