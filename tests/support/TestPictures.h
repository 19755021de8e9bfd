#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"

namespace qoru {
class Label;
class Sprite;
} // namespace qoru

// Bytes of a real PNG picture of a size (a plain gray fill), written with libpng.
std::string pngBytes(int width, int height);

// Property-list text (XML) for a value: maps as dicts with sorted keys, vectors as arrays.
std::string propertyListText(const qoru::Value& value);

// The box of what a sprite's picture draws over its fill, in the sprite's own space: the pixels inside the
// picture's one-pixel edge whose colour differs from the fill just inside it (a label's ink, or anything
// drawn on a transparent picture). Empty when it draws nothing or its picture cannot be read.
qoru::Rect inkedBoxOf(const qoru::Sprite* sprite);

// How well a label reads on the sprite under it: the contrast ratio (WCAG 2) of the label's colour, its text
// colour tinted by its node colour, to the sprite's picture under the label's middle. 0 when the picture
// cannot be read or the middle lies off it.
double contrastOn(const qoru::Label* label, const qoru::Sprite* ground);
