#include "Layer.h"

#include "Effect.h"
#include "GEx.h"
#include "GStream.h"
#include "MemChunk.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ReportProgress.h"
#include "Selection.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace BV {

namespace {

bool PutLE32(GStream& stream, uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return stream.Write(b, 4) == 4;
}

bool GetLE32(GStream& stream, uint32_t& v)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        return false;
    v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// A new 1 x 1 map, or null when there is no memory.
PixMapARGB32* NewMap()
{
    try
    {
        return new PixMapARGB32(GPoint(1, 1));
    }
    catch (...)
    {
        return nullptr;
    }
}

// A pixel map of a layer record: at least 1 x 1 and storage of exactly the size's byte count.
bool ReadLayerMap(GStream& stream, PixMapARGB32& map)
{
    return map.Read(stream) && map.GetWidth() >= 1 && map.GetHeight() >= 1 && map.GetByteSize() > 0 &&
           map.GetStorage() && map.GetStorage()->GetSize() == map.GetByteSize();
}

} // namespace

Layer::Layer(const GPoint& position, const GPoint& size, Picture* owner) : m_owner(owner), m_position(position)
{
    m_pixels = new PixMapARGB32(size);
    m_deformation.Init(GetRect());
}

Layer::Layer(const Layer& other)
    : m_name(other.m_name), m_visible(other.m_visible), m_position(other.m_position), m_mixOp(other.m_mixOp),
      m_transparency(other.m_transparency), m_fxMixOp(other.m_fxMixOp), m_fxTransparency(other.m_fxTransparency)
{
    m_pixels = new PixMapARGB32(*other.m_pixels);
    if (other.m_undeformedPixels)
    {
        try
        {
            m_undeformedPixels = new PixMapARGB32(*other.m_undeformedPixels);
        }
        catch (...)
        {
            delete m_pixels;
            throw GExNoMemory();
        }
        m_deformation = other.m_deformation;
    }
    else
        m_deformation.Init(GetRect());
}

Layer::Layer() : Layer(GPoint(0, 0), GPoint(1, 1), nullptr) {}

Layer::~Layer()
{
    // By index: a listener may drop or add listeners while it runs.
    for (size_t i = 0; i < m_destroyListeners.size(); ++i)
        if (LayerListener* listener = m_destroyListeners[i])
            listener->Invoke(this);
    delete m_fxMixOpListener;
    delete m_fxTransparencyListener;
    delete m_fxPaintModeListener;
    delete m_pixels;
    delete m_undeformedPixels;
    delete m_deformationListener;
    // What an effect session left behind goes with the layer too.
    delete m_preEffectPixels;
    delete m_effectPixels;
    delete m_effectPixelsSnapshot;
    delete m_paintMask;
    delete m_paintMaskSnapshot;
    delete m_effect;
}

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
    const int mixOp = stream.GetByte();
    if (mixOp < 0 || !GetLE32(stream, transparency) || !deformation.Read(stream))
        return false;
    std::unique_ptr<PixMapARGB32> pixels(NewMap());
    if (!pixels || !ReadLayerMap(stream, *pixels))
        return false;
    const int hasUndeformed = stream.GetByte();
    if (hasUndeformed != 0 && hasUndeformed != 1)
        return false;
    std::unique_ptr<PixMapARGB32> undeformed;
    if (hasUndeformed)
    {
        undeformed.reset(NewMap());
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
    delete m_pixels;
    m_pixels = pixels.release();
    if (undeformed)
    {
        delete m_undeformedPixels;
        m_undeformedPixels = undeformed.release();
    }
    return true;
}

int Layer::GetIndex() const
{
    return m_owner ? m_owner->IndexOfLayer(this) : -1;
}

void Layer::SetVisible(bool visible)
{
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

void Layer::SetPosition(const GPoint& position, bool moveCorners)
{
    if (position == m_position)
        return;
    // In doubles: the difference of two far-apart int positions does not fit an int.
    const P2D offset(static_cast<double>(position.x) - m_position.x, static_cast<double>(position.y) - m_position.y);
    m_position = position;
    if (moveCorners)
    {
        m_deformation.Translate(offset);
        NotifyDeformation();
    }
}

PixMapARGB32* Layer::GetPixels(bool preEffect) const
{
    return preEffect ? m_preEffectPixels : m_pixels;
}

PixMapARGB32* Layer::ReplacePixels(PixMapARGB32* pixels)
{
    if (!pixels)
        return nullptr;
    PixMapARGB32* previous = m_pixels;
    m_pixels = pixels;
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
    const bool done = m_pixels->Rotate(cropToFit, angle, 0, 100, background, mask);
    // The turned mask has new bytes: its bounds must follow them.
    if (done && mask)
        mask->UpdateBounds();
    ReportProgress(0, 1);
    return done;
}

bool Layer::Crop(const GRect& rect)
{
    if (!m_pixels->Crop(rect))
        return false;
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

bool Layer::MergeLayer(const Layer& other)
{
    // Where the other lies relative to this layer: the same as its position when this one is
    // the background at (0, 0).
    m_pixels->BlendFrom(*other.m_pixels, other.m_position - m_position, other.m_transparency, other.m_mixOp);
    return true;
}

void Layer::SetDeformation(const LayerDeformation& deformation)
{
    if (!m_deformation.IsDifferent(deformation))
        return;
    m_deformation = deformation;
    NotifyDeformation();
}

bool Layer::ApplyDeformation(const LayerDeformation& deformation, bool nearest)
{
    const bool madeUndeformed = !m_undeformedPixels;
    if (madeUndeformed)
    {
        try
        {
            m_undeformedPixels = new PixMapARGB32(*m_pixels);
        }
        catch (...)
        {
            m_undeformedPixels = nullptr;
            return false;
        }
    }
    // Far-off corners give bounds no map can hold: refused, never wrapped into a small size.
    const GRect r = deformation.GetBounds();
    const int64_t w = std::max<int64_t>(int64_t(r.right) - r.left, 1);
    const int64_t h = std::max<int64_t>(int64_t(r.bottom) - r.top, 1);
    if (w > INT_MAX || h > INT_MAX || !m_pixels->SetSize(GPoint(static_cast<int>(w), static_cast<int>(h))))
    {
        if (madeUndeformed)
        {
            delete m_undeformedPixels;
            m_undeformedPixels = nullptr;
        }
        return false;
    }
    deformation.Render(*m_pixels, *m_undeformedPixels, nearest ? 0 : 1);
    SetDeformation(deformation);
    return true;
}

void Layer::SetUndeformedPixels(PixMapARGB32* pixels)
{
    if (pixels != m_undeformedPixels)
        delete m_undeformedPixels;
    m_undeformedPixels = pixels;
}

void Layer::SetDeformationListener(LayerListener* listener)
{
    if (listener != m_deformationListener)
        delete m_deformationListener;
    m_deformationListener = listener;
}

void Layer::ResetDeformation()
{
    LayerDeformation identity;
    identity.Init(GetRect());
    SetDeformation(identity);
}

void Layer::NotifyDeformation()
{
    if (m_deformationListener)
        m_deformationListener->Invoke(this);
}

} // namespace BV
