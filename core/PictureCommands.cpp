#include "PictureCommands.h"

#include "Picture.h"

#include "ActnAddLayer.h"
#include "ActnAddShadow.h"
#include "ActnChangeLayerOrder.h"
#include "ActnCreateObjectFromBackground.h"
#include "ActnCreateObjectFromObject.h"
#include "ActnCreateObjectFromSelection.h"
#include "ActnCropPicture.h"
#include "ActnCut.h"
#include "ActnFlipPicture.h"
#include "ActnFloodFill.h"
#include "ActnMergeAllLayers.h"
#include "ActnMergeLayer.h"
#include "ActnRemoveLayer.h"
#include "ActnResizePicture.h"
#include "ActnRotatePicture.h"
#include "ActnRotatePicture180.h"
#include "ActnRotatePicture90.h"
#include "ActnScalePicture.h"
#include "Layer.h"

#include <new>

// ---- The selection

// ---- The whole picture, its layer list, merging, cutting and filling

bool PictureCommands::AddLayer(BV::Picture& picture, BV::Layer* layer, bool keepInside, int x, int y, int index)
{
    if (!layer)
        return false;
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
    layer->SetPosition(GPoint(x, y), true);
    if (index == -1)
        index = picture.GetLayerCount();
    ActnAddLayer* action =
        new (std::nothrow) ActnAddLayer(&picture, layer, index, picture.GetCurrentLayerIndex(), 1);
    if (!action)
    {
        delete layer;
        return false;
    }
    return picture.Execute(action);
}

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

bool PictureCommands::Rotate(BV::Picture& picture, unsigned char crop, unsigned char option, double angle)
{
    return picture.Execute(new (std::nothrow) ActnRotatePicture(&picture, crop, option, angle));
}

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
    return picture.Execute(new (std::nothrow) ActnCreateObjectFromSelection(&picture, picture.GetCurrentLayerIndex()));
}

bool PictureCommands::CreateObjectFromBackground(BV::Picture& picture)
{
    return picture.Execute(new (std::nothrow) ActnCreateObjectFromBackground(&picture));
}

bool PictureCommands::CreateObjectFromObject(BV::Picture& picture, int index, int insertIndex, unsigned char offset,
                                             unsigned char makeCurrent)
{
    return picture.Execute(new (std::nothrow)
                               ActnCreateObjectFromObject(&picture, index, insertIndex, offset, makeCurrent));
}

bool PictureCommands::ChangeLayerOrder(BV::Picture& picture, int index, unsigned char how)
{
    const int count = picture.GetLayerCount();
    int target = index;
    switch (how)
    {
    case 0:
        target = count - 1;
        break;
    case 1:
        target = 1;
        break;
    case 2:
        target = index + 1;
        break;
    case 3:
        target = index - 1;
        break;
    default:
        break;
    }
    // Already at that end: nothing to do and nothing to undo.
    if (target < 1 || target > count - 1)
        return true;
    return picture.Execute(new (std::nothrow) ActnChangeLayerOrder(&picture, index, target));
}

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

bool PictureCommands::FloodFill(BV::Picture& picture, bool apply, const GPoint& point, const MagicWandParams& params,
                                signed char mixOp, int transparency)
{
    const BV::Layer* hit = picture.FindObjectAt(point);
    const int index = hit ? picture.IndexOfLayer(hit) : 0;
    const BV::Layer* layer = picture.GetLayer(index);
    const GPoint at = layer ? point - layer->GetPosition() : point;
    return picture.Execute(new (std::nothrow)
                               ActnFloodFill(&picture, index, apply ? 1 : 0, at, params, mixOp, transparency));
}

// ---- Objects and their effects
