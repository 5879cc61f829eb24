/*
 * Draws a push button from skin images or as plain text, and turns mouse, key and group events
 * into click and arrow callbacks. The mouse handlers move m_state between Normal, Hot, Pressed and
 * Down. MouseDown starts a press; MouseUp ends it by choosing the resting state, then runs the
 * click unless the press is the trigger. m_arrowHandled carries the fact that the arrow callback
 * ran over to the release, which then does not click as well.
 */
#include "GcButton.h"

#include "GButtonPhases.h"
#include "GCanvas.h"
#include "GSkin.h"
#include "GcButtonGroup.h"
#include "SkinSrv.h"
#include "TCanvas.h"
#include "TGraphic.h"
#include "TWinControl.h"

#include <tinyxml.h>

SkinSrv* GcButton::s_skinService = nullptr;

namespace
{
// Within this many pixels of the bottom-right corner (along both edges together) is the arrow.
constexpr int kArrowZone = 20;
constexpr uint32_t kHoverDelay = 300;

constexpr TColor kBlack = 0x000000;
constexpr TColor kGrey = 0x808080;
constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kGlyphShadow = 12364457;
} // namespace

GcButton::GcButton(GcComponent* owner) : GcComponent(owner, 0) {}

GcButton::~GcButton()
{
    SetGroup(nullptr);
}

// ---- settings

void GcButton::SetCaption(const GString& caption)
{
    m_caption = caption;
    // Text painting now wins even if phases are set; SetPhases switches back to images.
    m_textMode = true;
    Invalidate();
}

// Fixes the size to that of the normal picture. The phases are kept as a plain pointer and read at
// each paint, so they must outlive their use here. Null leaves the button as it was.
void GcButton::SetPhases(GButtonPhases* phases)
{
    if (!phases)
        return;
    m_phases = phases;
    m_textMode = false;
    if (GBitmap* normal = phases->GetNormal())
    {
        const GPoint size(normal->GetWidth(), normal->GetHeight());
        SetFixedSize(size);
        SetSize(size);
    }
    Invalidate();
}

void GcButton::SetGlyph(TGraphic* glyph)
{
    m_glyph = glyph;
    if (m_textMode)
        Invalidate();
}

void GcButton::SetGroup(GcButtonGroup* group)
{
    // Cleared even when the group stays the same, so a toggle has to be set up after this call.
    m_toggle = false;
    if (group == m_group)
        return;
    GcButtonGroup* old = m_group;
    // Changed before Leave and Join run, so that a call back from either group already sees the
    // new link.
    m_group = group;
    if (old)
        old->Leave(this);
    if (group)
        group->Join(this);
}

// Drops this end of the link alone. Leave is not called, so the group has to let go of the button
// itself.
void GcButton::DetachFromGroup()
{
    m_group = nullptr;
    m_toggle = false;
}

// Unlike SetDown, this leaves the other group members alone.
void GcButton::SetState(uint8_t state)
{
    if (state == m_state)
        return;
    m_state = state;
    Invalidate();
}

void GcButton::SetDown(bool down)
{
    m_state = down ? Down : Normal;
    if (down && m_group)
        m_group->ReleaseOthers(this);
    Invalidate();
}

void GcButton::Select()
{
    if (m_state == Down)
        return;
    if (m_group)
        m_group->ReleaseOthers(this);
    SetDown(true);
    // Comes before the click, so that the down state shows even while a slow handler runs.
    Update();
    RunClick();
}

void GcButton::RunClick()
{
    if (m_onClick)
        m_onClick->Invoke(this);
}

bool GcButton::HandleShortCut(uint16_t /*shortCut*/)
{
    RunClick();
    return true;
}

bool GcButton::LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::LoadFromXml(element, names))
        return false;
    GButtonPhases* phases = nullptr;
    if (const char* attribute = element->Attribute("phases"))
    {
        // The attribute reads "skin.phases": "main.Close" looks up "Close" in the skin "main".
        // With another number of parts, no skin service or no such skin or phases, the button
        // falls back to its caption.
        const GStringVector parts = GString(attribute).Split(".");
        if (parts.size() == 2 && s_skinService)
            if (GSkin* skin = s_skinService->GetSkin(parts[0]))
                phases = skin->GetButtonPhases(parts[1]);
    }
    if (phases)
    {
        SetPhases(phases);
        return true;
    }
    // Setting the caption to itself turns text painting on; there is no picture to give a size, so
    // the present one is fixed.
    SetCaption(m_caption);
    SetFixedSize(GPoint(GetWidth(), GetHeight()));
    return true;
}

