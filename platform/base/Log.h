#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qoru {

// The engine's printf-style log. Lines go to standard error unless a sink is set.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(const std::string& line)>;
// Replaces the sink; an empty sink restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Collects every line logged while it lives; tests read what the code reported.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& fragment) const;
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace qoru

// A failed precondition at an API's edge logs one line and returns a usable value; the game never throws.
#define QORU_FAIL_IF(condition, result, ...) \
    do {                                     \
        if (condition) {                     \
            ::qoru::log(__VA_ARGS__);        \
            return result;                   \
        }                                    \
    } while (false)

#define QORU_FAIL_IF_VOID(condition, ...) \
    do {                                  \
        if (condition) {                  \
            ::qoru::log(__VA_ARGS__);     \
            return;                       \
        }                                 \
    } while (false)
