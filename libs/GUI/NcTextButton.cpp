/*
 * Draws a menu text into a private bitmap and copies that to the target canvas. SetText measures
 * with the buffer's own font, so the constructor sets the font first; it also resizes the buffer
 * to the measured size. Paint reads the state and the skin colours afresh each time.
 */
#include "NcTextButton.h"

#include "SkinColors.h"
#include "TBitmap.h"
#include "TCanvas.h"

namespace
{
// The shift by 8 keeps a channel's high byte, so 0xD0D0 gives 0xD0; red goes into the low byte, as
// TColor expects.
TColor MenuColor(SkinColor index)
{
    const GColor& c = g_skinColors[index];
    return static_cast<TColor>((c.red >> 8) | (c.green >> 8) << 8 | (c.blue >> 8) << 16);
}
} // namespace

NcTextButton::NcTextButton(const GString& text) : m_buffer(std::make_unique<TBitmap>())
{
    TFont* font = m_buffer->GetCanvas()->GetFont();
    font->SetName("Arial");
    font->SetHeight(-12);
    font->SetStyle(TFontStyles());
    SetText(text);
}

NcTextButton::~NcTextButton() = default;

void NcTextButton::SetText(const GString& text)
{
    m_text = text;
    TCanvas* canvas = m_buffer->GetCanvas();
    const AnsiString s(text.GetData());
    // The margin counts on both sides: a text 40 wide gives a button 52 wide.
    width = canvas->TextWidth(s) + 2 * m_marginX;
    height = canvas->TextHeight(s) + 2 * m_marginY;
    m_buffer->SetSize(width, height);
}

void NcTextButton::Paint(TCanvas* canvas, bool, const GPoint& offset)
{
    if (width <= 0 || height <= 0)
        return;
    TCanvas* b = m_buffer->GetCanvas();
    b->GetBrush()->SetStyle(bsSolid);
    if (state == StateNormal)
    {
        b->GetBrush()->SetColor(MenuColor(kMenuBtnBgNormalColor));
        b->FillRect(TRect(0, 0, width, height));
    }
    else
    {
        b->GetBrush()->SetColor(
            MenuColor(state == StatePressed ? kMenuBtnBgClickedColor : kMenuBtnBgMouseOverColor));
        b->GetPen()->SetColor(MenuColor(kMenuBtnBorderColor));
        b->RoundRect(0, 0, width, height, 2, 2);
    }
    b->GetFont()->SetColor(MenuColor(kMenuBtnTextColor));
    // A clear brush keeps the text from painting a box over the background just drawn.
    b->GetBrush()->SetStyle(bsClear);
    b->TextOut(m_marginX, m_marginY, AnsiString(m_text.GetData()));
    b->GetBrush()->SetStyle(bsSolid);
    canvas->Draw(left + offset.x, top + offset.y, m_buffer.get());
}
