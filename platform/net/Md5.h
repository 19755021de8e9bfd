#pragma once

#include <string>
#include <string_view>

namespace qoru {

// The MD5 digest (RFC 1321) of the bytes, as 32 lower-case hexadecimal digits, first byte first.
std::string md5Hex(std::string_view bytes);

} // namespace qoru
