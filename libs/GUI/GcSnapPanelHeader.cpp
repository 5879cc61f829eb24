/*
 * Draws the bar with a state icon and the panel's caption, and turns a click into Expand or
 * Collapse. The icon follows from three things: the panel's collapsed state, whether the mouse is
 * inside and whether it is pressed. The mouse handlers therefore invalidate the header after each
 * change.
 */
#include "GcSnapPanelHeader.h"

#include "GBitmap.h"
#include "GCanvas.h"
#include "GSkin.h"
#include "GcSnapPanel.h"
#include "SkinSrv.h"
#include "TCanvas.h"

namespace
{
constexpr TColor kBackground = 0xF9F2ED; // red 237, green 242, blue 249
constexpr TColor kTitle = 0x404040;
} // namespace

GcSnapPanelHeader::GcSnapPanelHeader(GcSnapPanel* panel) : GcComponent(nullptr, 0), m_panel(panel)
{
    SetDoubleBuffered(true);
    SetFixedSize(GPoint(kWidth, kHeight));
}

GcSnapPanelHeader::~GcSnapPanelHeader() = default;

// An open panel shows the same icon wherever the mouse is; hovering and pressing count only while
// it is collapsed.
const char* GcSnapPanelHeader::GetIconName() const
{
    if (!m_panel->IsCollapsed())
        return "SnapOpen";
    if (!IsMouseInside())
        return "SnapClosed";
    // Held down over a closed panel: it shows what the release will do.
    return m_pressed ? "SnapOpen" : "SnapMouseOver";
}

void GcSnapPanelHeader::Paint(GCanvas* canvas)
{
    TCanvas* vcl = GetVclCanvas();
    vcl->GetBrush()->SetStyle(bsSolid);
    vcl->GetBrush()->SetColor(kBackground);
    // The background goes first, since it covers the whole header and would erase the icon and
    // title.
    vcl->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* tutor = skins ? skins->GetTutorSkin() : nullptr;
    // A snippet the skin lacks is not drawn.
    if (const GBitmap* icon = tutor ? tutor->GetSnippet(GetIconName()) : nullptr)
        canvas->DrawBitmap(GPoint(2, 2), *icon);
    TFont* font = vcl->GetFont();
    font->SetName("Arial");
    font->SetStyle(TFontStyles() << fsBold);
    font->SetSize(9);
    font->SetColor(kTitle);
    // A clear brush lets the title be drawn without a filled box behind it.
    vcl->GetBrush()->SetStyle(bsClear);
    vcl->TextOut(30, 6, AnsiString(m_panel->GetCaption().GetData()));
}

void GcSnapPanelHeader::MouseDown(TShiftState /*shift*/, const GPoint& /*point*/)
{
    // Captured so that a release outside the header still arrives and resets m_pressed.
    CaptureMouse();
    m_pressed = true;
    Invalidate();
}

void GcSnapPanelHeader::MouseUp(TShiftState /*shift*/, const GPoint& /*point*/)
{
    ReleaseMouse();
    m_pressed = false;
    // A press released outside the header changes nothing.
    if (IsMouseInside())
    {
        if (m_panel->IsCollapsed())
            m_panel->Expand();
        else
            m_panel->Collapse();
    }
    Invalidate();
}

void GcSnapPanelHeader::MouseLeave()
{
    GcComponent::MouseLeave();
    // Brings back the icon for a mouse that is not over the header.
    Invalidate();
}
