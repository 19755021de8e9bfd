/*
 * Text, time, sorting, picture and conversion helpers, with one kept value, the design-area
 * origin. The helpers build on each other: stringToPointFunc reads its numbers out of regexSearch,
 * splitToValueVector wraps splitToVector, getTodayTime and getTimestamp both rest on the device's
 * time-zone offset, and the two quickSort overloads end in one recursive partition. A picture
 * helper reports failure by null or false, which the caller has to test before using the result.
 */
#include "core/VeyClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <regex.h>

#include "bridge/Plovex_android.h"
#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Utf8.h"

using namespace qoru;

namespace {

// Sorts a[low..high], both ends included, around a randomly chosen pivot. With 3, 1, 2 and pivot
// 2, the 1 is swapped to the front, then the pivot goes behind it, giving 1, 2, 3. A range of one
// element or none leaves the loop at once.
void sortRange(std::vector<int>& a, int low, int high) {
    while (low < high) {
        int pivotAt = low + Random::shared().below(high - low + 1);
        // The pivot waits at the end, outside the scan, so its value cannot be moved by the swaps
        // below.
        std::swap(a[pivotAt], a[high]);
        int pivot = a[high];
        int front = low;
        // Before each step a[low..front-1] holds values up to the pivot and a[front..i-1] holds
        // larger ones.
        for (int i = low; i < high; ++i) {
            if (a[i] <= pivot)
                std::swap(a[i], a[front++]);
        }
        // The pivot now stands at its final index, which is why both remaining ranges leave out
        // front.
        std::swap(a[front], a[high]);
        // The left part is sorted by recursion, the right part by the next turn of the loop.
        sortRange(a, low, front - 1);
        low = front + 1;
    }
}

// Local calendar fields of a time, through the device's time-zone offset.
std::tm localFields(int64_t seconds) {
    // The offset is added first so that the UTC conversion below yields local fields; gmtime_r
    // fills the caller's struct instead of a shared buffer.
    time_t shifted = static_cast<time_t>(seconds + localTimeOffset(seconds));
    std::tm fields{};
    gmtime_r(&shifted, &fields);
    return fields;
}

} // namespace

// Created on the first call and kept for the life of the process, so the pointer may be held.
VeyClass* VeyClass::shared() {
    static VeyClass* instance = new VeyClass();
    return instance;
}

Vec2 VeyClass::getOriginPoint() {
    // (-1, -1) marks an origin not yet worked out. A computed one has a zero in x or y, so it
    // cannot be taken for the mark. A visible area of 640x1136 gives (0, 88), one of 720x960 gives
    // (40, 0).
    if (origin_.x == -1 && origin_.y == -1) {
        Size visible = Director::getInstance()->getVisibleSize();
        // Under a fixed width the visible width is worked out in floats and may miss 640 by a hair.
        if (std::fabs(visible.width - 640) < 0.5f)
            origin_ = Vec2(0, (visible.height - 960) * 0.5f);
        else
            origin_ = Vec2((visible.width - 640) * 0.5f, 0);
    }
    return origin_;
}

std::string VeyClass::LocalLanguages(const std::string& name) { return "zh-cn/" + name; }

std::string VeyClass::LocalCSVPath(const std::string& name) { return "zh-tw/" + name; }

// Changes the caller's string in place and returns a copy of it.
std::string VeyClass::replace(std::string& text, const std::string& search, const std::string& replacement) {
    if (search.empty())
        return text;
    size_t at = text.find(search);
    while (at != std::string::npos) {
        text.replace(at, search.size(), replacement);
        // Searching on behind the inserted text keeps a replacement that contains the search text
        // from being replaced again: "a" to "aa" turns "aba" into "aabaa" and ends.
        at = text.find(search, at + replacement.size());
    }
    return text;
}

std::vector<std::string> VeyClass::splitToVector(std::string text, std::string separator) {
    if (separator.empty())
        return {text};
    std::vector<std::string> pieces;
    // The added separator closes the last piece, so the tail needs no case of its own: "a,,b"
    // becomes "a,,b," and yields "a", "" and "b". An empty text yields one empty piece.
    text += separator;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find(separator, at);
        pieces.push_back(text.substr(at, next - at));
        at = next + separator.size();
    }
    return pieces;
}

