// The whole-picture operations, the new objects, the selection fills and the live steps of the
// tools.
#include "Picture.h"

#include "GTmpWaitCursor.h"
#include "LayerBrush.h"
#include "LayerDeformation.h"
#include "MagicWandParams.h"
#include "Object.h"
#include "PicOpClearSelection.h"
#include "PicOpDrawLine.h"
#include "PicOpMoveObject.h"
#include "PicOpObjectDeformation.h"
#include "PicOpSelectionRectangle.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "ProgressListener.h"
#include "RStr.h"
#include "Selection.h"
#include "TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace BV
{

namespace
{

const int kShadowNameId = 49983;

// p + (dx, dy), cut to the int range: objects may lie far outside the picture.
GPoint Offset(const GPoint& p, int64_t dx, int64_t dy)
{
    return GPoint(static_cast<int>(std::clamp<int64_t>(p.x + dx, INT_MIN, INT_MAX)),
                  static_cast<int>(std::clamp<int64_t>(p.y + dy, INT_MIN, INT_MAX)));
}

} // namespace

// ---- Whole-picture operations

std::unique_ptr<Selection> Picture::KeepSelection() const
{
    try
    {
        return std::make_unique<Selection>(*m_selection);
    }
    catch (...)
    {
        // Out of memory: the caller refuses its step.
        return nullptr;
    }
}

void Picture::PutBackSelection(std::unique_ptr<Selection> kept)
{
    // A pointer exchange: putting the old state back must not need memory of its own.
    m_selection = std::move(kept);
}

bool Picture::FlattenLayers()
{
    SetCurrentLayer(0);
    // Bottom up, each object onto the result of the ones below. Taken out directly: the caller
    // reports the change once for the whole operation.
    while (GetLayerCount() >= 2)
    {
        const std::unique_ptr<Layer> layer = m_layers.Take(1);
        if (layer->IsVisible())
            m_background->MergeLayer(*layer);
    }
    return true;
}

bool Picture::ResizeCanvas(const GPoint& size, unsigned char anchor, const GColor& fill)
{
    if (size.x < 1 || size.y < 1)
        return false;
    // The selection and the pixel maps read anchors above 8 differently; as 0 the content and
    // the objects stay where they are in all of them.
    const int a = anchor <= 8 ? anchor : 0;
    const GPoint old = GetSize();
    const auto offset = [](int part, int newLength, int oldLength) -> int64_t
    {
        const int64_t difference = int64_t(newLength) - oldLength;
        return part == 1 ? difference / 2 : part == 2 ? difference : 0;
    };
    const int64_t dx = offset(a / 3, size.x, old.x);
    const int64_t dy = offset(a % 3, size.y, old.y);

    std::unique_ptr<Selection> kept = KeepSelection();
    if (!kept)
        return false;
    if (m_selection->IsEmpty())
    {
        if (!m_selection->ClearToSize(size))
            return false;
    }
    else
    {
        if (!m_selection->ResizeCanvas(size, a, 0))
            return false;
        m_selection->UpdateBounds();
    }
    if (!m_background->ResizeCanvas(size, a, fill))
    {
        PutBackSelection(std::move(kept));
        return false;
    }
    for (int i = 1; i < GetLayerCount(); ++i)
        m_layers[i]->SetPosition(Offset(m_layers[i]->GetPosition(), dx, dy), true);
    return true;
}

bool Picture::Scale(const GPoint& size, unsigned char mode)
{
    const GPoint old = GetSize();
    if (size == old)
        return true;
    if (size.x < 1 || size.y < 1)
        return false;
    const double rx = static_cast<double>(size.x) / old.x;
    const double ry = static_cast<double>(size.y) / old.y;

    // The selection is scaled first; when the background then fails it gets its old state back,
    // so that the picture never holds a selection of another size.
    std::unique_ptr<Selection> kept = KeepSelection();
    if (!kept)
        return false;
    ProgressListener progress;
    progress.SetRange(GPoint(0, 50));
    // Nothing selected scales to nothing selected: zeros resample to zeros.
    if (m_selection->IsEmpty())
    {
        if (!m_selection->ClearToSize(size))
            return false;
    }
    else
    {
        if (!m_selection->ScaleTo(size, mode, &progress))
            return false;
        m_selection->UpdateBounds();
    }
    progress.SetRange(GPoint(50, 100));
    if (!m_background->Scale(size, mode, &progress))
    {
        PutBackSelection(std::move(kept));
        return false;
    }

    progress.SetRange(GPoint(0, 100));
    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        const GPoint pixels = layer->GetSize();
        const GPoint newSize(std::max(1, TruncToInt(pixels.x * rx)), std::max(1, TruncToInt(pixels.y * ry)));
        // An object that cannot be scaled keeps its pixels; it still moves with the picture.
        layer->Scale(newSize, mode, &progress);
        const GPoint& p = layer->GetPosition();
        layer->SetPosition(GPoint(TruncToInt(p.x * rx), TruncToInt(p.y * ry)), true);
    }
    return true;
}