// ---- messages and mouse

bool GcButton::HandleMessage(TMessage& message)
{
    if (message.Msg == WM_ENABLE)
        Invalidate();
    // The form offers Enter and Escape to its controls when the focused one does not take them.
    if (message.Msg == CM_DIALOGKEY &&
        ((message.WParam == VK_RETURN && m_default) || (message.WParam == VK_ESCAPE && m_cancel)) &&
        IsEnabled() && GetPeer()->Showing())
    {
        RunClick();
        // Marks the key as taken.
        message.Result = 1;
        return true;
    }
    return false;
}

void GcButton::EnabledChanged()
{
    Invalidate();
}

bool GcButton::Contains(const GPoint& point) const
{
    return point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight();
}

bool GcButton::IsInArrowZone(const GPoint& point)
{
    // The zone is a triangle in the corner. On a 40 x 24 button, (30,20) gives 64 - 50 = 14 and is
    // inside; (25,10) gives 29 and is not.
    return GetWidth() + GetHeight() - point.x - point.y < kArrowZone;
}

void GcButton::MouseDown(TShiftState shift, const GPoint& point)
{
    if (!IsEnabled())
        return;
    if (m_state != Down && shift.Contains(ssLeft))
    {
        // Set before the click runs, so that a handler acting on the press can still put the
        // button Down; MouseUp then leaves it so.
        SetState(Pressed);
        if (IsEnabled() && m_clickOnPress)
            RunClick();
    }
    if (m_onArrow)
    {
        if (IsInArrowZone(point))
        {
            m_onArrow->Invoke(this);
            m_arrowHandled = true;
        }
        else
            SetHoverTime(kHoverDelay);
    }
    // Capture brings the release to MouseUp even when the pointer has left the button.
    if (!m_arrowHandled)
        CaptureMouse();
}

void GcButton::MouseHover()
{
    if (!m_onArrow)
        return;
    m_onArrow->Invoke(this);
    // Reached when a press outside the arrow zone is held long enough; the release must then not
    // click too.
    m_arrowHandled = true;
}

void GcButton::MouseMove(TShiftState shift, const GPoint& point)
{
    if (!IsEnabled() || m_state == Down)
        return;
    // While the left button is held, the look follows the pointer: Pressed inside, Normal outside.
    uint8_t wanted = Normal;
    if (Contains(point))
    {
        if (!shift.Contains(ssLeft))
        {
            SetState(Hot);
            return;
        }
        wanted = Pressed;
    }
    SetState(wanted);
}

void GcButton::MouseLeave()
{
    if (m_state == Hot || m_state == Pressed)
        SetState(Normal);
}

void GcButton::MouseUp(TShiftState /*shift*/, const GPoint& point)
{
    // A hover still pending would run the arrow callback after the release.
    if (m_onArrow)
        CancelHover();
    ReleaseMouse();
    // Whatever happens below, the arrow belonged to this press only.
    const bool arrowHandled = m_arrowHandled;
    m_arrowHandled = false;
    // A button that is already down stays down when clicked again, unless it is a toggle.
    if (m_state == Down && !m_toggle)
        return;
    bool click = false;
    uint8_t state = Normal;
    if (Contains(point))
    {
        click = true;
        // MouseDown leaves a Down button as it is, so the state still tells which way to switch:
        // Pressed becomes Down, Down becomes Hot.
        if (m_toggle)
            state = m_state == Down ? Hot : Down;
        // A group member that acts on the press is put down by what its click runs: a command
        // that refuses leaves the group as it was.
        else if (m_group && !m_clickOnPress)
        {
            state = Down;
            m_group->ReleaseOthers(this);
        }
        else
            state = Hot;
    }
    // Set before the click, so that the handler finds the final state and may change it.
    SetState(state);
    if (click && !m_clickOnPress && !arrowHandled)
        RunClick();
}

// ---- painting

