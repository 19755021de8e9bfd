#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/engine/Canvas.h"

namespace qoru {

class Node;

// Draws a node and its visible descendants into a canvas in software, children below z 0 first, then
// the node, then the rest, in each node's displayed colour and opacity. Sprites (with their texture rect,
// frame, flips and gray mode), colour layers, system-font and character-map labels, progress timers and
// nine-slice sprites draw; other nodes only carry their children, which a clipping scroll view shows only
// through its window. parentToCanvas maps the space of the node's parent to the canvas.
void drawNodeTree(Canvas& canvas, Node* node, const AffineTransform& parentToCanvas);

// Decoded pictures by full path, read through the file utilities (so enciphered pictures decode),
// premultiplied and held up to 12 MB of pixels: beyond that the pictures used longest ago are evicted, but
// not those the tree being drawn has used; one of long runs of one pixel is held as its runs, up to 4 MB of
// them, and built from them when it is used again. Null, with one log line, for a file that is missing or
// neither a PNG nor a JPEG picture. The picture given stays valid while the tree that asked for it is
// drawn, and elsewhere until the next call.
const Picture* pictureForPath(const std::string& fullPath);
void clearPictureCache();

} // namespace qoru
