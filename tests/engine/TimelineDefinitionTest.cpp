/*
 * Checks parseTimelineDefinition from JSON text to the finished definition: the node tree, the
 * key-frame tracks with their interpolation, the events, and the reasons given for refused input.
 * A result holds a definition or, on refusal, an error text, which is why the tests print the
 * error when the definition is missing. The last test reads movie files from the source tree in
 * place of literals.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/engine/TimelineDefinition.h"

using namespace qoru;

TEST(TimelineDefinition, ReadsTreeKeyFramesAndEventsInFrameOrder) {
    TimelineParseResult result = parseTimelineDefinition(R"({
        "duration": 120,
        "node": {"name": "root", "size": [640, 960], "children": [
            {"name": "bg", "sprite": "bg/a.png", "position": [10, 20], "anchor": [0, 1], "scale": 2,
             "rotation": 45, "opacity": 128, "color": [255, 0, 0], "visible": false, "z": 3, "tag": 7,
             "flip": [true, false]},
            {"name": "shade", "fill": [0, 0, 255], "size": [10, 20]}]},
        "keyFrames": [{"node": "bg", "property": "opacity", "frames": [[60, 255], [0, 0]]}],
        "events": [{"frame": 90, "name": "late"}, {"frame": 30, "name": "early"}]
    })");
    ASSERT_TRUE(result.definition) << result.error;
    const TimelineDefinition& definition = *result.definition;
    EXPECT_EQ(definition.duration, 120);
    EXPECT_EQ(definition.root.size, Size(640, 960));
    ASSERT_EQ(definition.root.children.size(), 2u);
    // The fill is optional: a node that names none has no value, which differs from a fill that is
    // black.
    EXPECT_FALSE(definition.root.children[0].fill);
    EXPECT_EQ(definition.root.children[1].fill, Color3B::BLUE);
    const TimelineNodeDefinition& bg = definition.root.children[0];
    EXPECT_EQ(bg.sprite, "bg/a.png");
    EXPECT_EQ(bg.position, Vec2(10, 20));
    EXPECT_EQ(bg.anchor, Vec2(0, 1));
    // One "scale" number sets both axes.
    EXPECT_EQ(bg.scaleX, 2);
    EXPECT_EQ(bg.scaleY, 2);
    EXPECT_EQ(bg.opacity, 128);
    EXPECT_EQ(bg.color, Color3B::RED);
    EXPECT_FALSE(bg.visible);
    EXPECT_EQ(bg.z, 3);
    EXPECT_EQ(bg.tag, 7);
    EXPECT_TRUE(bg.flippedX);
    ASSERT_EQ(definition.tracks.size(), 1u);
    // The input lists frame 60 before 0, and the events 90 before 30. Both come out sorted by
    // frame, so front() is the earliest key.
    EXPECT_EQ(definition.tracks[0].keys.front().frame, 0);
    ASSERT_EQ(definition.events.size(), 2u);
    EXPECT_EQ(definition.events[0].name, "early");
    EXPECT_EQ(definition.events[1].frame, 90);
}

TEST(TimelineDefinition, TracksInterpolateLinearlyAndHoldVisibility) {
    TimelineParseResult result = parseTimelineDefinition(R"({"duration": 100, "keyFrames": [
        {"node": "a", "property": "opacity", "frames": [[10, 0], [20, 200]]},
        {"node": "a", "property": "visible", "frames": [[0, false], [50, true]]}]})");
    ASSERT_TRUE(result.definition) << result.error;
    const TimelineTrack& opacity = result.definition->tracks[0];
    // Outside its keys a track holds the nearest one: 0 before frame 10, 200 after frame 20. Frame
    // 15 is halfway between them, so 0 + 200 * 5 / 10 = 100.
    EXPECT_EQ(opacity.valueAt(0), 0);
    EXPECT_EQ(opacity.valueAt(15), 100);
    EXPECT_EQ(opacity.valueAt(99), 200);
    const TimelineTrack& visible = result.definition->tracks[1];
    // Visibility does not blend: a linear track would give 0.98 at frame 49, but the value stays 0
    // until the key at 50 is reached.
    EXPECT_EQ(visible.valueAt(49), 0);
    EXPECT_EQ(visible.valueAt(50), 1);
}

// Each pair is the input text and a fragment that the error must contain; the wording around the
// fragment is free to change.
class TimelineDefinitionRefusal : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(TimelineDefinitionRefusal, SaysWhy) {
    TimelineParseResult result = parseTimelineDefinition(GetParam().first);
    EXPECT_FALSE(result.definition);
    EXPECT_NE(result.error.find(GetParam().second), std::string::npos) << result.error;
}

// With a duration of 10, an event may lie on frames 0 to 10, both ends included, so 11 is the
// first one refused. A duration that is missing and one that is negative are both reported by the
// field's name.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, TimelineDefinitionRefusal,
    testing::Values(std::pair{"\x89PNG binary editor file", "not a JSON object"},
                    std::pair{R"({"node": {}})", "duration"}, std::pair{R"({"duration": -4})", "duration"},
                    std::pair{R"({"duration": 10, "events": [{"frame": 11, "name": "x"}]})", "outside 0..10"},
                    std::pair{R"({"duration": 10, "events": [{"frame": 1.5}]})", "whole number"},
                    std::pair{R"({"duration": 10, "node": {"opacity": "high"}})", "\"opacity\" is not a number"},
                    std::pair{R"({"duration": 10, "node": {"children": [{"position": [1]}]}})", "position"},
                    std::pair{R"({"duration": 10, "keyFrames": [{"node": "a", "property": "skew", "frames": []}]})",
                              "unknown key-frame property"}));

TEST(TimelineDefinition, SampleMoviesAreReadable) {
    for (const char* name : {"op.csb", "cg_1.csb", "18-new.csb", "awake.csb", "killKiling.csb", "sealKiling.csb",
                             "23.csb", "24.csb", "25.csb"}) {
        // A file that cannot be opened leaves the text empty, and the name in the failure message
        // tells which movie it was.
        std::ifstream file(std::string(QORU_SOURCE_DIR) + "/assets/yingmodonghua/" + name);
        std::stringstream text;
        text << file.rdbuf();
        TimelineParseResult result = parseTimelineDefinition(text.str());
        EXPECT_TRUE(result.definition) << name << ": " << result.error;
    }
}
