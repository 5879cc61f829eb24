/*
 * Keeps two lists of the same windows: one in the order added, which drives stepping and tiling,
 * and one by latest activation, which drives succession and closing. Activation goes through
 * SetActiveFrame, which reorders the second list, switches the windows and then calls the
 * listener. Calls into a window can come back into the panel, so state is recorded before such
 * calls, lists are copied before loops that may change them, and m_arranging stops nested state
 * changes. The lists hold plain pointers and the panel deletes no window.
 */
#include "GcPictureFramePanel.h"

#include "GCanvas.h"
#include "PictureFrameSkinForm.h"
#include "SkinColors.h"

#include <algorithm>

GcPictureFramePanel::GcPictureFramePanel(GcComponent* owner, SkinForm* mainWindow)
    : GcPanel(owner, nullptr), m_mainWindow(mainWindow)
{
}

GcPictureFramePanel::~GcPictureFramePanel() = default;

// A window already in the panel is ignored and not activated either. The new one is entered in
// both lists and made a child before SetActiveFrame runs, since that refuses a window missing from
// m_frames.
void GcPictureFramePanel::AddFrame(SkinForm* frame)
{
    if (!frame || std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end())
        return;
    m_frames.push_back(frame);
    m_activationOrder.insert(m_activationOrder.begin(), frame);
    AddControl(frame);
    SetActiveFrame(frame);
}

// Erasing before inserting keeps each window in the activation order once; a window not yet listed
// is simply put in front.
void GcPictureFramePanel::MoveToFront(SkinForm* frame)
{
    auto it = std::find(m_activationOrder.begin(), m_activationOrder.end(), frame);
    if (it != m_activationOrder.end())
        m_activationOrder.erase(it);
    m_activationOrder.insert(m_activationOrder.begin(), frame);
}

void GcPictureFramePanel::SetActiveFrame(SkinForm* frame)
{
    if (!frame || frame == m_activeFrame ||
        std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
        return;
    MoveToFront(frame);
    // The old window is switched off first, so two windows are not active at once.
    if (m_activeFrame)
        m_activeFrame->SetActive(false);
    // Recorded before the window's own activation hook runs, which may come back here.
    m_activeFrame = frame;
    frame->SetActive(true);
    if (m_activationListener)
        m_activationListener->Invoke(frame);
}

SkinForm* GcPictureFramePanel::FindFrameOfPicture(const BV::Picture* picture) const
{
    if (!picture)
        return nullptr;
    // Windows that are not picture frames fail the cast and are passed over.
    for (SkinForm* frame : m_frames)
        if (auto* pictureFrame = dynamic_cast<PictureFrameSkinForm*>(frame);
            pictureFrame && pictureFrame->GetPicture() == picture)
            return frame;
    return nullptr;
}

void GcPictureFramePanel::ActivateNextFrame()
{
    const int n = GetFrameCount();
    if (n == 0)
        return;
    const auto it = std::find(m_frames.begin(), m_frames.end(), m_activeFrame);
    // Without an active window i is -1, so the step below lands on the first window. With three
    // windows and the last one active, (3 + 2 + 1) % 3 gives 0 and wraps round.
    const int i = it == m_frames.end() ? -1 : static_cast<int>(it - m_frames.begin());
    SetActiveFrame(m_frames[(n + i + 1) % n]);
}

void GcPictureFramePanel::ActivatePreviousFrame()
{
    const int n = GetFrameCount();
    if (n == 0)
        return;
    const auto it = std::find(m_frames.begin(), m_frames.end(), m_activeFrame);
    const int i = it == m_frames.end() ? -1 : static_cast<int>(it - m_frames.begin());
    // Adding n keeps the dividend from going negative at the first window: with three windows and
    // i = 0, (3 + 0 - 1) % 3 gives 2, the last one.
    SetActiveFrame(m_frames[(n + i - 1) % n]);
}

// Picks the successor first, then drops the window from both lists, and detaches it as a child
// last. A window the panel does not hold is ignored.
void GcPictureFramePanel::RemoveFrame(SkinForm* frame)
{
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it == m_frames.end())
        return;
    if (m_frames.size() < 2)
    {
        // The last window leaves no successor. The main window is told that no child is maximized,
        // but m_maximizedMode stays, so the next picture can still open maximized.
        m_activeFrame = nullptr;
        if (m_mainWindow)
            m_mainWindow->SetChildMaximized(false);
    }
    else
    {
        // The window second in the activation order takes over; when that is the one leaving, the
        // next remaining one does, so the active window never points at a window that is gone.
        SkinForm* next = nullptr;
        // Starts at the second entry and wraps to the first at the end. For the order A, B, C,
        // removing A picks B at k = 1; removing B skips it and picks C at k = 2.
        for (size_t k = 1; k <= m_activationOrder.size() && !next; ++k)
        {
            SkinForm* candidate = m_activationOrder[k % m_activationOrder.size()];
            if (candidate != frame)
                next = candidate;
        }
        SetActiveFrame(next);
    }
    // The activation above may have run hooks that changed the lists.
    it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it != m_frames.end())
        m_frames.erase(it);
    auto order = std::find(m_activationOrder.begin(), m_activationOrder.end(), frame);
    if (order != m_activationOrder.end())
        m_activationOrder.erase(order);
    // Catches the case where the leaving window is still recorded as active after the activation
    // above.
    if (m_activeFrame == frame)
        m_activeFrame = nullptr;
    RemoveControl(frame);
}

