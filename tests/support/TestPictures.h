#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

namespace qoru {
class Sprite;
}

// Bytes of a real PNG picture of a size (a plain gray fill), written with libpng.
std::string pngBytes(int width, int height);

// Property-list text (XML) for a value: maps as dicts with sorted keys, vectors as arrays.
std::string propertyListText(const qoru::Value& value);

// The box of what a sprite's picture draws over its fill, in the sprite's own space: the pixels inside the
// picture's one-pixel edge whose colour differs from the fill just inside it (a label's ink, or anything
// drawn on a transparent picture). Empty when it draws nothing or its picture cannot be read.
qoru::Rect inkedBoxOf(const qoru::Sprite* sprite);