void GcButton::Paint(GCanvas* canvas)
{
    if (m_textMode || !m_phases)
    {
        PaintText(canvas);
        return;
    }
    // Indexed by m_state, so the order has to match the state values 0 to 3.
    static const int kLooks[] = {GButtonPhases::Normal, GButtonPhases::Hot, GButtonPhases::Pressed,
                                 GButtonPhases::Down};
    const int look = !IsEnabled() ? int(GButtonPhases::Disabled) : kLooks[m_state & 3];
    if (GBitmap* image = m_phases->Get(look))
        canvas->DrawBitmap(GPoint(0, 0), *image);
    if (m_onArrow)
        PaintArrow(GetVclCanvas());
}

void GcButton::PaintArrow(TCanvas* canvas)
{
    GBitmap* normal = m_phases ? m_phases->GetNormal() : nullptr;
    if (!canvas || !normal)
        return;
    const int w = normal->GetWidth();
    const int h = normal->GetHeight();
    canvas->GetPen()->SetColor(IsEnabled() ? kBlack : kGrey);
    // Four columns, 1 to 4 pixels tall, share the bottom row h - 3, since LineTo omits its end
    // point. Together they form a small triangle pointing into the corner.
    for (int i = 0; i < 4; ++i)
    {
        canvas->MoveTo(w + i - 6, h - 3);
        canvas->LineTo(w + i - 6, h - i - 4);
    }
}

void GcButton::PaintText(GCanvas* canvas)
{
    const int w = GetWidth();
    const int h = GetHeight();
    GColor fill(235, 237, 243, 255);
    GColor text(0, 0, 0, 255);
    if (!IsEnabled())
    {
        fill = GColor(225, 225, 225, 255);
        text = GColor(125, 125, 125, 255);
    }
    else if (m_state == Hot)
    {
        fill = GColor(255, 255, 255, 255);
        text = GColor(80, 48, 48, 255);
    }
    else if (m_state == Pressed || m_state == Down)
        fill = GColor(123, 186, 234, 255);

    const GColor border(72, 72, 75, 255);
    const GColor corner(235, 237, 243, 255);
    // The edges stop one pixel short of the corners, which get a light colour so that the frame
    // looks rounded.
    canvas->FillRect(GRect(1, 0, w - 1, 1), border);
    canvas->FillRect(GRect(w - 1, 1, w, h - 1), border);
    canvas->FillRect(GRect(1, h - 1, w - 1, h), border);
    canvas->FillRect(GRect(0, 1, 1, h - 1), border);
    canvas->FillRect(GRect(0, 0, 1, 1), corner);
    canvas->FillRect(GRect(w - 1, 0, w, 1), corner);
    canvas->FillRect(GRect(0, h - 1, 1, h), corner);
    canvas->FillRect(GRect(w - 1, h - 1, w, h), corner);
    canvas->FillRect(GRect(1, 1, w - 1, h - 1), fill);

    canvas->SelectFont("Norvane Corpid", 13, false);
    const GPoint extent = canvas->GetTextExtent(m_caption);
    const int shift = m_state == Pressed || m_state == Down ? 1 : 0;
    GPoint at((w - extent.x) / 2 + shift, (h - extent.y) / 2 + shift);
    if (m_glyph)
    {
        const int gw = m_glyph->GetWidth();
        const int gh = m_glyph->GetHeight();
        const int x = 7 + shift;
        const int y = (h - gh) / 2 + shift;
        if (TCanvas* vcl = GetVclCanvas())
        {
            // Shadow on the left and top, white on the right and bottom, one pixel outside the
            // glyph, make it look sunken.
            vcl->GetPen()->SetColor(kGlyphShadow);
            vcl->MoveTo(x - 1, y + gh + 1);
            vcl->LineTo(x - 1, y - 1);
            vcl->LineTo(x + gw + 1, y - 1);
            vcl->GetPen()->SetColor(kWhite);
            vcl->LineTo(x + gw + 1, y + gh + 1);
            vcl->LineTo(x - 1, y + gh + 1);
            vcl->Draw(x, y, m_glyph);
        }
        // Centres the caption in the space right of the glyph: with w = 100, gw = 16 and a text 40
        // wide, x is 23 + 37 / 2 = 41.
        at = GPoint(gw + 7 + (w - (gw + 7) - extent.x) / 2, y + (gh - extent.y) / 2);
    }
    canvas->DrawText(m_caption, at, text);
}
