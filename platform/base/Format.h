#pragma once

#include <cstdarg>
#include <string>

namespace qoru {

// printf-style text of any length: labels, frame names and log lines are all made this way.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformatted(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The text without the blanks, tabs and line ends around it.
std::string trimmed(const std::string& text);

} // namespace qoru
