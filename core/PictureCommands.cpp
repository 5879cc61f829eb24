/*
 * Turns plain parameters into action objects and passes each one to Picture::Execute, whose result
 * becomes the command's own. The class keeps no state, so what a command needs from the picture,
 * such as the current layer index or an old mix operation, is read at the moment of the call.
 * Actions are made with non-throwing new, so a failed allocation yields a null pointer instead of
 * an exception. Commands that are handed a new layer must also settle who frees it. Turning and
 * mirroring an object first compute a before and after deformation and then share DeformObject.
 */
#include "PictureCommands.h"

#include "Picture.h"

#include "ActnAddLayer.h"
#include "ActnAddShadow.h"
#include "ActnAllSelection.h"
#include "ActnApplyPSPlugin.h"
#include "ActnAutoColor.h"
#include "ActnAutoContrast.h"
#include "ActnChangeFxMixOp.h"
#include "ActnChangeFxMixTransp.h"
#include "ActnChangeFxPaintMode.h"
#include "ActnChangeLayerMixOp.h"
#include "ActnChangeLayerMixTransp.h"
#include "ActnChangeLayerOrder.h"
#include "ActnChangeTextLayer.h"
#include "ActnClearSelection.h"
#include "ActnCreateObjectFromBackground.h"
#include "ActnCreateObjectFromObject.h"
#include "ActnCreateObjectFromSelection.h"
#include "ActnCropPicture.h"
#include "ActnCut.h"
#include "ActnFillGradient.h"
#include "ActnFlipPicture.h"
#include "ActnFloodFill.h"
#include "ActnGrowSelection.h"
#include "ActnInvertSelection.h"
#include "ActnLoadSelection.h"
#include "ActnMergeAllLayers.h"
#include "ActnMergeLayer.h"
#include "ActnMoveObject.h"
#include "ActnObjDefMoveRefPoint.h"
#include "ActnObjectDeformation.h"
#include "ActnRemoveLayer.h"
#include "ActnResizePicture.h"
#include "ActnRotatePicture.h"
#include "ActnRotatePicture180.h"
#include "ActnRotatePicture90.h"
#include "ActnScalePicture.h"
#include "ActnSelectionEllipse.h"
#include "ActnSelectionFloodFill.h"
#include "ActnSelectionFromLayer.h"
#include "ActnSelectionPaint.h"
#include "ActnSelectionRectangle.h"
#include "ActnVignetteObjectCentered.h"
#include "ActnVignetteSelection.h"
#include "ActnWarp.h"
#include "Layer.h"
#include "LayerDeformation.h"
#include "RStr.h"

#include <cmath>
#include <new>
#include <numbers>

// ---- The selection

bool PictureCommands::SelectAll(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnAllSelection(&picture));
}

bool PictureCommands::ClearSelection(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnClearSelection(&picture));
}

bool PictureCommands::InvertSelection(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnInvertSelection(&picture));
}

bool PictureCommands::VignetteSelection(BV::Picture& picture, int width)
{
    return picture.Execute(new (std::nothrow) ActnVignetteSelection(&picture, width));
}

bool PictureCommands::GrowSelection(BV::Picture& picture, int amount)
{
    return picture.Execute(new (std::nothrow) ActnGrowSelection(&picture, amount));
}

bool PictureCommands::LoadSelection(BV::Picture& picture, const GFileName& fileName)
{
    return picture.Execute(new (std::nothrow) ActnLoadSelection(&picture, fileName));
}

bool PictureCommands::SelectRectangle(BV::Picture& picture, unsigned char mode, const GRect& rect, int width)
{
    return picture.Execute(new (std::nothrow) ActnSelectionRectangle(&picture, mode, rect, width));
}

bool PictureCommands::SelectEllipse(BV::Picture& picture, unsigned char mode, const GRect& rect, int width)
{
    return picture.Execute(new (std::nothrow) ActnSelectionEllipse(&picture, mode, rect, width));
}

