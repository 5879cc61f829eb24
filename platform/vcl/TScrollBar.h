// A scroll bar control on the platform's "SCROLLBAR" window. The arrows, the page areas and the
// thumb report through OnScroll (which may change the new position) and then move Position;
// every change of Position fires OnChange.
#pragma once
#include "StdCtrls.h"
#include "TWinControl.h"

class TScrollBar : public TWinControl
{
  public:
    explicit TScrollBar(TComponent* owner);
    AnsiString ClassName() const override { return "TScrollBar"; }

    TScrollBarKind GetKind() const { return m_kind; }
    void SetKind(TScrollBarKind value);
    int GetMin() const { return m_min; }
    void SetMin(int value) { SetParams(m_position, value, m_max); }
    int GetMax() const { return m_max; }
    void SetMax(int value) { SetParams(m_position, m_min, value); }
    int GetPosition() const { return m_position; }
    void SetPosition(int value) { SetParams(value, m_min, m_max); }
    // The range and the position at once; Max below Min raises EInvalidOperation.
    void SetParams(int position, int min, int max);
    // The proportional thumb's share of the range; the position goes up to Max - PageSize + 1.
    int GetPageSize() const { return m_pageSize; }
    void SetPageSize(int value);
    int GetSmallChange() const { return m_smallChange; }
    void SetSmallChange(int value) { m_smallChange = value; }
    int GetLargeChange() const { return m_largeChange; }
    void SetLargeChange(int value) { m_largeChange = value; }

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    virtual void Change();
    virtual void Scroll(TScrollCode code, int& position);

  private:
    void DoScroll(TMessage& message);
    void UpdateWindow();
    int Highest() const;

    TScrollBarKind m_kind = sbHorizontal;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_pageSize = 0;
    int m_smallChange = 1;
    int m_largeChange = 1;
};
