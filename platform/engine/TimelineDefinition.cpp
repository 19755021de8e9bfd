/*
 * Turns the JSON text of a timeline into a TimelineDefinition and works out a track's value at a
 * given frame. parseTimelineDefinition reads the duration first, because key frames and events are
 * checked against it, then the node tree, the tracks and the events. Reader checks the fields and
 * keeps the error text; the first failure ends the parse with a message and no definition. Keys
 * and events are sorted by frame before they are stored, and valueAt depends on that order.
 */
#include "platform/engine/TimelineDefinition.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace qoru {

namespace {

using Json = nlohmann::json;

// Field readers that never throw: a missing field keeps the default, a field of the wrong type is an error.
struct Reader {
    std::string error;

    // Keeps the first message only and returns false, so a reader can report and leave in one
    // statement.
    bool fail(const std::string& message) {
        if (error.empty())
            error = message;
        return false;
    }

    // `out` must hold the default on entry, since a missing field returns true without touching
    // it.
    template <class T> bool number(const Json& object, const char* key, T& out) {
        auto found = object.find(key);
        if (found == object.end())
            return true;
        if (!found->is_number())
            return fail(std::string("\"") + key + "\" is not a number");
        double value = found->template get<double>();
        // Converting a double that the integer type cannot hold is undefined, so the value is
        // limited first: 5e12 becomes 1000000000. The cast then drops any fraction, so 2.9 is read
        // as 2.
        if constexpr (std::is_integral_v<T>)
            value = std::clamp(value, -1e9, 1e9);
        out = static_cast<T>(value);
        return true;
    }

    bool boolean(const Json& object, const char* key, bool& out) {
        auto found = object.find(key);
        if (found == object.end())
            return true;
        if (!found->is_boolean())
            return fail(std::string("\"") + key + "\" is not true or false");
        out = found->get<bool>();
        return true;
    }

    bool text(const Json& object, const char* key, std::string& out) {
        auto found = object.find(key);
        if (found == object.end())
            return true;
        if (!found->is_string())
            return fail(std::string("\"") + key + "\" is not a text");
        out = found->get<std::string>();
        return true;
    }

    // A list of `count` numbers, as [x, y] or [r, g, b]; a single number stands for all of them.
    bool numbers(const Json& object, const char* key, float* out, size_t count) {
        // `out` comes in filled with the defaults and needs room for `count` floats. A list with a
        // bad entry may leave it partly overwritten, so callers must not use it after a false
        // return.
        auto found = object.find(key);
        if (found == object.end())
            return true;
        if (found->is_number()) {
            std::fill(out, out + count, found->get<float>());
            return true;
        }
        if (!found->is_array() || found->size() != count)
            return fail(std::string("\"") + key + "\" is not a list of " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i) {
            if (!(*found)[i].is_number())
                return fail(std::string("\"") + key + "\" is not a list of " + std::to_string(count) + " numbers");
            out[i] = (*found)[i].get<float>();
        }
        return true;
    }