void GcPictureFramePanel::CloseActiveFrame()
{
    if (m_activeFrame)
        m_activeFrame->CloseWindow();
}

bool GcPictureFramePanel::CloseAllFrames()
{
    // Works on a copy, because a closing window may leave the panel and change the list during the
    // loop.
    const FrameVector order = m_activationOrder;
    for (SkinForm* frame : order)
    {
        // A window an earlier close took with it is not asked again.
        if (std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
            continue;
        if (!frame->CloseWindow())
            return false;
    }
    return true;
}

// Setting a window's state can report back through OnFrameMaximized or OnFrameRestored, which call
// this again. The flag makes such a nested call return at once, so the outer loop alone sets the
// states.
void GcPictureFramePanel::SetAllWindowStates(uint8_t state)
{
    if (m_arranging)
        return;
    m_arranging = true;
    const FrameVector frames = m_frames;
    for (SkinForm* frame : frames)
        frame->SetSkinWindowState(state);
    m_arranging = false;
}

void GcPictureFramePanel::OnFrameMaximized(SkinForm*)
{
    m_maximizedMode = true;
    if (m_mainWindow)
        m_mainWindow->SetChildMaximized(true);
    SetAllWindowStates(SkinForm::StateMaximized);
}

void GcPictureFramePanel::OnFrameRestored(SkinForm*)
{
    if (m_mainWindow)
        m_mainWindow->SetChildMaximized(false);
    SetAllWindowStates(SkinForm::StateNormal);
}

void GcPictureFramePanel::RestoreAllFrames()
{
    m_maximizedMode = false;
    OnFrameRestored(nullptr);
}

void GcPictureFramePanel::Cascade()
{
    if (m_frames.empty())
        return;
    // Restored first, because Resized stretches maximized windows over the whole panel.
    SetAllWindowStates(SkinForm::StateNormal);
    // Each window steps down by at least a title bar, so that every title stays in view.
    int step = kCascadeStep;
    for (SkinForm* frame : m_frames)
        step = std::max(step, static_cast<int>(frame->GetFrameMargins().top));
    const int n = GetFrameCount();
    // The offset of the last step, counting at most ten. Three windows at step 20 give a reach of
    // 40, so in an 800 by 600 panel each is 760 by 560 and the last one ends exactly at the
    // panel's edge.
    const int reach = step * (std::min(n, 10) - 1);
    const GPoint size(GetWidth() - reach, GetHeight() - reach);
    int offset = 0;
    for (SkinForm* frame : m_frames)
    {
        frame->SetBounds(offset, offset, size.x, size.y);
        // Raised in turn, so each window lies above the one before and covers all but its top and
        // left strip.
        frame->BringToFront();
        frame->InvalidateWindow();
        offset += step;
        // After ten windows the cascade starts again at the top-left corner.
        if (offset > reach)
            offset = 0;
    }
}

// Fills the cells row by row in the order added; windows beyond columns times rows keep their
// bounds. The integer division leaves spare pixels at the right and bottom: a width of 1000 in
// three columns gives cells of 333 and one pixel over.
void GcPictureFramePanel::ArrangeGrid(int columns, int rows)
{
    SetAllWindowStates(SkinForm::StateNormal);
    if (columns < 1 || rows < 1)
        return;
    const int cellWidth = GetWidth() / columns;
    const int cellHeight = GetHeight() / rows;
    for (size_t k = 0; k < m_frames.size() && k < size_t(columns) * size_t(rows); ++k)
    {
        const int row = static_cast<int>(k / columns);
        const int column = static_cast<int>(k % columns);
        m_frames[k]->SetBounds(cellWidth * column, cellHeight * row, cellWidth, cellHeight);
        m_frames[k]->InvalidateWindow();
    }
}

void GcPictureFramePanel::TileMatrix()
{
    const int n = GetFrameCount();
    if (n == 0)
        return;
    // Cells at least as wide as tall, with as few rows as that allows.
    const int64_t width = GetWidth();
    // 64-bit, so that the products in the loop cannot overflow.
    const int64_t height = GetHeight();
    int rows = n;
    int columns = 1;
    for (int k = n; k >= 1; --k)
    {
        // Columns needed for n windows in k rows, rounded up. The test below is width / c < height
        // / k without division. Five windows in 800 by 600: three rows need two columns and 2400
        // >= 1200 passes; two rows need three and 1600 < 1800 stops, leaving two columns by three
        // rows.
        const int c = (n + k - 1) / k;
        if (width * k < height * c)
            break;
        rows = k;
        columns = c;
    }
    ArrangeGrid(columns, rows);
}

void GcPictureFramePanel::TileSideBySide()
{
    if (!m_frames.empty())
        ArrangeGrid(GetFrameCount(), 1);
}

void GcPictureFramePanel::TileOneBelowOther()
{
    if (!m_frames.empty())
        ArrangeGrid(1, GetFrameCount());
}

// Maximized windows follow the panel's new size; the others keep theirs.
void GcPictureFramePanel::Resized()
{
    GcPanel::Resized();
    const GPoint size = GetSize();
    for (SkinForm* frame : m_frames)
        if (frame->IsMaximized())
            frame->SetSize(size);
}

void GcPictureFramePanel::Paint(GCanvas* canvas)
{
    canvas->FillRect(GetClientRect(), g_skinColors[kPicFramePanelColor]);
}
