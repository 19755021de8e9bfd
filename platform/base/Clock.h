#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qoru {

// The device clock in whole seconds since the epoch. Every part of the game reads time through here,
// so a test can set it.
int64_t deviceTime();

// Fixes the device clock at a value (tests); advanceDeviceTime moves a fixed clock on.
void setDeviceTime(int64_t seconds);
void advanceDeviceTime(int64_t seconds);
// Back to the real clock.
void useRealDeviceTime();
bool isDeviceTimeFixed();

// Offset of local time from UTC in seconds at a moment; tests may fix it with setTimeZoneOffset.
int64_t localTimeOffset(int64_t seconds);
void setTimeZoneOffset(int64_t offsetSeconds);
// A zone of the system's zone data by name ("Europe/Berlin"), with its daylight-saving changes, used in
// place of the process's own zone; false, with a log line, for a name that is not a zone there.
bool setTimeZoneByName(const std::string& name);
void useSystemTimeZone();

} // namespace qoru
