/*
 * Wraps a status bar and a progress bar placed inside it, both made by CreateBars. Until then
 * captions, progress and layout requests are ignored. Progress and text share the same space, so
 * the text is cleared when the progress bar appears.
 */
#include "GcStatusBar.h"

#include "SkinColors.h"
#include "TProgressBar.h"
#include "TStatusBar.h"
#include "windows.h"

#include <cstdint>

GcStatusBar::GcStatusBar(GcComponent* owner) : GcContainer(owner, nullptr, 0)
{
    m_preferredSize = GPoint(0, 19);
}

// The progress bar is detached and destroyed before the status bar that is its parent.
GcStatusBar::~GcStatusBar()
{
    // The progress bar lives in the status bar's window.
    if (m_progressBar)
        m_progressBar->SetParent(nullptr);
    m_progressBar.reset();
    if (m_statusBar)
        RemoveControl(m_statusBar.get());
    m_statusBar.reset();
}

void GcStatusBar::CreateBars()
{
    if (m_statusBar)
        return;
    m_statusBar = std::make_unique<TStatusBar>(nullptr);
    const GColor& bg = g_skinColors[kDialogBgColor];
    // Takes the high byte of each component and packs them with red lowest: red 0xF000, green
    // 0x8000 and blue 0x4000 give 0x4080F0.
    m_statusBar->SetColor(static_cast<TColor>((bg.red >> 8) | (bg.green >> 8) << 8 | (bg.blue >> 8) << 16));
    m_statusBar->SetSimplePanel(true);
    AddControl(m_statusBar.get());

    m_progressBar = std::make_unique<TProgressBar>(nullptr);
    m_progressBar->SetVisible(false);
    m_progressBar->SetDoubleBuffered(true);
    m_progressBar->SetSmooth(true);
    m_progressBar->SetLeft(2);
    m_progressBar->SetTop(1);
    m_progressBar->SetParent(m_statusBar.get());
    // Asked for after SetParent, since a VCL control needs a parent to create its window.
    HWND handle = m_progressBar->GetHandle();
    SetWindowLongA(handle, GWL_EXSTYLE, GetWindowLongA(handle, GWL_EXSTYLE) & ~WS_EX_STATICEDGE);
    // The component may have got its size before the bars existed.
    DoLayout();
}

void GcStatusBar::DoLayout()
{
    if (!m_statusBar)
        return;
    // Sized first, because the progress bar is measured from its client area.
    m_statusBar->SetBounds(0, 0, GetWidth(), GetHeight());
    m_progressBar->SetHeight(m_statusBar->GetClientHeight() - 2);
    m_progressBar->SetWidth(m_statusBar->GetClientWidth() - 8);
}

void GcStatusBar::SetCaption(const GString& text)
{
    if (!m_statusBar)
        return;
    m_statusBar->SetSimpleText(AnsiString(text.GetData()));
    // Paints the text now, even if the caller stays busy and handles no messages.
    m_statusBar->Update();
}

void GcStatusBar::SetProgress(int done, int total)
{
    if (!m_progressBar)
        return;
    // Without a total there is nothing to show a share of: no progress, as when the work is done.
    if (total <= 0)
    {
        m_progressBar->Hide();
        return;
    }
    // 64-bit, as done * 100 overflows an int from about 21.5 million. The division truncates: 3 of
    // 8 gives 37.
    const int64_t percent = int64_t(done) * 100 / total;
    // An unchanged percentage costs no repaint.
    if (percent == m_progressBar->GetPosition())
        return;
    m_progressBar->SetPosition(static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
    if (percent < 1 || percent > 99)
    {
        m_progressBar->Hide();
        return;
    }
    m_progressBar->Refresh();
    if (!m_progressBar->GetVisible())
    {
        m_progressBar->Show();
        ClearText();
    }
}
