// The object and effect commands of the picture beyond the catalogue walk: what they change and
// report, their captions, and what they do when the layer, the service or the input is missing.
#include "ActnApplyPSPlugin.h"
#include "ActnAutoColor.h"
#include "ActnAutoContrast.h"
#include "ActnChangeFxMixOp.h"
#include "ActnChangeFxMixTransp.h"
#include "ActnChangeFxPaintMode.h"
#include "ActnChangeFxParams.h"
#include "ActnChangeLayerMixOp.h"
#include "ActnChangeLayerMixTransp.h"
#include "ActnChangeTextLayer.h"
#include "ActnFillGradient.h"
#include "ActnMoveObject.h"
#include "ActnObjDefMoveRefPoint.h"
#include "ActnObjectDeformation.h"
#include "ActnVignetteObject.h"
#include "ActnVignetteObjectCentered.h"
#include "ActnWarp.h"
#include "ObjectCommandsTestSupport.h"
#include "PicOpChangeFxPaintMode.h"
#include "PicOpVignetteObject.h"
#include "PictureCommands.h"
#include "TextObject.h"
#include "TextStyle.h"
#include "UndoTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <string>

using BV::Picture;
using namespace undotest;
using objecttest::OverlayDouble;
using objecttest::PluginEffectSrv;
using objecttest::ScopedEffectSrv;
using objecttest::WarpFormDouble;

namespace
{

// 64 x 48 with a first object at (5, 4) of 20 x 16 and a second at (30, 20) of 22 x 20, a
// default session on top, the background current.
std::unique_ptr<Picture> MakeScene()
{
    UsePixelMemory();
    // The rectangles give left, top, right and bottom, with right and bottom just outside the
    // object: 25 - 5 = 20 wide and 20 - 4 = 16 high. The objects become layers 1 and 2 above
    // background 0, so index 3 is the first one past the end.
    std::unique_ptr<Picture> picture(
        MakePicture(GPoint(64, 48), {GRect(5, 4, 25, 20), GRect(30, 20, 52, 40)}, 41));
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, which a function
    // returning a picture does not allow.
    EXPECT_TRUE(picture->PushDefaultModalSession());
    return picture;
}

std::string Text(const GString& s)
{
    // The length is passed along, so the copy does not end at the first null character and a
    // caption of the wrong length cannot compare equal.
    return std::string(s.GetData(), s.GetLength());
}

std::string Pixels(const BV::Layer& layer)
{
    // The pixels are compared in their written form, so one string comparison covers everything
    // Write puts out, and the string stays as it was when the layer changes later.
    MemoryStream stream;
    layer.GetPixels()->Write(stream);
    return stream.Text();
}

void ExpectCorner(const LayerDeformation& d, int corner, double x, double y)
{
    // Corners come out of floating-point turns and shifts, so they are compared with a tiny
    // tolerance. The corner number goes into the message because some callers check corners in a
    // loop.
    EXPECT_NEAR(d.GetCorner(corner).x, x, 1e-9) << "corner " << corner;
    EXPECT_NEAR(d.GetCorner(corner).y, y, 1e-9) << "corner " << corner;
}

// Flattens the linked tag list into one string, with "|" for a line end, so that a text "Ab"
// closed by a line end reads "Ab|". A null list gives an empty string.
std::string Codes(const BV::TextObject& text)
{
    std::string codes;
    for (const TextTag* tag = text.GetTags(); tag; tag = tag->next)
        codes += tag->IsLineEnd() ? std::string("|") : tag->GetText();
    return codes;
}

} // namespace

