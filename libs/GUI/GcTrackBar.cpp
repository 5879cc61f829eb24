/*
 * Converts between a value and the left edge of a thumb image, and paints the result through a
 * back buffer. SetPos goes from value to pixels by way of UpdateThumb, MoveTo from a mouse
 * position to a value. Keys, wheel and double click use SetPos, press and drag use MoveTo. The
 * callback gets true from MoveTo and false otherwise, which tells a drag in progress from a
 * settled value.
 */
#include "GcTrackBar.h"

#include "GCanvas.h"
#include "GExSkinFile.h"
#include "GuiHost.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "XmlAttributes.h"

#include <cstdint>
#include <exception>
#include <string>

namespace
{
// Red and blue are equal, so the value reads the same in either byte order.
constexpr TColor kMagenta = 0xFF00FF;
// The rail image: a 7-pixel cap on each side, its column 6 repeated between them.
constexpr int kCapWidth = 7;
constexpr int kRailTop = 7;
constexpr int kRailHeight = 5;

// A skin bitmap that cannot be read ends the start-up; the message names the file.
std::unique_ptr<TBitmap> LoadSkinBitmap(const char* name)
{
    const GFileName file = g_guiHost.GetSkinsFolder() + name;
    auto bitmap = std::make_unique<TBitmap>();
    try
    {
        bitmap->LoadFromFile(AnsiString(file.GetData()));
    }
    catch (const std::exception& e)
    {
        // The bitmap's own message may already name the file; it is then not named a second time.
        const std::string what = e.what();
        if (what.find(file.GetData()) != std::string::npos)
            throw GExSkinFile(GString("The track bar's skin bitmap cannot be read: ") + what.c_str() + ".",
                              file);
        throw GExSkinFile(
            "The track bar's skin bitmap \"" + file + "\" cannot be read: " + what.c_str() + ".", file);
    }
    // The transparent setting serves the thumb, which is drawn with Draw; the rail gets the same
    // colour as a key in Paint.
    bitmap->SetTransparentColor(kMagenta);
    bitmap->SetTransparent(true);
    return bitmap;
}
} // namespace

GcTrackBar::GcTrackBar(GcComponent* owner)
    : GcComponent(owner, 0), m_rail(LoadSkinBitmap("TrackBarRail.bmp")),
      m_thumb(LoadSkinBitmap("TrackBarThumb.bmp")), m_backBuffer(std::make_unique<TBitmap>())
{
}

GcTrackBar::~GcTrackBar() = default;

bool GcTrackBar::LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::LoadFromXml(element, names))
        return false;
    ReadIntAttribute(element, "Min", m_min);
    ReadIntAttribute(element, "Max", m_max);
    ReadIntAttribute(element, "Pos", m_pos);
    // Without its own default the slider returns to where the template put it.
    m_defPos = m_pos;
    ReadIntAttribute(element, "DefPos", m_defPos);
    return true;
}

// The minimum is applied last, so it wins if the bounds are crossed.
void GcTrackBar::SetPos(int value, bool notify)
{
    if (value > m_max)
        value = m_max;
    if (value < m_min)
        value = m_min;
    if (value == m_pos)
        return;
    m_pos = value;
    UpdateThumb();
    Invalidate();
    if (notify)
        Notify(false);
}

// With a bar 110 wide, a thumb 10 wide and bounds 0 to 10, the span is 100 and position 5 puts the
// thumb at 50. The 64-bit arithmetic keeps wide bounds from overflowing the difference and the
// product.
void GcTrackBar::UpdateThumb()
{
    const int64_t range = int64_t(m_max) - m_min;
    const int64_t span = int64_t(GetWidth()) - m_thumb->GetWidth();
    // Bounds that meet or a bar no wider than its thumb leave no room to move in.
    if (range <= 0 || span <= 0)
    {
        m_thumbX = 0;
        return;
    }
    m_thumbX = static_cast<int>((int64_t(m_pos) - m_min) * span / range);
}