ValueVector VeyClass::splitToValueVector(std::string text, std::string separator) {
    ValueVector values;
    for (std::string& piece : splitToVector(std::move(text), std::move(separator)))
        values.push_back(Value(std::move(piece)));
    return values;
}

bool VeyClass::containsValueVector(const ValueVector& list, const Value& value) {
    // The wanted text is formed once, before the scan, as it is the same for each element.
    std::string wanted = value.asString();
    for (const Value& element : list) {
        if (element.asString() == wanted)
            return true;
    }
    return false;
}

bool VeyClass::isContainsKeyforMap(const ValueMap& map, const std::string& key) { return map.count(key) > 0; }

bool VeyClass::contains(const std::vector<std::string>& list, const std::string& text) {
    for (const std::string& element : list) {
        if (element == text)
            return true;
    }
    return false;
}

std::vector<std::string> VeyClass::regexSearch(const std::string& text, const std::string& pattern) {
    regex_t expression;
    if (regcomp(&expression, pattern.c_str(), REG_EXTENDED) != 0)
        return {};
    // Ten places: the whole match at index 0 and up to nine groups behind it.
    regmatch_t matches[10];
    std::vector<std::string> pieces;
    if (regexec(&expression, text.c_str(), 10, matches, 0) == 0) {
        // A group that took no part in the match still has its place, so that later groups keep their index.
        size_t groups = std::min<size_t>(expression.re_nsub, 9);
        for (size_t n = 0; n <= groups; ++n) {
            const regmatch_t& match = matches[n];
            if (match.rm_so < 0)
                pieces.emplace_back();
            else
                pieces.push_back(
                    text.substr(static_cast<size_t>(match.rm_so), static_cast<size_t>(match.rm_eo - match.rm_so)));
        }
    }
    // Reached with or without a match, since a compiled expression owns memory; one that failed to
    // compile has returned earlier.
    regfree(&expression);
    return pieces;
}

Vec2 VeyClass::stringToPointFunc(const std::string& text) {
    // The first group is greedy and takes all up to the last comma: "{1,2,3}" gives "1,2" and "3",
    // and strtof stops at the comma in "1,2", so the point is (1, 3).
    std::vector<std::string> groups = regexSearch(text, "\\{(.*),(.*)\\}");
    if (groups.size() < 3)
        return Vec2(0, 0);
    return Vec2(std::strtof(groups[1].c_str(), nullptr), std::strtof(groups[2].c_str(), nullptr));
}

// %g keeps six significant digits, so 1234567 is written as 1.23457e+06 and reads back rounded.
std::string VeyClass::PointToStringFunc(const Vec2& point) { return formatted("{%g,%g}", point.x, point.y); }

std::string VeyClass::IntToString(int value) { return std::to_string(value); }

int64_t VeyClass::getNowTime() { return deviceTime(); }

int64_t VeyClass::getTodayTime() {
    int64_t now = getNowTime();
    int64_t offset = localTimeOffset(now);
    int64_t local = now + offset;
    // The double remainder stays in 0..86399 even for a negative local time: -1 gives 86399 and so
    // midnight -86400. With now 100000 and offset 28800, local is 128800, its midnight 86400, and
    // the result 57600.
    int64_t localMidnight = local - ((local % 86400) + 86400) % 86400;
    int64_t midnight = localMidnight - offset;
    // Across a change of the offset during the day, midnight lies under the other offset.
    int64_t offsetThen = localTimeOffset(midnight);
    // If the offset went from 3600 to 7200 at 02:00, the first result is 23:00 of the day before;
    // subtracting 3600 instead moves it to 00:00.
    if (offsetThen != offset)
        midnight = localMidnight - offsetThen;
    return midnight;
}

std::string VeyClass::getTimestamp(int64_t seconds) {
    std::tm fields = localFields(seconds);
    // tm_year counts from 1900 and tm_mon from 0. Month and day are not padded with zeros.
    return formatted("%i年%i月%i日", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
}

void VeyClass::quickSort(std::vector<int>& list) {
    // Sorting works on a copy, and the caller's list is replaced once the order is complete.
    std::vector<int> working = list;
    if (working.size() > 1)
        sortRange(working, 0, static_cast<int>(working.size()) - 1);
    list = std::move(working);
}

void VeyClass::quickSort(ValueVector& list) {
    std::vector<int> numbers;
    numbers.reserve(list.size());
    for (const Value& value : list)
        numbers.push_back(value.asInt());
    quickSort(numbers);
    for (size_t i = 0; i < numbers.size(); ++i)
        list[i] = Value(numbers[i]);
}

void VeyClass::setDisplayFrame(Sprite* sprite, const std::string& file) {
    QORU_FAIL_IF_VOID(!sprite, "VeyClass: setDisplayFrame of %s without a sprite", file.c_str());
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture)
        return; // the cache has said why
    // The frame spans the full content size from (0, 0). When loading fails the sprite keeps the
    // frame it had.
    Size size = texture->getContentSize();
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, size.width, size.height)));
}

