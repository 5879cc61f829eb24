// The one entry point of every undoable change that the menus, tools, panels and the task
// assistant make to a picture: each command makes the matching action with its parameters and
// runs it through the picture's undo history, returning whether it was done. The commands live
// here, beside the actions, because the picture model below knows no concrete action.
#pragma once
#include "GColor.h"
#include "GPoint.h"
#include "GRect.h"

class BrushStroke;
class DeformationOverlay;
class GFileName;
class GString;
class LayerBrush;
class LayerDeformation;
class P2D;
class TextTag;
class WarpForm;
struct GradientFill;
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

    static bool SelectAll(BV::Picture& picture);
    static bool ClearSelection(BV::Picture& picture);
    static bool InvertSelection(BV::Picture& picture);
    // Blurs the mask by the width, so that the selection's edges fade.
    static bool VignetteSelection(BV::Picture& picture, int width);
    // Grows the selection by the amount, shrinks it for a negative one.
    static bool GrowSelection(BV::Picture& picture, int amount);
    // Through the loader service; false, nothing changed, without one or when it cannot load.
    static bool LoadSelection(BV::Picture& picture, const GFileName& fileName);
    // Mode 0 new selection, 1 add, 2 subtract; width is the soft edge.
    static bool SelectRectangle(BV::Picture& picture, unsigned char mode, const GRect& rect, int width);
    static bool SelectEllipse(BV::Picture& picture, unsigned char mode, const GRect& rect, int width);
    // The magic wand at the point of the background; mode 0 new selection, else added.
    static bool SelectFloodFill(BV::Picture& picture, unsigned char mode, const GPoint& point,
                                const MagicWandParams& params);
    // The alpha of the object at the index; false for the background or no such object.
    static bool SelectionFromLayer(BV::Picture& picture, int index);
    // Records a stroke the selection-painting tool has already painted into the mask; the brush is
    // read once, by this call. The target (how the stroke painted) is not needed to undo it.
    static bool PaintSelection(BV::Picture& picture, int index, const BrushStroke& stroke, LayerBrush* brush,
                               unsigned char target);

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
    static bool ResizePicture(BV::Picture& picture, const GPoint& size, unsigned char anchor,
                              const GColor& fill);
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
    static bool FloodFill(BV::Picture& picture, bool apply, const GPoint& point,
                          const MagicWandParams& params, signed char mixOp, int transparency);

    // ---- Objects and their effects

    // The text of the text object changes from the old tags to the new ones (the action keeps
    // copies); false for a null layer.
    static bool ChangeTextLayer(BV::Picture& picture, BV::Layer* layer, const TextTag* oldTags,
                                const TextTag* newTags);
    // The strokes of the warp form are rendered into the layer (the form is not owned).
    static bool Warp(BV::Picture& picture, int index, WarpForm* form);
    // The filter plug-in of the index runs on the rectangle (layer coordinates) of the layer.
    static bool ApplyPSPlugin(BV::Picture& picture, int index, const GRect& rect, int pluginIndex);
    // The automatic contrast or colour correction of the whole current layer.
    static bool AutoContrast(BV::Picture& picture);
    static bool AutoColor(BV::Picture& picture);
    // The object's deformation record and position go from one deformation to the other.
    static bool MoveObject(BV::Picture& picture, int index, const LayerDeformation& before,
                           const LayerDeformation& after);
    // The rotation centre of the deformation tool's overlay moves (the overlay is not owned).
    static bool MoveObjectRefPoint(BV::Picture& picture, DeformationOverlay* overlay, unsigned char oldMode,
                                   const P2D& oldPoint, unsigned char newMode, const P2D& newPoint);
    // The object is rendered through the new deformation; the name is the undo entry's text.
    static bool DeformObject(BV::Picture& picture, int index, const GString& name,
                             const LayerDeformation& before, const LayerDeformation& after);
    // The object's deformation turned about its centre or mirrored about the middle of its
    // bounds, through DeformObject; false without an object at the index.
    static bool TurnObjectLeft90(BV::Picture& picture, int index);
    static bool TurnObjectRight90(BV::Picture& picture, int index);
    static bool TurnObject180(BV::Picture& picture, int index);
    static bool MirrorObjectHorizontally(BV::Picture& picture, int index);
    static bool MirrorObjectVertically(BV::Picture& picture, int index);
    // The object gets a vignette of the width and keeps its centre.
    static bool VignetteObjectCentered(BV::Picture& picture, int index, int width);
    // The layer's mix operation, or its effect's, becomes the new one; the current one is kept
    // for undo. False without a layer at the index.
    static bool ChangeLayerMixOp(BV::Picture& picture, int index, signed char mixOp);
    static bool ChangeLayerTransparency(BV::Picture& picture, int index, int oldTransparency,
                                        int newTransparency);
    static bool ChangeFxMixOp(BV::Picture& picture, int index, signed char mixOp);
    static bool ChangeFxTransparency(BV::Picture& picture, int index, int oldTransparency,
                                     int newTransparency);
    // The paint mode of the layer's effect goes on (1) or off (0).
    static bool ChangeFxPaintMode(BV::Picture& picture, int index, unsigned char paintMode);
    // A gradient between two picture points through the effect, inside a running effect session
    // or on its own (the gradient is not owned).
    static bool FillGradient(BV::Picture& picture, int index, unsigned char effectId, unsigned char inSession,
                             const GPoint& start, const GPoint& end, const GradientFill* gradient,
                             signed char fxMixOp, int fxTransparency);
};
