/*
 * Shows one story movie, chosen by its number, and reports its end. A number leads to a picture
 * put together from pieces, a companion who joins, or an editor timeline; any other number ends at
 * the next frame. A white cover fades out first; its end starts the animation of the first two
 * kinds, which fade it in again before they close, while a timeline runs from the start and closes
 * without that fade. Every route ends in finish, which sends "attackOver" and then removes the
 * layer.
 */
#include "story/storyMovie.h"

#include <string>

#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/ActionTimeline.h"
#include "platform/engine/CSLoader.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/Sprite.h"
#include "story/PlayerSprite.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

struct TimelineMovie {
    int movie;
    const char* file;
    int lastFrame;
    // What plays at the start: a music number, or an effect number, or neither (0).
    int music;
    int effect;
};

// One row for each movie number, as timelineOf returns the first match. A number that isPieceMovie
// or companionOf accepts never reaches this table, because init asks them first.
const TimelineMovie timelineMovies[] = {
    {18, "yingmodonghua/18-new.csb", 1380, 17, 0},    {19, "yingmodonghua/op.csb", 4600, 48, 0},
    {20, "yingmodonghua/awake.csb", 1200, 0, 0},      {21, "yingmodonghua/killKiling.csb", 360, 25, 0},
    {22, "yingmodonghua/sealKiling.csb", 930, 43, 0}, {23, "yingmodonghua/23.csb", 1380, 29, 0},
    {24, "yingmodonghua/24.csb", 960, 0, 14},         {25, "yingmodonghua/25.csb", 560, 0, 14},
};

struct FrameSound {
    int movie;
    int frame;
    // True sends the number to playMusci, false to playEffect.
    bool music;
    int number;
};

// A row sounds only when the timeline reports a frame event with exactly this index, so moving an
// event in the editor file silences its row. The order is free, since the whole table is scanned.
const FrameSound frameSounds[] = {
    {18, 60, false, 6},  {18, 90, false, 6},    {18, 120, false, 6},   {18, 150, false, 6},  {18, 1000, false, 6},
    {18, 350, false, 2}, {18, 400, false, 2},   {18, 450, false, 2},   {18, 500, false, 2},  {18, 550, false, 2},
    {18, 600, false, 2}, {18, 650, false, 2},   {18, 700, false, 2},   {18, 800, false, 47}, {18, 1300, false, 14},
    {20, 60, false, 35}, {20, 570, false, 6},   {20, 780, false, 14},  {21, 60, false, 7},   {22, 180, false, 14},
    {22, 660, false, 6}, {23, 140, false, 14},  {23, 320, false, 14},  {23, 500, false, 14}, {23, 680, false, 14},
    {23, 930, false, 6}, {23, 1170, false, 38}, {23, 1290, false, 38}, {24, 300, false, 6},  {24, 480, true, 25},
    {25, 300, false, 6},
};

// A missing picture is logged by the loader; the show goes on with an empty sprite in its place.

Sprite* place(const std::string& file, const Vec2& position, Node* parent, int z) {
    Sprite* sprite = ScreenArt::file(file);
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

const TimelineMovie* timelineOf(int movie) {
    for (const TimelineMovie& entry : timelineMovies)
        if (entry.movie == movie)
            return &entry;
    return nullptr;
}

} // namespace

// Movies 9 to 17 map to companions 6 to 14, so movie 12 brings companion 9. Zero means that the
// movie has no companion, and init, the cover's callback and initFr all test for it.
int storyMovie::companionOf(int movie) {
    if (movie >= 9 && movie <= 17)
        return movie - 3;
    if (movie == 26)
        return 61;
    if (movie == 27)
        return 62;
    return 0;
}

storyMovie* storyMovie::creatWithID(int id) {
    auto* movie = new storyMovie();
    // Set before init, which picks the show by this number.
    movie->setID(id);
    if (!movie->init()) {
        delete movie;
        return nullptr;
    }
    movie->autorelease();
    return movie;
}

