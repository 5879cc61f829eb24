// A non-client button that shows a text: the buttons of the skinned menu bar. It draws through
// its own buffer in the menu-button colours of the skin configuration.
#pragma once
#include "GString.h"
#include "NcButton.h"

#include <memory>

class TBitmap;

class NcTextButton : public NcButton
{
  public:
    explicit NcTextButton(const GString& text);
    ~NcTextButton() override;

    void Paint(TCanvas* canvas, bool drawnActive, const GPoint& offset) override;
    // Measures the text: the button and its buffer take the text's size plus the margins.
    void SetText(const GString& text);
    const GString& GetText() const { return m_text; }

  private:
    GString m_text;
    std::unique_ptr<TBitmap> m_buffer;
    int m_marginX = 6;
    int m_marginY = 0;
};
