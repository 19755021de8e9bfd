#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qoru {

// Form fields as POST bodies carry them ("a=1&b=two").

// Every byte but ASCII letters, digits and "-._~" becomes "%XX", so a value stays inside its field.
std::string percentEncode(std::string_view text);
// "%XX" back to its byte and "+" to a space; a broken escape is kept as it stands.
std::string percentDecode(std::string_view text);
// The fields in order, names and values decoded; a field without "=" has an empty value.
std::vector<std::pair<std::string, std::string>> parseForm(std::string_view body);

} // namespace qoru
