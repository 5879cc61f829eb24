/*
 * Samples the picture's colour under the pointer and hands it to the panel, the status line and,
 * for tools that set it, the drawing colour. Each move measures the average of a square or of the
 * dragged band and keeps it in m_picked; a press outside rectangle mode uses that last measurement
 * instead of taking a new one. The panel, the drawing colour and the text copy are reached through
 * one host shared by all instances.
 */
#include "PipetteToolMode.h"

#include "Picture.h"
#include "PictureHost.h"
#include "RStr.h"
#include "SkinForm.h"
#include "ToolView.h"

#include <algorithm>

namespace
{
// A function-local static is built on first use, so the host can be set from other static
// initialisers too.
PipetteToolMode::Host& TheHost()
{
    static PipetteToolMode::Host host;
    return host;
}

// "Red", "Green", "Blue".
constexpr int kRedId = 49960;
constexpr int kGreenId = 49549;
constexpr int kBlueId = 49338;
} // namespace

// Must run before a tool is constructed for that tool to get a panel; the other hooks are looked
// up at each use.
void PipetteToolMode::SetHost(Host host)
{
    TheHost() = std::move(host);
}

const PipetteToolMode::Host& PipetteToolMode::GetHost()
{
    return TheHost();
}

PipetteToolMode::PipetteToolMode() : m_picked(0, 0, 0, 255)
{
    if (TheHost().makePanel)
        m_panel.reset(TheHost().makePanel(this));
    m_band.SetVisible(false);
    GetOverlays().push_back(&m_band);
}

PipetteToolMode::~PipetteToolMode()
{
    OverlayObjectVector& overlays = GetOverlays();
    // The overlay list holds a plain pointer to m_band, which has to go before the member is
    // destroyed.
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_band), overlays.end());
}

ToolParamsDlg* PipetteToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

void PipetteToolMode::SetDrawingColor(const GColor& color) const
{
    if (TheHost().setDrawingColor)
        TheHost().setDrawingColor(color);
}

GRect PipetteToolMode::SampleRect(const GPoint& p, ShiftState shift)
{
    if (IsRectangleSample() && (shift & LeftButton))
    {
        // The press set the band's left and top, and these stay fixed. With left 10, a pointer at
        // 14 gives right 15, so both end pixels count; a pointer at 7 gives right 7.
        GRect band = m_band.GetRect();
        band.right = p.x >= band.left ? p.x + 1 : p.x;
        band.bottom = p.y >= band.top ? p.y + 1 : p.y;
        m_band.SetRect(band);
        return band;
    }
    // Rectangle mode without the button answers -1: the pixel under the pointer.
    const int c = GetSampleSize() / 2;
    // Size 5 gives c = 2 and a rectangle from p - 2 up to, but not including, p + 3; -1 / 2
    // truncates to 0, one pixel.
    return GRect(p.x - c, p.y - c, p.x + c + 1, p.y + c + 1);
}

bool PipetteToolMode::Measure(ToolView* view, const GPoint& picture, ShiftState shift)
{
    const GRect rect = SampleRect(picture, shift);
    const BV::Picture* shown = view ? view->GetPicture() : nullptr;
    if (!shown)
        return false;
    const GColor average = shown->GetAverageColor(rect, false);
    // Keeps the high byte of each channel, so 0x7F80 becomes 0x7F.
    m_picked =
        ColorVCL(uint8_t(average.red >> 8), uint8_t(average.green >> 8), uint8_t(average.blue >> 8), 255);
    if (m_panel)
        m_panel->ShowColor(m_picked);
    return true;
}

GString PipetteToolMode::GetStatusText(const GPoint& picture) const
{
    GString values;
    values.Format("%d/%d/%d", m_picked.red >> 8, m_picked.green >> 8, m_picked.blue >> 8);
    GString text = GetBaseStatusText(picture);
    text += "   ";
    text += LoadRStrGString(kRedId) + "/" + LoadRStrGString(kGreenId) + "/" + LoadRStrGString(kBlueId);
    text += ": (";
    text += values;
    text += ") ";
    text += GetStatusHint();
    return text;
}

void PipetteToolMode::OnMouseDown(ToolView*, const GPoint&, const GPoint& picture, ShiftState, int button)
{
    if (button != ButtonLeft)
        return;
    if (IsRectangleSample())
        m_band.SetRect(GRect::FromPoint(picture));
    else if (SetsDrawingColor())
        SetDrawingColor(m_picked);
}

void PipetteToolMode::OnMouseMove(ToolView* view, const GPoint&, const GPoint& picture, ShiftState shift)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(GetPickCursor()));
    // Without a picture m_picked and the status text stay as they were.
    if (!Measure(view, picture, shift))
        return;
    if ((shift & LeftButton) && SetsDrawingColor())
        SetDrawingColor(m_picked);
    SetStatusText(GetStatusText(picture));
}

void PipetteToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint&, ShiftState, int button)
{
    if (button == ButtonLeft)
    {
        if (IsRectangleSample())
            m_band.SetVisible(false);
        const BV::Picture* shown = view ? view->GetPicture() : nullptr;
        if (shown && shown->GetKind() == kSkinEditorPicture && TheHost().copyText)
        {
            // The copied text comes from the host's paint colour, not from m_picked.
            const GColor color = g_pictureHost.GetPaintColor();
            GString text;
            text.Format("%d,%d,%d", color.red >> 8, color.green >> 8, color.blue >> 8);
            TheHost().copyText(text);
        }
    }
    else if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
}
