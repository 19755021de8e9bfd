#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace qoru {

// Our description of an editor scene file: a node tree, key frames on the nodes' properties, and named
// event frames, at 60 frames a second. The file keeps the editor's name (".csb") but holds JSON:
//
// {
//   "duration": 1200,                       frames in the timeline, frame 0 to frame 1200
//   "node": {                               the root node; every field but "name" may be left out
//     "name": "root", "tag": 1,
//     "sprite": "bg/bg_100.jpg",            a picture file; "#name" for a sprite-sheet frame; or
//     "fill": [20, 16, 40],                 a rectangle of one colour, of the node's size; neither:
//     "size": [640, 960],                   a plain node of this content size
//     "position": [0, 0], "anchor": [0.5, 0.5], "scale": [1, 1], "rotation": 0,
//     "opacity": 255, "color": [255, 255, 255], "visible": true, "z": 0, "flip": [false, false],
//     "children": [ { ...nodes... } ]
//   },
//   "keyFrames": [                          tracks of one property of one node (found by name)
//     { "node": "bg", "property": "opacity", "frames": [[0, 0], [60, 255]] }
//   ],                                      properties: x, y, scaleX, scaleY, scale, rotation, opacity
//                                           (linear between key frames) and visible (held until the next)
//   "events": [ { "frame": 60, "name": "playeffect_34" } ]
// }
struct TimelineNodeDefinition {
    std::string name;
    int tag = -1;
    std::string sprite;
    std::optional<Color3B> fill;
    Size size;
    Vec2 position;
    Vec2 anchor{0.5f, 0.5f};
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
    Color3B color = Color3B::WHITE;
    bool visible = true;
    int z = 0;
    bool flippedX = false, flippedY = false;
    std::vector<TimelineNodeDefinition> children;
};

enum class TimelineProperty { X, Y, ScaleX, ScaleY, Scale, Rotation, Opacity, Visible };

struct TimelineKey {
    int frame = 0;
    float value = 0;
};

struct TimelineTrack {
    std::string node;
    TimelineProperty property = TimelineProperty::X;
    // Sorted by frame.
    std::vector<TimelineKey> keys;
    // The property's value at a frame: the first key's before it, the last key's after it.
    float valueAt(int frame) const;
};

struct TimelineEventDefinition {
    int frame = 0;
    std::string name;
};

struct TimelineDefinition {
    int duration = 0;
    TimelineNodeDefinition root;
    std::vector<TimelineTrack> tracks;
    // Sorted by frame, in file order within a frame.
    std::vector<TimelineEventDefinition> events;
};

struct TimelineParseResult {
    std::optional<TimelineDefinition> definition;
    // Why the text was refused, when it was.
    std::string error;
};

TimelineParseResult parseTimelineDefinition(const std::string& text);

} // namespace qoru