// The actions are only constructed and asked for their names, not executed. That is why a null
// warp form, null text tags and equal old and new deformations will do here.
TEST(ObjectActions, CaptionsAreTheirStrings)
{
    std::unique_ptr<Picture> picture = MakeScene();
    Picture* p = picture.get();
    PluginEffectSrv effects;
    // Declared after the service, so it is destroyed first and puts the previous service back
    // while this one still exists. The plug-in caption needs the service: "Blur More" is its name
    // for index 0.
    ScopedEffectSrv scoped(&effects);
    const LayerDeformation d = p->GetLayer(1)->GetDeformation();
    const GradientFill gradient = objecttest::RedRamp();
    OverlayDouble overlay(d);
    // The table comes after everything its actions point to. Locals are destroyed in reverse
    // order, so the actions go before the overlay, the gradient and the picture.
    const struct
    {
        std::unique_ptr<PictureAction> action;
        const char* caption;
    } rows[] = {
        {std::make_unique<ActnMoveObject>(p, 1, d, d), "Move object"},
        {std::make_unique<ActnObjectDeformation>(p, 1, GString("Skew object"), d, d), "Skew object"},
        {std::make_unique<ActnVignetteObject>(p, 1, 4), "Vignette around object"},
        {std::make_unique<ActnVignetteObjectCentered>(p, 1, 4), "Vignette around object"},
        {std::make_unique<ActnApplyPSPlugin>(p, 1, GRect(0, 0, 4, 4), 0), "Blur More (Plug-in filter)"},
        {std::make_unique<ActnWarp>(p, 1, nullptr), "Liquid color"},
        {std::make_unique<ActnAutoContrast>(p, 1, GRect(0, 0, 4, 4)), "Auto exposure"},
        {std::make_unique<ActnAutoColor>(p, 1, GRect(0, 0, 4, 4)), "Auto color"},
        {std::make_unique<ActnFillGradient>(p, 0, kEffectIdPaint, 0, GPoint(), GPoint(4, 4), &gradient, 0, 0),
         "Fill with color gradient"},
        {std::make_unique<ActnChangeLayerMixOp>(p, 1, 0, 1), "Change object link method"},
        {std::make_unique<ActnChangeLayerMixTransp>(p, 1, 0, 1), "Change object transparency"},
        {std::make_unique<ActnChangeFxMixOp>(p, 1, 0, 1), "Change object link method"},
        {std::make_unique<ActnChangeFxMixTransp>(p, 1, 0, 1), "Change effect transparency"},
        {std::make_unique<ActnChangeFxParams>(p, 1, GParamSet(), GParamSet()), "Change effect parameters"},
        {std::make_unique<ActnChangeFxPaintMode>(p, 1, 1), "Change effect application mode"},
        {std::make_unique<ActnChangeTextLayer>(p, 1, nullptr, nullptr), "Text object changed"},
        {std::make_unique<ActnObjDefMoveRefPoint>(p, &overlay, 1, P2D(), 0, P2D()), "Move rotation center"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Text(row.action->GetName()), row.caption);
}

// All rows run on the same picture. This works because a refused command must leave it untouched,
// so each row starts from the state saved in "before", and a change that slipped through would
// show at the row that made it.
TEST(ObjectCommands, AMissingLayerMakesNoUndoEntry)
{
    std::unique_ptr<Picture> picture = MakeScene();
    const std::string before = Snapshot(*picture);
    PluginEffectSrv effects;
    // With a working service in place, the ApplyPSPlugin row has to fail because of its layer and
    // not because there is no service to ask.
    ScopedEffectSrv scoped(&effects);
    // The form is bound to an existing layer, so a stray ApplyWarp would shift real pixels and
    // raise its counter, which is checked after the loop.
    WarpFormDouble form(picture->GetLayer(1));
    const GradientFill gradient = objecttest::RedRamp();
    const LayerDeformation d = picture->GetLayer(1)->GetDeformation();
    const struct
    {
        const char* name;
        // A std::function, since some rows capture the deformation, the form or the gradient by
        // reference, which a plain function pointer cannot hold.
        std::function<bool(Picture&)> run;
    } rows[] = {
        // The background is no object: it cannot be turned, mirrored or vignetted.
        {"TurnObjectLeft90 on the background",
         [](Picture& p) { return PictureCommands::TurnObjectLeft90(p, 0); }},
        {"TurnObjectRight90", [](Picture& p) { return PictureCommands::TurnObjectRight90(p, 3); }},
        {"TurnObject180", [](Picture& p) { return PictureCommands::TurnObject180(p, -1); }},
        {"MirrorObjectHorizontally",
         [](Picture& p) { return PictureCommands::MirrorObjectHorizontally(p, 3); }},
        {"MirrorObjectVertically", [](Picture& p) { return PictureCommands::MirrorObjectVertically(p, 0); }},
        {"VignetteObjectCentered on the background",
         [](Picture& p) { return PictureCommands::VignetteObjectCentered(p, 0, 8); }},
        {"ChangeLayerMixOp", [](Picture& p) { return PictureCommands::ChangeLayerMixOp(p, 3, 2); }},
        {"ChangeFxMixOp", [](Picture& p) { return PictureCommands::ChangeFxMixOp(p, 3, 2); }},
        {"ChangeLayerTransparency",
         [](Picture& p) { return PictureCommands::ChangeLayerTransparency(p, 3, 0, 5); }},
        {"ChangeFxTransparency",
         [](Picture& p) { return PictureCommands::ChangeFxTransparency(p, 3, 0, 5); }},
        {"ChangeFxPaintMode", [](Picture& p) { return PictureCommands::ChangeFxPaintMode(p, 3, 1); }},
        {"MoveObject", [&d](Picture& p) { return PictureCommands::MoveObject(p, 3, d, d); }},
        {"DeformObject",
         [&d](Picture& p) { return PictureCommands::DeformObject(p, 3, GString("x"), d, d); }},
        {"ApplyPSPlugin",
         [](Picture& p) { return PictureCommands::ApplyPSPlugin(p, 3, GRect(0, 0, 2, 2), 0); }},
        {"Warp", [&form](Picture& p) { return PictureCommands::Warp(p, 3, &form); }},
        {"FillGradient",
         [&gradient](Picture& p) {
             return PictureCommands::FillGradient(p, 3, kEffectIdPaint, 0, GPoint(), GPoint(9, 9), &gradient,
                                                  0, 0);
         }},
        {"ChangeTextLayer without a layer",
         [](Picture& p) { return PictureCommands::ChangeTextLayer(p, nullptr, nullptr, nullptr); }},
        {"MoveObjectRefPoint without an overlay",
         [](Picture& p) { return PictureCommands::MoveObjectRefPoint(p, nullptr, 1, P2D(), 0, P2D(1, 1)); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.run(*picture));
        EXPECT_FALSE(picture->CanUndo());
        // FirstDifference answers "same" for equal snapshots, so a failure prints its answer
        // instead of two whole snapshots.
        EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    }
    // A missing layer must be noticed before the form is asked to render, not only after it.
    EXPECT_EQ(form.applied, 0);
}

TEST(ObjectCommands, TurningLeftThenRightGivesTheCornersBackUnderTwoEntries)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* object = picture->GetLayer(2);
    // A copy by value, because the turns change the layer's own deformation and the original
    // corners are needed again after the second turn.
    const LayerDeformation start = object->GetDeformation();

    ASSERT_TRUE(PictureCommands::TurnObjectLeft90(*picture, 2));
    EXPECT_EQ(Text(picture->GetUndoName()), "90° rotation left");
    // Anticlockwise on the screen about the centre (41, 30): the top-left corner goes to the
    // bottom left, and the object lies across.
    ExpectCorner(object->GetDeformation(), LayerDeformation::TopLeft, 31, 41);
    // With y pointing down, this turn takes an offset (dx, dy) from the centre to (dy, -dx). The
    // top right lies at (11, -10) from (41, 30), goes to (-10, -11), and so ends at (31, 19).
    ExpectCorner(object->GetDeformation(), LayerDeformation::TopRight, 31, 19);
    EXPECT_EQ(object->GetRect(), GRect(31, 19, 51, 41));

    ASSERT_TRUE(PictureCommands::TurnObjectRight90(*picture, 2));
    EXPECT_EQ(Text(picture->GetUndoName()), "90° rotation right");
    // The corners may be off by rounding, within the tolerance of ExpectCorner, but the
    // whole-pixel rectangle checked after the loop must be exactly the old one.
    for (int corner = 0; corner < 4; ++corner)
        ExpectCorner(object->GetDeformation(), corner, start.GetCorner(corner).x, start.GetCorner(corner).y);
    EXPECT_EQ(object->GetRect(), GRect(30, 20, 52, 40));

    // One undo takes back the right turn alone. The left turn is then the next entry and the
    // object lies across again, so the two opposite turns were not merged or cancelled out.
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Text(picture->GetUndoName()), "90° rotation left");
    EXPECT_EQ(object->GetRect(), GRect(31, 19, 51, 41));
}

