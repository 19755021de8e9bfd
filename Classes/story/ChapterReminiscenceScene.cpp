/*
 * Shows the spoken lines of one section's events as a scrolling history; createScene picks chapter
 * 1, section 3. initData gathers the "say" rows of each event's CSV file in sayRows and then calls
 * initUI, which has getContainerNode lay them out and add up contentHeight. Both members only grow
 * after init has cleared them, so initData is meant to run once per layer.
 */
#include "story/ChapterReminiscenceScene.h"

#include "core/CCSVParse.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "ui/BoScrollview.h"

using namespace qoru;

namespace {

// Speakers 2 to 39; 1 and 40 are the player.
const char* const speakers[] = {
    "麒麟",   "麒麟",       "南宫夜", "影魔",   "易轩然", "迦南",     "鸣鹤",     "燕长风",    "落殇",     "白虎",
    "朱雀",   "青龙",       "玄武",   "士兵",   "蒙面人", "香苑老板", "木灵宝宝", "山贼",      "山贼首领", "阿巫",
    "皮公子", "黑虬",       "宓妃",   "烛龙",   "爸爸",   "妈妈",     "赤殇",     "暗刃",      "瑶光帝",   "奢比尸",
    "弇兹",   "图书馆老师", "声音",   "伪白虎", "伪玄武", "伪朱雀",   "伪青龙",   "医务室老师"};
// The highest column read is 5, the text, with the speaker in 4 and the row's kind in 1, so a row
// needs six.
constexpr size_t sayColumns = 6;

} // namespace

Scene* ChapterReminiscenceScene::createScene() {
    Scene* scene = Scene::create();
    if (ChapterReminiscenceScene* layer = create()) {
        layer->initData(1, 3);
        scene->addChild(layer);
    }
    scene->setName("ChapterReminiscenceScene");
    return scene;
}

bool ChapterReminiscenceScene::init() {
    if (!ELayer::init())
        return false;
    setName("ChapterReminiscenceScene");
    sayRows.clear();
    contentHeight = 0;
    return true;
}

void ChapterReminiscenceScene::initData(int chapter, int section) {
    for (const Value& id : getPlayer()->getEventIDsByChapterID(chapter, section)) {
        const std::string name = formatted("csv/%d.csv", id.asInt());
        CCSVParse reader;
        reader.openFile(VeyClass::LocalCSVPath(name).c_str());
        for (const std::string& line : reader.getLines()) {
            ValueVector row = VeyClass::splitToValueVector(line, ",");
            // The size is tested first because row[1] does not exist in a shorter row. Rows of
            // other kinds are dropped silently; only a short "say" row is logged.
            if (row.size() < 2 || row[1].asString() != "say")
                continue;
            // A line without its speaker and text cannot be shown.
            if (row.size() < sayColumns) {
                log("ChapterReminiscenceScene: a say row of event %d has %zu columns; it is left out", id.asInt(),
                    row.size());
                continue;
            }
            sayRows.push_back(Value(std::move(row)));
        }
    }
    initUI();
}

std::string ChapterReminiscenceScene::getCompanionNameByID(int speaker) {
    if (speaker == 1 || speaker == 40)
        return getPlayer()->player.name.asString();
    // Speaker 2 is entry 0 and speaker 39 is entry 37, the last of the 38. The range and the table
    // have to change together.
    if (speaker >= 2 && speaker <= 39)
        return speakers[speaker - 2];
    // An unknown speaker gets no name, so the row shows only the colon before its text.
    return "";
}

Node* ChapterReminiscenceScene::getContainerNode() {
    Node* container = Node::create();
    Size visible = Director::getInstance()->getVisibleSize();
    for (const Value& entry : sayRows) {
        const ValueVector& row = entry.asValueVector();
        // Name and text share this point: the name ends there on the left and the text starts
        // there on the right. Rows run downwards from 0 into negative heights.
        Vec2 at(0.2f * visible.width, -contentHeight);
        Label* name = Label::createWithSystemFont(getCompanionNameByID(row[4].asInt()) + "：", "Arial", 36);
        name->setAnchorPoint(Vec2(1, 1));
        name->setPosition(at);
        container->addChild(name);
        Label* text = Label::createWithSystemFont(row[5].asString(), "Arial", 36);
        // Height 0 lets the label grow with its wrapped lines, so the height read below is the
        // real one: a text 42 high puts the next row 62 lower.
        text->setDimensions(0.76f * visible.width, 0);
        text->setAnchorPoint(Vec2(0, 1));
        text->setPosition(at);
        container->addChild(text);
        contentHeight += text->getContentSize().height + 20;
    }
    return container;
}

void ChapterReminiscenceScene::initUI() {
    Size visible = Director::getInstance()->getVisibleSize();
    Node* container = getContainerNode();
    // Lifts the rows, laid out below 0, into the content area. contentHeight is complete only
    // after getContainerNode, so that call has to come first.
    container->setPosition(Vec2(0, contentHeight));
    BoScrollview* view = BoScrollview::create(Size(visible.width, 0.95f * visible.height));
    view->setDirection(ScrollView::Direction::VERTICAL);
    view->ignoreAnchorPointForPosition(false);
    view->setAnchorPoint(Vec2(0.5f, 0.5f));
    view->setPosition(Vec2(visible.width / 2, visible.height / 2));
    view->setContentSize(Size(visible.width, contentHeight));
    // Starts at the first line: a view 950 high over content of 3000 gets the offset -2050.
    // Content shorter than the view gives a positive offset and still begins at the top.
    view->setContentOffset(Vec2(0, 0.95f * visible.height - contentHeight), false);
    view->setDelegate(this);
    view->addChild(container, 10);
    view->setName("history");
    addChild(view);
}
