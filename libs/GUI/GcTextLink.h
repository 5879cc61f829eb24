// A clickable line of text that lights up while the mouse is over it.
#pragma once
#include "GFunctor.h"
#include "GcComponent.h"
#include "TColor.h"
#include "TFont.h"

#include <memory>

class TCanvas;

class GcTextLink : public GcComponent
{
  public:
    using Callback = GFunctorBase1_void<GcTextLink*>;

    explicit GcTextLink(GcComponent* owner);
    ~GcTextLink() override;

    // The caption's extent in the link's font.
    GPoint GetPreferredSize() override;
    void Paint(GCanvas* canvas) override;
    void Click(TShiftState shift, const GPoint& point) override;
    void EnabledChanged() override;
    void MouseEnter() override;
    void MouseLeave() override;

    // Takes ownership; none allowed.
    void SetOnClick(Callback* callback) { m_onClick.reset(callback); }

    static constexpr TColor kTextColor = 0x404040;
    static constexpr TColor kBackground = 0xF8F8F8;
    static constexpr TColor kHotBackground = 0xB9B4B1;
    static constexpr TColor kDisabledTextColor = 0xA0A0A0;

  private:
    void SelectFont(TCanvas* canvas);

    GString m_fontName;
    int m_fontSize = 9;
    TFontStyles m_fontStyle;
    TColor m_textColor = kTextColor;
    TColor m_background = kBackground;
    TColor m_hotBackground = kHotBackground;
    std::unique_ptr<Callback> m_onClick;
};