TEST(ObjectCommands, HalfAndMirrorTurnsMoveTheCornersAsTheyShould)
{
    const struct
    {
        const char* name;
        // A plain function pointer is enough here, as the three commands share one signature and
        // need no captured data.
        bool (*run)(Picture&, int);
        const char* caption;
        P2D topLeft;
        P2D topRight;
    } rows[] = {
        {"180", PictureCommands::TurnObject180, "180° rotation", P2D(52, 40), P2D(30, 40)},
        {"horizontal", PictureCommands::MirrorObjectHorizontally, "Mirror object horizontally", P2D(52, 20),
         P2D(30, 20)},
        {"vertical", PictureCommands::MirrorObjectVertically, "Mirror object vertically", P2D(30, 40),
         P2D(52, 40)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets a new scene, since the expected corners are counted from the untouched
        // object and a second turn would build on the first.
        std::unique_ptr<Picture> picture = MakeScene();
        BV::Layer* object = picture->GetLayer(2);
        ASSERT_TRUE(row.run(*picture, 2));
        EXPECT_EQ(Text(picture->GetUndoName()), row.caption);
        ExpectCorner(object->GetDeformation(), LayerDeformation::TopLeft, row.topLeft.x, row.topLeft.y);
        ExpectCorner(object->GetDeformation(), LayerDeformation::TopRight, row.topRight.x, row.topRight.y);
        // The bottom right lies opposite the top left across the centre (41, 30), so their
        // coordinates add up to 82 and 60. For the half turn, the top left at (52, 40) puts it at
        // 82 - 52 = 30 and 60 - 40 = 20.
        ExpectCorner(object->GetDeformation(), LayerDeformation::BottomRight, 82 - row.topLeft.x,
                     60 - row.topLeft.y);
        // A half turn or a mirror keeps the object where it was: no pixel gained to rounding.
        EXPECT_EQ(object->GetRect(), GRect(30, 20, 52, 40));
    }
}

TEST(ObjectCommands, MoveObjectGoesToTheBoundsOfTheNewDeformationAndBack)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* object = picture->GetLayer(1);
    const LayerDeformation before = object->GetDeformation();
    LayerDeformation after = before;
    // The object starts at (5, 4), so the shift by (12, 9) must place it at (17, 13).
    after.Translate(P2D(12, 9));
    ASSERT_TRUE(PictureCommands::MoveObject(*picture, 1, before, after));
    EXPECT_EQ(object->GetPosition(), GPoint(17, 13));
    EXPECT_FALSE(object->GetDeformation().IsDifferent(after));
    EXPECT_EQ(Text(picture->GetUndoName()), "Move object");
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(object->GetPosition(), GPoint(5, 4));
    EXPECT_FALSE(object->GetDeformation().IsDifferent(before));

    // The repaint covers both places of the object.
    ActnMoveObject move(picture.get(), 1, before, after);
    // This second action is prepared and then only questioned. The undo above has put the object
    // back at its old place, which is where the action's "before" expects it.
    ASSERT_TRUE(move.Prepare());
    const OperationTargetRects rects = move.GetTargetRects();
    // Fatal, because at() in the following line would throw if the layer had no entry.
    ASSERT_EQ(rects.count(otLayer), 1u);
    // The old place (5, 4, 25, 20) and the new one (17, 13, 37, 29) together span (5, 4, 37, 29).
    // Without the old part, the object's former image would stay on the screen.
    EXPECT_EQ(GRect(rects.at(otLayer)), GRect(5, 4, 37, 29));
    // A move shifts the layer without touching its pixels. Reporting no layer change at all is
    // accepted as well as an entry that says the pixels are unchanged.
    EXPECT_TRUE(move.GetLayersChanges().empty() || !move.GetLayersChanges().begin()->second.pixelsChanged);
}