Sprite* VeyClass::addSprite(const std::string& file, const Vec2& position, Node* parent, int z) {
    QORU_FAIL_IF(!parent, nullptr, "VeyClass: addSprite of %s without a parent", file.c_str());
    Sprite* sprite = Sprite::create(file);
    // A picture that fails to load leaves the parent unchanged.
    if (!sprite)
        return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

// Null when the picture cannot be loaded, as with createGraySpriteWithFrameName.
Sprite* VeyClass::createGraySprite(const std::string& file) {
    Sprite* sprite = Sprite::create(file);
    if (sprite)
        sprite->setGray(true);
    return sprite;
}

Sprite* VeyClass::createGraySpriteWithFrameName(const std::string& frameName) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frameName);
    if (sprite)
        sprite->setGray(true);
    return sprite;
}

namespace {

// The caller waits for the call-back, so it comes on the next frame whatever happened; an empty path
// says that no picture was written.
void handOnScreenshot(const std::function<void(const std::string& path)>& callback, void* target,
                      const std::string& path) {
    if (!callback)
        return;
    // Its address serves as the scheduling target when the caller names none.
    static char unnamedTarget;
    // The lambda holds copies of the callback and the path, because this function has returned by
    // the time it runs.
    Director::getInstance()->getScheduler()->schedule([callback, path](float) { callback(path); },
                                                      target ? target : &unnamedTarget, 0, 0, 0, false, "screenshot");
}

} // namespace

bool VeyClass::saveScreenshot(Sprite* sprite, std::function<void(const std::string& path)> callback, void* target) {
    bool written = false;
    const char* const fileName = "screenShot.png";
    if (!sprite) {
        log("VeyClass: saveScreenshot without a sprite");
    } else {
        Size size = sprite->getBoundingBox().size;
        RenderTexture* picture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (!picture) {
            log("VeyClass: %s not written: the sprite is %gx%g", fileName, size.width, size.height);
        } else {
            picture->begin();
            sprite->visit();
            picture->end();
            written = picture->saveToFile(fileName, true);
            if (!written)
                log("VeyClass: %s could not be written", fileName);
        }
    }
    // Both failure branches also arrive here, so the callback hears of them. The folder is put in
    // front because saveToFile was given the bare name.
    handOnScreenshot(callback, target, written ? FileUtils::getInstance()->getWritablePath() + fileName : "");
    return written;
}

bool VeyClass::screenshot(const std::string& fileName) {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    Size size = director->getVisibleSize();
    // Without a running scene there is no picture, and the result is the logged failure.
    RenderTexture* picture =
        scene ? RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height)) : nullptr;
    bool written = false;
    if (picture) {
        picture->begin();
        scene->visit();
        picture->end();
        written = picture->saveToFile(fileName, true);
    }
    log(written ? "screenshot ok" : "screenshot failed");
    return written;
}

int VeyClass::getLanguageType() { return Plovex_android().getLanguage(); }

void VeyClass::mergeDic(ValueMap& into, const ValueMap& from) {
    for (const auto& [key, value] : from) {
        // Values are summed as integers and stored as text: "3" and "4" become "7". Keys found
        // only in into stay as they are.
        int sum = addSaturated(valueAt(into, key).asInt(), value.asInt());
        into[key] = Value(IntToString(sum));
    }
}

// Takes UTF-8 in and gives one wide character per code point, which relies on the 32-bit wchar_t
// of Android.
std::wstring VeyClass::UnicodeToUTF8(const std::string& text) {
    std::wstring wide;
    for (char32_t c : decodeUtf8(text))
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

// The way back: each wide character is taken as a whole code point and encoded by itself.
std::string VeyClass::UTF8ToUnicode(const std::wstring& text) {
    std::string utf8;
    for (wchar_t c : text)
        utf8 += encodeUtf8(static_cast<char32_t>(c));
    return utf8;
}
