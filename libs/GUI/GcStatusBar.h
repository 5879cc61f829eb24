// The main window's status line: a text and a progress bar inside a VCL status bar. The bars
// exist once the main window has a window of its own and calls CreateBars.
#pragma once
#include "GcContainer.h"

#include <memory>

class TProgressBar;
class TStatusBar;

class GcStatusBar : public GcContainer
{
  public:
    explicit GcStatusBar(GcComponent* owner);
    ~GcStatusBar() override;

    void SetCaption(const GString& text) override;
    void DoLayout() override;

    void CreateBars();
    void ClearText() { SetCaption(GString()); }
    // The bar shows done of total in percent while the work is under way (1 to 99 percent); no
    // progress is shown for a total of 0 or less.
    void SetProgress(int done, int total);

    TStatusBar* GetStatusBar() const { return m_statusBar.get(); }
    TProgressBar* GetProgressBar() const { return m_progressBar.get(); }

  private:
    std::unique_ptr<TStatusBar> m_statusBar;
    std::unique_ptr<TProgressBar> m_progressBar;
};