TEST(ObjectCommands, VignetteGrowsTheObjectByThreeQuartersOfTheWidth)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* object = picture->GetLayer(2);
    const std::string pixels = Pixels(*object);

    // The operation is run directly, without an action around it. Width 0 counts as success with
    // nothing done, unlike the background further down, where Do reports failure.
    PicOpVignetteObject none(picture.get(), 2, 0);
    EXPECT_TRUE(none.Do());
    EXPECT_EQ(Pixels(*object), pixels);
    EXPECT_EQ(object->GetRect(), GRect(30, 20, 52, 40));

    PicOpVignetteObject eight(picture.get(), 2, 8);
    // Three quarters of 8 is 6 on each side, so 22 x 20 becomes 34 x 32. The rectangle starts at
    // (0, 0) because it is in the layer's own coordinates, and it already has the grown size
    // before Do has run.
    EXPECT_EQ(GRect(eight.GetChangedRect()), GRect(0, 0, 34, 32));
    ASSERT_TRUE(eight.Do());
    // Grown by 6 on every side, the top-left corner kept.
    EXPECT_EQ(object->GetRect(), GRect(30, 20, 64, 52));
    EXPECT_EQ(object->GetPixels()->GetAlphaAt(GPoint(0, 0)), 0);

    PicOpVignetteObject background(picture.get(), 0, 8);
    EXPECT_TRUE(background.GetChangedRect().IsEmpty());
    EXPECT_FALSE(background.Do());
}

TEST(ObjectCommands, CentredVignetteKeepsTheCentreAndUndoesToTheOldSize)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* object = picture->GetLayer(2);
    const std::string before = Snapshot(*picture);
    ASSERT_TRUE(PictureCommands::VignetteObjectCentered(*picture, 2, 8));
    // The same growth of 6 on each side, but spread around the centre: 30 - 6 = 24, 20 - 6 = 14,
    // 52 + 6 = 58 and 40 + 6 = 46. The centre stays at (41, 30), whereas the bare operation,
    // keeping the top-left corner, would move it to (47, 36).
    EXPECT_EQ(object->GetRect(), GRect(24, 14, 58, 46));
    EXPECT_EQ(Text(picture->GetUndoName()), "Vignette around object");
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    // The redo follows a complete undo, so the growth and the shift must both be made again from
    // the old size.
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(object->GetRect(), GRect(24, 14, 58, 46));
}

