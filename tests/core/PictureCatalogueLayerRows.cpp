/*
 * Builds the table of commands that work on a single layer, its effect or its text. A row holds a
 * name, a callable that runs the command on a given picture and returns its result, and, where the
 * command needs it, a second callable that brings the picture into a suitable state beforehand.
 * Building the list runs no command. The rows address layers by fixed indexes, so the picture
 * handed to them must have layers 0, 1 and 2.
 */
#include "GPoint.h"
#include "LayerDeformation.h"
#include "ObjectCommandsTestSupport.h"
#include "PictureCatalogueRows.h"
#include "PictureCommands.h"
#include "TextObject.h"
#include "TextStyle.h"

#include <memory>

using BV::Picture;

namespace catalogue
{

namespace
{

// The top object shows the paint effect over its own pixels (the paint colour, composed).
void AttachPaintEffect(Picture& picture)
{
    // Index 2 must match the one used by the ChangeFx rows below, which change the effect attached
    // here. The effect is attached first because applying works on what is attached.
    BV::Layer* layer = picture.GetLayer(2);
    layer->AttachEffect(sessiontest::PaintEffect::Create(), 0);
    layer->ApplyEffectToAll();
}

// A text object on top of the others.
void AddTextObject(Picture& picture)
{
    // The braces zero the fields that are not set here, so the style does not depend on leftover
    // memory.
    TextStyle style{};
    style.alignment = BV::TextObject::AlignLeft;
    style.textColor = 0x2040C0;
    // Position -1 puts the text on top, where the ChangeTextLayer row looks for it at the highest
    // index.
    picture.InsertLayer(
        new BV::TextObject(style, GString("Ab"), GString("Arial"), 12, GPoint(6, 6), &picture), -1);
}

// The object's deformation with its top-left corner pulled out. The deforming rows work on the
// first object, which already has its undeformed pixels: deforming keeps those once made.
LayerDeformation Pulled(const Picture& picture, int index)
{
    // Works on a copy, so the picture keeps its deformation until a command applies the new one. A
    // corner at (10, 8) would move to (7, 6).
    LayerDeformation d = picture.GetLayer(index)->GetDeformation();
    d.SetCorner(LayerDeformation::TopLeft, d.GetCorner(LayerDeformation::TopLeft) + P2D(-3, -2));
    return d;
}

} // namespace

std::vector<CommandRow> LayerCommandRows()
{
    std::vector<CommandRow> rows;
    rows.push_back({"ChangeTextLayer",
                    [](Picture& picture)
                    {
                        // Takes the top layer, which is the text object the set-up added. If it
                        // were another kind of layer, the cast would give null and the row would
                        // return false without running the command.
                        BV::Layer* layer = picture.GetLayer(picture.GetLayerCount() - 1);
                        BV::TextObject* text = dynamic_cast<BV::TextObject*>(layer);
                        TextStyle style{};
                        // Serves just to produce the new tags. It belongs to no picture and is
                        // destroyed when the callable returns, after the command has run.
                        std::unique_ptr<BV::TextObject> other(new BV::TextObject(
                            style, GString("Changed"), GString("Arial"), 12, GPoint(6, 6), nullptr));
                        return text && PictureCommands::ChangeTextLayer(picture, layer, text->GetTags(),
                                                                        other->GetTags());
                    },
                    AddTextObject});
    rows.push_back({"Warp", [](Picture& picture)
                    {
                        // The form and the pointer to it live no longer than this call.
                        objecttest::WarpFormDouble form(picture.GetLayer(2));
                        return PictureCommands::Warp(picture, 2, &form);
                    }});
    rows.push_back({"ApplyPSPlugin", [](Picture& picture)
                    {
                        objecttest::PluginEffectSrv effects;
                        // Declared after the service it points to, so it is destroyed first and
                        // never refers to a service that is gone.
                        objecttest::ScopedEffectSrv scoped(&effects);
                        return PictureCommands::ApplyPSPlugin(picture, 1, GRect(2, 3, 12, 9), 0);
                    }});
    rows.push_back({"AutoContrast", [](Picture& picture) { return PictureCommands::AutoContrast(picture); }});
    // Takes no layer argument, so the set-up chooses layer 2 by making it current.
    rows.push_back({"AutoColor", [](Picture& picture) { return PictureCommands::AutoColor(picture); },
                    [](Picture& picture) { picture.SetCurrentLayer(2); }});
    rows.push_back({"MoveObject", [](Picture& picture)
                    {
                        // A copy to shift by (-5, 3). The layer itself is untouched, so reading it
                        // again in the call below still gives the deformation from before the
                        // move.
                        LayerDeformation after = picture.GetLayer(2)->GetDeformation();
                        after.Translate(P2D(-5, 3));
                        return PictureCommands::MoveObject(picture, 2, picture.GetLayer(2)->GetDeformation(),
                                                           after);
                    }});
    rows.push_back({"DeformObject", [](Picture& picture)
                    {
                        // Old and new deformation are both read from the unchanged layer before
                        // the command starts, so they differ just in the pulled corner.
                        return PictureCommands::DeformObject(picture, 1, GString("Rotate object"),
                                                             picture.GetLayer(1)->GetDeformation(),
                                                             Pulled(picture, 1));
                    }});
    rows.push_back(
        {"TurnObjectLeft90", [](Picture& picture) { return PictureCommands::TurnObjectLeft90(picture, 1); }});
    rows.push_back({"TurnObjectRight90",
                    [](Picture& picture) { return PictureCommands::TurnObjectRight90(picture, 1); }});
    rows.push_back(
        {"TurnObject180", [](Picture& picture) { return PictureCommands::TurnObject180(picture, 1); }});
    rows.push_back({"MirrorObjectHorizontally",
                    [](Picture& picture) { return PictureCommands::MirrorObjectHorizontally(picture, 1); }});
    rows.push_back({"MirrorObjectVertically",
                    [](Picture& picture) { return PictureCommands::MirrorObjectVertically(picture, 1); }});
    rows.push_back({"VignetteObjectCentered",
                    [](Picture& picture) { return PictureCommands::VignetteObjectCentered(picture, 2, 8); }});
    rows.push_back({"ChangeLayerMixOp",
                    [](Picture& picture) { return PictureCommands::ChangeLayerMixOp(picture, 1, 3); }});
    rows.push_back({"ChangeLayerTransparency", [](Picture& picture)
                    { return PictureCommands::ChangeLayerTransparency(picture, 2, 0, 40); }});
    // The set-up is required: without it layer 2 need not have an effect whose settings could be
    // changed.
    rows.push_back({"ChangeFxMixOp",
                    [](Picture& picture) { return PictureCommands::ChangeFxMixOp(picture, 2, 5); },
                    AttachPaintEffect});
    rows.push_back({"ChangeFxTransparency",
                    [](Picture& picture) { return PictureCommands::ChangeFxTransparency(picture, 2, 0, 60); },
                    AttachPaintEffect});
    rows.push_back({"ChangeFxPaintMode",
                    [](Picture& picture) { return PictureCommands::ChangeFxPaintMode(picture, 2, 1); },
                    AttachPaintEffect});
    rows.push_back({"FillGradient", [](Picture& picture)
                    {
                        objecttest::PluginEffectSrv effects;
                        objecttest::ScopedEffectSrv scoped(&effects);
                        // Passed by address below, so it has to stay alive until the command
                        // returns.
                        const GradientFill gradient = objecttest::RedRamp();
                        return PictureCommands::FillGradient(picture, 0, kEffectIdPaint, 0, GPoint(12, 10),
                                                             GPoint(36, 26), &gradient, 0, 0);
                    }});
    return rows;
}

} // namespace catalogue