bool storyMovie::init() {
    if (!ELayer::init())
        return false;
    setName("storyMovie");
    GameAudio* audio = m_gameManager->getGameAudio();
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 centre(visible.width / 2, visible.height / 2);
    Vec2 origin = VeyClass::shared()->getOriginPoint();

    coverLayer = LayerColor::create(Color4B(255, 255, 255, 255));
    coverLayer->setPosition(Vec2(0, 0));
    addChild(coverLayer, 100);
    // Piece n lands on entry n - 1, so the number of a piece movie must stay within 1 to 8, and a
    // further piece needs its own point here.
    piecePoints = {Vec2(240, 584), Vec2(380, 600), Vec2(180, 528), Vec2(176, 416),
                   Vec2(244, 376), Vec2(456, 568), Vec2(460, 456), Vec2(408, 384)};

    if (isPieceMovie(ID)) {
        place("bg/bg_ny.jpg", centre, this, 1);
        Sprite* light = place("storymovie/pic_light_1.png", centre, this, 2);
        Sprite* otherLight = place("storymovie/pic_light_2.png", centre, this, 2);
        otherLight->setOpacity(0);
        // The two lights run opposite fades of equal length, so one grows as the other dims.
        light->runAction(RepeatForever::create(Sequence::create(FadeOut::create(1.0f), FadeIn::create(1.0f))));
        otherLight->runAction(RepeatForever::create(Sequence::create(FadeIn::create(1.0f), FadeOut::create(1.0f))));
        // Pieces of the earlier movies already lie in place: movie 3 shows pieces 1 and 2, and
        // initYU flies in the third. Movie 1 starts with none.
        for (int piece = 1; piece < ID; ++piece) {
            const std::string file = formatted("storymovie/pic_ny_%d.png", piece);
            place(file, origin + piecePoints[piece - 1], this, piece + 9);
        }
    } else if (companionOf(ID) != 0) {
        audio->playEffect(6);
        place("bg/bg_100.jpg", centre, this, 1);
    } else if (const TimelineMovie* timeline = timelineOf(ID)) {
        if (timeline->music)
            audio->playMusci(timeline->music);
        if (timeline->effect)
            audio->playEffect(timeline->effect);
        Node* node = CSLoader::createNode(timeline->file);
        node->setPosition(centre);
        addChild(node, 0);
        ActionTimeline* player = CSLoader::createTimeline(timeline->file);
        node->runAction(player);
        player->gotoFrameAndPlay(0, timeline->lastFrame, false);
        player->setFrameEventCallFunc([this](Frame* frame) { onFrameEvent(frame); });
        player->setLastFrameCallFunc([this] { finish(); });
    } else {
        // Nothing would ever end this movie: the section goes on at the next frame.
        log("storyMovie: movie %d has no content; it ends at once", ID);
        // Calling finish inside init would come too early: the layer has no parent to be removed
        // from yet, and the flag would then block a later end.
        scheduleOnce([this](float) { finish(); }, 0, "noContent");
        return true;
    }

    // Pieces and companions wait until the cover is gone. For a timeline neither branch applies,
    // as it has been playing beneath the cover since init.
    coverLayer->runAction(Sequence::create(FadeOut::create(0.5f), CallFunc::create([this] {
                                               if (isPieceMovie(ID))
                                                   initYU(ID);
                                               else if (companionOf(ID) != 0)
                                                   initFr(ID);
                                           })));
    return true;
}

// The newest piece waits half a second, then shrinks from triple size onto its point while it
// fades in. It rests there for three seconds before closeMovie, about four seconds in all.
void storyMovie::initYU(int n) {
    if (!isPieceMovie(n))
        return;
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    const std::string file = formatted("storymovie/pic_ny_%d.png", n);
    Sprite* piece = ScreenArt::file(file);
    piece->setScale(3);
    piece->setPosition(Vec2(0.5f * visible.width, 0.9f * visible.height));
    piece->setOpacity(0);
    // Above the earlier pieces, whose order reaches n + 8 at most.
    addChild(piece, n + 10);
    piece->runAction(Sequence::create(DelayTime::create(0.5f),
                                      CallFunc::create([this] { m_gameManager->getGameAudio()->playEffect(21); }),
                                      Spawn::create(ScaleTo::create(0.5f, 1), FadeIn::create(0.5f),
                                                    MoveTo::create(0.5f, origin + piecePoints[n - 1])),
                                      DelayTime::create(3.0f), CallFunc::create([this] { closeMovie(); })));
}

