// One page of a TPageControl: a container for the page's controls, filling the page control's
// sheet area, shown while it is the active page. Its Caption is its tab's text; a page without
// TabVisible has no tab but can still be made active in code.
#pragma once
#include "TWinControl.h"

class TPageControl;

class TTabSheet : public TWinControl
{
  public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    AnsiString ClassName() const override { return "TTabSheet"; }

    // Setting the parent to a page control (or PageControl) makes the sheet one of its pages.
    void SetParent(TWinControl* parent) override;
    TPageControl* GetPageControl() const { return m_pageControl; }
    void SetPageControl(TPageControl* value);
    // The position among all the page control's pages; -1 without a page control.
    int GetPageIndex() const;
    void SetPageIndex(int value);
    // The position among the tabs shown; -1 when the sheet has no tab.
    int GetTabIndex() const;
    bool GetTabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool value);

  protected:
    void WndProc(TMessage& message) override;

  private:
    friend class TPageControl;
    TPageControl* m_pageControl = nullptr;
    bool m_tabVisible = true;
};