bool Picture::ApplyRotation(bool crop, double angle)
{
    if (angle == 0)
        return true;
    if (!std::isfinite(angle))
        return false;
    const GPoint old = GetSize();
    const int cx = old.x / 2;
    const int cy = old.y / 2;
    const double c = std::cos(angle);
    const double s = std::sin(angle);

    // The turned corners of the picture give the half size of the result.
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
    {
        const double u = (i & 1 ? 1 : -1) * double(old.x - cx);
        const double v = (i & 2 ? 1 : -1) * double(old.y - cy);
        xs[i] = TruncToInt(u * c - v * s + 0.5);
        ys[i] = TruncToInt(u * s + v * c + 0.5);
    }
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    const int hw = crop ? (xs[2] - xs[1] + 1) / 2 : (xs[3] - xs[0] + 1) / 2;
    const int hh = crop ? (ys[2] - ys[1] + 1) / 2 : (ys[3] - ys[0] + 1) / 2;

    // The background turns together with the selection, or neither changes.
    if (!m_background->Rotate(crop, angle, GColor(0, 0, 0, 255), m_selection.get()))
        return false;
    LayerDeformation identity;
    identity.Init(m_background->GetRect());
    m_background->SetDeformation(identity);

    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        const GRect r = layer->GetRect();
        const double ow = double(r.right) - r.left + 1;
        const double oh = double(r.bottom) - r.top + 1;
        const double w = layer->GetWidth();
        const double h = layer->GetHeight();
        // Each product gets its own half.
        const int px = TruncToInt(c * (double(r.left) - cx) + 0.5 - s * (double(r.top) - cy) + 0.5) + hw;
        const int py = TruncToInt(s * (double(r.left) - cx) + 0.5 + c * (double(r.top) - cy) + 0.5) + hh;
        LayerDeformation turned = layer->GetDeformation();
        turned.Rotate(angle, P2D(layer->GetPosition()));
        const int ax = TruncToInt(c * (-ow / 2) + 0.5 - s * (-oh / 2) + 0.5 + w / 2 + 0.5);
        const int ay = TruncToInt(s * (-ow / 2) + 0.5 + c * (-oh / 2) + 0.5 + h / 2 + 0.5);
        const GPoint position = Offset(GPoint(px, py), -int64_t(ax), -int64_t(ay));
        const GRect bounds = turned.GetBounds();
        turned.Translate(P2D(double(position.x) - bounds.left, double(position.y) - bounds.top));
        // The rendered pixels stand for the deformation's bounds. Those are truncated toward
        // zero, so a corner a fraction left of 0 can leave them a pixel off the position asked
        // for: the object goes where its pixels belong.
        if (layer->ApplyDeformation(turned, false))
            layer->SetPosition(turned.GetBounds().GetTopLeft(), false);
        else
            // Without memory for the new pixels the object keeps them and its deformation, and
            // moves as a whole to its place in the turned picture.
            layer->SetPosition(position, true);
    }
    return true;
}

bool Picture::ApplyRotate90Left()
{
    return TurnQuarters(1);
}

bool Picture::ApplyRotate90Right()
{
    return TurnQuarters(3);
}

bool Picture::ApplyRotate180()
{
    return TurnQuarters(2);
}

namespace
{

// Turns a map by quarters anticlockwise; a quarter clockwise is a quarter anticlockwise and a
// half turn, in that order, so that a failing quarter (the only step that needs memory) leaves
// the map as it was.
bool TurnMap(PixMap& map, int quarters)
{
    if (quarters == 2)
        return map.Rotate180();
    if (!map.Rotate90())
        return false;
    return quarters == 1 || map.Rotate180();
}

// Where a picture point goes when a W x H picture turns by quarters anticlockwise.
P2D TurnPoint(const P2D& p, int quarters, const GPoint& size)
{
    switch (quarters)
    {
    case 1:
        return P2D(p.y, size.x - p.x);
    case 2:
        return P2D(size.x - p.x, size.y - p.y);
    default:
        return P2D(size.y - p.y, p.x);
    }
}

} // namespace

