// The one entry point of every undoable change that the menus, tools, panels and the task
// assistant make to a picture: each command makes the matching action with its parameters and
// runs it through the picture's undo history, returning whether it was done. The commands live
// here, beside the actions, because the picture model below knows no concrete action.
#pragma once
#include "GPoint.h"
#include "GRect.h"

class BrushStroke;
class GFileName;
class LayerBrush;
struct MagicWandParams;
namespace BV
{
class Picture;
}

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

    // ---- Objects and their effects
};
