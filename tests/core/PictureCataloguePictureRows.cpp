#include "Layer.h"
#include "MagicWandParams.h"
#include "Object.h"
#include "PictureCatalogueRows.h"
#include "PictureCommands.h"
#include "ScopedPaintEffectSrv.h"
#include "UndoTestSupport.h"

namespace catalogue
{

namespace
{

// A new patterned object of the size, not in any picture yet.
BV::Object* NewObject(BV::Picture& picture, const GPoint& size, uint32_t seed)
{
    BV::Object* object = new BV::Object(GPoint(0, 0), size, &picture);
    undotest::Paint(*object, seed);
    return object;
}

} // namespace

std::vector<CommandRow> PictureCommandRows()
{
    using PC = PictureCommands;
    return {
        {"AddLayer",
         [](BV::Picture& p) { return PC::AddLayer(p, NewObject(p, GPoint(20, 10), 91), true, 50, -3, 1); }},
        // Undoing the commands that take an object out or put it back makes the object they
        // worked on current, so that object is current beforehand, as when the menus use them.
        {"AddShadow",
         [](BV::Picture& p)
         { return PC::AddShadow(p, p.MakeShadowObject(p.GetLayer(2), 4, 135, 30, 0x202020, 2), 2); },
         [](BV::Picture& p) { p.SetCurrentLayer(2); }},
        {"ScalePicture", [](BV::Picture& p) { return PC::ScalePicture(p, GPoint(40, 60), 1); }},
        {"ResizePicture",
         [](BV::Picture& p) { return PC::ResizePicture(p, GPoint(70, 40), 8, GColor(10, 20, 30, 255)); }},
        {"CropPicture", [](BV::Picture& p) { return PC::CropPicture(p, GRect(3, 5, 50, 44)); }},
        {"Rotate", [](BV::Picture& p) { return PC::Rotate(p, 0, 0, 0.3); }},
        {"RotateLeft90", [](BV::Picture& p) { return PC::RotateLeft90(p); }},
        {"RotateRight90", [](BV::Picture& p) { return PC::RotateRight90(p); }},
        {"Rotate180", [](BV::Picture& p) { return PC::Rotate180(p); }},
        {"FlipHorizontal", [](BV::Picture& p) { return PC::FlipHorizontal(p); }},
        {"FlipVertical", [](BV::Picture& p) { return PC::FlipVertical(p); }},
        {"CreateObjectFromSelection", [](BV::Picture& p) { return PC::CreateObjectFromSelection(p); }},
        {"CreateObjectFromBackground", [](BV::Picture& p) { return PC::CreateObjectFromBackground(p); }},
        {"CreateObjectFromObject", [](BV::Picture& p) { return PC::CreateObjectFromObject(p, 1, 3, 1, 1); },
         [](BV::Picture& p) { p.SetCurrentLayer(1); }},
        {"ChangeLayerOrder", [](BV::Picture& p) { return PC::ChangeLayerOrder(p, 1, 0); }},
        // The deformed object: its undeformed pixels must come back from the temporary file.
        {"DeleteLayer", [](BV::Picture& p) { return PC::DeleteLayer(p, p.GetLayer(1)); },
         [](BV::Picture& p) { p.SetCurrentLayer(1); }},
        {"MergeLayer", [](BV::Picture& p) { return PC::MergeLayer(p, p.GetLayer(2)); },
         [](BV::Picture& p) { p.SetCurrentLayer(2); }},
        // The objects come back bottom to top, each made current: the top one stays current.
        {"MergeAllLayers", [](BV::Picture& p) { return PC::MergeAllLayers(p); },
         [](BV::Picture& p) { p.SetCurrentLayer(2); }},
        // On the background the selection is filled with black through the paint effect, which
        // only the first doing needs.
        {"Cut (background)",
         [](BV::Picture& p)
         {
             ScopedPaintEffectSrv effects;
             return PC::Cut(p);
         }},
        {"Cut (object)", [](BV::Picture& p) { return PC::Cut(p); },
         [](BV::Picture& p) { p.SetCurrentLayer(1); }},
        {"FloodFill",
         [](BV::Picture& p)
         {
             ScopedPaintEffectSrv effects;
             MagicWandParams params;
             params.tolerance1 = params.tolerance2 = params.tolerance3 = 255;
             // Inside the selection, beside the objects: the selection is filled.
             return PC::FloodFill(p, true, GPoint(35, 12), params, 0, 0);
         }},
    };
}

} // namespace catalogue
