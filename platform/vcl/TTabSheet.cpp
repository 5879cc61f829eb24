/*
 * Keeps a sheet and its page control in step: a change of parent takes the sheet out of one
 * control's pages and into another's, and a new caption or tab visibility calls UpdateTabs. The
 * code here only reads m_pageControl and never sets it.
 */
#include "TTabSheet.h"

#include "TPageControl.h"

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
    SetColor(clBtnFace);
    // Only the active page shows; the sheet area is the page control's client area less its tabs.
    SetVisible(false);
    SetAlign(alClient);
}

TTabSheet::~TTabSheet()
{
    if (m_pageControl)
        m_pageControl->RemovePage(this);
}

void TTabSheet::SetParent(TWinControl* parent)
{
    // Null for a parent of another kind, so the sheet then leaves its page control and joins none.
    auto* pageControl = dynamic_cast<TPageControl*>(parent);
    if (m_pageControl && m_pageControl != pageControl)
        m_pageControl->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pageControl && m_pageControl != pageControl)
        pageControl->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* value)
{
    SetParent(value);
}

int TTabSheet::GetPageIndex() const
{
    return m_pageControl ? m_pageControl->IndexOfPage(this) : -1;
}

void TTabSheet::SetPageIndex(int value)
{
    if (m_pageControl)
        m_pageControl->MovePage(this, value);
}

int TTabSheet::GetTabIndex() const
{
    if (!m_pageControl || !m_tabVisible)
        return -1;
    // Counts the visible tabs before this one: with pages shown, hidden, shown, the third answers
    // 1.
    int index = 0;
    for (int i = 0; i < m_pageControl->GetPageCount(); ++i)
    {
        TTabSheet* page = m_pageControl->GetPage(i);
        if (page == this)
            return index;
        if (page->m_tabVisible)
            ++index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool value)
{
    if (value == m_tabVisible)
        return;
    m_tabVisible = value;
    if (m_pageControl)
        m_pageControl->UpdateTabs();
}

void TTabSheet::WndProc(TMessage& message)
{
    // The inherited handling comes first, so the tabs are updated after it.
    TWinControl::WndProc(message);
    if (message.Msg == CM_TEXTCHANGED && m_pageControl)
        m_pageControl->UpdateTabs();
}