// Mode 2 does not subtract here as it does for the rectangle: PicOpSelectionFloodFill only asks
// whether the mode is nonzero, so 1 and 2 both add.
bool PictureCommands::SelectFloodFill(BV::Picture& picture, unsigned char mode, const GPoint& point,
                                      const MagicWandParams& params)
{
    return picture.Execute(new (std::nothrow) ActnSelectionFloodFill(&picture, mode, point, params));
}

bool PictureCommands::SelectionFromLayer(BV::Picture& picture, int index)
{
    return picture.Execute(new (std::nothrow) ActnSelectionFromLayer(&picture, index));
}

// The brush must still have the settings the stroke was painted with, because the changed area is
// measured from the stroke and the brush while the action first runs.
bool PictureCommands::PaintSelection(BV::Picture& picture, int index, const BrushStroke& stroke,
                                     LayerBrush* brush, unsigned char /*target*/)
{
    return picture.Execute(new (std::nothrow) ActnSelectionPaint(&picture, index, stroke, brush));
}

// ---- The whole picture, its layer list, merging, cutting and filling

bool PictureCommands::AddLayer(BV::Picture& picture, BV::Layer* layer, bool keepInside, int x, int y,
                               int index)
{
    // Tested before anything else because the layer is dereferenced below; with null there is also
    // nothing to free.
    if (!layer)
        return false;
    // Each axis is limited separately. In a picture 100 wide, a layer 30 wide asked for at x 90
    // lands at 70, and one asked for at -5 lands at 0. A layer 150 wide asked for at x 10 lands at
    // -50, which lines up its right edge with the picture's.
    if (keepInside)
    {
        // The lower bound first: a layer larger than the picture ends up overhanging on the left
        // (top) side.
        const GPoint size = layer->GetSize();
        if (x < 0)
            x = 0;
        else if (x > picture.GetWidth() - size.x)
            x = picture.GetWidth() - size.x;
        if (y < 0)
            y = 0;
        else if (y > picture.GetHeight() - size.y)
            y = picture.GetHeight() - size.y;
    }
    // The position is set on the layer itself, before the action is made, because the action's
    // constructor receives no coordinates.
    layer->SetPosition(GPoint(x, y), true);
    // The count before the insertion is the first free index: with layers 0 to 2, -1 becomes 3,
    // above all of them.
    if (index == -1)
        index = picture.GetLayerCount();
    // The current layer index is read here, before the insertion can change which layer is
    // current.
    ActnAddLayer* action =
        new (std::nothrow) ActnAddLayer(&picture, layer, index, picture.GetCurrentLayerIndex(), 1);
    // Without an action nobody else would own the layer, and the caller has already given it up,
    // so it must be freed here.
    if (!action)
    {
        delete layer;
        return false;
    }
    // From here on the layer is no longer this method's to delete; freeing it after a refused
    // action would free it twice.
    return picture.Execute(action);
}

// Ownership follows AddLayer, but the shadow's position is left as it is and the index is passed
// on unchanged, with no translation of -1 here.
bool PictureCommands::AddShadow(BV::Picture& picture, BV::Layer* shadow, int index)
{
    ActnAddShadow* action = new (std::nothrow) ActnAddShadow(&picture, shadow, index);
    if (!action)
    {
        delete shadow;
        return false;
    }
    return picture.Execute(action);
}

bool PictureCommands::ScalePicture(BV::Picture& picture, const GPoint& size, unsigned char mode)
{
    return picture.Execute(new (std::nothrow) ActnScalePicture(&picture, size, mode));
}

bool PictureCommands::ResizePicture(BV::Picture& picture, const GPoint& size, unsigned char anchor,
                                    const GColor& fill)
{
    return picture.Execute(new (std::nothrow) ActnResizePicture(&picture, size, anchor, fill));
}

bool PictureCommands::CropPicture(BV::Picture& picture, const GRect& rect)
{
    return picture.Execute(new (std::nothrow) ActnCropPicture(&picture, rect));
}

// Quarter and half turns have commands of their own below; their operations undo by turning the
// picture back, without needing an angle.
bool PictureCommands::Rotate(BV::Picture& picture, unsigned char crop, unsigned char option, double angle)
{
    return picture.Execute(new (std::nothrow) ActnRotatePicture(&picture, crop, option, angle));
}

