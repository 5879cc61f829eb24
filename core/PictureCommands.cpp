#include "PictureCommands.h"

#include "Picture.h"

#include "ActnAllSelection.h"
#include "ActnApplyPSPlugin.h"
#include "ActnAutoColor.h"
#include "ActnAutoContrast.h"
#include "ActnChangeFxMixOp.h"
#include "ActnChangeFxMixTransp.h"
#include "ActnChangeFxPaintMode.h"
#include "ActnChangeLayerMixOp.h"
#include "ActnChangeLayerMixTransp.h"
#include "ActnChangeTextLayer.h"
#include "ActnClearSelection.h"
#include "ActnFillGradient.h"
#include "ActnGrowSelection.h"
#include "ActnInvertSelection.h"
#include "ActnLoadSelection.h"
#include "ActnMoveObject.h"
#include "ActnObjDefMoveRefPoint.h"
#include "ActnObjectDeformation.h"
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

bool PictureCommands::SelectFloodFill(BV::Picture& picture, unsigned char mode, const GPoint& point,
                                      const MagicWandParams& params)
{
    return picture.Execute(new (std::nothrow) ActnSelectionFloodFill(&picture, mode, point, params));
}

bool PictureCommands::SelectionFromLayer(BV::Picture& picture, int index)
{
    return picture.Execute(new (std::nothrow) ActnSelectionFromLayer(&picture, index));
}

bool PictureCommands::PaintSelection(BV::Picture& picture, int index, const BrushStroke& stroke, LayerBrush* brush,
                                     unsigned char /*target*/)
{
    return picture.Execute(new (std::nothrow) ActnSelectionPaint(&picture, index, stroke, brush));
}

// ---- The whole picture, its layer list, merging, cutting and filling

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
    const LayerDeformation before = object->GetDeformation();
    LayerDeformation after = before;
    const GRect rect = object->GetRect();
    const P2D centre(rect.left + std::trunc(rect.GetWidth() * 0.5), rect.top + std::trunc(rect.GetHeight() * 0.5));
    after.Rotate(angle, centre);
    return PictureCommands::DeformObject(picture, index, LoadRStrGString(captionId), before, after);
}

// A copy of the object's deformation mirrored about the middle of its bounds.
bool MirrorObject(BV::Picture& picture, int index, bool horizontally, int captionId)
{
    const BV::Layer* object = picture.GetObject(index);
    if (!object)
        return false;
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
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnChangeTextLayer(&picture, layer->GetIndex(), oldTags, newTags));
}

bool PictureCommands::Warp(BV::Picture& picture, int index, WarpForm* form)
{
    return picture.Execute(new (std::nothrow) ActnWarp(&picture, index, form));
}

bool PictureCommands::ApplyPSPlugin(BV::Picture& picture, int index, const GRect& rect, int pluginIndex)
{
    return picture.Execute(new (std::nothrow) ActnApplyPSPlugin(&picture, index, rect, pluginIndex));
}

bool PictureCommands::AutoContrast(BV::Picture& picture)
{
    const BV::Layer* layer = picture.GetCurrentLayer();
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnAutoContrast(&picture, picture.GetCurrentLayerIndex(),
                                                               GRect::FromSize(layer->GetSize())));
}

bool PictureCommands::AutoColor(BV::Picture& picture)
{
    const BV::Layer* layer = picture.GetCurrentLayer();
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnAutoColor(&picture, picture.GetCurrentLayerIndex(),
                                                            GRect::FromSize(layer->GetSize())));
}

bool PictureCommands::MoveObject(BV::Picture& picture, int index, const LayerDeformation& before,
                                 const LayerDeformation& after)
{
    return picture.Execute(new (std::nothrow) ActnMoveObject(&picture, index, before, after));
}

bool PictureCommands::MoveObjectRefPoint(BV::Picture& picture, DeformationOverlay* overlay, unsigned char oldMode,
                                         const P2D& oldPoint, unsigned char newMode, const P2D& newPoint)
{
    return picture.Execute(
        new (std::nothrow) ActnObjDefMoveRefPoint(&picture, overlay, oldMode, oldPoint, newMode, newPoint));
}

bool PictureCommands::DeformObject(BV::Picture& picture, int index, const GString& name,
                                   const LayerDeformation& before, const LayerDeformation& after)
{
    return picture.Execute(new (std::nothrow) ActnObjectDeformation(&picture, index, name, before, after));
}

bool PictureCommands::TurnObjectLeft90(BV::Picture& picture, int index)
{
    return TurnObject(picture, index, -std::numbers::pi / 2, 49175);
}

bool PictureCommands::TurnObjectRight90(BV::Picture& picture, int index)
{
    return TurnObject(picture, index, std::numbers::pi / 2, 49177);
}

bool PictureCommands::TurnObject180(BV::Picture& picture, int index)
{
    return TurnObject(picture, index, std::numbers::pi, 49179);
}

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

bool PictureCommands::ChangeLayerMixOp(BV::Picture& picture, int index, signed char mixOp)
{
    const BV::Layer* layer = picture.GetLayer(index);
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnChangeLayerMixOp(&picture, index, layer->GetMixOp(), mixOp));
}

bool PictureCommands::ChangeLayerTransparency(BV::Picture& picture, int index, int oldTransparency,
                                              int newTransparency)
{
    return picture.Execute(
        new (std::nothrow) ActnChangeLayerMixTransp(&picture, index, oldTransparency, newTransparency));
}

bool PictureCommands::ChangeFxMixOp(BV::Picture& picture, int index, signed char mixOp)
{
    const BV::Layer* layer = picture.GetLayer(index);
    if (!layer)
        return false;
    return picture.Execute(new (std::nothrow) ActnChangeFxMixOp(&picture, index, layer->GetFxMixOp(), mixOp));
}

bool PictureCommands::ChangeFxTransparency(BV::Picture& picture, int index, int oldTransparency,
                                           int newTransparency)
{
    return picture.Execute(
        new (std::nothrow) ActnChangeFxMixTransp(&picture, index, oldTransparency, newTransparency));
}

bool PictureCommands::ChangeFxPaintMode(BV::Picture& picture, int index, unsigned char paintMode)
{
    return picture.Execute(new (std::nothrow) ActnChangeFxPaintMode(&picture, index, paintMode));
}

bool PictureCommands::FillGradient(BV::Picture& picture, int index, unsigned char effectId, unsigned char inSession,
                                   const GPoint& start, const GPoint& end, const GradientFill* gradient,
                                   signed char fxMixOp, int fxTransparency)
{
    return picture.Execute(new (std::nothrow) ActnFillGradient(&picture, index, effectId, inSession, start, end,
                                                               gradient, fxMixOp, fxTransparency));
}
