// A push button with a glyph beside its caption, drawn by the class itself on an owner-drawn
// platform button. A Kind other than bkCustom gives the button its caption and modal result
// (OK and Yes are default buttons, Cancel and No answer Escape).
#pragma once
#include "Buttons.h"
#include "TButton.h"
#include "TButtonGlyph.h"

class TBitBtn : public TButton
{
  public:
    explicit TBitBtn(TComponent* owner);
    AnsiString ClassName() const override { return "TBitBtn"; }

    TBitBtnKind GetKind() const { return m_kind; }
    void SetKind(TBitBtnKind value);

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

    // The glyph's and the caption's places in the button's client.
    void Arrange(TRect& glyph, TRect& text);

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;

  private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    void Redraw();

    TBitBtnKind m_kind = bkCustom;
    TButtonGlyph m_glyph;
};
