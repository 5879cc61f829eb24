// Several pictures joined side by side into one (a panorama). The inputs are laid out left to
// right, each overlapping the one before it and shifted up or down against it; within each
// overlap the new input fades in over a band. The merge dialog lays out and renders its preview
// with the same functions, through its own scroll position and zoom step.
#pragma once
#include "GPoint.h"
#include "MergeElemVector.h"

#include <cstdint>

struct MergeRenderContext;

namespace BV
{
class Picture;
}

// Places the elements (writes their x and y) and returns the size of the merged picture: the
// first at (0, 0); each further one its overlap left of the right edge so far and its vertical
// offset below the one before it, moving all earlier ones down when it would lie above the top.
// 0 x 0 without elements.
GPoint GetMergedPictureSize(MergeElemVector& elements);

// The merged picture, owned by the caller: a new plain picture, marked modified and named
// "Panorama" with the main window's next untitled number. With crop only the rows that every
// element covers are kept, unless fewer than 10 would be left. Null without elements, for an
// empty size, or when the picture cannot be made.
BV::Picture* CreateMergedPicture(MergeElemVector& elements, bool crop);

// Renders view row `row` of the merge into length output pixels, seen through the context
// (its scratch row must hold length pixels). Uncovered pixels are opaque white; the output's
// alpha stays 255. Clamps each rendered element's blend width and position to 0..100.
void RenderMergedRow(MergeElemVector& elements, int row, MergeRenderContext& context, uint32_t* output,
                     int length);

// Coordinates between view and picture at a zoom step (division truncates toward zero).
int ViewToPictureCoord(int v, int zoom);
int PictureToViewCoord(int v, int zoom);
