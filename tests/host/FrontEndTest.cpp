/*
 * Drives a FrontEnd with the script lines a player could type and checks each line three ways: the
 * Outcome it returns, the text it prints, and what reaches the game's objects. The common path
 * runs from play(), which parses a line into a HostCommand, through FrontEnd::run(), to the nodes
 * of a scene shown on a Stage or to the Java side, whose answers come back through the task queue.
 * Output is gathered in a Transcript. Settings, the Java host, its natives, the task queue and the
 * device clock are shared by the whole process, so the fixture resets them around each test. The
 * label tests also switch the asset root, and build their own front end once the label file is in
 * place.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Settings.h"
#include "platform/base/TaskQueue.h"
#include "platform/gameserver/GameServer.h"
#include "platform/engine/Director.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "platform/engine/Touch.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TableView.h"
#include "host/FrontEnd.h"
#include "platform/java/JavaHost.h"
#include "platform/java/JavaNatives.h"
#include "platform/java/JniHelper.h"
#include "platform/net/HttpClient.h"
#include "support/Stage.h"
#include "support/TestScreen.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;
using namespace qoru::host;
using Outcome = FrontEnd::Outcome;

namespace {

// What the front end prints, kept in memory.
class Transcript {
public:
    // The stream writes into a buffer that grows by itself and belongs to this object. The
    // addresses of buffer_ and size_ are handed over here, so a Transcript must stay where it was
    // built.
    Transcript() : file_(open_memstream(&buffer_, &size_)) {}
    // The stream is closed before the buffer is freed, because closing flushes what is left and
    // may still move or fill the buffer.
    ~Transcript() {
        std::fclose(file_);
        std::free(buffer_);
    }
    // A copy would close the same stream and free the same buffer a second time.
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;
    std::FILE* file() const { return file_; }
    // Flushing comes first because open_memstream brings the buffer pointer and the size up to
    // date only on a flush or a close; without it the newest output would be missing. Nothing is
    // erased, so the text is all that was printed since construction.
    std::string text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }
    // Searches everything printed so far, not just the last command's output. A check that
    // something is not shown therefore covers all earlier lines of the test as well.
    bool shows(const std::string& fragment) { return text().find(fragment) != std::string::npos; }

private:
    // Both must be declared above file_: members are initialised in this order, and initialisers
    // that ran after open_memstream would overwrite what it had stored in them.
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

// The game's side of the Java natives: each answer is handed to the frame loop, as the game does.
std::vector<std::string>& answersOnFrameLoop() {
    // One list serves the whole process, so answers outlive a test unless SetUp clears them.
    static std::vector<std::string> answers;
    return answers;
}

// The tasks capture their numbers by value because they run after the native call has returned. An
// answer enters the list only when the queue is run, so a test that finds it there has also shown
// that the command let the frame loop run.
void installFrameLoopNatives() {
    BaseNatives natives;
    natives.cpay = [](JNIEnv*, jobject, jint product) {
        TaskQueue::shared().post([product] { answersOnFrameLoop().push_back("cpay " + std::to_string(product)); });
    };
    natives.payUICallBack = [](JNIEnv*, jobject) {
        TaskQueue::shared().post([] { answersOnFrameLoop().push_back("payUICallBack"); });
    };
    natives.egg = [](JNIEnv*, jobject, jint type, jint amount) {
        TaskQueue::shared().post([type, amount] {
            answersOnFrameLoop().push_back("egg " + std::to_string(type) + " " + std::to_string(amount));
        });
    };
    JavaNatives::install(natives);
}

// Gives each test an empty scene on a running stage, a transcript and a front end that writes to
// it. Tests that need labels or another pace build a second front end and leave this one idle.
class FrontEndTest : public testing::Test {
protected:
    // Shared state is emptied before the scene runs, so that settings, payments or answers from an
    // earlier test cannot leak in. The recording natives replace the installed ones until TearDown
    // puts the exported ones back.
    void SetUp() override {
        Settings::shared().clear();
        JavaHost::shared().reset();
        answersOnFrameLoop().clear();
        installFrameLoopNatives();
        scene = Scene::create();
        stage.run(scene);
    }
    // The order matters: the Java side is left to finish first, so that an answer it still posts
    // lands in the queue before the queue is cleared and does not run in the next test. The clock
    // is released too, since a test may have fixed it.
    void TearDown() override {
        JavaHost::shared().waitUntilIdle();
        JavaHost::shared().reset();
        JavaNatives::install(JavaNatives::exported());
        TaskQueue::shared().clear();
        Settings::shared().clear();
        useRealDeviceTime();
    }

    // A line that does not parse is recorded as a test failure in its own right. The FAILED
    // returned with it thus cannot satisfy a test that expects a well-formed line to be refused.
    Outcome play(const std::string& line) {
        std::string error;
        std::optional<HostCommand> command = parseHostCommand(line, error);
        EXPECT_TRUE(command) << line << ": " << error;
        return command ? frontEnd.run(*command) : Outcome::FAILED;
    }

    Stage stage;
    Scene* scene = nullptr;
    // Has to stay above frontEnd, which takes its stream while being constructed and is destroyed
    // before it.
    Transcript transcript;
    // The second argument picks the pace: true plays a script as fast as frames can run, false
    // stands for a player at the terminal.
    FrontEnd frontEnd{transcript.file(), true};
};

// Twenty rows of 200 x 50 labelled "row N", top row first, that write down the rows touched.
struct TouchedRows : TableViewDataSource, TableViewDelegate {
    ssize_t numberOfCellsInTableView(TableView*) override { return 20; }
    Size cellSizeForTable(TableView*) override { return Size(200, 50); }
    // A recycled cell still carries the label of the row it showed before. Its children are
    // removed before the new label goes in, otherwise one cell would show two row names after
    // scrolling.
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell)
            cell = TableViewCell::create();
        cell->removeAllChildren();
        cell->addChild(Label::createWithSystemFont("row " + std::to_string(idx), "Arial", 20));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }

    std::vector<ssize_t> touched;
};

// Claiming the touch by returning true is enough for these tests; what counts is that the node has
// a touch listener, since that is what makes the front end list a picture as an item.
void listenForTouches(Node* node) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

// Counts the touches that begin on the node.
void countTouches(Node* node, int& touches) {
    // The counter is held by reference, so it has to live as long as touches can still reach the
    // node. Only beginnings are counted: a tap or a whole drag adds one.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&touches](Touch*, Event*) {
        ++touches;
        return true;
    };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

// The picture "bg/bg_1.jpg" in the middle of the screen and the text "确定" below it.
std::pair<Sprite*, Label*> addPictureAndText(Node* parent) {
    // The texture is made from a path and a size, so no file needs to exist. The picture covers y
    // 448 to 512 and the text sits at 200, which keeps the two apart.
    Sprite* picture = Sprite::createWithTexture(Texture2D::createWithSize("/assets/bg/bg_1.jpg", 64, 64));
    picture->setPosition(320, 480);
    parent->addChild(picture);
    Label* label = Label::createWithSystemFont("确定", "Arial", 20);
    label->setPosition(320, 200);
    parent->addChild(label);
    return {picture, label};
}

// Both kinds of call go into one list, so a test can check their order as well as their number.
struct RecordingBox : EditBoxDelegate {
    void editBoxTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed " + text); }
    void editBoxReturn(EditBox*) override { calls.push_back("return"); }
    std::vector<std::string> calls;
};

} // namespace

// The table covers y 100 to 400 and rows are 50 high, so row 0 is centred at 400 - 25 = 375 and
// row 5 at 375 - 250 = 125. Row 6 would be centred at 75, below the table, so six items are
// listed. Items count from 1 and rows from 0: "tap 3" touches row 2, while "tap row 4" goes by the
// text and touches row 4.
TEST_F(FrontEndTest, TableRowsAreListedOneByOneAndTappingOneReachesTheDelegate) {
    TouchedRows rows;
    TableView* table = TableView::create(&rows, Size(200, 300));
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    scene->addChild(table);
    table->reloadData();

    frontEnd.printScreen();
    EXPECT_TRUE(transcript.shows("  [1] \"row 0\" at (200, 375)\n")) << transcript.text();
    EXPECT_TRUE(transcript.shows("  [6] \"row 5\" at (200, 125)\n")) << transcript.text();
    EXPECT_FALSE(transcript.shows("[7]"));

    EXPECT_EQ(play("tap 3"), Outcome::CONTINUE);
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{2}));
    EXPECT_EQ(play("tap row 4"), Outcome::CONTINUE);
    EXPECT_EQ(rows.touched, (std::vector<ssize_t>{2, 4}));
}

// The finger travels 200 points upwards, the height of four rows. The check asks for more than
// 100, so it does not depend on the exact distance scrolled. Even that much pushes rows 0 and 1
// out at the top, which is why the first item listed afterwards must be row 2 or later.
TEST_F(FrontEndTest, DragScrollsATableAndTouchesNoRow) {
    TouchedRows rows;
    TableView* table = TableView::create(&rows, Size(200, 300));
    table->setVerticalFillOrder(TableView::VerticalFillOrder::TOP_DOWN);
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    scene->addChild(table);
    table->reloadData();
    Vec2 top = table->getContentOffset();

    EXPECT_EQ(play("drag 200 150 200 350"), Outcome::CONTINUE);
    EXPECT_EQ(play("wait 2"), Outcome::CONTINUE);
    EXPECT_GT(table->getContentOffset().y, top.y + 100) << "the rows moved up under the finger";
    EXPECT_TRUE(rows.touched.empty());
    EXPECT_EQ(play("tap 1"), Outcome::CONTINUE);
    ASSERT_EQ(rows.touched.size(), 1u);
    EXPECT_GE(rows.touched[0], 2) << "the first row listed is one that scrolled into view";
}

// The tap at the box's centre gives it the keyboard; before that, both "type" and "return" are
// refused and the delegate hears nothing. A typed line arrives as one change, not one per
// character, and "erase" takes off a single character, here the x. "return" also gives the
// keyboard up.
TEST_F(FrontEndTest, TypingGoesToTheBoxWithTheKeyboardAndReachesItsDelegate) {
    RecordingBox recorder;
    EditBox* box = EditBox::create(Size(300, 60), nullptr);
    box->setPlaceHolder("名字");
    box->setDelegate(&recorder);
    box->setPosition(320, 480);
    scene->addChild(box);

    EXPECT_EQ(play("type 雪儿"), Outcome::FAILED) << "no box has the keyboard yet";
    EXPECT_TRUE(transcript.shows("type: no text box has the keyboard"));
    EXPECT_EQ(play("return"), Outcome::FAILED);

    EXPECT_EQ(play("tap 320 480"), Outcome::CONTINUE);
    ASSERT_EQ(EditBox::getFocusedEditBox(), box);
    EXPECT_TRUE(transcript.shows("keyboard: \"名字\" (placeholder)")) << transcript.text();
    EXPECT_EQ(play("type 雪儿x"), Outcome::CONTINUE);
    EXPECT_EQ(play("erase"), Outcome::CONTINUE);
    EXPECT_EQ(play("return"), Outcome::CONTINUE);
    EXPECT_STREQ(box->getText(), "雪儿");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"changed 雪儿x", "changed 雪儿", "return"}));
    EXPECT_EQ(EditBox::getFocusedEditBox(), nullptr);
}

// Payments are answered in the order they were asked for. With 5 and 7 pending, the screen names 5
// and "pay ok" answers it, which leaves 7 for "pay fail". A failed payment reaches the game
// without its product number.
TEST_F(FrontEndTest, PayAnswersThePendingPaymentAndTheGameHearsItOnTheFrameLoop) {
    EXPECT_EQ(play("pay ok"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("pay: no payment is pending"));

    ASSERT_TRUE(JniHelper::callStaticVoidMethod(JavaHost::className, "c2d_pay", "(I)V", 5));
    ASSERT_TRUE(JniHelper::callStaticVoidMethod(JavaHost::className, "c2d_pay", "(I)V", 7));
    frontEnd.printScreen();
    EXPECT_TRUE(transcript.shows("payment pending: product 5 (pay ok / pay fail)")) << transcript.text();

    EXPECT_EQ(play("pay ok"), Outcome::CONTINUE);
    EXPECT_EQ(answersOnFrameLoop(), (std::vector<std::string>{"cpay 5"}));
    EXPECT_EQ(play("pay fail"), Outcome::CONTINUE);
    EXPECT_EQ(answersOnFrameLoop(), (std::vector<std::string>{"cpay 5", "payUICallBack"}));
    EXPECT_TRUE(JavaHost::shared().pendingPayments().empty());
}

// The setting "0,500" holds the reward's type and amount, which come back as "egg 0 500". The last
// check looks at the whole transcript, so neither the refused attempt nor the accepted one may
// echo the code.
TEST_F(FrontEndTest, GiftCodeGoesToTheOpenDialogOnly) {
    JavaHost::shared().set("giftcode.QORUGOLD", "0,500");
    EXPECT_EQ(play("gift QORUGOLD"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("gift: the gift-code dialog is not open"));

    ASSERT_TRUE(JniHelper::callStaticVoidMethod(JavaHost::className, "c2d_egg", "()V"));
    frontEnd.printScreen();
    EXPECT_TRUE(transcript.shows("gift-code dialog open"));
    EXPECT_EQ(play("gift QORUGOLD"), Outcome::CONTINUE);
    EXPECT_EQ(answersOnFrameLoop(), (std::vector<std::string>{"egg 0 500"}));
    EXPECT_FALSE(transcript.shows("QORUGOLD")) << "the code is worth something: it stays out of the transcript";
}

// No frame runs between the call and the check: the request alone must be enough for ended() to
// turn true.
TEST_F(FrontEndTest, TheFrontEndEndsWhenTheGameAsksTheJavaSideToExit) {
    EXPECT_FALSE(frontEnd.ended());
    ASSERT_TRUE(JniHelper::callStaticVoidMethod(JavaHost::className, "c2d_exitGame", "()V"));
    EXPECT_TRUE(frontEnd.ended());
}

// Three cases are kept apart: an entry with an opener, an entry whose opener is null, and a name
// nobody registered. The last two fail with different messages. Words after the entry's name are
// passed on split at the spaces, so "open section 1 2" hands over "1" and "2".
TEST_F(FrontEndTest, OpenStartsARegisteredScreenAndExplainsWhatItCannotOpen) {
    EntryRegistry& entries = EntryRegistry::shared();
    entries.clear();
    std::vector<std::string> given;
    entries.add("section", "CHAPTER SECTION", [&](const std::vector<std::string>& arguments) {
        given = arguments;
        Scene* next = Scene::create();
        next->setName("sectionGameMain");
        Director::getInstance()->replaceScene(next);
        return std::string();
    });
    entries.add("fight", "ROW", nullptr);

    EXPECT_EQ(play("open"), Outcome::CONTINUE);
    EXPECT_TRUE(transcript.shows("  open section CHAPTER SECTION\n")) << transcript.text();
    EXPECT_EQ(play("open fight 3"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("open: \"fight\" has no screen yet")) << transcript.text();
    EXPECT_EQ(play("open nowhere"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("open: no screen is registered as \"nowhere\""));
    EXPECT_EQ(play("expect scene sectionGameMain"), Outcome::FAILED);

    EXPECT_EQ(play("open section 1 2"), Outcome::CONTINUE);
    EXPECT_EQ(given, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(play("expect scene sectionGameMain"), Outcome::CONTINUE);
    EXPECT_EQ(play("event 500"), Outcome::FAILED) << "the event entry is the game's, not registered here";
    // The registry outlives this test, while the opener holds a reference to the local list of
    // arguments. Leaving the entry in would let a later "open section" write to a list that is
    // gone.
    entries.clear();
}

// The hidden nodes stay in the scene, so the second half shows that visibility decides and not
// mere presence. A picture is found by its file name alone, although its texture carries a longer
// path.
TEST_F(FrontEndTest, ExpectFormsCheckPicturesAndWhatHasGone) {
    auto [picture, label] = addPictureAndText(scene);

    EXPECT_EQ(play("expect picture bg_1.jpg"), Outcome::CONTINUE);
    EXPECT_EQ(play("expect picture bg_2.jpg"), Outcome::FAILED);
    EXPECT_EQ(play("expect no 取消"), Outcome::CONTINUE);
    EXPECT_EQ(play("expect no 确定"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("expect failed: \"确定\" is still on screen"));
    label->setVisible(false);
    picture->setVisible(false);
    EXPECT_EQ(play("expect no 确定"), Outcome::CONTINUE);
    EXPECT_EQ(play("expect picture bg_1.jpg"), Outcome::FAILED) << "a hidden picture does not show";
}

// Refused lines must leave no trace: the early "move", the second "down" and the second "up" add
// nothing to the phases. "up" carries its own point, so the touch ends at 200 although the last
// move stopped at 150.
TEST_F(FrontEndTest, HeldFingersTouchDownMoveAndUpAsTheScriptSays) {
    std::vector<std::string> phases;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* touch, Event*) {
        phases.push_back("began " + std::to_string(static_cast<int>(touch->getLocation().x)));
        return true;
    };
    listener->onTouchMoved = [&](Touch* touch, Event*) {
        phases.push_back("moved " + std::to_string(static_cast<int>(touch->getLocation().x)));
    };
    listener->onTouchEnded = [&](Touch* touch, Event*) {
        phases.push_back("ended " + std::to_string(static_cast<int>(touch->getLocation().x)));
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    EXPECT_EQ(play("move 10 10"), Outcome::FAILED) << "no finger is down";
    EXPECT_EQ(play("down 100 300"), Outcome::CONTINUE);
    EXPECT_EQ(play("down 100 300"), Outcome::FAILED) << "that finger is down already";
    EXPECT_EQ(play("wait 1"), Outcome::CONTINUE);
    EXPECT_EQ(play("move 150 300"), Outcome::CONTINUE);
    EXPECT_EQ(play("up 200 300"), Outcome::CONTINUE);
    EXPECT_EQ(play("up 200 300"), Outcome::FAILED);
    EXPECT_EQ(phases, (std::vector<std::string>{"began 100", "moved 150", "ended 200"}));
}

// Only releases are recorded, so each "key" line has to carry its key press through to the
// release, and the keys must arrive in the order of the lines.
TEST_F(FrontEndTest, MenuKeyReachesTheKeyboardListeners) {
    std::vector<EventKeyboard::KeyCode> released;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode key, Event*) { released.push_back(key); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    EXPECT_EQ(play("key menu"), Outcome::CONTINUE);
    EXPECT_EQ(play("key back"), Outcome::CONTINUE);
    EXPECT_EQ(released, (std::vector<EventKeyboard::KeyCode>{EventKeyboard::KeyCode::KEY_MENU,
                                                             EventKeyboard::KeyCode::KEY_BACK}));
}

// The 150 frames of 1/60 make 2.5 seconds, of which the clock shows the 2 whole ones. The spare
// half second keeps rounding in the added frame times from tipping the result to 1 or 3. The first
// frame runs on the real clock and must not turn it into a fixed one.
TEST_F(FrontEndTest, AClockFixedAtADateMovesWithTheFramesOfAPlayerAtTheTerminal) {
    Transcript terminal;
    FrontEnd atTerminal(terminal.file(), false);
    useRealDeviceTime();
    atTerminal.frame(1.0f);
    EXPECT_FALSE(isDeviceTimeFixed()) << "the real clock runs by itself";
    setDeviceTime(1798761600);
    for (int frame = 0; frame < 150; ++frame)
        atTerminal.frame(1.0f / 60);
    EXPECT_EQ(deviceTime(), 1798761602);
}

// "wait 2" adds two seconds of frames and the tap one frame more, hence 2 + 1/60. The tolerance is
// there for the rounding of many small steps and is far smaller than one frame.
TEST_F(FrontEndTest, GameSecondsCountTheFramesOfWaitsAndTaps) {
    EXPECT_DOUBLE_EQ(frontEnd.gameSeconds(), 0);
    EXPECT_EQ(play("wait 2"), Outcome::CONTINUE);
    EXPECT_EQ(play("tap 10 10"), Outcome::CONTINUE);
    EXPECT_NEAR(frontEnd.gameSeconds(), 2 + 1.0 / 60, 1e-4);
}

// Played fast, a reply that the stand-in server holds back comes when that much game time has passed since
// its request, and not before: the frames in between run without it.
TEST_F(FrontEndTest, ADelayedReplyArrivesOnceItsDelayOfGameTimeHasPassed) {
    GameServerOptions options;
    options.signingKey = "Kx4mQ9wRt2LpZ7";
    options.packageId = "com.plovex.test";
    options.replyDelayMs = 300;
    GameServer server(options);
    ASSERT_TRUE(server.start(0));
    Settings::shared().set("server.reply_delay_ms", "300");
    Transcript delayedTranscript;
    FrontEnd delayed(delayedTranscript.file(), true);
    // Half a second goes by before anything is sent, longer than the 0.3 of the delay. A delay
    // counted from the start of play would already be over, so the later checks show that it is
    // counted from the request.
    for (int frame = 0; frame < 30; ++frame)
        delayed.frame(1.0f / 60);

    double sentAt = delayed.gameSeconds();
    // Stands for "no reply yet". Game time is not negative, so the checks and the loop below can
    // test for a value under 0.
    double arrivedAt = -1;
    auto* request = new HttpRequest();
    request->setUrl(server.timeUrl());
    request->setRequestType(HttpRequest::Type::GET);
    request->setResponseCallback([&](HttpClient*, HttpResponse*) { arrivedAt = delayed.gameSeconds(); });
    HttpClient::getInstance()->send(request);
    // The test drops the reference it got from new; the client holds its own until the reply has
    // been handled.
    request->release();

    for (int frame = 0; frame < 12; ++frame)
        delayed.frame(1.0f / 60);
    EXPECT_LT(arrivedAt, 0) << "a fifth of a second after its request the reply is still on its way";
    // Stops at the frame that brings the reply, and after half a second at the latest, so a reply
    // that never comes fails the test and does not hang it.
    for (int frame = 0; frame < 30 && arrivedAt < 0; ++frame)
        delayed.frame(1.0f / 60);
    // 0.3 seconds are 18 frames. The lower bound allows a hair for rounding, and the upper one
    // gives the reply up to two frames beyond its delay.
    EXPECT_GE(arrivedAt - sentAt, 0.3 - 1e-6);
    EXPECT_LT(arrivedAt - sentAt, 0.3 + 2.0 / 60);
}

namespace {

// One form of expect: what it gives while its subject shows, and once the subject is gone.
struct ExpectCase {
    const char* line;
    Outcome whileShown;
    Outcome onceGone;
};

// Tests run over the table of cases use GetParam(). The plain tests on this fixture have no
// parameter and must not call it.
class ExpectForms : public FrontEndTest, public testing::WithParamInterface<ExpectCase> {
protected:
    // A screen over an unnamed layer of a named scene, holding a picture and a text.
    void showScreen() {
        // The scene's name is set on the scene itself and stays when the screen goes, whereas the
        // picture and the text are children of the screen and leave with it. The layer in between
        // has no name on purpose: a search for screens must look past it.
        scene->setName("StoryStep");
        Layer* section = Layer::create();
        scene->addChild(section);
        screen = TestScreen::create();
        section->addChild(screen, 100);
        addPictureAndText(screen);
    }

    // Null until showScreen() has run. The scene's tree owns the screen, so the pointer is of no
    // use once the screen has been removed.
    Layer* screen = nullptr;
};

} // namespace

// The same line is run twice on one front end, before and after the removal, so an answer
// remembered from the first run would be caught by the second.
TEST_P(ExpectForms, PassesOrFailsByWhatShows) {
    showScreen();
    EXPECT_EQ(play(GetParam().line), GetParam().whileShown) << GetParam().line << " while it shows";
    screen->removeFromParent();
    EXPECT_EQ(play(GetParam().line), GetParam().onceGone) << GetParam().line << " once it is gone";
}

// Each form stands next to its "no" form with the opposite outcomes. The last pair names the scene
// itself, which outlives the screen, so its answers are the same both times.
INSTANTIATE_TEST_SUITE_P(Lines, ExpectForms,
                         testing::Values(ExpectCase{"expect 确定", Outcome::CONTINUE, Outcome::FAILED},
                                         ExpectCase{"expect no 确定", Outcome::FAILED, Outcome::CONTINUE},
                                         ExpectCase{"expect picture bg_1.jpg", Outcome::CONTINUE, Outcome::FAILED},
                                         ExpectCase{"expect no picture bg_1.jpg", Outcome::FAILED, Outcome::CONTINUE},
                                         ExpectCase{"expect scene TestScreen", Outcome::CONTINUE, Outcome::FAILED},
                                         ExpectCase{"expect no scene TestScreen", Outcome::FAILED, Outcome::CONTINUE},
                                         ExpectCase{"expect scene StoryStep", Outcome::CONTINUE, Outcome::CONTINUE},
                                         ExpectCase{"expect no scene StoryStep", Outcome::FAILED, Outcome::FAILED}));

TEST_F(ExpectForms, AFailedCheckSaysWhatIsStillThere) {
    showScreen();
    EXPECT_EQ(play("expect no picture bg_1.jpg"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("expect failed: the picture \"bg_1.jpg\" is still on screen")) << transcript.text();
    EXPECT_EQ(play("expect no scene TestScreen"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("expect failed: the scene still shows \"TestScreen\"")) << transcript.text();
}

// The unnamed layer between the two is passed over: only names are joined, from the scene down to
// the screen.
TEST_F(ExpectForms, TheSceneLineNamesEveryScreenThatShows) {
    showScreen();
    frontEnd.printScreen();
    EXPECT_TRUE(transcript.shows("== scene: StoryStep, TestScreen\n")) << transcript.text();
}

// The edges belong to the screen, so (640, 960) is accepted. The point at y -0.6 would become 0 if
// it were cut to a whole number before the check, and must still be refused.
TEST_F(FrontEndTest, ATapOffTheScreenIsRefused) {
    int touches = 0;
    countTouches(scene, touches);

    EXPECT_EQ(play("tap 700 100"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("tap: (700, 100) is outside the 640x960 screen")) << transcript.text();
    EXPECT_EQ(play("tap 320 -0.6"), Outcome::FAILED);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(play("tap 640 960"), Outcome::CONTINUE) << "the corner is on the screen";
    EXPECT_EQ(touches, 1);
}

TEST_F(FrontEndTest, ItemsSayWhatTheyAreByTheirArtsLabelAndTheirName) {
    TestFolder assets;
    assets.write("main_btn_7.png", pngBytes(110, 110));
    assets.write("ui/card.png", pngBytes(80, 120));
    assets.write(FrontEnd::pictureLabelsFile, "# made by the art tool\nmain_btn_7.png 设置\nbroken\n");
    FileUtils::getInstance()->setAssetRoot(assets.path());
    auto add = [&](const std::string& picture, const std::string& name, const Vec2& point) {
        Sprite* sprite = Sprite::create(picture);
        sprite->setName(name);
        sprite->setPosition(point);
        listenForTouches(sprite);
        scene->addChild(sprite);
    };
    add("main_btn_7.png", "option", Vec2(72, 820));
    add("ui/card.png", "", Vec2(300, 300));
    add("ui/card.png", "ui/card.png", Vec2(500, 300));

    Transcript shown;
    LogCapture log;
    FrontEnd labelled(shown.file(), true);
    EXPECT_TRUE(log.contains("art-labels.txt:3 is not NAME LABEL; skipped")) << "a damaged line is skipped";
    labelled.printScreen();
    EXPECT_TRUE(shown.shows("  [1] 设置  \"main_btn_7.png\" option at (72, 820)\n")) << shown.text();
    EXPECT_TRUE(shown.shows("  [2] \"ui/card.png\" at (300, 300)\n")) << "no label: the file name stays";
    EXPECT_TRUE(shown.shows("  [3] \"ui/card.png\" at (500, 300)\n")) << "a name that repeats the caption is left out";
    // Textures are cached for the whole process and other tests write pictures under the same
    // names, so the cache is emptied before the asset root goes back.
    TextureCache::getInstance()->removeAllTextures();
    FileUtils::getInstance()->reset();
}

namespace {

// A listing on placeholder art of the test's own: each picture's label, as the art tool writes them.
class LabelledArt : public FrontEndTest {
protected:
    // The base comes first because it provides the scene. "blank.png" and "wave_1.png" are left
    // out of the label file deliberately, so tests can tell a borrowed label from one of the
    // picture's own.
    void SetUp() override {
        FrontEndTest::SetUp();
        assets.write("main_btn_7.png", pngBytes(110, 110));
        assets.write("settle/fight_win.png", pngBytes(300, 120));
        assets.write("bg/bg_main.jpg", pngBytes(640, 960));
        assets.write("WhackAMole/treat_btn_point.png", pngBytes(90, 90));
        assets.write("wave_1.png", pngBytes(640, 96));
        Bitmap clear(64, 64);
        assets.write("blank.png", *encodePng(clear, true));
        assets.write(FrontEnd::pictureLabelsFile, "main_btn_7.png 设置\nsettle/fight_win.png 胜利\n"
                                                  "bg/bg_main.jpg 宫殿\nWhackAMole/treat_btn_point.png 伤\n");
        FileUtils::getInstance()->setAssetRoot(assets.path());
    }
    // Undoes SetUp in reverse: cached pictures and the asset root go before the base clears the
    // rest.
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        FileUtils::getInstance()->reset();
        FrontEndTest::TearDown();
    }

    // Without a listener the sprite is a mere picture; a test makes it an item by passing the
    // result to listenForTouches or countTouches. The parent owns the sprite.
    Sprite* picture(Node* parent, const std::string& file, const Vec2& point, const std::string& name = "") {
        Sprite* sprite = Sprite::create(file);
        sprite->setPosition(point);
        sprite->setName(name);
        parent->addChild(sprite);
        return sprite;
    }
    // The listing of the screen as the terminal prints it.
    std::string listing() {
        // A new front end is built for each call, so the label file is read afresh and the text
        // holds this one listing only.
        Transcript shown;
        FrontEnd labelled(shown.file(), true);
        labelled.printScreen();
        return shown.text();
    }

    TestFolder assets;
};

// What a tap or an expect line gives on a screen with the settings button (an item) and the picture of
// a won battle (no item).
struct LabelCase {
    const char* line;
    Outcome outcome;
};

class LabelLines : public LabelledArt, public testing::WithParamInterface<LabelCase> {};

} // namespace

// play() is no use here: its front end was built before the label file existed. The button has a
// listener and the won battle's picture has none, which is the difference the cases turn on. For
// taps, the count also shows that a refused one touches nothing.
TEST_P(LabelLines, TakeTheLabelsTheListingPrints) {
    int touches = 0;
    countTouches(picture(scene, "main_btn_7.png", Vec2(72, 820), "option"), touches);
    picture(scene, "settle/fight_win.png", Vec2(320, 700));
    Transcript shown;
    FrontEnd labelled(shown.file(), true);
    std::string error;
    std::optional<HostCommand> command = parseHostCommand(GetParam().line, error);
    ASSERT_TRUE(command) << error;
    EXPECT_EQ(labelled.run(*command), GetParam().outcome) << GetParam().line << "\n" << shown.text();
    if (command->kind == HostCommand::Kind::TAP_NAME)
        EXPECT_EQ(touches, GetParam().outcome == Outcome::CONTINUE ? 1 : 0);
}

// "胜利" can be expected but not tapped, since its picture takes no touches. The one-character cases
// differ from texts, where a part is enough for "expect" to find them.
const LabelCase labelCases[] = {
    {"tap 设置", Outcome::CONTINUE},
    {"expect 设置", Outcome::CONTINUE},
    {"expect no 设置", Outcome::FAILED},
    {"expect 胜利", Outcome::CONTINUE},
    {"expect no 胜利", Outcome::FAILED},
    {"expect 失败", Outcome::FAILED},
    // A picture's words are read whole, as its name is.
    {"expect no 设", Outcome::CONTINUE},
    {"expect no 胜", Outcome::CONTINUE},
    {"tap 设", Outcome::FAILED},
    {"tap 胜利", Outcome::FAILED},
};

INSTANTIATE_TEST_SUITE_P(Lines, LabelLines, testing::ValuesIn(labelCases));

// The same picture stands twice but its words are printed once. The background is 960 high and
// centred at -500, so its top edge is at -20 and it is wholly off the screen. The layer added
// later swallows touches, and words behind it are dropped just as items behind it are.
TEST_F(LabelledArt, WordsOnlyAPictureCarriesAreReadOnALineAfterTheTexts) {
    picture(scene, "settle/fight_win.png", Vec2(320, 700));
    picture(scene, "settle/fight_win.png", Vec2(320, 500));
    Label* text = Label::createWithSystemFont(":200", "Arial", 20);
    text->setPosition(320, 400);
    scene->addChild(text);
    Sprite* button = picture(scene, "main_btn_7.png", Vec2(72, 820));
    listenForTouches(button);
    picture(scene, "bg/bg_main.jpg", Vec2(320, -500));

    EXPECT_NE(listing().find("texts:\n  \":200\"\nin pictures: \"胜利\"\nitems:\n  [1] 设置  \"main_btn_7.png\""),
              std::string::npos)
        << "once, and neither the item's own label nor a picture off the screen: " << listing();

    Layer* modal = Layer::create();
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, modal);
    scene->addChild(modal);
    EXPECT_EQ(listing().find("in pictures"), std::string::npos) << "behind a pop-up, as items are: " << listing();
}

// Both layers listen for touches and hold a picture. The named one is listed by its name, at the
// middle of the screen, and not by its child's picture. The unnamed one has nothing of its own to
// be called by and is left out, so no second item appears.
TEST_F(LabelledArt, ContainersAndEngineNodesAreNoItems) {
    Layer* screen = Layer::create();
    screen->setName("MainLayer");
    picture(screen, "bg/bg_main.jpg", Vec2(320, 480));
    listenForTouches(screen);
    scene->addChild(screen);
    Layer* shade = Layer::create();
    picture(shade, "settle/fight_win.png", Vec2(320, 480));
    listenForTouches(shade);
    scene->addChild(shade);

    std::string shown = listing();
    EXPECT_NE(shown.find("  [1] MainLayer at (320, 480)\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("bg/bg_main.jpg"), std::string::npos) << "not under its first child's picture";
    EXPECT_EQ(shown.find("<Layer"), std::string::npos) << "no engine description";
    EXPECT_EQ(shown.find("[2]"), std::string::npos) << shown;
}

// Covers two ways of being unseen, an opacity of 0 and transparent pixels. The wound's picture is
// 90 x 90, so the button at (45, 45) inside it lies at its centre, (200, 600). The character's
// area is no child of the background; lying within it is enough to take its label. The strip has
// no callback, so it is no item even though it takes touches.
TEST_F(LabelledArt, TapAreasDrawnUnseenAreNamedByThePictureTheyLieIn) {
    // A wound: an unseen button over its picture.
    Sprite* wound = picture(scene, "WhackAMole/treat_btn_point.png", Vec2(200, 600), "wound");
    Sprite* unseen = Sprite::create("blank.png");
    unseen->setOpacity(0);
    MenuItemSprite* target = MenuItemSprite::create(unseen, nullptr, [](Ref*) {});
    target->setPosition(45, 45);
    Menu* menu = Menu::create(target, nullptr);
    menu->setPosition(Vec2::ZERO);
    wound->addChild(menu);
    // A bar's strip of transparent pixels that takes touches and does nothing with them.
    picture(scene, "wave_1.png", Vec2(320, 48), "bar");
    MenuItemSprite* strip = MenuItemSprite::create(Sprite::create("blank.png"), nullptr);
    strip->setPosition(320, 60);
    // A character's tap area of transparent pixels, over the character.
    picture(scene, "bg/bg_main.jpg", Vec2(320, 480));
    MenuItemSprite* character = MenuItemSprite::create(Sprite::create("blank.png"), nullptr, [](Ref*) {});
    character->setPosition(400, 300);
    Menu* bar = Menu::create(strip, character, nullptr);
    bar->setPosition(Vec2::ZERO);
    scene->addChild(bar);

    std::string shown = listing();
    EXPECT_NE(shown.find("  [1] 伤  \"WhackAMole/treat_btn_point.png\" wound at (200, 600)\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("  [2] 宫殿  \"bg/bg_main.jpg\" at (400, 300)\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("blank.png"), std::string::npos) << "a strip that does nothing is left out";
    EXPECT_EQ(shown.find("[3]"), std::string::npos) << shown;
}

// One label serves both arrows, and the flipped sprite's is turned round from "<" to ">". "tap >"
// must use the turned label too, or it would not find the right-hand arrow at (596, 528). Writing
// the label file again replaces the one from SetUp, and the front ends built afterwards read the
// new one.
TEST_F(LabelledArt, AMirroredArrowPointsTheWayItIsDrawn) {
    assets.write("companion/btn_arrow.png", pngBytes(60, 90));
    assets.write(FrontEnd::pictureLabelsFile, "companion/btn_arrow.png <\n");
    int touches = 0;
    countTouches(picture(scene, "companion/btn_arrow.png", Vec2(44, 528), "lastPage"), touches);
    Sprite* next = picture(scene, "companion/btn_arrow.png", Vec2(596, 528), "nextPage");
    next->setFlippedX(true);
    countTouches(next, touches);

    std::string shown = listing();
    EXPECT_NE(shown.find("  [1] <  \"companion/btn_arrow.png\" lastPage at (44, 528)\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  [2] >  \"companion/btn_arrow.png\" nextPage at (596, 528)\n"), std::string::npos) << shown;
    Transcript played;
    FrontEnd front(played.file(), true);
    std::string error;
    std::optional<HostCommand> tap = parseHostCommand("tap >", error);
    ASSERT_TRUE(tap) << error;
    EXPECT_EQ(front.run(*tap), Outcome::CONTINUE) << played.text();
    EXPECT_TRUE(played.shows("-- tap at (596, 528)")) << played.text();
}

// The bar is 76 high and centred at -38, so it reaches from -76 to 0, and the tip at its middle is
// at -38 as well. Raised to 38 it covers 0 to 76 and the tip can be read. The second line of the
// long text gets three spaces, which puts it under the first character after the opening quote.
TEST_F(FrontEndTest, TextsOffTheScreenAreNotReadAndEveryLineOfALongOneIsIndented) {
    Sprite* bar = Sprite::createWithTexture(Texture2D::createWithSize("/assets/tip_bg.png", 640, 76));
    bar->setPosition(320, -38);
    scene->addChild(bar);
    Label* tip = Label::createWithSystemFont("泡温泉能更快恢复体力。", "Arial", 20);
    tip->setPosition(320, 38);
    bar->addChild(tip);
    Label* lines = Label::createWithSystemFont("已泡温泉0小时\n再泡5小时后可升级", "Arial", 20);
    lines->setPosition(320, 600);
    scene->addChild(lines);

    frontEnd.printScreen();
    EXPECT_TRUE(transcript.shows("texts:\n  \"已泡温泉0小时\n   再泡5小时后可升级\"\n")) << transcript.text();
    EXPECT_FALSE(transcript.shows("泡温泉能更快恢复体力。")) << "the tip bar waits below the screen";
    EXPECT_EQ(play("expect 泡温泉能更快"), Outcome::FAILED);
    bar->setPositionY(38);
    EXPECT_EQ(play("expect 泡温泉能更快"), Outcome::CONTINUE) << "risen onto the screen";
}

// The second drag starts on the screen and ends off it, yet no touch may begin: both ends are
// checked before the finger goes down. A refused "move" leaves the finger down, so the "up" that
// follows still works and the whole sequence counts as one touch.
TEST_F(FrontEndTest, FingersOffTheScreenAreRefusedAsTapsAre) {
    int touches = 0;
    countTouches(scene, touches);

    for (const char* line : {"drag 700 100 100 100", "drag 100 100 100 -5", "down 320 961", "down -1 10"}) {
        EXPECT_EQ(play(line), Outcome::FAILED) << line;
        EXPECT_EQ(touches, 0) << line;
    }
    EXPECT_TRUE(transcript.shows("drag: (700, 100) is outside the 640x960 screen")) << transcript.text();
    EXPECT_TRUE(transcript.shows("down: (320, 961) is outside the 640x960 screen")) << transcript.text();
    EXPECT_EQ(play("down 100 100"), Outcome::CONTINUE);
    EXPECT_EQ(play("move 100 1000"), Outcome::FAILED);
    EXPECT_TRUE(transcript.shows("move: (100, 1000) is outside the 640x960 screen")) << transcript.text();
    EXPECT_EQ(play("up 100 120"), Outcome::CONTINUE) << "the finger is still down where it was";
    EXPECT_EQ(touches, 1);
}
