#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

namespace qoru {
class Node;
class Sprite;
} // namespace qoru

// The small helpers every screen uses. All are static except the origin of the design area, which is
// worked out once and kept in the one instance.
class VeyClass {
public:
    static VeyClass* shared();

    // The bottom-left corner of the centred 640x960 design area inside the visible area, worked out on
    // the first call (after launch has set the design resolution) and kept.
    qoru::Vec2 getOriginPoint();
    // Forgets the kept origin (tests).
    void forgetOriginPoint() { origin_ = qoru::Vec2(-1, -1); }

    // Asset paths: "zh-cn/" for the general data and pictures, "zh-tw/" for the CSV tables and some data.
    static std::string LocalLanguages(const std::string& name);
    static std::string LocalCSVPath(const std::string& name);

    // Replaces every occurrence, left to right, continuing behind each replacement; returns the result.
    // An empty search text changes nothing.
    static std::string replace(std::string& text, const std::string& search, const std::string& replacement);
    // n separators give n + 1 pieces, empty ones included; an empty separator gives the whole text.
    static std::vector<std::string> splitToVector(std::string text, std::string separator);
    static qoru::ValueVector splitToValueVector(std::string text, std::string separator);
    // Compares text forms, so the integer 5 and the string "5" match.
    static bool containsValueVector(const qoru::ValueVector& list, const qoru::Value& value);
    static bool isContainsKeyforMap(const qoru::ValueMap& map, const std::string& key);
    static bool contains(const std::vector<std::string>& list, const std::string& text);
    // The whole match, then every group in order (extended POSIX expression, up to 9 groups), a group
    // that took no part in the match as an empty piece; empty when nothing matches or the pattern is invalid.
    static std::vector<std::string> regexSearch(const std::string& text, const std::string& pattern);
    // "{x,y}"; with several commas x is the first number and y the last. (0, 0) when the text does not
    // have that form.
    static qoru::Vec2 stringToPointFunc(const std::string& text);
    static std::string PointToStringFunc(const qoru::Vec2& point);
    static std::string IntToString(int value);

    // The device clock in whole seconds since 1970, and the local midnight that began the current day.
    static int64_t getNowTime();
    static int64_t getTodayTime();
    // Local date of a time as "%i年%i月%i日".
    static std::string getTimestamp(int64_t seconds);

    // Ascending. The quick sort reseeds the shared random generator with the time before each partition.
    static void quickSort(std::vector<int>& list);
    // Elements read as integers and written back as integer values.
    static void quickSort(qoru::ValueVector& list);

    // Shows the whole picture file on the sprite, loading it into the texture cache when absent.
    static void setDisplayFrame(qoru::Sprite* sprite, const std::string& file);
    // A sprite of the picture at a position, added to the parent at the z order; null when no parent.
    static qoru::Sprite* addSprite(const std::string& file, const qoru::Vec2& position, qoru::Node* parent, int z);

    // A sprite of the picture or of the sprite-sheet frame, drawn as the luminance of its picture
    // (0.299 R + 0.587 G + 0.114 B) with the picture's alpha, whatever its colour and opacity.
    static qoru::Sprite* createGraySprite(const std::string& file);
    static qoru::Sprite* createGraySpriteWithFrameName(const std::string& frameName);

    // Draws the sprite, at its bounding-box size, into "screenShot.png" in the writable folder. The
    // callback runs once on the next frame (scheduled for the target under the key "screenshot") with the
    // file's full path, or with an empty path when nothing was written. True when the file was written.
    static bool saveScreenshot(qoru::Sprite* sprite, std::function<void(const std::string& path)> callback,
                               void* target);
    // The whole screen into a file of the name in the writable folder; logs "screenshot ok" or
    // "screenshot failed" and answers the same.
    static bool screenshot(const std::string& fileName);

    // The Java side's language code; -1 when the host cannot tell.
    static int getLanguageType();

    // Adds, key by key, the integer values of from to those of into, written back as decimal text.
    // Modifies: into.
    static void mergeDic(qoru::ValueMap& into, const qoru::ValueMap& from);

    // UTF-8 text as wide characters and back; a malformed byte becomes U+FFFD. The conversion is the
    // game's own, so no process-wide locale has to be switched for it.
    static std::wstring UnicodeToUTF8(const std::string& text);
    static std::string UTF8ToUnicode(const std::wstring& text);

    // Debugging aids that print nothing in the game's builds; callers may leave them in place.
    static void logIntOfArray(const std::vector<int>&) {}
    static void logStringOfArray(const std::vector<std::string>&) {}
    static void logStringOfDictionary(const qoru::ValueMap&) {}
    static void logStringOfValueMap(const qoru::ValueMap&) {}
    static void logStringOfValueVector(const qoru::ValueVector&) {}
    static void dumpMap(const qoru::ValueMap&) {}

private:
    VeyClass() = default;

    qoru::Vec2 origin_{-1, -1};
};
