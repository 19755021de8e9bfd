/*
 * Formats log lines and passes them to one replaceable sink under a mutex.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

#include "platform/base/Format.h"

namespace qoru {

namespace {

std::mutex sinkMutex;
LogSink& sink() {
    static LogSink current;
    return current;
}

} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = vformatted(format, args);
    va_end(args);

    // The lock is held while the sink runs, so a sink must not call log() or setLogSink() itself.
    std::lock_guard lock(sinkMutex);
    if (sink())
        sink()(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

LogSink setLogSink(LogSink next) {
    std::lock_guard lock(sinkMutex);
    LogSink previous = std::move(sink());
    sink() = std::move(next);
    return previous;
}

LogCapture::LogCapture() {
    // The sink keeps a pointer to this object, so the capture must stay at one address.
    previous_ = setLogSink([this](const std::string& line) { lines_.push_back(line); });
}

// Captures must end in reverse order of creation, so each puts back the sink it replaced.
LogCapture::~LogCapture() { setLogSink(std::move(previous_)); }

bool LogCapture::contains(const std::string& fragment) const {
    for (const std::string& line : lines_)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

} // namespace qoru
