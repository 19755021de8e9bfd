#pragma once

#include <string>

#include "platform/base/Value.h"

// Bytes of a real PNG picture of a size (a plain gray fill), written with libpng.
std::string pngBytes(int width, int height);

// Property-list text (XML) for a value: maps as dicts with sorted keys, vectors as arrays.
std::string propertyListText(const qoru::Value& value);
