#pragma once

#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace qoru {

// The first face of a font file, which FreeType reads piece by piece as it needs them. A mapping of the
// whole file would keep most of it resident, as every glyph read maps its neighbours too. Null when the
// file cannot be opened or holds no font.
FT_FaceRec_* openFontFace(FT_LibraryRec_* library, const std::string& path);

} // namespace qoru
