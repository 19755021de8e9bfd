/*
 * Answers what time it is and how far local time lies from UTC, from real sources or from values
 * set to override them. A fixed clock replaces the system clock; for the offset, a fixed value
 * comes first, then a named zone loaded from the system's zone data, then the process's own zone.
 * Loading a zone checks the name, reads the file and parses it completely before the shared state
 * changes. The fixed values are atomics, while the named zone is guarded by a mutex.
 */
#include "platform/base/Clock.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/Log.h"

namespace qoru {

namespace {
std::atomic<bool> fixedClock{false};
std::atomic<int64_t> fixedSeconds{0};
std::atomic<bool> fixedZone{false};
std::atomic<int64_t> fixedOffset{0};

const char* const zoneFolder = "/usr/share/zoneinfo";

// A named zone: the moments its offset changes, and the offset from each. Before the first change the
// zone keeps its first standard offset; after the last, the last one.
struct NamedZone {
    // Sorted ascending, because the lookup is a binary search; offsets has the same length and
    // matches it index by index.
    std::vector<int64_t> changes;
    std::vector<int64_t> offsets;
    int64_t initialOffset = 0;
};

std::mutex zoneMutex;
std::optional<NamedZone> namedZone;

// Reads a big-endian two's complement number. Four-byte values pass through int32_t to extend the
// sign: FF FF F1 F0 becomes -3600, not 4294963696. The caller makes sure that at + width lies
// within bytes.
int64_t readSigned(const std::string& bytes, size_t at, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    if (width == 4)
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<int64_t>(value);
}

// The zone-data file format: a header of counts, then the transition times, the index of the local
// time type each one starts, and the types (offset, daylight flag, abbreviation index). Files of version
// 2 and later repeat the data with 64-bit times after the first block; those are read when present.
std::optional<NamedZone> parseZoneFile(const std::string& bytes) {
    const size_t headerSize = 44;
    // The six four-byte counts start 20 bytes into a header, so they end exactly at its 44 bytes.
    auto counts = [&](size_t at, size_t index) {
        return static_cast<size_t>(readSigned(bytes, at + 20 + 4 * index, 4));
    };
    // Guarantees a whole first header, so the version byte and the counts below can be read.
    if (bytes.size() < headerSize || bytes.compare(0, 4, "TZif") != 0)
        return std::nullopt;
    size_t at = 0;
    size_t timeWidth = 4;
    auto blockSize = [&](size_t header, size_t width) {
        size_t utCount = counts(header, 0), stdCount = counts(header, 1), leapCount = counts(header, 2);
        size_t timeCount = counts(header, 3), typeCount = counts(header, 4), charCount = counts(header, 5);
        // With 8-byte times, 2 transitions, 2 types, 8 name characters and nothing else: 16 + 2 +
        // 12 + 8 = 38 bytes.
        return timeCount * width + timeCount + typeCount * 6 + charCount + leapCount * (width + 4) + stdCount + utCount;
    };
    if (bytes[4] >= '2') {
        size_t second = headerSize + blockSize(0, 4);
        if (second + headerSize > bytes.size() || bytes.compare(second, 4, "TZif") != 0)
            return std::nullopt;
        at = second;
        timeWidth = 8;
    }
    size_t timeCount = counts(at, 3), typeCount = counts(at, 4);
    // These checks come before the tables are read: type 0 must exist, and the whole block must
    // fit in the bytes. A type index is one byte, so more than 256 types could not be addressed.
    if (typeCount == 0 || typeCount > 256 || timeCount > 100000 ||
        at + headerSize + blockSize(at, timeWidth) > bytes.size())
        return std::nullopt;
    size_t times = at + headerSize;
    size_t indices = times + timeCount * timeWidth;
    size_t types = indices + timeCount;
    auto typeOffset = [&](size_t type) { return readSigned(bytes, types + type * 6, 4); };
    NamedZone zone;
    zone.initialOffset = typeOffset(0);
    // The first type whose daylight flag is 0 gives the offset before the first change; type 0
    // stands in if every type is daylight time.
    for (size_t type = 0; type < typeCount; ++type)
        if (bytes[types + type * 6 + 4] == 0) {
            zone.initialOffset = typeOffset(type);
            break;
        }
    for (size_t i = 0; i < timeCount; ++i) {
        auto type = static_cast<unsigned char>(bytes[indices + i]);
        if (type >= typeCount)
            return std::nullopt;
        zone.changes.push_back(readSigned(bytes, times + i * timeWidth, timeWidth));
        zone.offsets.push_back(typeOffset(type));
    }
    return zone;
}

// Zone names are words of letters, digits, '_', '-' and '+' joined by '/', so a name never reaches a
// file outside the zone data.
bool isZoneName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/')
        return false;
    char before = '/';
    for (char c : name) {
        bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '+';
        if (!word && c != '/')
            return false;
        // Starting before at '/' treats the start of the name like the position after a slash.
        // Empty parts such as "Etc//UTC" are refused, and ".." fails above because a dot is not a
        // word character.
        if (c == '/' && before == '/')
            return false;
        before = c;
    }
    return true;
}

} // namespace

