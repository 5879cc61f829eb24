// The one entry point of every undoable change that the menus, tools, panels and the task
// assistant make to a picture: each command makes the matching action with its parameters and
// runs it through the picture's undo history, returning whether it was done. The commands live
// here, beside the actions, because the picture model below knows no concrete action.
#pragma once
#include "GColor.h"
#include "GPoint.h"
#include "GRect.h"

struct MagicWandParams;
namespace BV
{
class Layer;
class Picture;
} // namespace BV

class PictureCommands
{
  public:
    // ---- The selection

    // ---- The whole picture, its layer list, merging, cutting and filling

    // Puts the layer in at the index (-1: on top) at (x, y) as the current layer; with keepInside
    // the position is first moved inside the picture where the layer fits. Takes the layer over
    // in every case (deleted when refused); false for a null layer.
    static bool AddLayer(BV::Picture& picture, BV::Layer* layer, bool keepInside, int x, int y, int index);
    // Puts the shadow layer in at the index as the current layer; takes it over as AddLayer does.
    static bool AddShadow(BV::Picture& picture, BV::Layer* shadow, int index);
    // Resampling mode 0 nearest, 1 linear, 2 cubic.
    static bool ScalePicture(BV::Picture& picture, const GPoint& size, unsigned char mode);
    // A new canvas size with the content placed by the anchor and new areas of the fill colour.
    static bool ResizePicture(BV::Picture& picture, const GPoint& size, unsigned char anchor, const GColor& fill);
    static bool CropPicture(BV::Picture& picture, const GRect& rect);
    // Turns the picture by the angle in radians; crop keeps only the part without uncovered corners.
    static bool Rotate(BV::Picture& picture, unsigned char crop, unsigned char option, double angle);
    static bool RotateLeft90(BV::Picture& picture);
    static bool RotateRight90(BV::Picture& picture);
    static bool Rotate180(BV::Picture& picture);
    static bool FlipHorizontal(BV::Picture& picture);
    static bool FlipVertical(BV::Picture& picture);
    // A new object of the selected part of the background, above the current layer.
    static bool CreateObjectFromSelection(BV::Picture& picture);
    // A copy of the background as the lowest object.
    static bool CreateObjectFromBackground(BV::Picture& picture);
    // A copy of the object at the index, put in at the insert index.
    static bool CreateObjectFromObject(BV::Picture& picture, int index, int insertIndex, unsigned char offset,
                                       unsigned char makeCurrent);
    // Moves the object at the index: how 0 to the top, 1 to the bottom of the objects, 2 one up,
    // 3 one down. True without a change when the object is already at that end.
    static bool ChangeLayerOrder(BV::Picture& picture, int index, unsigned char how);
    static bool DeleteLayer(BV::Picture& picture, BV::Layer* layer);
    // Draws the object onto the background and removes it.
    static bool MergeLayer(BV::Picture& picture, BV::Layer* layer);
    static bool MergeAllLayers(BV::Picture& picture);
    // Removes the current object; on the background fills the selection (or all) with black.
    static bool Cut(BV::Picture& picture);
    // Fills the area of similar colour around the point (picture coordinates) of the object
    // there, or of the background when no object is hit.
    static bool FloodFill(BV::Picture& picture, bool apply, const GPoint& point, const MagicWandParams& params,
                          signed char mixOp, int transparency);

    // ---- Objects and their effects
};