    // Fills `out` from one object and calls itself for each child. After a failure `out` is half
    // filled, which does no harm because the caller drops the whole definition.
    bool node(const Json& object, TimelineNodeDefinition& out, int depth) {
        if (!object.is_object())
            return fail("a node is not an object");
        // The root is depth 0, so 65 levels pass. The limit keeps a deeply nested file from
        // exhausting the call stack.
        if (depth > 64)
            return fail("nodes nested too deep");
        float pair[2];
        float triple[3];
        // The && chain stops at the first bad field, and the error text names that field.
        bool ok = text(object, "name", out.name) && number(object, "tag", out.tag) &&
                  text(object, "sprite", out.sprite) && number(object, "rotation", out.rotation) &&
                  number(object, "opacity", out.opacity) && boolean(object, "visible", out.visible) &&
                  number(object, "z", out.z);
        if (!ok)
            return false;
        // The current values go into the buffer first, so a missing field writes back the default
        // unchanged. Position, anchor, scale and color follow the same pattern.
        pair[0] = out.size.width, pair[1] = out.size.height;
        if (!numbers(object, "size", pair, 2))
            return false;
        out.size = Size(pair[0], pair[1]);
        pair[0] = out.position.x, pair[1] = out.position.y;
        if (!numbers(object, "position", pair, 2))
            return false;
        out.position = Vec2(pair[0], pair[1]);
        pair[0] = out.anchor.x, pair[1] = out.anchor.y;
        if (!numbers(object, "anchor", pair, 2))
            return false;
        out.anchor = Vec2(pair[0], pair[1]);
        pair[0] = out.scaleX, pair[1] = out.scaleY;
        if (!numbers(object, "scale", pair, 2))
            return false;
        out.scaleX = pair[0], out.scaleY = pair[1];
        triple[0] = out.color.r, triple[1] = out.color.g, triple[2] = out.color.b;
        if (!numbers(object, "color", triple, 3))
            return false;
        // Clamping comes before the cast because a float outside the range of uint8_t has no
        // defined conversion: 300 becomes 255, -5 becomes 0 and 127.9 becomes 127.
        auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); };
        out.color = Color3B(channel(triple[0]), channel(triple[1]), channel(triple[2]));
        // `fill` is set only when the key is present, so an empty optional still tells a node
        // without a fill from one filled with any colour. A single number gives a grey: 40 becomes
        // (40, 40, 40).
        if (object.contains("fill")) {
            triple[0] = triple[1] = triple[2] = 255;
            if (!numbers(object, "fill", triple, 3))
                return false;
            out.fill = Color3B(channel(triple[0]), channel(triple[1]), channel(triple[2]));
        }
        out.opacity = std::clamp(out.opacity, 0, 255);
        auto flip = object.find("flip");
        if (flip != object.end()) {
            if (!flip->is_array() || flip->size() != 2 || !(*flip)[0].is_boolean() || !(*flip)[1].is_boolean())
                return fail("\"flip\" is not a list of two truth values");
            out.flippedX = (*flip)[0].get<bool>();
            out.flippedY = (*flip)[1].get<bool>();
        }
        auto children = object.find("children");
        if (children == object.end())
            return true;
        if (!children->is_array())
            return fail("\"children\" is not a list");
        for (const Json& child : *children) {
            // The child is added first and then parsed in place. The reference from back() stays
            // valid during the recursion, which only adds to the child's own list, not to this
            // one.
            out.children.emplace_back();
            if (!node(child, out.children.back(), depth + 1))
                return false;
        }
        return true;
    }

    // Both ends count: with a duration of 1200, frames 0 and 1200 pass and 1201 is refused. A
    // value written as 60.0 is a floating-point number in JSON terms and is refused too.
    bool frameIndex(const Json& value, int duration, int& out) {
        if (!value.is_number_integer())
            return fail("a frame is not a whole number");
        // Read as long long so that the range check comes before the narrowing to int; 3000000000
        // is refused rather than wrapped.
        long long frame = value.get<long long>();
        if (frame < 0 || frame > duration)
            return fail("frame " + std::to_string(frame) + " lies outside 0.." + std::to_string(duration));
        out = static_cast<int>(frame);
        return true;
    }
};

// Names match exactly, case included. A track that leaves out its property matches no entry and is
// refused as well.
std::optional<TimelineProperty> propertyNamed(const std::string& name) {
    static const std::pair<const char*, TimelineProperty> names[] = {
        {"x", TimelineProperty::X},
        {"y", TimelineProperty::Y},
        {"scaleX", TimelineProperty::ScaleX},
        {"scaleY", TimelineProperty::ScaleY},
        {"scale", TimelineProperty::Scale},
        {"rotation", TimelineProperty::Rotation},
        {"opacity", TimelineProperty::Opacity},
        {"visible", TimelineProperty::Visible},
    };
    for (const auto& [text, property] : names)
        if (name == text)
            return property;
    return std::nullopt;
}

} // namespace

// Expects keys sorted by frame. With keys [0, 0] and [60, 255], frame 15 has progress 0.25 and
// gives 63.75. A track without keys gives 0.
float TimelineTrack::valueAt(int frame) const {
    if (keys.empty())
        return 0;
    if (frame <= keys.front().frame)
        return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const TimelineKey& before = keys[i - 1];
        const TimelineKey& after = keys[i];
        // Passing every key at or before the frame leaves before.frame <= frame < after.frame, so
        // the division below never has a zero divisor, even when two keys share a frame. Between
        // such keys the value jumps: it runs towards the first and goes on from the last.
        if (frame >= after.frame)
            continue;
        // Visibility is not blended: with 1 at frame 0 and 0 at frame 60, frame 59 still gives 1.
        if (property == TimelineProperty::Visible)
            return before.value;
        float progress = static_cast<float>(frame - before.frame) / static_cast<float>(after.frame - before.frame);
        return before.value + (after.value - before.value) * progress;
    }
    return keys.back().value;
}