TEST(ObjectCommands, PaintModeOperationSetsTheByteForwardsAndItsOppositeBackwards)
{
    for (unsigned char mode : {1, 0})
    {
        // Converted to int because gtest would print an unsigned char of 0 or 1 as a control
        // character.
        SCOPED_TRACE(int(mode));
        std::unique_ptr<Picture> picture = MakeScene();
        BV::Layer* layer = picture->GetLayer(1);
        // The effect starts in the opposite mode, so that Do has something to change. For mode 1
        // it is attached with 0, Do makes it 1 and Undo brings back 0.
        ASSERT_TRUE(layer->AttachEffect(sessiontest::PaintEffect::Create(), mode ? 0 : 1));
        PicOpChangeFxPaintMode op(picture.get(), 1, mode);
        ASSERT_TRUE(op.Do());
        EXPECT_EQ(layer->GetFxPaintMode(), mode);
        ASSERT_TRUE(op.Undo());
        EXPECT_EQ(layer->GetFxPaintMode(), mode ? 0 : 1);
        // An object repaints as a whole.
        EXPECT_EQ(GRect(op.GetTargetRect()), GRect(5, 4, 25, 20));
    }
}

TEST(ObjectCommands, PaintModeOnTheBackgroundRepaintsThePaintedAndTheSelectedArea)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* background = picture->GetLayer(0);
    ASSERT_TRUE(background->AttachEffect(sessiontest::PaintEffect::Create(), 0));
    // The same operation is asked twice, before and after the mask and selection are filled. The
    // second answer differs, so the rectangle must be worked out at each call and not fixed in the
    // constructor.
    PicOpChangeFxPaintMode op(picture.get(), 0, 1);
    // Without a selection: the whole picture.
    EXPECT_EQ(GRect(op.GetTargetRect()), GRect(0, 0, 64, 48));
    ASSERT_TRUE(picture->SelectRectangleNow(0, GRect(40, 30, 50, 40), 0));
    // The mask has one byte per pixel in rows of 64, so index 3 * 64 + 2 is the pixel at x = 2, y
    // = 3.
    background->GetPaintMask()->GetBits()[3 * 64 + 2] = 255;
    // The byte was written straight into the buffer, so the mask's bounds have to be recomputed
    // before the operation can take the new pixel into account.
    background->GetPaintMask()->UpdateBounds();
    // The selection's bounds are read back instead of assuming the requested rectangle, so the
    // check does not depend on how the selection rounds its edges.
    const GRect selected = picture->GetSelection()->GetBoundingRect();
    EXPECT_EQ(GRect(op.GetTargetRect()), GRect(2, 3, selected.right, selected.bottom));
}

TEST(ObjectCommands, EffectSettingsKeepTheCurrentValueForUndo)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* layer = picture->GetLayer(2);
    // The starting values are set directly on the layer and so make no undo entries. The three
    // undos below then belong to exactly the three commands.
    layer->SetMixOp(2);
    ASSERT_TRUE(layer->AttachEffect(sessiontest::PaintEffect::Create(), 0));
    layer->ApplyEffectToAll();
    ASSERT_TRUE(layer->SetFxMixOp(4));

    ASSERT_TRUE(PictureCommands::ChangeLayerMixOp(*picture, 2, 7));
    ASSERT_TRUE(PictureCommands::ChangeFxMixOp(*picture, 2, 1));
    // This command is given the old value, 0, along with the new one. The two link method commands
    // get only the new value and have to read the old one, 2 or 4, from the layer.
    ASSERT_TRUE(PictureCommands::ChangeFxTransparency(*picture, 2, 0, 30));
    EXPECT_EQ(layer->GetMixOp(), 7);
    EXPECT_EQ(layer->GetFxMixOp(), 1);
    EXPECT_EQ(layer->GetFxMixTransparency(), 30);
    ASSERT_TRUE(picture->Undo());
    ASSERT_TRUE(picture->Undo());
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(layer->GetMixOp(), 2);
    EXPECT_EQ(layer->GetFxMixOp(), 4);
    EXPECT_EQ(layer->GetFxMixTransparency(), 0);
}

TEST(ObjectCommands, EffectParametersChangeAndComeBack)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* layer = picture->GetLayer(1);
    ASSERT_TRUE(layer->AttachEffect(new sessiontest::InvertEffect(sessiontest::kInvertId, false), 0));
    // The action takes the old set before the new one. The refused call below passes them swapped,
    // so its new set holds Level 1, which the effect already has.
    GParamSet oldParams, newParams;
    oldParams.SetInt("Level", 1);
    newParams.SetInt("Level", 3);
    // Reads the level afresh from the layer at each call. A missing parameter leaves the 0 in
    // place, which matches neither 1 nor 3, so it cannot pass for a right answer.
    auto level = [layer]
    {
        GParamSet params;
        layer->GetEffectParams(params);
        int value = 0;
        params.GetInt("Level", value);
        return value;
    };

    // The effect already has these parameters: nothing to do, nothing kept.
    EXPECT_FALSE(picture->Execute(new ActnChangeFxParams(picture.get(), 1, newParams, oldParams)));
    EXPECT_FALSE(picture->CanUndo());

    ASSERT_TRUE(picture->Execute(new ActnChangeFxParams(picture.get(), 1, oldParams, newParams)));
    EXPECT_EQ(level(), 3);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(level(), 1);
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(level(), 3);
}

