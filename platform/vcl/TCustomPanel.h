// A container with raised or lowered bevels and a caption, drawn with the platform's edges.
#pragma once
#include "ExtCtrls.h"
#include "TCustomControl.h"

class TCustomPanel : public TCustomControl
{
  public:
    explicit TCustomPanel(TComponent* owner);
    AnsiString ClassName() const override { return "TCustomPanel"; }

    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    TPanelBevel GetBevelInner() const { return m_bevelInner; }
    void SetBevelInner(TPanelBevel value);
    TPanelBevel GetBevelOuter() const { return m_bevelOuter; }
    void SetBevelOuter(TPanelBevel value);
    int GetBevelWidth() const { return m_bevelWidth; }
    // Below 1 is taken as 1.
    void SetBevelWidth(int value);
    TBorderStyle GetBorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // Locked panels stay in place when their form is replaced in place by another.
    bool GetLocked() const { return m_locked; }
    void SetLocked(bool value) { m_locked = value; }
    // A resize repaints the whole panel (its bevels and centred caption move). The library repaints
    // a resized control whole in any case, so false changes nothing; kept for the programs that set it.
    bool GetFullRepaint() const { return m_fullRepaint; }
    void SetFullRepaint(bool value) { m_fullRepaint = value; }
    // Kept for the programs that set it; the panel paints its own colour either way.
    bool GetParentBackground() const { return m_parentBackground; }
    void SetParentBackground(bool value) { m_parentBackground = value; }

    TNotifyEvent OnPaint;

  protected:
    void CreateParams(TCreateParams& params) override;
    // Draws the bevels, fills the inside with Color and writes the caption; then OnPaint.
    void Paint() override;
    // The aligned children share what the border and bevels leave.
    void AdjustClientRect(TRect& rect) override;
    void WndProc(TMessage& message) override;
    // Width of the bevels and the border between them on each side.
    int FrameWidth() const;

  private:
    TAlignment m_alignment = taCenter;
    TPanelBevel m_bevelInner = bvNone;
    TPanelBevel m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    TBorderStyle m_borderStyle = bsNone;
    bool m_locked = false;
    bool m_fullRepaint = true;
    bool m_parentBackground = false;
};