TimelineParseResult parseTimelineDefinition(const std::string& text) {
    TimelineParseResult result;
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw.
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    Reader reader;
    TimelineDefinition definition;
    auto duration = document.find("duration");
    // The type check must come before get, which throws on a value that is not a number. The limit
    // is tested as long long, so the later conversion to int cannot overflow. It also keeps frame
    // differences below 2^24, where valueAt's conversion to float is exact.
    if (duration == document.end() || !duration->is_number_integer() || duration->get<long long>() < 0 ||
        duration->get<long long>() > 10'000'000) {
        result.error = "\"duration\" is not a whole number of frames";
        return result;
    }
    definition.duration = duration->get<int>();
    auto root = document.find("node");
    // A file without a node is accepted and keeps a root with default fields.
    if (root != document.end() && !reader.node(*root, definition.root, 0)) {
        result.error = reader.error;
        return result;
    }
    auto tracks = document.find("keyFrames");
    if (tracks != document.end()) {
        if (!tracks->is_array()) {
            result.error = "\"keyFrames\" is not a list";
            return result;
        }
        for (const Json& entry : *tracks) {
            TimelineTrack track;
            std::string property;
            if (!entry.is_object() || !reader.text(entry, "node", track.node) ||
                !reader.text(entry, "property", property)) {
                // An empty reader error means that the entry itself was not an object, since a
                // field failure would have left a message.
                result.error = reader.error.empty() ? "a key-frame track is not an object" : reader.error;
                return result;
            }
            std::optional<TimelineProperty> known = propertyNamed(property);
            if (!known) {
                result.error = "unknown key-frame property \"" + property + "\"";
                return result;
            }
            track.property = *known;
            auto frames = entry.find("frames");
            if (frames == entry.end() || !frames->is_array()) {
                result.error = "a key-frame track has no \"frames\" list";
                return result;
            }
            for (const Json& key : *frames) {
                TimelineKey parsed;
                if (!key.is_array() || key.size() != 2 || !(key[1].is_number() || key[1].is_boolean())) {
                    result.error = "a key frame is not [frame, value]";
                    return result;
                }
                if (!reader.frameIndex(key[0], definition.duration, parsed.frame)) {
                    result.error = reader.error;
                    return result;
                }
                // True and false become 1 and 0, so visible tracks share the float keys of the
                // others.
                parsed.value = key[1].is_boolean() ? (key[1].get<bool>() ? 1.0f : 0.0f) : key[1].get<float>();
                track.keys.push_back(parsed);
            }
            // A stable sort keeps keys on the same frame in file order, and that order decides
            // which value valueAt jumps to.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
            definition.tracks.push_back(std::move(track));
        }
    }
    auto events = document.find("events");
    if (events != document.end()) {
        if (!events->is_array()) {
            result.error = "\"events\" is not a list";
            return result;
        }
        for (const Json& entry : *events) {
            TimelineEventDefinition event;
            // The test for "frame" must precede entry["frame"]: indexing a const JSON object with
            // a missing key is undefined.
            if (!entry.is_object() || !entry.contains("frame") ||
                !reader.frameIndex(entry["frame"], definition.duration, event.frame) ||
                !reader.text(entry, "name", event.name)) {
                result.error = reader.error.empty() ? "an event is not an object with a frame" : reader.error;
                return result;
            }
            definition.events.push_back(std::move(event));
        }
        std::stable_sort(
            definition.events.begin(), definition.events.end(),
            [](const TimelineEventDefinition& a, const TimelineEventDefinition& b) { return a.frame < b.frame; });
    }
    // The definition is set only here, after every check has passed, so its presence tells a
    // caller that the parse succeeded.
    result.definition = std::move(definition);
    return result;
}

} // namespace qoru