TEST(ObjectCommands, GradientOutsideASessionChangesOnlyTheSelectedBoundsAndLeavesNoEffect)
{
    std::unique_ptr<Picture> picture = MakeScene();
    PluginEffectSrv effects;
    // The background has no effect yet and the command is told only an effect id, so a service
    // must be set. The gradient test inside a session attaches its effect first and needs none.
    ScopedEffectSrv scoped(&effects);
    ASSERT_TRUE(picture->SelectRectangleNow(0, GRect(10, 8, 30, 24), 0));
    const GRect bounds = picture->GetSelection()->GetBoundingRect();
    BV::Layer* background = picture->GetLayer(0);
    // A separate copy of the pixels, since the command paints into the layer's own map and would
    // otherwise change both sides of the comparison.
    PixMapARGB32 old(*background->GetPixels());
    const std::string before = Snapshot(*picture);
    const GradientFill gradient = objecttest::RedRamp();

    ASSERT_TRUE(PictureCommands::FillGradient(*picture, 0, kEffectIdPaint, 0, GPoint(10, 8), GPoint(30, 24),
                                              &gradient, 0, 0));
    EXPECT_EQ(background->GetEffect(), nullptr);
    EXPECT_EQ(background->GetPaintMask(), nullptr);
    // The conditional below picks one of the two counters and adds the comparison's result to it
    // as 0 or 1. The background starts at (0, 0), so its pixel coordinates can be tested directly
    // against the selection's bounds.
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool changed = *background->GetPixels()->GetPixelPtr(x, y) != *old.GetPixelPtr(x, y);
            (bounds.Contains(GPoint(x, y)) ? changedInside : changedOutside) += changed;
        }
    // Without this check the test would also pass if the gradient had painted nothing at all.
    EXPECT_GT(changedInside, 0);
    EXPECT_EQ(changedOutside, 0);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
}

TEST(ObjectCommands, FailedGradientOutsideASessionDetachesItsEffectAndKeepsNothing)
{
    std::unique_ptr<Picture> picture = MakeScene();
    PluginEffectSrv effects;
    ScopedEffectSrv scoped(&effects);
    BV::Layer* object = picture->GetLayer(2);
    // A paint mask kept from an earlier effect session.
    ASSERT_TRUE(object->AttachEffect(sessiontest::PaintEffect::Create(), 1));
    // The 77 is a marker: a mask that was cleared or made anew during the failed command would not
    // be expected to hold it.
    object->GetPaintMask()->GetBits()[5] = 77;
    object->DetachEffect(true, true, true);
    // The case depends on a mask that stays behind without an effect, so the test stops here if
    // detaching has removed it.
    ASSERT_NE(object->GetPaintMask(), nullptr);
    // Taken only now, after the mask has been prepared, so that the preparation does not count as
    // a difference.
    const std::string before = Snapshot(*picture);

    GradientFill noColours; // no current gradient: the painting fails
    EXPECT_FALSE(PictureCommands::FillGradient(*picture, 2, kEffectIdPaint, 0, GPoint(30, 20), GPoint(50, 40),
                                               &noColours, 0, 0));
    EXPECT_EQ(object->GetEffect(), nullptr);
    // Cleaning up must remove only what the command itself attached. The mask was there before, so
    // it has to outlast the command with its content.
    ASSERT_NE(object->GetPaintMask(), nullptr);
    EXPECT_EQ(object->GetPaintMask()->GetBits()[5], 77);
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");

    // The layer can take an effect again.
    EXPECT_TRUE(object->AttachEffect(sessiontest::PaintEffect::Create(), 0));
}