// PicOpRotatePicture90 takes direction 1 as left and 0 as right. Doing it with 1 compares reverse
// false with true, which differ, so the left turn runs; undoing makes them equal and turns right.
bool PictureCommands::RotateLeft90(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnRotatePicture90(&picture, 1));
}

bool PictureCommands::RotateRight90(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnRotatePicture90(&picture, 0));
}

bool PictureCommands::Rotate180(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnRotatePicture180(&picture));
}

// The flag tells the two flips apart: 1 is horizontal, 0 is vertical.
bool PictureCommands::FlipHorizontal(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnFlipPicture(&picture, 1));
}

bool PictureCommands::FlipVertical(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnFlipPicture(&picture, 0));
}

bool PictureCommands::CreateObjectFromSelection(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow)
                               ActnCreateObjectFromSelection(&picture, picture.GetCurrentLayerIndex()));
}

bool PictureCommands::CreateObjectFromBackground(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnCreateObjectFromBackground(&picture));
}

bool PictureCommands::CreateObjectFromObject(BV::Picture& picture, int index, int insertIndex,
                                             unsigned char offset, unsigned char makeCurrent)
{
    return picture.Execute(new (std::nothrow)
                               ActnCreateObjectFromObject(&picture, index, insertIndex, offset, makeCurrent));
}

// Translates the kind of move into a target index and runs the action only for a target among the
// objects. Layer 0 is the background, so objects occupy 1 to count - 1. With 4 layers, object 3
// moved one up gives 4 and object 1 moved one down gives 0; both lie outside that range, so the
// call returns true and leaves no undo entry.
bool PictureCommands::ChangeLayerOrder(BV::Picture& picture, int index, unsigned char how)
{
    const int count = picture.GetLayerCount();
    int target = index;
    switch (how)
    {
    // The highest index is the top of the stack.
    case 0:
        target = count - 1;
        break;
    // Index 1 is the lowest place an object can take, directly above the background.
    case 1:
        target = 1;
        break;
    case 2:
        target = index + 1;
        break;
    case 3:
        target = index - 1;
        break;
    // Any other value keeps the target at the object's present index.
    default:
        break;
    }
    // Already at that end: nothing to do and nothing to undo.
    if (target < 1 || target > count - 1)
        return true;
    return picture.Execute(new (std::nothrow) ActnChangeLayerOrder(&picture, index, target));
}

// The action identifies its layer by index, so the pointer is first looked up in the picture's
// list. MergeLayer does the same.
bool PictureCommands::DeleteLayer(BV::Picture& picture, BV::Layer* layer)
{
    return picture.Execute(new (std::nothrow) ActnRemoveLayer(&picture, picture.IndexOfLayer(layer)));
}

bool PictureCommands::MergeLayer(BV::Picture& picture, BV::Layer* layer)
{
    return picture.Execute(new (std::nothrow) ActnMergeLayer(&picture, picture.IndexOfLayer(layer), 0));
}

bool PictureCommands::MergeAllLayers(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnMergeAllLayers(&picture));
}

bool PictureCommands::Cut(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnCut(&picture));
}

// Finds the layer under the point, then fills in that layer's own coordinates.
bool PictureCommands::FloodFill(BV::Picture& picture, bool apply, const GPoint& point,
                                const MagicWandParams& params, signed char mixOp, int transparency)
{
    const BV::Layer* hit = picture.FindObjectAt(point);
    // No object under the point means the background, which is layer 0.
    const int index = hit ? picture.IndexOfLayer(hit) : 0;
    const BV::Layer* layer = picture.GetLayer(index);
    // Moves the point from picture to layer coordinates: a click at (50, 40) on an object placed
    // at (30, 10) becomes (20, 30). Leaving this out would start the fill at the wrong pixel for
    // an object that is not at the origin.
    const GPoint at = layer ? point - layer->GetPosition() : point;
    return picture.Execute(
        new (std::nothrow) ActnFloodFill(&picture, index, apply ? 1 : 0, at, params, mixOp, transparency));
}

// ---- Objects and their effects

