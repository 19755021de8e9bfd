/*
 * Drives the GameManager helpers that lay pop-ups, cloud curtains and chapter transitions over a
 * host node, and its sound switch, on a test stage. The fixture shows an empty screen as the host.
 * The parameterised test lets one helper add to it and examines the new child, while the later
 * tests sort the host's children to compare drawing order and advance the clock to see overlays
 * leave. The sound tests write the saved "ismusic" flag first, because a toggle acts on the stored
 * value.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiStage.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Log.h"
#include "story/EventLayer.h"
#include "ui/ChapterTransitionLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/cloudLayer.h"

using namespace qoru;

namespace {

class PresentationHelpers : public UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        host = showScreen();
    }
    // Takes the last child as the one a helper has just added, which holds while the host has had
    // no other child and no sort. An empty host gives null, so the caller can assert on it.
    Node* lastOverlay() const { return host->getChildren().empty() ? nullptr : host->getChildren().back(); }

    Layer* host = nullptr;
};

// The add function runs inside the test body, after SetUp has built the stage. Layers and scenes a
// row needs are therefore created there, and not when the table is registered at program start.
struct HelperCase {
    const char* name;
    std::function<void(GameManager*, Node*)> add;
    std::function<bool(Node*)> isOverlay;
    int z;
};

class HelperPlacesItsOverlay : public PresentationHelpers, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(HelperPlacesItsOverlay, AtTheHostOriginAndItsZOrder) {
    const HelperCase& c = GetParam();
    c.add(manager(), host);
    Node* overlay = lastOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(c.isOverlay(overlay));
    EXPECT_EQ(overlay->getLocalZOrder(), c.z);
    EXPECT_EQ(overlay->getPosition(), Vec2(0, 0));
}

// A null node gives false, since dynamic_cast of null is null, and a class derived from T passes
// too.
template <class T> bool is(Node* node) { return dynamic_cast<T*>(node) != nullptr; }

// One reward is itself a ValueVector, so the "rewards" row wraps this once more to get a list
// holding a single reward.
ValueVector oneReward() { return GameManager::getRewardValueMap(Value(39), Value(5)); }

// The last lambda makes each row's name part of the test's name, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Helpers, HelperPlacesItsOverlay,
    ::testing::Values(
        HelperCase{"toast", [](GameManager* m, Node* h) { m->addALertWithStr(h, "hi"); }, is<PopUpLayer>, 999},
        HelperCase{"reward", [](GameManager* m, Node* h) { m->addAlertwithReward(h, oneReward()); }, is<PopUpLayer>,
                   999},
        HelperCase{"rewards",
                   [](GameManager* m, Node* h) { m->addAlertwithRewardArray(h, ValueVector{Value(oneReward())}); },
                   is<PopUpLayer>, 999},
        HelperCase{"noItem", [](GameManager* m, Node* h) { m->addNoItemTipsLayer(h, 1); }, is<PopUpLayer>, 100},
        HelperCase{"cloudLayer", [](GameManager* m, Node* h) { m->addCloudwithLayer(h, Layer::create()); },
                   is<cloudLayer>, 100},
        HelperCase{"cloudScene", [](GameManager* m, Node* h) { m->addCloudWithScene(h, Scene::create()); },
                   is<cloudLayer>, 100},
        HelperCase{"cloudOpen", [](GameManager* m, Node* h) { m->addCloudBegan(h); }, is<cloudLayer>, 100},
        HelperCase{"chapterClose",
                   [](GameManager* m, Node* h) { m->addChapterTransitionAnimationWithScene(h, Scene::create(), 3); },
                   is<ChapterTransitionLayer>, 100},
        HelperCase{"chapterOpen", [](GameManager* m, Node* h) { m->addChapterTransitionAnimationBegan(h, 3); },
                   is<ChapterTransitionLayer>, 100}),
    [](const ::testing::TestParamInfo<HelperCase>& info) { return std::string(info.param.name); });

TEST_F(PresentationHelpers, ToastsAndRewardsAreDrawnAboveDialoguesAndPrompts) {
    Layer* dialogue = Layer::create();
    host->addChild(dialogue, 50);
    manager()->addNoItemTipsLayer(host, 0);
    manager()->addALertWithStr(host, "first");
    manager()->addALertWithStr(host, "second");
    stage.advance(0.5f);
    std::vector<std::string> texts = stage.texts();
    // Exactly two texts: the prompt must add no label of its own, and the second toast must not
    // replace the first.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "first");
    EXPECT_EQ(texts[1], "second");
    // Sorted, the four children stand at 50, 100, 999 and 999, so the back is a toast and the
    // third from the end is the prompt.
    host->sortAllChildren();
    const auto& children = host->getChildren();
    EXPECT_EQ(children.back()->getLocalZOrder(), GameManager::alertZ);
    EXPECT_EQ(children[children.size() - 3]->getLocalZOrder(), GameManager::overlayZ);
}

TEST_F(PresentationHelpers, ToastAndRewardShowAboveADialogueEvent) {
    EventLayer* event = manager()->addEvent(host, 1, 50, false);
    ASSERT_NE(event, nullptr);
    manager()->addALertWithStr(host, "toast");
    manager()->addAlertwithReward(host, oneReward());
    host->sortAllChildren();
    const auto& children = host->getChildren();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], event);
    EXPECT_TRUE(is<PopUpLayer>(children[1]));
    EXPECT_TRUE(is<PopUpLayer>(children[2]));
    // The event's modal listener does not keep the toast and the display from their course.
    stage.advance(2.2f);
    EXPECT_EQ(host->getChildren().size(), 1u);
}

TEST_F(PresentationHelpers, ToastWithoutAHostIsRefused) {
    LogCapture logs;
    manager()->addALertWithStr(nullptr, "lost");
    EXPECT_TRUE(logs.contains("no host"));
}

TEST_F(PresentationHelpers, SoundSwitchTwiceWithSoundOnRestartsMusic31) {
    // Set first, so that the opening toggle switches the sound off whatever was stored before.
    VeyUserDefault::shared()->saveBool("ismusic", true);
    manager()->getGameAudio()->playMusci(30);
    manager()->toggleSounds();
    EXPECT_FALSE(VeyUserDefault::shared()->loadBool("ismusic"));
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), 0);
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    manager()->toggleSounds();
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic"));
    // Track 30 was playing before the switch, yet 31 comes back: switching on starts a fixed track
    // and does not resume the earlier one.
    EXPECT_EQ(manager()->getGameAudio()->getCurrentMusic(), GameManager::soundOnMusic);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicPath(), GameAudio::pathOf(31));
    EXPECT_TRUE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(PresentationHelpers, SoundSwitchWithSoundOffStartsThenStopsMusic31) {
    VeyUserDefault::shared()->saveBool("ismusic", false);
    // This test has played nothing itself, so music running after this call was started by the
    // toggle.
    manager()->toggleSounds();
    EXPECT_TRUE(VeyUserDefault::shared()->loadBool("ismusic"));
    EXPECT_TRUE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    manager()->toggleSounds();
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
}

} // namespace