int64_t deviceTime() {
    if (fixedClock)
        return fixedSeconds;
    return static_cast<int64_t>(std::time(nullptr));
}

void setDeviceTime(int64_t seconds) {
    // The value is stored before the flag, so a reader that sees the flag set also finds the
    // value.
    fixedSeconds = seconds;
    fixedClock = true;
}

void advanceDeviceTime(int64_t seconds) {
    // A running clock is first frozen at the present: at 1000, advancing by 60 leaves it fixed at
    // 1060.
    if (!fixedClock)
        setDeviceTime(deviceTime());
    fixedSeconds += seconds;
}

void useRealDeviceTime() { fixedClock = false; }

bool isDeviceTimeFixed() { return fixedClock; }

int64_t localTimeOffset(int64_t seconds) {
    if (fixedZone)
        return fixedOffset;
    {
        std::lock_guard<std::mutex> lock(zoneMutex);
        if (namedZone) {
            const std::vector<int64_t>& changes = namedZone->changes;
            // Finds the first change after the moment; the one before it applies. With changes at
            // 100 and 200, 99 gets the initial offset, 100 gets offsets[0] and 200 gets
            // offsets[1].
            auto after = std::upper_bound(changes.begin(), changes.end(), seconds);
            if (after == changes.begin())
                return namedZone->initialOffset;
            return namedZone->offsets[static_cast<size_t>(std::distance(changes.begin(), after) - 1)];
        }
    }
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

void setTimeZoneOffset(int64_t offsetSeconds) {
    fixedOffset = offsetSeconds;
    fixedZone = true;
}

bool setTimeZoneByName(const std::string& name) {
    QORU_FAIL_IF(!isZoneName(name), false, "clock: \"%s\" is not a time zone name; the zone stays as it was",
                 name.c_str());
    std::string path = std::string(zoneFolder) + "/" + name;
    std::error_code error;
    // A folder such as "Europe" passes the name check but is not a regular file. The error_code
    // overload reports failure as false instead of throwing.
    QORU_FAIL_IF(!std::filesystem::is_regular_file(path, error), false,
                 "clock: no time zone %s in %s; the zone stays as it was", name.c_str(), zoneFolder);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<NamedZone> zone = parseZoneFile(bytes);
    QORU_FAIL_IF(!zone, false, "clock: %s is not zone data; the zone stays as it was", path.c_str());
    std::lock_guard<std::mutex> lock(zoneMutex);
    namedZone = std::move(zone);
    // A fixed offset would otherwise keep hiding the zone just loaded.
    fixedZone = false;
    return true;
}

void useSystemTimeZone() {
    fixedZone = false;
    std::lock_guard<std::mutex> lock(zoneMutex);
    namedZone.reset();
}

} // namespace qoru
