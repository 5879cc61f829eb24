// A track bar on the platform's "msctls_trackbar32". Position stays within Min..Max; every
// change of it, from the keys, the mouse or the program, fires OnChange.
#pragma once
#include "ComCtrls.h"
#include "TWinControl.h"

#include <vector>

class TTrackBar : public TWinControl
{
  public:
    explicit TTrackBar(TComponent* owner);
    AnsiString ClassName() const override { return "TTrackBar"; }

    int GetMin() const { return m_min; }
    void SetMin(int value);
    int GetMax() const { return m_max; }
    void SetMax(int value);
    int GetPosition() const { return m_position; }
    void SetPosition(int value);
    // Positions between two automatic ticks.
    int GetFrequency() const { return m_frequency; }
    void SetFrequency(int value);
    // The move of Page Up/Down and of a click beside the thumb; of the arrow keys.
    int GetPageSize() const { return m_pageSize; }
    void SetPageSize(int value);
    int GetLineSize() const { return m_lineSize; }
    void SetLineSize(int value);
    TTrackBarOrientation GetOrientation() const { return m_orientation; }
    void SetOrientation(TTrackBarOrientation value);
    TTickStyle GetTickStyle() const { return m_tickStyle; }
    void SetTickStyle(TTickStyle value);
    TTickMark GetTickMarks() const { return m_tickMarks; }
    void SetTickMarks(TTickMark value);
    // A highlighted stretch of the channel; shown when SelEnd is past SelStart.
    int GetSelStart() const { return m_selStart; }
    void SetSelStart(int value);
    int GetSelEnd() const { return m_selEnd; }
    void SetSelEnd(int value);
    // A tick of the program's own (tsManual).
    void SetTick(int value);

    TNotifyEvent OnChange;

  protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void WndProc(TMessage& message) override;
    virtual void Changed();

  private:
    void UpdateWindow();

    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
    int m_frequency = 1;
    int m_pageSize = 2;
    int m_lineSize = 1;
    TTrackBarOrientation m_orientation = trHorizontal;
    TTickStyle m_tickStyle = tsAuto;
    TTickMark m_tickMarks = tmBottomRight;
    int m_selStart = 0;
    int m_selEnd = 0;
    // The program's own ticks, given again to a new window.
    std::vector<int> m_ticks;
};
