/*
 * Keeps a list of sheets and a tab window in step. m_pages holds the sheets in order and
 * m_activePage the one shown; changes to the list go through InsertPage, RemovePage and MovePage,
 * which rebuild the tabs with UpdateTabs. Page indexes count every sheet while tab indexes count
 * only those with a visible tab, so the two can differ. Selection in code goes straight to
 * SetActivePage, whereas clicks and SelectNextPage also involve CanChange and Change. Before the
 * window exists only the list and the sheets' visibility change; CreateWnd makes the tabs later.
 */
#include "TPageControl.h"

#include "EListError.h"
#include "controls/tabcontrol.h"

#include <algorithm>
#include <string>

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
}

TPageControl::~TPageControl()
{
    // The sheets are freed with their parent after this; they must not call back.
    for (TTabSheet* page : m_pages)
        page->m_pageControl = nullptr;
    m_pages.clear();
    m_activePage = nullptr;
}

void TPageControl::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_TABCONTROL);
}

void TPageControl::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateTabs();
    // The sheet area is known only now.
    Realign();
}

TTabSheet* TPageControl::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_pages[size_t(index)];
}

int TPageControl::IndexOfPage(const TTabSheet* page) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), page);
    return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

// Appends the sheet; one already in the list is left where it is. The back pointer must be set
// before SetActivePage, which ignores sheets that do not point to this control.
void TPageControl::InsertPage(TTabSheet* page)
{
    if (IndexOfPage(page) >= 0)
        return;
    m_pages.push_back(page);
    page->m_pageControl = this;
    UpdateTabs();
    // A page control with pages always shows one until told otherwise.
    if (!m_activePage)
        SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    const int index = IndexOfPage(page);
    if (index < 0)
        return;
    TTabSheet* next = nullptr;
    if (page == m_activePage)
    {
        // The successor is sought while the page is still in the list, because the search starts
        // from its position. The search can come full circle to the page itself, which means no
        // other sheet has a tab.
        next = FindNextPage(page, true);
        if (next == page)
            next = nullptr;
    }
    m_pages.erase(m_pages.begin() + index);
    page->m_pageControl = nullptr;
    if (page == m_activePage)
    {
        m_activePage = nullptr;
        // No other sheet has a tab, so the one that moved into the gap is taken, or the last one:
        // removing index 2 of 3 leaves 2 sheets, and min(2, 1) picks index 1.
        if (!next && !m_pages.empty())
            next = m_pages[size_t(std::min(index, GetPageCount() - 1))];
        SetActivePage(next);
    }
    UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    const int from = IndexOfPage(page);
    if (from < 0)
        return;
    // The index is the final position, counted after the removal: moving A to 2 in A, B, C leaves
    // B, C, then inserts at 2 to give B, C, A.
    index = std::clamp(index, 0, GetPageCount() - 1);
    if (index == from)
        return;
    m_pages.erase(m_pages.begin() + from);
    m_pages.insert(m_pages.begin() + index, page);
    UpdateTabs();
}

// Visibility is settled first, so it is right even without a window. TCM_SETCURSEL sends no
// TCN_SELCHANGING or TCN_SELCHANGE, so selecting here does not come back through WndProc.
void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->m_pageControl != this)
        return;
    m_activePage = page;
    ShowActivePage();
    if (!HandleAllocated())
        return;
    const int tab = page ? page->GetTabIndex() : -1;
    // The window selects no tab only when its tabs are made anew.
    if (tab < 0)
        UpdateTabs();
    else
        SendMessageA(GetHandle(), TCM_SETCURSEL, WPARAM(tab), 0);
}

void TPageControl::SetActivePageIndex(int value)
{
    if (value == -1)
        SetActivePage(nullptr);
    else if (value >= 0 && value < GetPageCount())
        SetActivePage(m_pages[size_t(value)]);
}

