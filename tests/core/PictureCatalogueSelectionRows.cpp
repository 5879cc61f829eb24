/*
 * Builds the table of selection commands that the catalogue test runs, each row pairing a name
 * with a call on the picture it is given. Most rows are a direct call with fixed arguments that
 * fit the 64 x 48 scene. Loading a mask and painting a stroke need a helper object, which lives
 * only while the row runs, so undo and redo take place after it is gone.
 */
#include "BrushStroke.h"
#include "GFileName.h"
#include "LayerBrushDouble.h"
#include "LoaderServiceDouble.h"
#include "MagicWandParams.h"
#include "PictureCatalogueRows.h"
#include "PictureCommands.h"
#include "Selection.h"

namespace catalogue
{

namespace
{

// The selection-painting tool's part: the mask is painted along the stroke while the snapshot
// holds the state before, then the stroke is recorded. The brush goes out of scope at once.
bool PaintStroke(BV::Picture& picture)
{
    LayerBrushDouble brush(2);
    BrushStroke stroke;
    stroke.push_back(BrushStrokePoint(GPoint(44, 6), true));
    stroke.push_back(BrushStrokePoint(GPoint(58, 12), false));
    if (!picture.TakeSelectionSnapshot())
        return false;
    // The snapshot has to be taken before this line changes the mask, or it would not hold the
    // state that undo returns to. The rectangle uses the same two points and tip 2 as the stroke
    // recorded below.
    picture.GetSelection()->FillRect(LayerBrushDouble::SegmentRect(GPoint(44, 6), GPoint(58, 12), 2), 255);
    const bool done = PictureCommands::PaintSelection(picture, 0, stroke, &brush, 1 | 2);
    picture.DropSelectionSnapshot();
    return done;
}

} // namespace

std::vector<CommandRow> SelectionCommandRows()
{
    MagicWandParams wand;
    wand.tolerance1 = wand.tolerance2 = wand.tolerance3 = 90;
    // The wand settings are captured by value because their row is called after this function has
    // returned; a reference would dangle.
    return {
        {"SelectAll", [](BV::Picture& p) { return PictureCommands::SelectAll(p); }},
        {"ClearSelection", [](BV::Picture& p) { return PictureCommands::ClearSelection(p); }},
        {"InvertSelection", [](BV::Picture& p) { return PictureCommands::InvertSelection(p); }},
        {"VignetteSelection", [](BV::Picture& p) { return PictureCommands::VignetteSelection(p, 4); }},
        {"GrowSelection", [](BV::Picture& p) { return PictureCommands::GrowSelection(p, 3); }},
        {"GrowSelection shrinking", [](BV::Picture& p) { return PictureCommands::GrowSelection(p, -2); }},
        {"LoadSelection",
         [](BV::Picture& p)
         {
             // The command is not handed this loader but finds it by itself, so it must exist
             // before the call.
             LoaderServiceDouble loader(GRect(3, 30, 20, 45));
             return PictureCommands::LoadSelection(p, GFileName("/masks/a.hnm"));
         }},
        {"SelectRectangle adding",
         [](BV::Picture& p) { return PictureCommands::SelectRectangle(p, 1, GRect(35, 25, 60, 44), 2); }},
        {"SelectEllipse subtracting",
         [](BV::Picture& p) { return PictureCommands::SelectEllipse(p, 2, GRect(5, 5, 30, 26), 3); }},
        {"SelectEllipse new",
         [](BV::Picture& p) { return PictureCommands::SelectEllipse(p, 0, GRect(40, 4, 62, 30), 0); }},
        {"SelectFloodFill",
         [wand](BV::Picture& p) { return PictureCommands::SelectFloodFill(p, 1, GPoint(50, 10), wand); }},
        {"SelectionFromLayer deformed",
         [](BV::Picture& p) { return PictureCommands::SelectionFromLayer(p, 1); }},
        {"SelectionFromLayer", [](BV::Picture& p) { return PictureCommands::SelectionFromLayer(p, 2); }},
        {"PaintSelection", PaintStroke},
    };
}

} // namespace catalogue
