/*
 * Drives the platform's status bar window from a list of panels and an optional simple text. The
 * setters store their value and pass it on by message if the window exists; otherwise CreateWnd
 * sends the whole state later. Panel changes come back through UpdatePanels, which lays out all
 * the parts, or UpdatePanel, which refreshes one. Owner-drawn parts return as draw messages in
 * WndProc, which lends the canvas to DrawPanel.
 */
#include "TStatusBar.h"

#include "controls/statusbar.h"

#include <vector>

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), m_panels(std::make_unique<TStatusPanels>(this)),
      m_canvas(std::make_unique<TCanvas>())
{
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar()
{
    // The window goes first: no drawing may reach the panels while they are freed.
    DestroyHandle();
}

void TStatusBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, STATUSCLASSNAME);
    // The bar's bounds come from Align, not from the window's own parent tracking.
    params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (m_sizeGrip)
        params.Style |= SBARS_SIZEGRIP;
}

void TStatusBar::CreateWnd()
{
    TWinControl::CreateWnd();
    // A new window knows neither the parts nor the texts, so everything is sent again, also after
    // RecreateWnd.
    UpdatePanels();
}

void TStatusBar::SetSimplePanel(bool value)
{
    if (value == m_simplePanel)
        return;
    m_simplePanel = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), SB_SIMPLE, value ? TRUE : FALSE, 0);
}

void TStatusBar::SetSimpleText(const AnsiString& value)
{
    if (value == m_simpleText)
        return;
    m_simpleText = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(m_simpleText.c_str()));
}

void TStatusBar::SetSizeGrip(bool value)
{
    if (value == m_sizeGrip)
        return;
    m_sizeGrip = value;
    // The grip is a window style that CreateParams sets, so it takes a new window to change it.
    RecreateWnd();
}

void TStatusBar::UpdatePanels()
{
    if (!HandleAllocated())
        return;
    const int count = m_panels->GetCount();
    // The platform wants right edges; the last panel reaches the bar's end.
    std::vector<int> edges;
    int right = 0;
    for (int i = 0; i < count; ++i)
    {
        right += m_panels->GetItem(i)->GetWidth();
        // Widths of 50, 80 and 60 give the edges 50, 130 and -1; the last width is not used.
        edges.push_back(i == count - 1 ? -1 : right);
    }
    if (edges.empty())
        edges.push_back(-1);
    // The parts must exist before their texts are set. With no panels there is still one part,
    // which is emptied below so that no old text stays.
    SendMessageA(GetHandle(), SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    if (count == 0)
        SendMessageA(GetHandle(), SB_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    for (int i = 0; i < count; ++i)
        UpdatePanel(i);
    SendMessageA(GetHandle(), SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(m_simpleText.c_str()));
    SendMessageA(GetHandle(), SB_SIMPLE, m_simplePanel ? TRUE : FALSE, 0);
}

void TStatusBar::UpdatePanel(int index)
{
    if (!HandleAllocated() || index < 0 || index >= m_panels->GetCount())
        return;
    TStatusPanel* panel = m_panels->GetItem(index);
    // The low byte carries the part's index and the drawing flags sit above it. A lowered bevel is
    // the platform's default and needs no flag.
    WPARAM flags = WPARAM(index);
    if (panel->GetBevel() == pbNone)
        flags |= SBT_NOBORDERS;
    else if (panel->GetBevel() == pbRaised)
        flags |= SBT_POPOUT;
    if (panel->GetStyle() == psOwnerDraw)
    {
        // The item data of an owner-drawn part is handed back in WM_DRAWITEM.
        SendMessageA(GetHandle(), SB_SETTEXT, flags | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(panel));
        return;
    }
    // Tabs before the text centre it (one) or push it right (two).
    AnsiString text = panel->GetText();
    if (panel->GetAlignment() == taCenter)
        text = AnsiString("\t") + text;
    else if (panel->GetAlignment() == taRightJustify)
        text = AnsiString("\t\t") + text;
    SendMessageA(GetHandle(), SB_SETTEXT, flags, reinterpret_cast<LPARAM>(text.c_str()));
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect)
{
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
    else
        m_canvas->FillRect(rect);
}

void TStatusBar::WndProc(TMessage& message)
{
    if (message.Msg == CN_DRAWITEM)
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        const int index = int(dis->itemID);
        if (index >= 0 && index < m_panels->GetCount())
        {
            // The canvas borrows this device context for one call. It lets go before RestoreDC,
            // which undoes whatever the drawing selected or changed in the context.
            const int saved = SaveDC(dis->hDC);
            m_canvas->SetHandle(dis->hDC);
            m_canvas->GetFont()->Assign(*GetFont());
            m_canvas->GetBrush()->SetColor(GetColor());
            DrawPanel(m_panels->GetItem(index),
                      TRect(dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom));
            m_canvas->SetHandle(nullptr);
            RestoreDC(dis->hDC, saved);
        }
        message.Result = TRUE;
        return;
    }
    TWinControl::WndProc(message);
}