void TPageControl::ShowActivePage()
{
    // The new page shows before the old one hides, so that the area never flashes empty.
    if (m_activePage)
    {
        m_activePage->BringToFront();
        m_activePage->SetVisible(true);
    }
    for (TTabSheet* page : m_pages)
        if (page != m_activePage)
            page->SetVisible(false);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward) const
{
    const int count = GetPageCount();
    if (count == 0)
        return nullptr;
    int start = IndexOfPage(current);
    // For a sheet not in the list, or null, the start is chosen so that the first step lands on
    // the first sheet going forward and on the last going backward.
    if (start < 0)
        start = forward ? count - 1 : 0;
    int i = start;
    for (int n = 0; n < count; ++n)
    {
        // Going back adds count - 1 instead of subtracting 1, which keeps the remainder from
        // turning negative: with 3 sheets, 0 becomes (0 + 2) % 3 = 2. The start itself is tried
        // last.
        i = (i + (forward ? 1 : count - 1)) % count;
        if (m_pages[size_t(i)]->GetTabVisible())
            return m_pages[size_t(i)];
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool forward)
{
    TTabSheet* page = FindNextPage(m_activePage, forward);
    if (page && page != m_activePage && CanChange())
    {
        SetActivePage(page);
        Change();
    }
}

// Deletes all tabs and inserts them again, which loses the window's selection, so it is restored
// from m_activePage afterwards.
void TPageControl::UpdateTabs()
{
    if (!HandleAllocated())
        return;
    HWND hwnd = GetHandle();
    SendMessageA(hwnd, TCM_DELETEALLITEMS, 0, 0);
    int tab = 0;
    for (TTabSheet* page : m_pages)
    {
        if (!page->GetTabVisible())
            continue;
        AnsiString caption = page->GetCaption();
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(caption.c_str());
        SendMessageA(hwnd, TCM_INSERTITEMA, WPARAM(tab++), reinterpret_cast<LPARAM>(&item));
    }
    const int selected = m_activePage ? m_activePage->GetTabIndex() : -1;
    if (selected >= 0)
        SendMessageA(hwnd, TCM_SETCURSEL, WPARAM(selected), 0);
    else if (tab > 0)
    {
        // The window always chooses a tab, except when its chosen tab is deleted: a passing one
        // leaves none chosen, so that every tab answers a click.
        TCITEMA item{};
        // The passing tab goes in at index tab, just past the real ones: with 3 tabs it becomes
        // number 3, is selected, then deleted.
        SendMessageA(hwnd, TCM_INSERTITEMA, WPARAM(tab), reinterpret_cast<LPARAM>(&item));
        SendMessageA(hwnd, TCM_SETCURSEL, WPARAM(tab), 0);
        SendMessageA(hwnd, TCM_DELETEITEM, WPARAM(tab), 0);
    }
    // The tabs may take another number of rows.
    Realign();
}

void TPageControl::AdjustClientRect(TRect& rect)
{
    if (!HandleAllocated())
        return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    // FALSE asks for the display area that a window rectangle leaves below the tabs. A control
    // smaller than its tabs and borders could get right < left, so the maximum below makes such a
    // size 0.
    SendMessageA(GetHandle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    rect = TRect(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom));
}

bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TPageControl::WndProc(TMessage& message)
{
    if (message.Msg == CN_NOTIFY)
    {
        auto* header = reinterpret_cast<NMHDR*>(message.LParam);
        if (header->code == UINT(TCN_SELCHANGING))
        {
            // TRUE tells the tab window to refuse the change.
            message.Result = CanChange() ? FALSE : TRUE;
            return;
        }
        if (header->code == UINT(TCN_SELCHANGE))
        {
            // By now the window has already moved its selection, so the new tab is read from it
            // and matched to the sheet with that tab index.
            const int tab = int(SendMessageA(GetHandle(), TCM_GETCURSEL, 0, 0));
            for (TTabSheet* page : m_pages)
                if (page->GetTabIndex() == tab)
                {
                    // Showing a sheet can run handlers that destroy this control. The local copy
                    // of the shared flag outlives it and tells whether Change may still be called;
                    // the break then leaves the loop without touching m_pages again.
                    const std::shared_ptr<bool> alive = m_alive;
                    SetActivePage(page);
                    if (*alive)
                        Change();
                    break;
                }
            message.Result = 0;
            return;
        }
    }
    TWinControl::WndProc(message);
}