bool Picture::TurnQuarters(int quarters)
{
    const GPoint old = GetSize();
    // Half turns work in place and cannot fail; quarter turns need new storage for the selection
    // and the background, and a failure of the background puts the old selection back.
    // Nothing selected turns into nothing selected, without a byte of the selection written.
    const bool empty = m_selection->IsEmpty();
    std::unique_ptr<Selection> kept;
    if (quarters != 2)
    {
        kept = KeepSelection();
        if (!kept)
            return false;
        const GPoint size = m_selection->GetSize();
        if (empty ? !m_selection->ClearToSize(GPoint(size.y, size.x)) : !TurnMap(*m_selection, quarters))
            return false;
    }
    else if (!empty)
        TurnMap(*m_selection, quarters);
    if (!TurnMap(*m_background->GetPixels(), quarters))
    {
        if (kept)
            PutBackSelection(std::move(kept));
        return false;
    }
    if (!empty)
        m_selection->UpdateBounds();
    if (quarters != 2)
    {
        LayerDeformation identity;
        identity.Init(m_background->GetRect());
        m_background->SetDeformation(identity);
    }

    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        // The corners are turned point by point: exact for quarter turns, where a turn through
        // sines and cosines leaves rounding that the truncated bounds turn into whole pixels.
        LayerDeformation turned = layer->GetDeformation();
        turned.SetCorners(
            0, TurnPoint(turned.corners[0], quarters, old), TurnPoint(turned.corners[1], quarters, old),
            TurnPoint(turned.corners[2], quarters, old), TurnPoint(turned.corners[3], quarters, old));
        if (!TurnMap(*layer->GetPixels(), quarters))
            continue;
        layer->SetDeformation(turned);
        layer->SetPosition(turned.GetBounds().GetTopLeft(), false);
    }
    return true;
}

bool Picture::ApplyFlipHorizontal()
{
    return Mirror(true);
}

bool Picture::ApplyFlipVertical()
{
    return Mirror(false);
}

bool Picture::Mirror(bool horizontal)
{
    const GPoint size = GetSize();
    PixMapARGB32* background = m_background->GetPixels();
    // Nothing selected stays so, its bytes untouched.
    const bool empty = m_selection->IsEmpty();
    if (horizontal)
    {
        background->FlipHorizontal();
        if (!empty)
            m_selection->FlipHorizontal();
    }
    else
    {
        background->FlipVertical();
        if (!empty)
            m_selection->FlipVertical();
    }
    if (!empty)
        m_selection->UpdateBounds();

    for (int i = 1; i < GetLayerCount(); ++i)
    {
        Layer* layer = m_layers[i];
        // Every corner goes to its mirror image in the picture: x to W - x (y to H - y).
        LayerDeformation mirrored = layer->GetDeformation();
        P2D corners[4];
        for (int k = 0; k < 4; ++k)
        {
            corners[k] = mirrored.corners[k];
            if (horizontal)
                corners[k].x = size.x - corners[k].x;
            else
                corners[k].y = size.y - corners[k].y;
        }
        mirrored.SetCorners(0, corners[0], corners[1], corners[2], corners[3]);
        if (horizontal)
            layer->FlipHorizontal();
        else
            layer->FlipVertical();
        layer->SetDeformation(mirrored);
        layer->SetPosition(mirrored.GetBounds().GetTopLeft(), false);
    }
    return true;
}

bool Picture::Crop(const GRect& rect)
{
    // Cut to the picture first: the maps clip the same way, and the objects must move by what
    // was really cut away. Nothing left of the picture is refused.
    const GRect r = rect.Intersect(GetRect());
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    std::unique_ptr<Selection> kept = KeepSelection();
    if (!kept)
        return false;
    // The cropped picture has nothing selected: new zeros, the old bytes never copied.
    if (!m_selection->ClearToSize(r.Intersect(GRect::FromSize(m_selection->GetSize())).GetSize()))
        return false;
    if (!m_background->Crop(r))
    {
        PutBackSelection(std::move(kept));
        return false;
    }
    for (int i = 1; i < GetLayerCount(); ++i)
        m_layers[i]->SetPosition(Offset(m_layers[i]->GetPosition(), -int64_t(r.left), -int64_t(r.top)), true);
    return true;
}