TEST(ObjectCommands, GradientInASessionPaintsTheMaskAndUndoesIt)
{
    std::unique_ptr<Picture> picture = MakeScene();
    BV::Layer* object = picture->GetLayer(2);
    ASSERT_TRUE(object->AttachEffect(sessiontest::PaintEffect::Create(), 1));
    // One byte per pixel of the 22 x 20 object. The length is given explicitly because mask bytes
    // may be 0, which would end a C string early.
    const std::string maskBefore(reinterpret_cast<const char*>(object->GetPaintMask()->GetBits()), 22 * 20);
    // The lambda is called on the spot, which keeps the stream local and lets the saved effect
    // pixels be const.
    const std::string fxBefore = [object]
    {
        MemoryStream s;
        object->GetFxPixels()->Write(s);
        return s.Text();
    }();
    const GradientFill gradient = objecttest::RedRamp();

    ASSERT_TRUE(PictureCommands::FillGradient(*picture, 2, kEffectIdPaint, 1, GPoint(30, 20), GPoint(52, 40),
                                              &gradient, 0, 0));
    const std::string maskAfter(reinterpret_cast<const char*>(object->GetPaintMask()->GetBits()), 22 * 20);
    EXPECT_NE(maskAfter, maskBefore);
    EXPECT_NE(object->GetEffect(), nullptr) << "the session keeps its effect";
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->GetPaintMask()->GetBits()), 22 * 20),
              maskBefore);
    // Undo has to bring back the effect's pixels as well as the mask, or the layer would go on
    // showing a gradient its mask no longer has.
    MemoryStream fx;
    object->GetFxPixels()->Write(fx);
    EXPECT_EQ(fx.Text(), fxBefore);
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->GetPaintMask()->GetBits()), 22 * 20),
              maskAfter);
}

TEST(ObjectCommands, PluginRunsOnItsRectangleOnlyWhenTheServiceHasIt)
{
    std::unique_ptr<Picture> picture = MakeScene();
    const std::string before = Snapshot(*picture);
    // No effect service: nothing runs.
    EXPECT_FALSE(PictureCommands::ApplyPSPlugin(*picture, 1, GRect(2, 3, 12, 9), 0));
    EXPECT_FALSE(picture->CanUndo());

    // The service is set only after the first call, which needs a core without one.
    PluginEffectSrv effects;
    ScopedEffectSrv scoped(&effects);
    // A plug-in that does not run leaves no entry and no change.
    EXPECT_FALSE(PictureCommands::ApplyPSPlugin(*picture, 1, GRect(2, 3, 12, 9), 1));
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");

    ASSERT_TRUE(PictureCommands::ApplyPSPlugin(*picture, 1, GRect(2, 3, 12, 9), 0));
    // The double records a rectangle before it decides whether to run. The failed "Broken" call is
    // therefore entry 0 and the successful "Blur More" call is entry 1.
    ASSERT_EQ(effects.runs.size(), 2u);
    EXPECT_EQ(effects.runs[1], GRect(2, 3, 12, 9));
    EXPECT_EQ(Text(picture->GetUndoName()), "Blur More (Plug-in filter)");
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(effects.runs.size(), 2u) << "redo restores, it does not run the plug-in again";

    ActnApplyPSPlugin action(picture.get(), 1, GRect(2, 3, 12, 9), 0);
    ASSERT_TRUE(action.Prepare());
    const OperationTargetRects rects = action.GetTargetRects();
    ASSERT_EQ(rects.count(otLayer), 1u);
    // The plug-in's rectangle is relative to the layer, the repaint relative to the picture. With
    // the object at (5, 4), (2, 3, 12, 9) becomes (7, 7, 17, 13).
    EXPECT_EQ(GRect(rects.at(otLayer)), GRect(7, 7, 17, 13));
    EXPECT_TRUE(action.GetLayersChanges().at(1).pixelsChanged);
}