void storyMovie::initFr(int id) {
    int companion = companionOf(id);
    if (companion == 0)
        return;
    Size visible = Director::getInstance()->getVisibleSize();
    Vec2 origin = VeyClass::shared()->getOriginPoint();
    // A companion already owned keeps its record.
    m_player->newTeammateWithId(std::to_string(companion));

    PlayerSprite* body = PlayerSprite::newWithIDAgeEmoteNictation(companion, 0, true);
    body->setAnchorPoint(Vec2(0.5f, 0));
    body->setPosition(Vec2(-visible.width, 0));
    addChild(body, 3);
    body->runAction(Sequence::create(EaseExponentialOut::create(MoveTo::create(0.4f, Vec2(240, 0))),
                                     MoveBy::create(2.6f, Vec2(80, 0)),
                                     MoveTo::create(0.4f, Vec2(2 * visible.width, 0))));

    const std::string file = formatted("companion/arttrait_dn_%d.png", companion);
    ProgressTimer* banner = ProgressTimer::create(ScreenArt::file(VeyClass::LocalLanguages(file)));
    // With this midpoint and change rate the banner has its full width at once and is revealed
    // from the top edge downwards.
    banner->setType(ProgressTimer::Type::BAR);
    banner->setMidpoint(Vec2(0.5f, 1));
    banner->setBarChangeRate(Vec2(0, 1));
    banner->setPercentage(0);
    banner->setPosition(origin + Vec2(540, 788));
    addChild(banner, 4);
    banner->runAction(Sequence::create(DelayTime::create(0.1f), ProgressTo::create(0.9f, 100), DelayTime::create(2.0f),
                                       CallFunc::create([this] { closeMovie(); })));

    Sprite* stamp = ScreenArt::file("storymovie/mark_join.png");
    stamp->setPosition(Vec2(visible.width / 2, visible.height / 2));
    stamp->setOpacity(0);
    stamp->setScale(2);
    addChild(stamp, 4);
    // The stamp lands after 0.9 + 0.5 = 1.4 seconds, and its sound follows the landing.
    stamp->runAction(Sequence::create(
        DelayTime::create(0.9f),
        Spawn::create(ScaleTo::create(0.5f, 1), FadeIn::create(0.5f), MoveTo::create(0.5f, origin + Vec2(440, 222))),
        CallFunc::create([this] { m_gameManager->getGameAudio()->playEffect(4); })));
}

// Movie 19 goes by the name of the event, the other timelines by its frame index in the table. The
// scan doesn't stop at a match, so several rows for one frame all sound.
void storyMovie::onFrameEvent(Frame* frame) {
    GameAudio* audio = m_gameManager->getGameAudio();
    if (ID == 19) {
        auto* event = dynamic_cast<EventFrame*>(frame);
        if (event && event->getEvent() == "playeffect") {
            audio->playEffect(12);
            audio->playEffect(47);
        }
        return;
    }
    for (const FrameSound& sound : frameSounds) {
        if (sound.movie != ID || sound.frame != frame->getFrameIndex())
            continue;
        if (sound.music)
            audio->playMusci(sound.number);
        else
            audio->playEffect(sound.number);
    }
}

void storyMovie::closeMovie() {
    coverLayer->runAction(Sequence::create(FadeIn::create(0.3f), CallFunc::create([this] { finish(); })));
}

void storyMovie::finish() {
    // A second call must not send the event again, or the waiting section would be told twice that
    // its step is over.
    if (finished_)
        return;
    finished_ = true;
    // Listeners run inside the dispatch and may drop the layer, and the removal gives up the
    // parent's reference; the guard keeps the object alive until this method returns.
    RefGuard<storyMovie> self(this);
    getEventDispatcher()->dispatchCustomEvent("attackOver");
    removeFromParentAndCleanup(true);
}
