// A page control on the platform's "SysTabControl32" window: one tab for each of its sheets
// (TTabSheet) with TabVisible, the active sheet shown in the area below the tabs. A click on a
// tab asks OnChanging, which may refuse, then makes the sheet active and fires OnChange; setting
// ActivePage in code fires neither.
#pragma once
#include "ComCtrls.h"
#include "TTabSheet.h"
#include "TWinControl.h"

#include <vector>

class TPageControl : public TWinControl
{
  public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    AnsiString ClassName() const override { return "TPageControl"; }

    int GetPageCount() const { return int(m_pages.size()); }
    // Out of range raises EListError.
    TTabSheet* GetPage(int index) const;
    TTabSheet* GetActivePage() const { return m_activePage; }
    // A sheet of another control is ignored; null leaves no page shown.
    void SetActivePage(TTabSheet* page);
    int GetActivePageIndex() const { return m_activePage ? IndexOfPage(m_activePage) : -1; }
    // -1 leaves no page shown; other indexes out of range are ignored.
    void SetActivePageIndex(int value);
    // The sheet after (or before) the given one, round the ends, among those with a tab.
    TTabSheet* FindNextPage(TTabSheet* current, bool forward) const;
    void SelectNextPage(bool forward);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    void AdjustClientRect(TRect& rect) override;
    virtual bool CanChange();
    virtual void Change();

  private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    int IndexOfPage(const TTabSheet* page) const;
    // The window's tabs follow the pages.
    void UpdateTabs();
    void ShowActivePage();

    std::vector<TTabSheet*> m_pages;
    TTabSheet* m_activePage = nullptr;
};