TEST(ObjectCommands, WarpRendersOnceAndRedoRestores)
{
    std::unique_ptr<Picture> picture = MakeScene();
    const std::string before = Snapshot(*picture);
    // A form without strokes counts the call but returns false and leaves the pixels alone, so the
    // command must fail and keep no entry.
    WarpFormDouble empty(picture->GetLayer(2), false);
    EXPECT_FALSE(PictureCommands::Warp(*picture, 2, &empty));
    EXPECT_FALSE(picture->CanUndo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");

    WarpFormDouble form(picture->GetLayer(2));
    ASSERT_TRUE(PictureCommands::Warp(*picture, 2, &form));
    const std::string after = Snapshot(*picture);
    // Makes sure the shift is visible in the snapshot, since the undo and redo comparisons would
    // prove nothing if both states were equal.
    EXPECT_NE(after, before);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(FirstDifference(Snapshot(*picture), after), "same");
    // Rendering again would move the rows by a second pixel. The count shows that redo put back
    // the stored result without asking the form.
    EXPECT_EQ(form.applied, 1);
}

TEST(ObjectCommands, AutomaticCorrectionsWorkOnTheCurrentLayerOnly)
{
    for (const bool colour : {false, true})
    {
        SCOPED_TRACE(colour ? "colour" : "contrast");
        std::unique_ptr<Picture> picture = MakeScene();
        // The two commands take no layer index, so the object has to be made current first; the
        // scene starts with the background current.
        picture->SetCurrentLayer(1);
        BV::Layer* object = picture->GetLayer(1);
        // Low contrast, with a cast: both corrections have something to stretch.
        PixMapARGB32& map = *object->GetPixels();
        // Over the 20 x 16 object, the value in bits 16 to 23 runs from 100 to 119, the one in
        // bits 8 to 15 from 90 to 105, and the lowest stays at 60. The ranges are narrow and
        // differ from each other.
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                *map.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(100 + x) << 16 | uint32_t(90 + y) << 8 | 60;
        // The expected result is made by correcting a copy of the same pixels directly, so the
        // test checks that the command picks the right correction and layer, not the correction's
        // arithmetic.
        PixMapARGB32 expected(map);
        colour ? expected.AutoLevels() : expected.AutoContrast();
        const std::string background = Pixels(*picture->GetLayer(0));
        const std::string other = Pixels(*picture->GetLayer(2));

        ASSERT_TRUE(colour ? PictureCommands::AutoColor(*picture) : PictureCommands::AutoContrast(*picture));
        EXPECT_EQ(Text(picture->GetUndoName()), colour ? "Auto color" : "Auto exposure");
        // The reference still names the layer's own map, so writing it now gives the corrected
        // pixels.
        MemoryStream a, b;
        map.Write(a);
        expected.Write(b);
        EXPECT_EQ(a.Text(), b.Text());
        EXPECT_NE(Pixels(*object), Pixels(*picture->GetLayer(0)));
        EXPECT_EQ(Pixels(*picture->GetLayer(0)), background);
        EXPECT_EQ(Pixels(*picture->GetLayer(2)), other);
    }
}

TEST(ObjectCommands, RotationCentreMovesAndComesBackWithoutChangingThePicture)
{
    std::unique_ptr<Picture> picture = MakeScene();
    const std::string before = Snapshot(*picture);
    // The overlay belongs to the tool and not to the picture. Moving its centre can therefore make
    // an undo entry while the picture's snapshot stays the same.
    OverlayDouble overlay(picture->GetLayer(2)->GetDeformation());
    ASSERT_TRUE(PictureCommands::MoveObjectRefPoint(*picture, &overlay, 1, P2D(41, 30), 0, P2D(17.5, 9)));
    EXPECT_EQ(overlay.mode, 0);
    // An exact comparison is fine here: 17.5 has an exact binary form and the value is only passed
    // on, not calculated.
    EXPECT_EQ(overlay.point.x, 17.5);
    EXPECT_EQ(Text(picture->GetUndoName()), "Move rotation center");
    ASSERT_TRUE(picture->Undo());
    // The double has no memory of earlier points, so mode 1 and x = 41 must come from the old
    // values given to the command.
    EXPECT_EQ(overlay.mode, 1);
    EXPECT_EQ(overlay.point.x, 41);
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(overlay.mode, 0);
    EXPECT_EQ(FirstDifference(Snapshot(*picture), before), "same");

    ActnObjDefMoveRefPoint action(picture.get(), &overlay, 1, P2D(), 0, P2D());
    const OperationTargetRects rects = action.GetTargetRects();
    ASSERT_EQ(rects.size(), 1u);
    // Both points of this action are default ones, yet the repaint covers the whole object, so the
    // area comes from the overlay's deformation and not from the points.
    EXPECT_EQ(GRect(rects.at(otOverlay)), GRect(30, 20, 52, 40));
    EXPECT_TRUE(action.GetLayersChanges().empty());
}

TEST(ObjectCommands, TextChangesOnlyOnATextObject)
{
    std::unique_ptr<Picture> picture = MakeScene();
    TextStyle style{};
    style.alignment = BV::TextObject::AlignLeft;
    // The picture takes this layer over on insertion, so the test does not delete it and can use
    // the pointer while the picture lives.
    auto* text = new BV::TextObject(style, GString("Ab"), GString("Arial"), 12, GPoint(6, 6), picture.get());
    ASSERT_TRUE(picture->InsertLayer(text, -1));
    // This text belongs to no picture and only lends its tags, so the test owns it.
    std::unique_ptr<BV::TextObject> other(
        new BV::TextObject(style, GString("Xyz"), GString("Arial"), 12, GPoint(0, 0), nullptr));

    // Not a text object: nothing to change, nothing kept.
    EXPECT_FALSE(
        PictureCommands::ChangeTextLayer(*picture, picture->GetLayer(1), text->GetTags(), other->GetTags()));
    // This also shows that InsertLayer, called directly on the picture, made no undo entry of its
    // own.
    EXPECT_FALSE(picture->CanUndo());

    // The old tags passed in are the layer's own list, which the command goes on to replace. The
    // undo below shows that "Ab" is still available after that.
    ASSERT_TRUE(PictureCommands::ChangeTextLayer(*picture, text, text->GetTags(), other->GetTags()));
    EXPECT_EQ(Codes(*text), "Xyz|");
    EXPECT_EQ(Text(picture->GetUndoName()), "Text object changed");
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Codes(*text), "Ab|");
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(Codes(*text), "Xyz|");
}
