/*
 * Checks an EditBox's keyboard and text: what opens and closes the keyboard, what typing does to
 * the text and what the delegate hears. The focused box is shared state, read through
 * EditBox::getFocusedEditBox(), and typing goes to that box, so a test opens the keyboard by a tap
 * or by openKeyboard() first. The fixture puts one box on a running scene with a delegate that
 * records its calls as strings, which lets a test compare a whole sequence at once.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include <string>
#include <vector>

#include "platform/engine/EditBox.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scale9Sprite.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

struct RecordingBoxDelegate : EditBoxDelegate {
    void editBoxEditingDidBegin(EditBox*) override { calls.push_back("began"); }
    void editBoxEditingDidEnd(EditBox* box) override { calls.push_back(std::string("ended ") + box->getText()); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        calls.push_back("changed " + text);
        // Runs after the call has been recorded, so the list keeps the text as it was reported
        // even when the hook rewrites it. A test that sets no hook only records.
        if (onChanged)
            onChanged(box, text);
    }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }

    std::vector<std::string> calls;
    std::function<void(EditBox*, const std::string&)> onChanged;
};

// A box of 200 x 40 centred on (320, 480).
class EditBoxTest : public testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
        box = makeBox(Vec2(320, 480), &delegate);
    }

    EditBox* makeBox(const Vec2& position, EditBoxDelegate* boxDelegate) {
        // A plain layer serves as the background, so these boxes need no picture file.
        EditBox* made = EditBox::create(Size(200, 40), Layer::create());
        made->setPosition(position);
        made->setDelegate(boxDelegate);
        scene->addChild(made);
        return made;
    }

    static EditBox* keyboard() { return EditBox::getFocusedEditBox(); }

    Stage stage;
    Scene* scene = nullptr;
    EditBox* box = nullptr;
    RecordingBoxDelegate delegate;
};

TEST_F(EditBoxTest, TapOpensTheKeyboardAndTypingThenReturnTellTheDelegateInOrder) {
    stage.tap(Vec2(100, 100));
    EXPECT_EQ(keyboard(), nullptr) << "a tap beside the box opens nothing";
    // The box spans x 220 to 420 and y 460 to 500, so this point near its top right corner is
    // still inside.
    stage.tap(Vec2(410, 495));
    ASSERT_EQ(keyboard(), box);
    EXPECT_TRUE(stage.view()->isIMEKeyboardOpen());
    keyboard()->typeText("Li");
    keyboard()->typeText("An");
    keyboard()->pressReturn();
    // A change reports the whole text so far, not the piece just typed. Pressing return ends the
    // editing first, so "ended" is heard before "return".
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"began", "changed Li", "changed LiAn", "ended LiAn", "return"}));
    EXPECT_STREQ(box->getText(), "LiAn");
    EXPECT_EQ(keyboard(), nullptr);
    EXPECT_FALSE(stage.view()->isIMEKeyboardOpen());
    // Asks the box itself, because keyboard() is null by now.
    EXPECT_FALSE(box->typeText("x")) << "a closed keyboard types nothing";
}

// The pieces in typed are entered one after the other. The limit counts characters, not bytes, and
// 0 means no limit.
struct LengthCase {
    const char* name;
    int maxLength;
    std::vector<std::string> typed;
    std::string expected;
};

class MaxLength : public EditBoxTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(MaxLength, TypingHoldsTheLimitInCharacters) {
    box->setMaxLength(GetParam().maxLength);
    box->openKeyboard();
    // A piece is cut to the room that is left: under a limit of twelve, a first piece of ten
    // characters leaves space for only the first two of the next.
    for (const std::string& text : GetParam().typed)
        keyboard()->typeText(text);
    EXPECT_EQ(std::string(box->getText()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaxLength,
    testing::Values(LengthCase{"ChineseCutAtTwelve", 12, {"春眠不觉晓处处闻啼鸟夜来风雨"}, "春眠不觉晓处处闻啼鸟夜来"},
                    LengthCase{
                        "FullBoxTakesNoMore", 12, {"春眠不觉晓处处闻啼鸟", "夜来风雨声"}, "春眠不觉晓处处闻啼鸟夜来"},
                    LengthCase{"MixedText", 3, {"ab殿下"}, "ab殿"},
                    LengthCase{"NoLimit", 0, {"春眠不觉晓处处闻啼鸟夜来风雨"}, "春眠不觉晓处处闻啼鸟夜来风雨"}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(EditBoxTest, SetTextIsKeptAsItIsAndNotReported) {
    box->setMaxLength(2);
    // The limit holds for typing alone: four characters set from code stay whole under a limit of
    // two.
    box->setText("殿下万福");
    EXPECT_STREQ(box->getText(), "殿下万福");
    EXPECT_TRUE(delegate.calls.empty());
    box->openKeyboard();
    keyboard()->typeText("金");
    EXPECT_STREQ(box->getText(), "殿下万福") << "a box already beyond its limit takes nothing more";
}

TEST_F(EditBoxTest, DelegateRewritingTheTextWhileItChangesIsWhereTypingGoesOn) {
    delegate.onChanged = [](EditBox* changed, const std::string& text) {
        // Takes off a trailing space from inside the change call. Since setText is not reported to
        // the delegate, this does not call itself again.
        if (!text.empty() && text.back() == ' ')
            changed->setText(text.substr(0, text.size() - 1));
    };
    box->openKeyboard();
    keyboard()->typeText("雪 ");
    EXPECT_STREQ(box->getText(), "雪");
    // Typing must go on from the rewritten text; if the box had kept its own copy, the space would
    // come back between the two characters.
    keyboard()->typeText("儿");
    EXPECT_STREQ(box->getText(), "雪儿");
    keyboard()->deleteBackward();
    EXPECT_STREQ(box->getText(), "雪") << "deleting takes a whole character";
}

TEST_F(EditBoxTest, OpeningAnotherBoxClosesTheFirstAndAnEmptyTextShowsThePlaceholder) {
    RecordingBoxDelegate other;
    EditBox* second = makeBox(Vec2(320, 200), &other);
    second->setPlaceHolder("输入邀请码添加好友");
    EXPECT_EQ(second->getDisplayedText(), "输入邀请码添加好友");
    box->openKeyboard();
    second->touchDownAction(second, EditBox::TouchEventType::ENDED);
    // Losing the keyboard to another box ends the editing just as return does. Nothing was typed,
    // so the text after "ended " is empty.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began", "ended ", "return"}));
    EXPECT_EQ(other.calls, (std::vector<std::string>{"began"}));
    EXPECT_EQ(keyboard(), second);
}

TEST_F(EditBoxTest, BoxLeavingTheStageTakesItsKeyboardWithoutCallbacks) {
    box->openKeyboard();
    // Removal is not the end of an edit: the keyboard goes, but the delegate hears neither "ended"
    // nor "return".
    box->removeFromParent();
    EXPECT_EQ(keyboard(), nullptr);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"began"}));
    stage.frames(1);
}

TEST_F(EditBoxTest, ThePlaceholderAndThenTheTypedTextShowOnScreenInTheirColours) {
    box->setPlaceHolder("输入昵称");
    box->setPlaceholderFontColor(Color3B(108, 4, 4));
    box->setFontColor(Color3B::WHITE);
    // Looks for the text on screen and taps it, which shows both that the placeholder is drawn and
    // that a tap on it reaches the box.
    ASSERT_TRUE(stage.tapText("输入昵称"));
    ASSERT_EQ(keyboard(), box);
    EXPECT_EQ(box->getTextLabel()->getTextColor(), Color4B(108, 4, 4, 255));
    keyboard()->typeText("雪儿");
    EXPECT_TRUE(stage.showsText("雪儿"));
    EXPECT_FALSE(stage.showsText("输入昵称"));
    EXPECT_EQ(box->getTextLabel()->getTextColor(), Color4B::WHITE);
    // A password shows one circle for each character, so the two characters give two circles
    // although they take six bytes in UTF-8.
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    EXPECT_TRUE(stage.showsText("\u25CF\u25CF"));
}

TEST_F(EditBoxTest, NineSliceBackgroundIsStretchedToTheBox) {
    TestFolder folder;
    folder.write("tip_bg.png", pngBytes(30, 30));
    FileUtils::getInstance()->setAssetRoot(folder.path());
    EditBox* value = EditBox::create(Size(400, 60), "tip_bg.png");
    // Resized after creation, to show that the background follows the box from 400 x 60 to 420 x
    // 64 while its original size stays that of the picture, 30 x 30.
    value->setContentSize(Size(420, 64));
    auto* background = dynamic_cast<Scale9Sprite*>(value->getBackground());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(background->getContentSize(), Size(420, 64));
    EXPECT_EQ(background->getBoundingBox(), Rect(0, 0, 420, 64));
    // This fixture does not restore the asset root itself, and the folder goes away with the test,
    // so the shared FileUtils must be reset here.
    FileUtils::getInstance()->reset();

    LogCapture log;
    EditBox* bare = EditBox::create(Size(100, 30), "missing.png");
    ASSERT_NE(bare, nullptr) << "a missing picture still gives a usable box";
    scene->addChild(bare);
    bare->openKeyboard();
    EXPECT_TRUE(keyboard()->typeText("1"));
}

TEST_F(EditBoxTest, DisabledOrHiddenBoxIgnoresTaps) {
    box->setEnabled(false);
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(keyboard(), nullptr);
    // Enabled again before it is hidden, so that the second tap is refused for the hidden state
    // alone.
    box->setEnabled(true);
    box->setVisible(false);
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(keyboard(), nullptr);
}

} // namespace
