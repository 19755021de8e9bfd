#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"

namespace qoru {
class Frame;
class LayerColor;
} // namespace qoru

// A short show between the steps of a section, chosen by its number: 1 to 8 put a picture together piece by
// piece, 9 to 17, 26 and 27 bring a companion into the party, 18 to 25 play an editor timeline. Each ends by
// posting "attackOver" once and removing itself; no tap shortens it. A number without a show ends at the
// next frame the same way, so the section goes on.
class storyMovie : public ELayer, public gameObject {
public:
    // Autoreleased; null when the layer cannot initialise.
    static storyMovie* creatWithID(int id);

    bool init() override;
    // The second stage of picture-piece movie n.
    void initYU(int n);
    // The second stage of companion-join movie id. Modifies: "teammatesMap" (not saved).
    void initFr(int id);
    void onFrameEvent(qoru::Frame* frame);

    virtual int getID() const { return ID; }
    virtual void setID(int value) { ID = value; }

    // The companion a join movie brings, 0 for other numbers.
    static int companionOf(int movie);
    static bool isPieceMovie(int movie) { return movie >= 1 && movie <= 8; }
    static bool isTimelineMovie(int movie) { return movie >= 18 && movie <= 25; }

    qoru::LayerColor* coverLayer = nullptr;
    std::vector<qoru::Vec2> piecePoints;

protected:
    storyMovie() = default;

    // The cover closes, then the movie ends.
    void closeMovie();
    // Posts "attackOver" and removes the movie, once.
    void finish();

    int ID = 0;
    bool finished_ = false;
};
