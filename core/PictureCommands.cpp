#include "PictureCommands.h"

#include "Picture.h"

#include "ActnAllSelection.h"
#include "ActnClearSelection.h"
#include "ActnGrowSelection.h"
#include "ActnInvertSelection.h"
#include "ActnLoadSelection.h"
#include "ActnSelectionEllipse.h"
#include "ActnSelectionFloodFill.h"
#include "ActnSelectionFromLayer.h"
#include "ActnSelectionPaint.h"
#include "ActnSelectionRectangle.h"
#include "ActnVignetteSelection.h"

#include <new>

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
