#include "platform/base/Clock.h"

#include <atomic>
#include <ctime>

namespace qoru {

namespace {
std::atomic<bool> fixedClock{false};
std::atomic<int64_t> fixedSeconds{0};
std::atomic<bool> fixedZone{false};
std::atomic<int64_t> fixedOffset{0};
} // namespace

int64_t deviceTime() {
    if (fixedClock)
        return fixedSeconds;
    return static_cast<int64_t>(std::time(nullptr));
}

void setDeviceTime(int64_t seconds) {
    fixedSeconds = seconds;
    fixedClock = true;
}

void advanceDeviceTime(int64_t seconds) {
    if (!fixedClock)
        setDeviceTime(deviceTime());
    fixedSeconds += seconds;
}

void useRealDeviceTime() { fixedClock = false; }

int64_t localTimeOffset(int64_t seconds) {
    if (fixedZone)
        return fixedOffset;
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

void setTimeZoneOffset(int64_t offsetSeconds) {
    fixedOffset = offsetSeconds;
    fixedZone = true;
}

void useSystemTimeZone() { fixedZone = false; }

} // namespace qoru
