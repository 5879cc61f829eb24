/*
 * Holds a layer's pixels with their position, deformation and mix settings, and runs the live
 * effect attached to it. AttachEffect copies the pixels twice: the pre-effect map stays untouched
 * as the source, the effect map takes the rendered or painted result, and ComposeEffect blends
 * both into the shown pixels. A new parameter or mix setting therefore starts from the original
 * pixels and not from an earlier preview. ApplyDeformation works in the same way from a kept
 * undeformed copy. Maps and masks can differ in size from the layer, so the pixel loops clip to
 * the smallest of them.
 */
#include "Layer.h"

#include "Effect.h"
#include "GEx.h"
#include "GStream.h"
#include "GradientFill.h"
#include "LayerBrush.h"
#include "MemChunk.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "ReplaceOwned.h"
#include "ReportProgress.h"
#include "Selection.h"
#include "StreamLE32.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace BV
{

namespace
{

// A new 1 x 1 map, or null when there is no memory.
std::unique_ptr<PixMapARGB32> NewMap()
{
    try
    {
        return std::make_unique<PixMapARGB32>(GPoint(1, 1));
    }
    catch (...)
    {
        return nullptr;
    }
}

// A pixel map of a layer record: at least 1 x 1 and storage of exactly the size's byte count.
bool ReadLayerMap(GStream& stream, PixMapARGB32& map)
{
    // A record that claims more pixels than it stored is refused here, before a loop addresses
    // rows by the claimed size.
    return map.Read(stream) && map.GetWidth() >= 1 && map.GetHeight() >= 1 && map.GetByteSize() > 0 &&
           map.GetStorage() && map.GetStorage()->GetSize() == map.GetByteSize();
}

int ClampToInt(int64_t v)
{
    // Narrowing without the clamp would wrap an edge such as INT_MAX + 5 to a negative number.
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

bool IsEmptyRect(const GRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The union of two rectangles of which either may be empty (an empty one takes no part).
GRect UniteRects(const GRect& a, const GRect& b)
{
    // A plain minimum and maximum would stretch the union to the corner of an empty rectangle: (0,
    // 0, 0, 0) with (50, 50, 60, 60) would become (0, 0, 60, 60).
    if (IsEmptyRect(a))
        return IsEmptyRect(b) ? GRect() : b;
    if (IsEmptyRect(b))
        return a;
    return GRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// A double position held to a range an int64_t takes without overflow.
int64_t TruncToInt64(double v)
{
    // Only NaN differs from itself. It would pass through the clamp, and converting it to an
    // integer is undefined.
    if (!(v == v))
        return 0;
    return static_cast<int64_t>(std::clamp(v, -1e17, 1e17));
}

} // namespace

Layer::Layer(const GPoint& position, const GPoint& size, Picture* owner)
    : m_owner(owner), m_pixels(std::make_unique<PixMapARGB32>(size)), m_position(position)
{
    // The corners start on the layer's own rectangle, which GetRect takes from the position and
    // pixel map set above.
    m_deformation.Init(GetRect());
}

// The copy takes pixels, name, position and mix settings, but not the owner, the effect with its
// maps and masks, or the listeners.
Layer::Layer(const Layer& other)
    : m_pixels(std::make_unique<PixMapARGB32>(*other.m_pixels)), m_name(other.m_name),
      m_visible(other.m_visible), m_position(other.m_position), m_mixOp(other.m_mixOp),
      m_transparency(other.m_transparency), m_fxMixOp(other.m_fxMixOp),
      m_fxTransparency(other.m_fxTransparency)
{
    if (other.m_undeformedPixels)
    {
        try
        {
            m_undeformedPixels = std::make_unique<PixMapARGB32>(*other.m_undeformedPixels);
        }
        catch (...)
        {
            throw GExNoMemory();
        }
        // The deformation is copied only together with the undeformed pixels it is rendered from.
        // Without them the copied pixels count as undeformed, and the corners start on their
        // rectangle.
        m_deformation = other.m_deformation;
    }
    else
        m_deformation.Init(GetRect());
}

Layer::Layer() : Layer(GPoint(0, 0), GPoint(1, 1), nullptr) {}

// The listeners run before the members are destroyed, so they can still read the layer's pixels
// and position.
Layer::~Layer()
{
    // By index: a listener may drop or add listeners while it runs.
    for (size_t i = 0; i < m_destroyListeners.size(); ++i)
        if (LayerListener* listener = m_destroyListeners[i])
            listener->Invoke(this);
}

// Read takes the fields in this same order, so a change here needs the same change there. An owner
// is written as its reference number, 0 for none, and the last flag byte says whether an
// undeformed map follows. The live effect and its mix settings are not part of the record.
bool Layer::Write(GStream& stream) const
{
    const uint32_t ref = m_owner ? m_owner->GetStreamRef() : 0;
    if (!PutLE32(stream, ref) || !m_name.Write(stream) || stream.PutByte(m_visible ? 1 : 0) == -1 ||
        !m_position.Write(stream) || stream.PutByte(static_cast<unsigned char>(m_mixOp)) == -1 ||
        !PutLE32(stream, static_cast<uint32_t>(m_transparency)) || !m_deformation.Write(stream) ||
        !m_pixels->Write(stream))
        return false;
    if (!m_undeformedPixels)
        return stream.PutByte(0) != -1;
    return stream.PutByte(1) != -1 && m_undeformedPixels->Write(stream);
}

bool Layer::Read(GStream& stream)
{
    // Everything is read aside first, so a short or damaged record never leaves a half-read layer.
    uint32_t ref = 0, transparency = 0;
    GString name;
    GPoint position;
    LayerDeformation deformation;
    if (!GetLE32(stream, ref) || !name.Read(stream))
        return false;
    const int visible = stream.GetByte();
    if ((visible != 0 && visible != 1) || !position.Read(stream))
        return false;
    // Write stores the signed operation as an unsigned byte, so -1 arrives here as 255 and becomes
    // -1 again in the cast below. A negative result means that no byte was read.
    const int mixOp = stream.GetByte();
    if (mixOp < 0 || !GetLE32(stream, transparency) || !deformation.Read(stream))
        return false;
    std::unique_ptr<PixMapARGB32> pixels = NewMap();
    if (!pixels || !ReadLayerMap(stream, *pixels))
        return false;
    const int hasUndeformed = stream.GetByte();
    if (hasUndeformed != 0 && hasUndeformed != 1)
        return false;
    std::unique_ptr<PixMapARGB32> undeformed;
    if (hasUndeformed)
    {
        undeformed = NewMap();
        if (!undeformed || !ReadLayerMap(stream, *undeformed))
            return false;
    }

    m_owner = Picture::FromStreamRef(ref);
    m_name = name;
    m_visible = visible != 0;
    m_position = position;
    m_mixOp = static_cast<signed char>(mixOp);
    m_transparency = static_cast<int>(transparency);
    m_deformation = deformation;
    m_pixels = std::move(pixels);
    if (undeformed)
        m_undeformedPixels = std::move(undeformed);
    return true;
}

int Layer::GetIndex() const
{
    return m_owner ? m_owner->IndexOfLayer(this) : -1;
}

void Layer::SetVisible(bool visible)
{
    // Setting the same value again must not mark the picture as modified.
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_owner)
        m_owner->SetModified(true);
}

GRect Layer::GetRect() const
{
    return GRect::FromPosAndSize(m_position, m_pixels->GetSize());
}

int Layer::GetWidth() const
{
    return m_pixels->GetWidth();
}

int Layer::GetHeight() const
{
    return m_pixels->GetHeight();
}

GPoint Layer::GetSize() const
{
    return m_pixels->GetSize();
}

// Without moveCorners the deformation keeps its old corners and its listener is not told.
void Layer::SetPosition(const GPoint& position, bool moveCorners)
{
    if (position == m_position)
        return;
    // In doubles: the difference of two far-apart int positions does not fit an int.
    const P2D offset(static_cast<double>(position.x) - m_position.x,
                     static_cast<double>(position.y) - m_position.y);
    m_position = position;
    if (moveCorners)
    {
        m_deformation.Translate(offset);
        NotifyDeformation();
    }
}

// The pre-effect map exists only while an effect is attached, so a caller asking for it has to
// expect null. The layer keeps ownership of either map.
PixMapARGB32* Layer::GetPixels(bool preEffect) const
{
    return preEffect ? m_preEffectPixels.get() : m_pixels.get();
}

// The layer takes ownership of the new map, and the caller has to delete the one returned. Null
// changes nothing and returns null. Deformation and effect maps are not adapted to a new size.
PixMapARGB32* Layer::ReplacePixels(PixMapARGB32* pixels)
{
    if (!pixels)
        return nullptr;
    PixMapARGB32* previous = m_pixels.release();
    m_pixels.reset(pixels);
    return previous;
}

void Layer::Fill(const GColor& color)
{
    m_pixels->Fill(color);
}

GColor Layer::GetColorAt(const GPoint& p) const
{
    return m_pixels->GetColorAt(p);
}

GColor Layer::GetAverageColor(const GRect& rect) const
{
    return m_pixels->GetAverageColor(rect);
}

bool Layer::FlipHorizontal()
{
    return m_pixels->FlipHorizontal();
}

bool Layer::FlipVertical()
{
    return m_pixels->FlipVertical();
}

bool Layer::Rotate90()
{
    return m_pixels->Rotate90();
}

bool Layer::Rotate270()
{
    return m_pixels->Rotate270();
}

bool Layer::Rotate180()
{
    return m_pixels->Rotate180();
}

bool Layer::Rotate(bool cropToFit, double angle, const GColor& background, Selection* mask)
{
    if (angle == 0)
        return true;
    // An empty selection turns into an empty one without a byte written or read.
    const bool empty = mask && mask->IsEmpty();
    const bool done = m_pixels->Rotate(cropToFit, angle, 0, 100, background, mask, empty);
    // The turned mask has new bytes: its bounds must follow them.
    if (done && mask && !empty)
        mask->UpdateBounds();
    // Reported after a failure too, as at the end of Scale.
    ReportProgress(0, 1);
    return done;
}

bool Layer::Crop(const GRect& rect)
{
    if (!m_pixels->Crop(rect))
        return false;
    // The old corners no longer match the new size, so the deformation returns to the layer's
    // rectangle. A failed crop leaves it alone; ResizeCanvas, Scale and SetSize follow the same
    // rule.
    ResetDeformation();
    return true;
}

bool Layer::ResizeCanvas(const GPoint& size, int anchor, const GColor& fill)
{
    if (!m_pixels->ResizeCanvas(size, anchor, fill))
        return false;
    ResetDeformation();
    return true;
}

bool Layer::Scale(const GPoint& size, unsigned char mode, GProgressListener* listener)
{
    bool done = true;
    // An unchanged size counts as success and keeps the deformation.
    if (size != GetSize())
    {
        done = m_pixels->ScaleTo(size, mode, listener);
        if (done)
            ResetDeformation();
    }
    ReportProgress(0, 1);
    return done;
}

bool Layer::SetSize(const GPoint& size)
{
    if (!m_pixels->SetSize(size))
        return false;
    ResetDeformation();
    return true;
}

void Layer::CopyPixelsFrom(const Layer& other)
{
    m_pixels->Copy(*other.m_pixels);
}

// Blends with the other layer's own transparency and operation. With this layer at (10, 10) and
// the other at (30, 15), the other's pixels start at (20, 5).
bool Layer::MergeLayer(const Layer& other)
{
    // Where the other lies relative to this layer: the same as its position when this one is
    // the background at (0, 0).
    m_pixels->BlendFrom(*other.m_pixels, other.m_position - m_position, other.m_transparency, other.m_mixOp);
    return true;
}

void Layer::SetDeformation(const LayerDeformation& deformation)
{
    // An equal deformation stops here, and a new one is stored before the listener runs, so a
    // listener that sets the same value again does not recurse.
    if (!m_deformation.IsDifferent(deformation))
        return;
    m_deformation = deformation;
    NotifyDeformation();
}

// Renders from the undeformed copy, which the first call makes and later calls reuse, so repeated
// deformations do not pile up resampling losses. The pixel map takes the size of the deformation's
// bounds; the layer's position is not changed here.
bool Layer::ApplyDeformation(const LayerDeformation& deformation, bool nearest)
{
    const bool madeUndeformed = !m_undeformedPixels;
    if (madeUndeformed)
    {
        try
        {
            m_undeformedPixels = std::make_unique<PixMapARGB32>(*m_pixels);
        }
        catch (...)
        {
            return false;
        }
    }
    // Far-off corners give bounds no map can hold: refused, never wrapped into a small size.
    const GRect r = deformation.GetBounds();
    // Corners from -2000000000 to 2000000000 give a width of 4000000000, which only 64 bits can
    // hold. A shape without extent still gets one pixel.
    const int64_t w = std::max<int64_t>(int64_t(r.right) - r.left, 1);
    const int64_t h = std::max<int64_t>(int64_t(r.bottom) - r.top, 1);
    if (w > INT_MAX || h > INT_MAX || !m_pixels->SetSize(GPoint(static_cast<int>(w), static_cast<int>(h))))
    {
        // Only a copy made by this failed call is dropped; an older one is still the source of the
        // current deformation.
        if (madeUndeformed)
            m_undeformedPixels.reset();
        return false;
    }
    deformation.Render(*m_pixels, *m_undeformedPixels, nearest ? 0 : 1);
    // Comes after the rendering, so the listener finds the finished pixels.
    SetDeformation(deformation);
    return true;
}

void Layer::SetUndeformedPixels(PixMapARGB32* pixels)
{
    ReplaceOwned(m_undeformedPixels, pixels);
}

void Layer::SetDeformationListener(LayerListener* listener)
{
    ReplaceOwned(m_deformationListener, listener);
}

// ---- Live effect

bool Layer::IsFxPaint() const
{
    return m_effect && m_effect->GetId() == kEffectIdPaint;
}

// Only this bottom layer is limited by the picture's selection, in GetEffectMask and FillGradient;
// layers above it ignore the selection.
bool Layer::IsBackground() const
{
    return m_owner && GetIndex() == 0;
}

// Gives an empty rectangle when no effect maps exist, which makes the callers do nothing.
// Otherwise the smallest of the three maps sets the limit: a layer 100 wide with effect maps 80
// wide gives at most 80.
GRect Layer::ClipToEffectMaps(const GRect& rect) const
{
    if (!m_preEffectPixels || !m_effectPixels)
        return GRect();
    const GRect r = rect.Normalized();
    const int w = std::min({GetWidth(), m_preEffectPixels->GetWidth(), m_effectPixels->GetWidth()});
    const int h = std::min({GetHeight(), m_preEffectPixels->GetHeight(), m_effectPixels->GetHeight()});
    const GRect clipped(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h));
    return IsEmptyRect(clipped) ? GRect() : clipped;
}

// The paint mask itself stays; only its snapshot goes.
void Layer::DeleteEffectMaps()
{
    m_preEffectPixels.reset();
    m_effectPixels.reset();
    m_effectPixelsSnapshot.reset();
    m_paintMaskSnapshot.reset();
}

bool Layer::AttachEffect(Effect* effect, unsigned char paintMode)
{
    // Taken over at once: a refused effect goes with this holder.
    std::unique_ptr<Effect> taken(effect);
    if (!taken || m_effect)
        return false;
    // The copies and the mask are made in local holders first. When memory runs out, the layer
    // keeps its state and only the passed effect is lost.
    std::unique_ptr<PixMapARGB32> pre, fx;
    std::unique_ptr<Selection> mask;
    try
    {
        pre = std::make_unique<PixMapARGB32>(*m_pixels);
        fx = std::make_unique<PixMapARGB32>(*m_pixels);
        // A mask kept from an earlier session stays, unless the layer changed its size since:
        // brushes and the compose step address it with the layer's grid.
        if (!m_paintMask || m_paintMask->GetSize() != GetSize())
            mask = std::make_unique<Selection>(GetSize());
    }
    catch (...)
    {
        return false;
    }
    // Has to come before the new maps are stored, as it would delete them too. It also drops
    // snapshots left from an earlier effect.
    DeleteEffectMaps();
    m_preEffectPixels = std::move(pre);
    m_effectPixels = std::move(fx);
    if (mask)
        m_paintMask = std::move(mask);
    m_effect = std::move(taken);
    // Only this effect's parameters: a comparison in SetEffectParams must not see an earlier one's.
    m_effectParams = GParamSet();
    m_effect->SaveParamsToSet(m_effectParams);
    m_fxPaintMode = paintMode;
    return true;
}

// Without commit the shown pixels return to the pre-effect map, which has to happen before the
// maps are deleted. A kept paint mask is picked up by the next AttachEffect if the size still
// matches. When the effect is not to be deleted, the caller must already have its pointer, because
// nothing returns it.
void Layer::DetachEffect(bool commit, bool keepPaintMask, bool deleteEffect)
{
    if (!commit && m_preEffectPixels)
        m_pixels->Copy(*m_preEffectPixels);
    if (!keepPaintMask)
        m_paintMask.reset();
    DeleteEffectMaps();
    if (deleteEffect)
        m_effect.reset();
    else
        (void)m_effect.release(); // the caller holds the effect from here on
}

// True even without an effect; the set is then left as it was.
bool Layer::GetEffectParams(GParamSet& params) const
{
    if (m_effect)
        m_effect->SaveParamsToSet(params);
    return true;
}

bool Layer::SetEffectParams(const GParamSet& params)
{
    // m_effectParams is the set the layer was last rendered with, so an equal set needs no new
    // rendering.
    if (!m_effect || params == m_effectParams)
        return false;
    // A change made in the effect's panel reaches the layer with the parameters the effect has
    // already: they are not loaded back. Undo and redo load theirs.
    GParamSet current;
    m_effect->SaveParamsToSet(current);
    if (current != params)
        m_effect->LoadParamsFromSet(params);
    ApplyEffect(GetEffectRect(), GetEffectMask());
    // Recorded before the listener runs, so a listener that passes the same set again is turned
    // away at the top.
    m_effectParams = params;
    if (m_fxParamsListener)
        m_fxParamsListener->Invoke(this);
    return true;
}

// Renders the rectangle into the effect map and then composes it into the shown pixels. Without an
// effect, or when nothing is left after clipping, it does nothing.
void Layer::ApplyEffect(const GRect& rect, const PixChannel* mask)
{
    if (!m_effect)
        return;
    const GRect n = rect.Normalized();
    const int64_t margin = std::max(m_effect->GetInflate(), 0);
    // The effect's margin is added on each side: 10 to 20 with an inflate of 5 becomes 5 to 25.
    // The sums are 64-bit because an edge near INT_MIN or INT_MAX would overflow.
    const GRect r = ClipToEffectMaps(
        GRect(ClampToInt(int64_t(n.left) - margin), ClampToInt(int64_t(n.top) - margin),
              ClampToInt(int64_t(n.right) + margin), ClampToInt(int64_t(n.bottom) + margin)));
    if (IsEmptyRect(r))
        return;
    // The paint effect does not render. In mode 0 the paint colour is laid into the effect map; in
    // other modes the map keeps what was painted there, and only the composition is repeated.
    if (!IsFxPaint())
    {
        m_effect->Apply(r, *m_effectPixels, *m_preEffectPixels, mask);
        m_effect->ProgressEnd();
    }
    else if (m_fxPaintMode == 0)
        FillPaintColor(r, mask);
    ComposeEffect(r, mask);
}

void Layer::ApplyEffectToRect(const GRect& rect)
{
    ApplyEffect(rect, GetEffectMask());
}

void Layer::ApplyEffectToAll()
{
    // The null mask means that neither the selection nor the paint mask limits the effect.
    ApplyEffect(GRect::FromSize(GetSize()), nullptr);
}

void Layer::ComposeEffect(const GRect& rect, const PixChannel* mask)
{
    // Clipped here as well, because the mix setters pass rectangles that have not been clipped.
    // The shown pixels are rebuilt from the two maps each time.
    const GRect r = ClipToEffectMaps(rect);
    if (IsEmptyRect(r))
        return;
    m_pixels->Compose(*m_preEffectPixels, *m_effectPixels, mask, m_fxTransparency, m_fxMixOp, r.left, r.top,
                      r.right, r.bottom);
}

void Layer::FillPaintColor(const GRect& rect, const PixChannel* mask)
{
    const GRect r = ClipToEffectMaps(rect);
    if (IsEmptyRect(r))
        return;
    const GColor color = g_pictureHost.GetPaintColor();
    // The shift keeps the high byte of each colour part. Blue comes first, as in the bytes of a
    // pixel.
    const int paint[3] = {color.blue >> 8, color.green >> 8, color.red >> 8};
    const unsigned char* maskBits = mask ? mask->GetBits() : nullptr;
    const int mw = mask ? mask->GetWidth() : 0, mh = mask ? mask->GetHeight() : 0;
    for (int y = r.top; y < r.bottom; ++y)
    {
        uint8_t* d = reinterpret_cast<uint8_t*>(m_effectPixels->GetPixelPtr(r.left, y));
        const uint8_t* b = reinterpret_cast<const uint8_t*>(m_preEffectPixels->GetPixelPtr(r.left, y));
        for (int x = r.left; x < r.right; ++x, d += 4, b += 4)
        {
            if (maskBits)
            {
                // A smaller mask reads 0 beyond its edge.
                const int m = (x < mw && y < mh) ? maskBits[size_t(y) * mw + x] : 0;
                // Mixes by the mask value: with m = 51, an old value of 100 and paint of 200, the
                // result is (204 * 100 + 200 * 51) / 255 = 120.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>(((255 - m) * b[c] + paint[c] * m) / 255);
            }
            else
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>(paint[c]);
            d[3] = 255;
        }
    }
}

void Layer::FillPaintColorAndCompose(const GRect& rect, const PixChannel* mask)
{
    FillPaintColor(rect, mask);
    ComposeEffect(rect, mask);
}

// A paint mode uses the paint mask. Otherwise a background takes the picture's selection if that
// is not empty, and null means no limit. The mask stays the property of the layer or the picture.
Selection* Layer::GetEffectMask() const
{
    if (m_fxPaintMode)
        return m_paintMask.get();
    if (IsBackground())
    {
        Selection* selection = m_owner->GetSelection();
        if (selection && !selection->IsEmpty())
            return selection;
    }
    return nullptr;
}

// A layer above the background gets its full rectangle even in a paint mode; there only the mask
// limits the effect.
GRect Layer::GetEffectRect() const
{
    if (IsBackground())
        if (const Selection* mask = GetEffectMask())
            return mask->GetBoundingRect();
    return GRect::FromSize(GetSize());
}

// The effect stays attached and its map is kept, so a later ComposeEffect brings the preview back.
void Layer::RevertEffectPreview()
{
    if (!g_pictureHost.IsEffectSessionActive() || !m_preEffectPixels)
        return;
    m_pixels->Copy(*m_preEffectPixels);
    if (m_owner)
        m_owner->AddChangedRect(m_owner->GetRect());
}

bool Layer::SetFxMixOp(signed char mixOp)
{
    if (mixOp == m_fxMixOp)
        return true;
    m_fxMixOp = mixOp;
    // The effect map does not depend on the mix settings, so composing again is enough and the
    // effect need not render.
    ComposeEffect(GetEffectRect(), GetEffectMask());
    if (m_fxMixOpListener)
        m_fxMixOpListener->Invoke(this);
    return true;
}

bool Layer::SetFxMixTransparency(int transparency)
{
    if (transparency == m_fxTransparency)
        return true;
    m_fxTransparency = transparency;
    ComposeEffect(GetEffectRect(), GetEffectMask());
    if (m_fxTransparencyListener)
        m_fxTransparencyListener->Invoke(this);
    return true;
}

void Layer::SetFxPaintMode(unsigned char paintMode)
{
    // Stored first, because GetEffectMask and ApplyEffect choose by it. There is no early return
    // for an equal mode, so setting it again renders again.
    m_fxPaintMode = paintMode;
    // The paint-mode rectangle is in picture coordinates.
    ApplyEffect(GetPaintModeRect() - m_position, GetEffectMask());
    if (m_fxPaintModeListener)
        m_fxPaintModeListener->Invoke(this);
}

GRect Layer::GetPaintModeRect() const
{
    if (!IsBackground())
        return GetRect();
    // Both the painted area and the selection: switching between them re-renders each.
    const GRect painted = m_paintMask ? m_paintMask->GetBoundingRect() + m_position : GRect();
    const Selection* selection = m_owner->GetSelection();
    // An absent or empty selection stands for the whole picture. The paint mask's bounds had to be
    // shifted by the layer's position, while the selection is already in picture coordinates.
    GRect selected = m_owner->GetRect();
    if (selection)
        selected =
            selection->IsEmpty() ? GRect::FromSize(selection->GetSize()) : selection->GetBoundingRect();
    return UniteRects(painted, selected);
}

void Layer::SetFxMixOpListener(LayerListener* listener)
{
    ReplaceOwned(m_fxMixOpListener, listener);
}

void Layer::SetFxTransparencyListener(LayerListener* listener)
{
    ReplaceOwned(m_fxTransparencyListener, listener);
}

void Layer::SetFxPaintModeListener(LayerListener* listener)
{
    ReplaceOwned(m_fxPaintModeListener, listener);
}

void Layer::SetFxParamsListener(LayerListener* listener)
{
    ReplaceOwned(m_fxParamsListener, listener);
}

// ---- Paint mask and painting

bool Layer::BeginPaintSnapshot()
{
    // Returns true only when both copies were made, which needs a paint mask, the paint effect and
    // its map.
    EndPaintSnapshot();
    if (!m_paintMask)
        return false;
    try
    {
        m_paintMaskSnapshot.reset(m_paintMask->Clone());
        if (IsFxPaint() && m_effectPixels)
        {
            m_effectPixelsSnapshot = std::make_unique<PixMapARGB32>(*m_effectPixels);
            return true;
        }
    }
    catch (...)
    {
        // No memory for a copy: no snapshot is left, as for any other effect.
    }
    // Reached for other effects and after a failed copy. A mask copy without its effect pixels
    // would be half a snapshot.
    m_paintMaskSnapshot.reset();
    return false;
}

bool Layer::EndPaintSnapshot()
{
    m_paintMaskSnapshot.reset();
    m_effectPixelsSnapshot.reset();
    return true;
}

bool Layer::PaintStroke(const GPoint& from, const GPoint& to, LayerBrush* brush, unsigned char target)
{
    if (!brush)
        return false;
    // Tip top-left corners in layer coordinates, so that the dabs are centred on the path.
    const int64_t hx = brush->GetTipWidth() / 2, hy = brush->GetTipHeight() / 2;
    // With a tip 9 wide, the layer at x = 100 and the path at x = 150, the corner lies at 150 -
    // 100 - 4 = 46.
    return brush->StrokeLine(*this, ClampToInt(int64_t(from.x) - m_position.x - hx),
                             ClampToInt(int64_t(from.y) - m_position.y - hy),
                             ClampToInt(int64_t(to.x) - m_position.x - hx),
                             ClampToInt(int64_t(to.y) - m_position.y - hy), target, IsFxPaint());
}

// Works out a position from 0 to t for each pixel by the shape, folds it into the repetitions and
// looks the colour up in a table. The colour's opacity is added to the paint mask and, when
// wanted, its colour is blended into the effect map. The shown pixels do not change until the
// caller composes. False without a colour function, a paint mask or memory for the table.
bool Layer::FillGradient(const GPoint& start, const GPoint& end, const GradientFill& settings,
                         bool alsoEffectPixels)
{
    if (!settings.colorAt || !m_paintMask)
        return false;
    const int shape = settings.fillMode;
    const double DX = double(end.x) - start.x, DY = double(end.y) - start.y;
    // The gradient's length in whole pixels. From (0, 0) to (30, 40) it is 40 for a square and 50
    // for the other shapes. It is a divisor below, so a length of 0 ends the fill as done, with
    // nothing changed.
    const int64_t s = shape == GradientFill::FillSquare ? TruncToInt64(std::max(std::fabs(DX), std::fabs(DY)))
                                                        : TruncToInt64(std::sqrt(DX * DX + DY * DY));
    if (s == 0)
        return true;

    // At most 16384 colours, evaluated once.
    const int64_t t = settings.maxColorsOn ? std::clamp(settings.maxColors, 1, 16384) - 1 : 16383;
    // t is the last index, so the table needs one entry more: a limit of 4 colours gives t = 3.
    std::unique_ptr<uint32_t[]> table(new (std::nothrow) uint32_t[t + 1]);
    if (!table)
        return false;
    for (int64_t i = 0; i <= t; ++i)
        table[i] = settings.colorAt(static_cast<uint32_t>(t), static_cast<uint32_t>(i));

    const bool mirror = settings.repeat;
    const int64_t repeats = std::max(settings.repetitions, 0);
    const double ux = DX / double(s), uy = DY / double(s);
    const int64_t sx = start.x, sy = start.y;
    // The mask and the effect pixels are addressed with the layer's grid.
    const int width = std::min(GetWidth(), m_paintMask->GetWidth());
    const int height = std::min(GetHeight(), m_paintMask->GetHeight());
    PixMapARGB32* fx = alsoEffectPixels ? m_effectPixels.get() : nullptr;
    const Selection* limit = nullptr;
    if (IsBackground())
    {
        const Selection* selection = m_owner->GetSelection();
        if (selection && !selection->IsEmpty())
            limit = selection;
    }
    const unsigned char* limitBits = limit ? limit->GetBits() : nullptr;
    const int limitWidth = limit ? limit->GetWidth() : 0, limitHeight = limit ? limit->GetHeight() : 0;
    unsigned char* maskBits = m_paintMask->GetBits();
    const int maskWidth = m_paintMask->GetWidth();
    // Rectangle: the distances from the start point to the four edges.
    const int64_t toLeft = sx, toRight = int64_t(GetWidth()) - sx, toTop = sy,
                  toBottom = int64_t(GetHeight()) - sy;

    for (int y = 0; y < height; ++y)
    {
        const int64_t dy = y - sy;
        for (int x = 0; x < width; ++x)
        {
            const int64_t dx = x - sx;
            int64_t v = 0;
            switch (shape)
            {
            case GradientFill::FillCircular:
                v = TruncToInt64(std::sqrt(double(dx) * dx + double(dy) * dy) * double(t) / double(s));
                break;
            case GradientFill::FillConical:
                // The start point has no direction; it keeps position 0, and the division by its
                // distance is avoided.
                if (dx || dy)
                {
                    // The length was cut to whole pixels and roots are rounded, so the quotient
                    // can pass 1, where acos gives NaN.
                    const double c = std::clamp(
                        (dx * ux + dy * uy) / std::sqrt(double(dx) * dx + double(dy) * dy), -1.0, 1.0);
                    // Angles from 0 to pi cover the whole scale, alike on both sides of the axis:
                    // a right angle lands halfway.
                    v = TruncToInt64(double(t) * std::acos(c) / M_PI);
                }
                break;
            case GradientFill::FillSquare:
                v = t * std::max(std::llabs(dx), std::llabs(dy)) / s;
                break;
            case GradientFill::FillRectangle:
            {
                const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
                const int64_t ex = dx <= 0 ? toLeft : toRight, ey = dy <= 0 ? toTop : toBottom;
                // The triangles meet on the lines from the start point to the corners.
                const bool horizontal =
                    ady == 0 || ey == 0 || double(ex) / double(ey) < double(adx) / double(ady);
                // From the centre of a 100 x 100 layer, the pixel 25 to the right has 50 to its
                // edge and gets half of t. The zero checks cover a start point lying on an edge.
                if (horizontal)
                    v = ex == 0 ? 0 : t * adx / ex;
                else
                    v = ey == 0 ? 0 : t * ady / ey;
                break;
            }
            default:
                // The distance along the gradient's direction: from (0, 0) to (100, 0) with t =
                // 255, the pixel at x = 40 gets 102.
                v = TruncToInt64((dx * ux + dy * uy) * double(t) / double(s));
                break;
            }
            // Clamped, pixels before the start and past the end take the end colours. Mirrored,
            // -30 becomes 30 and positions beyond t remain, so the pattern runs on past the end
            // point.
            v = mirror ? std::llabs(v) : std::clamp<int64_t>(v, 0, t);
            // Every second repetition runs backward.
            const __int128 scaled = __int128(v) * (repeats + 1);
            // With t = 99 and 2 repetitions, v = 40 scales to 120: repetition 1, remainder 20,
            // turned round to 79. The product needs 128 bits, since v can reach 1e17.
            const __int128 k = scaled / (t + 1);
            v = static_cast<int64_t>(scaled % (t + 1));
            if (k & 1)
                v = t - v;

            const uint32_t p = table[v];
            // The top byte is transparency, so q is the opacity. Below, the selection scales it,
            // and pixels outside the selection's map get 0.
            int q = 255 - int(p >> 24);
            if (limit)
                q = q * ((x < limitWidth && y < limitHeight) ? limitBits[size_t(y) * limitWidth + x] : 0) /
                    255;
            unsigned char& m = maskBits[size_t(y) * maskWidth + x];
            // Added to what the mask already holds and stopped at 255, so 200 + 100 gives 255.
            m = static_cast<unsigned char>(std::min(m + q, 255));
            if (fx && x < fx->GetWidth() && y < fx->GetHeight())
            {
                uint8_t* d = reinterpret_cast<uint8_t*>(fx->GetPixelPtr(x, y));
                // The table has red in its lowest byte while a pixel starts with blue, hence the
                // reversed order.
                const int g[3] = {int(p >> 16) & 255, int(p >> 8) & 255, int(p) & 255};
                // Adding 255 before the shift makes an opacity of 255 give exactly the gradient
                // colour and 0 keep the old value.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<uint8_t>((q * g[c] + (255 - q) * d[c] + 255) >> 8);
                d[3] = static_cast<uint8_t>(std::min(d[3] + q, 255));
            }
        }
        ReportProgress(y, height);
    }
    ReportProgress(0, 1);
    // The mask's bytes were written directly; without this, GetEffectRect and GetPaintModeRect
    // would work with the old bounds.
    m_paintMask->UpdateBounds();
    return true;
}

void Layer::ResetDeformation()
{
    LayerDeformation identity;
    identity.Init(GetRect());
    // Goes through the setter, so the listener hears of it only when the corners really change.
    SetDeformation(identity);
}

void Layer::NotifyDeformation()
{
    if (m_deformationListener)
        m_deformationListener->Invoke(this);
}

} // namespace BV