// ---- New objects

Object* Picture::MakeObjectFromSelection()
{
    if (m_selection->IsEmpty())
        return nullptr;
    const GRect bounds = m_selection->GetBoundingRect();
    std::unique_ptr<Object> object;
    try
    {
        object.reset(new Object(bounds.GetTopLeft(), bounds.GetSize(), this));
    }
    catch (...)
    {
        return nullptr;
    }
    PixMapARGB32* pixels = object->GetPixels();
    PixMapARGB32SubPixChannel* alpha = pixels->GetSubChannel(3);
    if (!alpha)
        return nullptr;
    // Always from the background, whichever layer is current.
    pixels->CopyRect(*m_background->GetPixels(), bounds, GPoint(0, 0));
    alpha->CopyFromChannel(*m_selection, bounds, GPoint(0, 0));
    return object.release();
}

Object* Picture::CopyLayerAsObject(int index, bool offset)
{
    try
    {
        if (index == 0)
        {
            std::unique_ptr<Object> object(new Object(GPoint(0, 0), GetSize(), this));
            object->CopyPixelsFrom(*m_background);
            return object.release();
        }
        const Layer* source = GetLayer(index);
        if (!source)
            return nullptr;
        std::unique_ptr<Object> object(new Object(*source));
        object->SetPicture(this);
        if (offset)
        {
            // 10 pixels toward the picture's centre.
            const GPoint size = GetSize();
            const GPoint& p = source->GetPosition();
            const int dx = size.x / 2 < p.x ? -10 : 10;
            const int dy = size.y / 2 < p.y ? -10 : 10;
            object->SetPosition(Offset(p, dx, dy), true);
        }
        object->SetVisible(true);
        return object.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

Object* Picture::MakeShadowObject(Layer* layer, int distance, int angle, int transparency, int colour,
                                  int softness)
{
    GTmpWaitCursor wait;
    if (!layer)
        return nullptr;
    std::unique_ptr<Object> shadow;
    try
    {
        shadow.reset(new Object(*layer));
    }
    catch (...)
    {
        return nullptr;
    }
    shadow->SetPicture(layer->GetPicture());
    shadow->SetName(layer->GetName() + " (" + LoadRStrGString(kShadowNameId) + ")");

    // The colour, opaque, under the layer's own alpha: one pass over the copy, whose alpha
    // already is the layer's.
    PixMapARGB32* pixels = shadow->GetPixels();
    const uint32_t rgb = static_cast<uint32_t>(colour) & 0x00ffffffu;
    uint32_t* p = reinterpret_cast<uint32_t*>(pixels->GetBits());
    const size_t count = size_t(pixels->GetWidth()) * size_t(pixels->GetHeight());
    for (size_t i = 0; i < count; ++i)
        p[i] = (p[i] & 0xff000000u) | rgb;

    shadow->SetMixOp(0);
    shadow->SetTransparency(transparency);
    const int m = Object::GetSoftEdgeMargin(softness);
    // A shadow that could not be softened would be sharp and misplaced: none then.
    if (!shadow->SoftenEdges(softness))
        return nullptr;

    const double a = angle * std::numbers::pi * (1.0 / 180);
    const int64_t dx = int64_t(TruncToInt(std::sin(a) * distance)) - m;
    const int64_t dy = -int64_t(TruncToInt(std::cos(a) * distance)) - m;
    shadow->SetPosition(Offset(layer->GetPosition(), dx, dy), true);
    shadow->SetVisible(true);
    return shadow.release();
}

// ---- Selection and fills

bool Picture::MakeSelectionFromLayer(int index)
{
    Layer* layer = GetObject(index);
    if (!layer)
        return false;
    PixMapARGB32SubPixChannel* alpha = layer->GetPixels()->GetSubChannel(3);
    if (!alpha)
        return false;
    m_selection->Clear();
    m_selection->CopyFromSubChannel(*alpha, GRect::FromSize(layer->GetSize()), layer->GetPosition());
    m_selection->UpdateBounds();
    return true;
}

bool Picture::FloodFillNow(bool apply, int index, const GPoint& point, const MagicWandParams& params,
                           signed char mixOp, int transparency)
{
    if (!apply)
        return false;
    if (index == 0)
    {
        // With a selection the fill covers the selection, and only when the point lies in it.
        if (HasSelection())
        {
            if (m_selection->GetValueAt(point) == 0)
                return true;
            return FillThroughMask(0, m_selection.get(), mixOp, transparency);
        }
        // Without one the area is built in the (empty) selection for the fill and cleared again.
        if (!m_selection->SelectByColor(*m_background, false, point, params))
        {
            m_selection->Clear();
            return false;
        }
        const bool filled = FillThroughMask(0, m_selection.get(), mixOp, transparency);
        m_selection->Clear();
        return filled;
    }
    Layer* object = GetObject(index);
    if (!object)
        return false;
    std::unique_ptr<Selection> area;
    try
    {
        area.reset(new Selection(object->GetSize()));
    }
    catch (...)
    {
        return false;
    }
    if (!area->SelectByColor(*object, false, point, params))
        return false;
    return FillThroughMask(index, area.get(), mixOp, transparency);
}

bool Picture::FillThroughMask(int index, const PixChannel* mask, signed char mixOp, int transparency)
{
    Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    Effect* paint = g_pictureHost.CreateEffect(kEffectIdPaint);
    if (!paint)
        return false;
    // A paint mask that an earlier paint session left on the layer stays; the one that attaching
    // makes for this fill goes with the effect.
    const bool keepPaintMask = layer->GetPaintMask() != nullptr;
    if (!layer->AttachEffect(paint, 0))
        return false;
    layer->SetFxMixOp(mixOp);
    layer->SetFxMixTransparency(transparency);
    layer->ApplyEffect(GRect::FromSize(layer->GetSize()), mask);
    layer->DetachEffect(true, keepPaintMask, true);
    return true;
}

bool Picture::MoveLayer(int from, int to)
{
    // The background stays at index 0: it gives the picture its size and is never an object.
    const int count = GetLayerCount();
    if (from < 1 || from >= count || to < 1 || to >= count)
        return false;
    m_layers.Insert(to, m_layers.Take(from));
    return true;
}

bool Picture::SetObjectDeformation(int index, const LayerDeformation& deformation, bool flag)
{
    Layer* object = GetObject(index);
    if (!object || !object->ApplyDeformation(deformation, flag))
        return false;
    // The rendered pixels cover the deformation's bounds.
    object->SetPosition(deformation.GetBounds().GetTopLeft(), false);
    return true;
}

// ---- Live steps of the tools

bool Picture::DrawLine(const GPoint& from, const GPoint& to, LayerBrush* brush, unsigned char target)
{
    // While an effect is shown live, brushes paint only into a paint mask or the selection.
    const Layer* layer = GetCurrentLayer();
    if (g_pictureHost.IsEffectSessionActive() && (!layer->GetEffect() || layer->GetFxPaintMode() == 0) &&
        target != LayerBrush::DabAddSelection && target != LayerBrush::DabSubtractSelection)
        return false;
    PicOpDrawLine line(this, GetCurrentLayerIndex(), from, to, brush, target);
    const bool strokeStart = brush && brush->IsStrokeStart();
    if (!line.Do())
        return false;
    if (m_brushStroke.empty())
        m_brushStroke.push_back(BrushStrokePoint(from, true));
    m_brushStroke.push_back(BrushStrokePoint(to, strokeStart));
    return true;
}

bool Picture::MoveObjectNow(int index, unsigned char flag, const GPoint& position)
{
    const Layer* layer = GetLayer(index);
    if (!layer)
        return false;
    PicOpMoveObject move(this, index, flag, layer->GetPosition(), position);
    return move.Do();
}

bool Picture::DeformObjectNow(int index, const LayerDeformation& oldDeformation,
                              const LayerDeformation& newDeformation)
{
    PicOpObjectDeformation deform(this, index, 1, oldDeformation, newDeformation);
    return deform.Do();
}

bool Picture::ClearSelectionNow()
{
    PicOpClearSelection clear(this);
    return clear.Do();
}

bool Picture::SelectRectangleNow(unsigned char mode, const GRect& rect, int value)
{
    PicOpSelectionRectangle select(this, mode, rect, value);
    return select.Do();
}

} // namespace BV
