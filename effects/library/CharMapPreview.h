// The painting panel's small pictures of a brush and a paper map, drawn as greys into a 24-bit
// bitmap of the preview's size; the caller repaints the image control that shows it.
#pragma once

class CharMap;
class TBitmap;

// The brush scaled to the bitmap's size (black where the map has no texel, so all black for an
// empty map).
void DrawBrushPreview(const CharMap& brush, TBitmap& bitmap);
// The paper tiled from the top-left corner; an empty paper gives black.
void DrawPaperPreview(const CharMap& paper, TBitmap& bitmap);