// Centres the thumb on the mouse, keeps it inside the bar and derives the value, rounded down. In
// a bar 110 wide with a thumb of 10 and bounds 0 to 10, x = 60 puts the thumb at 55 and gives 55 *
// 10 / 100 = 5. The thumb stays at 55 rather than jumping to 50, so it follows the mouse smoothly.
void GcTrackBar::MoveTo(int x)
{
    const int thumbWidth = m_thumb->GetWidth();
    const int width = GetWidth();
    x -= thumbWidth / 2;
    if (x < 0)
        x = 0;
    if (x + thumbWidth >= width)
        x = width - thumbWidth;
    const int64_t range = int64_t(m_max) - m_min;
    const int64_t span = int64_t(width) - thumbWidth;
    int value = m_min;
    if (range <= 0 || span <= 0)
        x = 0;
    else
        value = static_cast<int>(int64_t(x) * range / span + m_min);
    m_thumbX = x;
    // The thumb may have moved by less than one step, so it is repainted even though there is
    // nothing to report.
    if (value == m_pos)
    {
        Invalidate();
        return;
    }
    m_pos = value;
    Invalidate();
    Notify(true);
}

void GcTrackBar::Notify(bool dragging)
{
    if (m_onChange)
        m_onChange->Invoke(this, dragging);
}

// ---- input

bool GcTrackBar::HandleMessage(TMessage& message)
{
    if (message.Msg == WM_MOUSEWHEEL)
    {
        // One step per message, however far the wheel turned.
        const short delta = static_cast<short>(HIWORD(message.WParam));
        // The high word has to be read as signed: 0xFF88 is -120 and steps down.
        SetPos(delta < 1 ? m_pos - 1 : m_pos + 1, true);
        message.Result = 0;
        return true;
    }
    if (message.Msg == CN_KEYDOWN)
    {
        switch (message.WParam)
        {
        case VK_LEFT:
        case VK_DOWN:
            SetPos(m_pos - 1, true);
            break;
        case VK_UP:
        case VK_RIGHT:
            SetPos(m_pos + 1, true);
            break;
        default:
            return false;
        }
        message.Result = 0;
        return true;
    }
    return false;
}

void GcTrackBar::MouseDown(TShiftState shift, const GPoint& point)
{
    // The second press of a double click: DoubleClick takes it.
    if (shift.Contains(ssDouble))
        return;
    if (!IsFocused())
        SetFocus();
    // Capture keeps the moves and the release coming when the mouse leaves the bar during a drag.
    CaptureMouse();
    MoveTo(point.x);
    // Taken after MoveTo, so it is the position the press chose, not the one before it.
    m_startPos = m_pos;
}

void GcTrackBar::MouseMove(TShiftState shift, const GPoint& point)
{
    if (shift.Contains(ssLeft))
        MoveTo(point.x);
}

void GcTrackBar::MouseUp(TShiftState /*shift*/, const GPoint& /*point*/)
{
    ReleaseMouse();
    // Sent even if the value is unchanged, since MoveTo has reported its changes as still
    // dragging.
    Notify(false);
}

void GcTrackBar::DoubleClick()
{
    SetPos(m_defPos, true);
}

// ---- drawing

void GcTrackBar::Resized()
{
    // The thumb's place depends on the width, and the buffer must match the size that Paint
    // copies.
    UpdateThumb();
    m_backBuffer->SetSize(GetWidth(), GetHeight());
}

void GcTrackBar::Paint(GCanvas* canvas)
{
    TCanvas* buffer = m_backBuffer->GetCanvas();
    buffer->GetBrush()->SetColor(static_cast<TColor>(GetBackgroundColor().GetBGR()));
    buffer->SetCopyMode(cmSrcCopy);
    {
        GCanvas background(buffer->GetHandle());
        GcComponent::Paint(&background);
    }
    HDC dc = buffer->GetHandle();
    HDC rail = m_rail->GetCanvas()->GetHandle();
    const int width = GetWidth();
    const COLORREF key = ColorToRGB(kMagenta);
    auto piece = [&](int x, int sourceX, int w)
    { TransparentBlt(dc, x, kRailTop, w, kRailHeight, rail, sourceX, 0, w, kRailHeight, key); };
    piece(0, 0, kCapWidth);
    int x = kCapWidth;
    // In a bar 20 wide the middle fills x = 7 to 12, and the loop leaves x at 13, where the right
    // cap's 7 columns end flush with the bar.
    for (; x <= width - kCapWidth - 1; ++x)
        piece(x, kCapWidth - 1, 1);
    piece(x, kCapWidth, kCapWidth);
    buffer->Draw(m_thumbX, kThumbY, m_thumb.get());
    // The finished picture reaches the screen in one copy, so the separate pieces are never seen
    // being drawn.
    BitBlt(canvas->GetDC(), 0, 0, width, GetHeight(), dc, 0, 0, SRCCOPY);
}
