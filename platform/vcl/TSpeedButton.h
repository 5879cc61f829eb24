// A windowless button with a glyph and a caption, often flat in a tool bar; buttons of one
// GroupIndex under one parent stay down one at a time.
#pragma once
#include "Buttons.h"
#include "TButtonGlyph.h"
#include "TGraphicControl.h"

class TSpeedButton : public TGraphicControl
{
  public:
    explicit TSpeedButton(TComponent* owner);
    AnsiString ClassName() const override { return "TSpeedButton"; }

    // The glyph strip and its placement (see TButtonGlyph).
    TBitmap* GetGlyph() { return m_glyph.GetGlyph(); }
    void SetGlyph(TBitmap* glyph);
    int GetNumGlyphs() const { return m_glyph.GetNumGlyphs(); }
    void SetNumGlyphs(int value);
    TButtonLayout GetLayout() const { return m_glyph.GetLayout(); }
    void SetLayout(TButtonLayout value);
    int GetMargin() const { return m_glyph.GetMargin(); }
    void SetMargin(int value);
    int GetSpacing() const { return m_glyph.GetSpacing(); }
    void SetSpacing(int value);
    // Flat: no frame until the pointer is over the button or it is down.
    bool GetFlat() const { return m_flat; }
    void SetFlat(bool value);
    // Non-zero: the button stays down when clicked and lets the others of its group up.
    int GetGroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    bool GetDown() const { return m_down; }
    void SetDown(bool value);
    // In a group: a click on the button that is down lets it up.
    bool GetAllowAllUp() const { return m_allowAllUp; }
    void SetAllowAllUp(bool value) { m_allowAllUp = value; }

    // The glyph's and the caption's places for the current size.
    void Arrange(TRect& glyph, TRect& text);

  protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage& message) override;

  private:
    TButtonState State() const;
    void ReleaseGroup();
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < GetWidth() && y < GetHeight(); }

    TButtonGlyph m_glyph;
    bool m_flat = false;
    int m_groupIndex = 0;
    bool m_down = false;
    bool m_allowAllUp = false;
    bool m_pressing = false;
    bool m_pressedInside = false;
    bool m_mouseInControl = false;
};
