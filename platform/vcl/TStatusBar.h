// A status bar on the platform's "msctls_statusbar32" window, aligned to the bottom of its parent.
// It shows its Panels, or with SimplePanel one text across the whole bar; owner-drawn panels are
// painted through OnDrawPanel on the bar's Canvas.
#pragma once
#include "ComCtrls.h"
#include "TCanvas.h"
#include "TStatusPanels.h"
#include "TWinControl.h"

#include <memory>

class TStatusBar : public TWinControl
{
  public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    AnsiString ClassName() const override { return "TStatusBar"; }

    TStatusPanels* GetPanels() { return m_panels.get(); }
    void SetPanels(TStatusPanels* value) { m_panels->Assign(value); }
    bool GetSimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool value);
    const AnsiString& GetSimpleText() const { return m_simpleText; }
    void SetSimpleText(const AnsiString& value);
    bool GetSizeGrip() const { return m_sizeGrip; }
    void SetSizeGrip(bool value);
    // Valid only inside OnDrawPanel.
    TCanvas* GetCanvas() { return m_canvas.get(); }

    TDrawPanelEvent OnDrawPanel;

    // The window follows the panels; called by the panels when they change.
    void UpdatePanels();
    void UpdatePanel(int index);

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);

  private:
    std::unique_ptr<TStatusPanels> m_panels;
    std::unique_ptr<TCanvas> m_canvas;
    bool m_simplePanel = false;
    AnsiString m_simpleText;
    bool m_sizeGrip = true;
};