namespace
{

// A copy of the object's deformation turned about the object's centre and recorded under the
// caption of the string id.
bool TurnObject(BV::Picture& picture, int index, double angle, int captionId)
{
    const BV::Layer* object = picture.GetObject(index);
    if (!object)
        return false;
    // Two copies are needed: the first stays as it was to serve as the old state, the second
    // receives the turn.
    const LayerDeformation before = object->GetDeformation();
    LayerDeformation after = before;
    const GRect rect = object->GetRect();
    // Half the extent is cut down to a whole number before it is added: a rectangle with left 10
    // and width 25 gives a centre x of 10 + 12 = 22, not 22.5.
    const P2D centre(rect.left + std::trunc(rect.GetWidth() * 0.5),
                     rect.top + std::trunc(rect.GetHeight() * 0.5));
    after.Rotate(angle, centre);
    // Going through DeformObject gives the turn its rendering and an undo entry with the loaded
    // caption.
    return PictureCommands::DeformObject(picture, index, LoadRStrGString(captionId), before, after);
}

// A copy of the object's deformation mirrored about the middle of its bounds.
bool MirrorObject(BV::Picture& picture, int index, bool horizontally, int captionId)
{
    const BV::Layer* object = picture.GetObject(index);
    if (!object)
        return false;
    // Follows the same before and after scheme as TurnObject, but the flip methods take no centre
    // point, so the object's rectangle is not needed.
    const LayerDeformation before = object->GetDeformation();
    LayerDeformation after = before;
    if (horizontally)
        after.FlipHorizontal();
    else
        after.FlipVertical();
    return PictureCommands::DeformObject(picture, index, LoadRStrGString(captionId), before, after);
}

} // namespace

bool PictureCommands::ChangeTextLayer(BV::Picture& picture, BV::Layer* layer, const TextTag* oldTags,
                                      const TextTag* newTags)
{
    // The layer is asked for its index below, so null has to be turned away first. The action is
    // given that index, not the pointer.
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow)
                               ActnChangeTextLayer(&picture, layer->GetIndex(), oldTags, newTags));
}

// The form has to stay alive throughout this call, since the first do reads it to render the
// strokes.
bool PictureCommands::Warp(BV::Picture& picture, int index, WarpForm* form)
{
    return picture.Execute(new (std::nothrow) ActnWarp(&picture, index, form));
}

bool PictureCommands::ApplyPSPlugin(BV::Picture& picture, int index, const GRect& rect, int pluginIndex)
{
    return picture.Execute(new (std::nothrow) ActnApplyPSPlugin(&picture, index, rect, pluginIndex));
}

// Works on the current layer, which is looked up here only for its size. The rectangle starts at
// the layer's own origin, so a 200 by 100 layer is covered from (0, 0) wherever it lies in the
// picture.
bool PictureCommands::AutoContrast(BV::Picture& picture)
{
    const BV::Layer* layer = picture.GetCurrentLayer();
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnAutoContrast(&picture, picture.GetCurrentLayerIndex(),
                                                               GRect::FromSize(layer->GetSize())));
}

// Covers the current layer in the same way as AutoContrast, and likewise returns false when there
// is none.
bool PictureCommands::AutoColor(BV::Picture& picture)
{
    const BV::Layer* layer = picture.GetCurrentLayer();
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnAutoColor(&picture, picture.GetCurrentLayerIndex(),
                                                            GRect::FromSize(layer->GetSize())));
}

// Both states come from the caller; the object's present deformation is not consulted here. Use
// DeformObject when the pixels have to be rendered anew.
bool PictureCommands::MoveObject(BV::Picture& picture, int index, const LayerDeformation& before,
                                 const LayerDeformation& after)
{
    return picture.Execute(new (std::nothrow) ActnMoveObject(&picture, index, before, after));
}

// The caller supplies the old mode and point as well as the new ones, as nothing is read back from
// the overlay here.
bool PictureCommands::MoveObjectRefPoint(BV::Picture& picture, DeformationOverlay* overlay,
                                         unsigned char oldMode, const P2D& oldPoint, unsigned char newMode,
                                         const P2D& newPoint)
{
    return picture.Execute(
        new (std::nothrow) ActnObjDefMoveRefPoint(&picture, overlay, oldMode, oldPoint, newMode, newPoint));
}

