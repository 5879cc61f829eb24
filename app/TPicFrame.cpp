#include "TPicFrame.h"

#include "GCanvas.h"
#include "GcPictureFramePanel.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "TMainForm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{

// Around the picture inside the window.
const GColor kAreaColor(128, 128, 128, 255);

// The layer's pixels over white, through the gamma curves.
void ToDisplay(const PixMapARGB32& pixels, std::vector<uint32_t>& out)
{
    const GPoint size = pixels.GetSize();
    out.resize(size_t(size.x) * size_t(size.y));
    const auto* source = reinterpret_cast<const uint32_t*>(pixels.GetBits());
    const unsigned char* gamma = MonitorGammaTable.data();
    for (size_t i = 0; i < out.size(); ++i)
    {
        const uint32_t p = source[i];
        const uint32_t a = p >> 24;
        const auto over = [a](uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        const uint32_t r = over(p >> 16 & 0xFF);
        const uint32_t g = over(p >> 8 & 0xFF);
        const uint32_t b = over(p & 0xFF);
        out[i] = uint32_t(gamma[r]) << 16 | uint32_t(gamma[256 + g]) << 8 | gamma[512 + b];
    }
}

} // namespace

TPicFrame::TPicFrame(BV::Picture* picture, GcPictureFramePanel* pictureArea)
    : PictureFrameSkinForm(nullptr, pictureArea), m_picture(picture)
{
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    // A child window of the area, placed in its coordinates; a window the skin made already
    // is made anew as one.
    if (pictureArea && pictureArea->GetPeer())
    {
        SetParentWindow(pictureArea->GetPeer()->GetHandle());
        if (HandleAllocated())
            RecreateWnd();
    }
    SetBounds(0, 0, 500, 400);
    UpdateCaption();
    SetZoom(1.0, false);
}

TPicFrame::~TPicFrame()
{
    LetGoOfPicture();
    delete m_picture;
    m_picture = nullptr;
}

void TPicFrame::LetGoOfPicture()
{
    if (MainForm && m_picture && MainForm->GetActivePicture() == m_picture)
        MainForm->SetActivePicture(nullptr, nullptr);
    // A window deleted without closing leaves the picture area too.
    if (m_pictureArea)
        m_pictureArea->RemoveFrame(this);
}

void TPicFrame::UpdateCaption()
{
    SetCaption(m_picture ? m_picture->GetName() : GString());
}

GPoint TPicFrame::GetZoomedSize() const
{
    if (!m_picture)
        return GPoint(0, 0);
    const GPoint size = m_picture->GetSize();
    return GPoint(static_cast<int>(size.x * m_zoom), static_cast<int>(size.y * m_zoom));
}

void TPicFrame::SetZoom(double factor, bool highQuality)
{
    // A comparison with NaN is false, so it lands on the lower limit.
    m_zoom = factor >= kMinZoom ? std::min(factor, kMaxZoom) : kMinZoom;
    m_highQuality = highQuality;
    SetScrollState(GetZoomedSize(), GetScrollPositions());
    if (HandleAllocated())
        InvalidateWindow();
}

void TPicFrame::PictureChanged()
{
    m_composedValid = false;
    if (HandleAllocated())
        InvalidateWindow();
}

void TPicFrame::OnPictureChanged(BV::Picture*, PictureAction*)
{
    SetScrollState(GetZoomedSize(), GetScrollPositions());
    UpdateCaption();
    PictureChanged();
}

std::vector<uint32_t> TPicFrame::ComposeForDisplay(const BV::Picture& picture)
{
    std::vector<uint32_t> out;
    try
    {
        if (picture.GetLayerCount() == 1)
        {
            if (const BV::Layer* background = picture.GetLayer(0); background && background->GetPixels())
                ToDisplay(*background->GetPixels(), out);
            return out;
        }
        // The objects are merged on a copy, as they are for a file format without layers.
        const std::unique_ptr<BV::Picture> flat(picture.Clone());
        if (!flat || !flat->FlattenLayers())
            return out;
        if (const BV::Layer* background = flat->GetLayer(0); background && background->GetPixels())
            ToDisplay(*background->GetPixels(), out);
    }
    catch (const std::exception&)
    {
        out.clear();
    }
    return out;
}

void TPicFrame::Paint(GCanvas* canvas)
{
    const GRect client = GetSkinClientRect();
    if (!m_picture)
    {
        canvas->FillRect(client, kAreaColor);
        return;
    }
    if (!m_composedValid)
    {
        m_composed = ComposeForDisplay(*m_picture);
        m_composedValid = true;
    }
    const GPoint size = m_picture->GetSize();
    const GPoint zoomed = GetZoomedSize();
    const GPoint scroll = GetScrollPositions();
    // The part of the zoomed picture inside the window, widened to whole picture pixels.
    GRect shown(-scroll.x, -scroll.y, zoomed.x - scroll.x, zoomed.y - scroll.y);
    shown = shown.Intersect(client);
    if (m_composed.size() == size_t(size.x) * size_t(size.y) && !shown.IsEmpty())
    {
        const auto toPicture = [this](int v, int offset) { return (v + offset) / m_zoom; };
        const int sx0 = std::clamp(static_cast<int>(std::floor(toPicture(shown.left, scroll.x))), 0, size.x);
        const int sy0 = std::clamp(static_cast<int>(std::floor(toPicture(shown.top, scroll.y))), 0, size.y);
        const int sx1 =
            std::clamp(static_cast<int>(std::ceil(toPicture(shown.right, scroll.x))), sx0, size.x);
        const int sy1 =
            std::clamp(static_cast<int>(std::ceil(toPicture(shown.bottom, scroll.y))), sy0, size.y);
        const GRect source(sx0, sy0, sx1, sy1);
        const GRect dest(static_cast<int>(std::lround(sx0 * m_zoom)) - scroll.x,
                         static_cast<int>(std::lround(sy0 * m_zoom)) - scroll.y,
                         static_cast<int>(std::lround(sx1 * m_zoom)) - scroll.x,
                         static_cast<int>(std::lround(sy1 * m_zoom)) - scroll.y);
        const int previousMode = SetStretchBltMode(canvas->GetDC(), m_highQuality ? HALFTONE : COLORONCOLOR);
        canvas->StretchDib(dest, source, m_composed.data(), size);
        if (previousMode)
            SetStretchBltMode(canvas->GetDC(), previousMode);
    }
    else
        shown = GRect();
    // The area beside and below the picture.
    if (shown.right < client.right)
        canvas->FillRect(GRect(std::max(shown.right, 0), 0, client.right, client.bottom), kAreaColor);
    if (shown.bottom < client.bottom)
        canvas->FillRect(GRect(0, std::max(shown.bottom, 0), std::max(shown.right, 0), client.bottom),
                         kAreaColor);
}

void TPicFrame::Activated()
{
    if (m_pictureArea)
        m_pictureArea->SetActiveFrame(this);
    if (MainForm && m_picture)
        MainForm->SetActivePicture(m_picture, this);
}

void TPicFrame::BeforeClose()
{
    if (MainForm && m_picture && MainForm->GetActivePicture() == m_picture)
        MainForm->SetActivePicture(nullptr, nullptr);
}

void TPicFrame::FormClose(TObject*, TCloseAction& action)
{
    action = caFree;
    if (!m_pictureArea)
        return;
    SkinForm* next = m_pictureArea->GetActiveFrame();
    if (next && next != this)
        next->SetActive(true);
}