// The shared last step of the turning and mirroring commands, which read the old deformation from
// the object themselves. Other callers have to provide a matching pair.
bool PictureCommands::DeformObject(BV::Picture& picture, int index, const GString& name,
                                   const LayerDeformation& before, const LayerDeformation& after)
{
    return picture.Execute(new (std::nothrow) ActnObjectDeformation(&picture, index, name, before, after));
}

// Positive angles turn clockwise, so the left turn is minus a quarter of a full circle, -pi/2. The
// last argument is the string id of the undo caption.
bool PictureCommands::TurnObjectLeft90(BV::Picture& picture, int index)
{
    return TurnObject(picture, index, -std::numbers::pi / 2, 49175);
}

bool PictureCommands::TurnObjectRight90(BV::Picture& picture, int index)
{
    return TurnObject(picture, index, std::numbers::pi / 2, 49177);
}

// The sign of the angle makes no difference to the result here, since half a turn either way ends
// in the same orientation.
bool PictureCommands::TurnObject180(BV::Picture& picture, int index)
{
    return TurnObject(picture, index, std::numbers::pi, 49179);
}

// The flag picks the flip direction in MirrorObject, and the number is the caption's string id.
bool PictureCommands::MirrorObjectHorizontally(BV::Picture& picture, int index)
{
    return MirrorObject(picture, index, true, 50312);
}

bool PictureCommands::MirrorObjectVertically(BV::Picture& picture, int index)
{
    return MirrorObject(picture, index, false, 50313);
}

bool PictureCommands::VignetteObjectCentered(BV::Picture& picture, int index, int width)
{
    return picture.Execute(new (std::nothrow) ActnVignetteObjectCentered(&picture, index, width));
}

// The old operation is read from the layer at this moment, so the caller names only the new one;
// the layer must therefore exist before the action is made.
bool PictureCommands::ChangeLayerMixOp(BV::Picture& picture, int index, signed char mixOp)
{
    const BV::Layer* layer = picture.GetLayer(index);
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow)
                               ActnChangeLayerMixOp(&picture, index, layer->GetMixOp(), mixOp));
}

// Here the caller names the old value too, unlike in ChangeLayerMixOp. The action thus gets the
// value given as old even if the layer's transparency already differs from it.
bool PictureCommands::ChangeLayerTransparency(BV::Picture& picture, int index, int oldTransparency,
                                              int newTransparency)
{
    return picture.Execute(new (std::nothrow)
                               ActnChangeLayerMixTransp(&picture, index, oldTransparency, newTransparency));
}

// The counterpart of ChangeLayerMixOp for the layer's effect: the old value comes from GetFxMixOp,
// and the layer's own mix operation is not involved.
bool PictureCommands::ChangeFxMixOp(BV::Picture& picture, int index, signed char mixOp)
{
    const BV::Layer* layer = picture.GetLayer(index);
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnChangeFxMixOp(&picture, index, layer->GetFxMixOp(), mixOp));
}

// As with the layer's transparency, both values come from the caller and the layer is not asked.
bool PictureCommands::ChangeFxTransparency(BV::Picture& picture, int index, int oldTransparency,
                                           int newTransparency)
{
    return picture.Execute(new (std::nothrow)
                               ActnChangeFxMixTransp(&picture, index, oldTransparency, newTransparency));
}

// Only the new mode is passed; no previous one is read or handed over here.
bool PictureCommands::ChangeFxPaintMode(BV::Picture& picture, int index, unsigned char paintMode)
{
    return picture.Execute(new (std::nothrow) ActnChangeFxPaintMode(&picture, index, paintMode));
}

// Start and end are passed on in picture coordinates; unlike FloodFill, this command does not
// convert them to the layer's.
bool PictureCommands::FillGradient(BV::Picture& picture, int index, unsigned char effectId,
                                   unsigned char inSession, const GPoint& start, const GPoint& end,
                                   const GradientFill* gradient, signed char fxMixOp, int fxTransparency)
{
    return picture.Execute(new (std::nothrow) ActnFillGradient(&picture, index, effectId, inSession, start,
                                                               end, gradient, fxMixOp, fxTransparency));
}
