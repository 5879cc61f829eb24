/*
 * Turns the pictures of a tip file into a scrolling grid of buttons and puts the one clicked into
 * the brush being edited. The constructor reads the pictures once and makes the buttons in the
 * same order, so a button's place in the grid is the index of its picture; no index is stored with
 * the button. A click runs from ButtonClick through IndexOf to Choose, which changes the brush,
 * hides the pop-up and has the editor reload its controls.
 */
#include "TBitmapChooser.h"

#include "Brush.h"
#include "TBitmap.h"
#include "TBrushDialog.h"
#include "TCanvas.h"
#include "TControlScrollBar.h"
#include "TFont.h"
#include "TPanel.h"
#include "TScrollBox.h"
#include "TSpeedButton.h"
#include "windows.h"

#include <algorithm>
#include <string>

namespace
{

constexpr int kHeight = 218;
// The editor's size range: a larger tip picture is resampled to the largest size.
constexpr int kLargestSize = 200;
// Never a grey and not the label's red: the glyph has no see-through pixel.
constexpr TColor kNoSeeThrough = clFuchsia;

// Spreads each grey over the three bytes of a 24-bit pixel, then draws the side length in red over
// a reduced picture only, as its true size no longer shows.
void MakeGlyph(const BrushTipPicture& picture, TBitmap& glyph)
{
    std::vector<uint8_t> grey;
    const bool reduced = TBitmapChooser::GlyphPixels(picture, grey);
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(TBitmapChooser::kGlyphSide, TBitmapChooser::kGlyphSide);
    for (int y = 0; y < TBitmapChooser::kGlyphSide; ++y)
    {
        auto* line = static_cast<uint8_t*>(glyph.GetScanLine(y));
        for (int x = 0; x < TBitmapChooser::kGlyphSide; ++x)
            line[3 * x] = line[3 * x + 1] = line[3 * x + 2] =
                grey[size_t(y) * TBitmapChooser::kGlyphSide + x];
    }
    if (reduced)
    {
        TCanvas* canvas = glyph.GetCanvas();
        canvas->GetBrush()->SetStyle(bsClear);
        TFont* font = canvas->GetFont();
        font->SetName("Arial");
        font->SetSize(8);
        font->SetStyle(TFontStyles() << fsBold);
        font->SetColor(clRed);
        canvas->TextOut(1, 20, AnsiString(std::to_string(picture.side).c_str()));
    }
    glyph.SetTransparentColor(kNoSeeThrough);
}

} // namespace

bool TBitmapChooser::GlyphPixels(const BrushTipPicture& picture, std::vector<uint8_t>& grey)
{
    const int n = picture.side;
    grey.assign(size_t(kGlyphSide) * kGlyphSide, 255);
    // A picture without a side, or with fewer pixels than its side needs, stays all white and gets
    // no label.
    if (n <= 0 || picture.pixels.size() < size_t(n) * size_t(n))
        return false;
    if (n <= kGlyphSide)
    {
        // Half the spare room goes before the picture: side 20 gives 6, so it fills 6 to 25. With
        // an odd remainder the extra row and column fall at the bottom and right.
        const int o = (kGlyphSide - n) / 2;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                grey[size_t(j + o) * kGlyphSide + (i + o)] = uint8_t(255 - picture.pixels[size_t(j) * n + i]);
        return false;
    }
    // Each glyph pixel is the mean of the picture's pixels it covers.
    const double s = double(kGlyphSide) / n;
    // At side 64 the scale is 0.5, so glyph pixel 3 covers picture pixels 6 and 7 each way, four
    // in all. The end of one span is the start of the next, so no pixel is counted twice.
    const auto first = [s](int i) { return int(i / s); };
    const auto last = [s, n](int i) { return std::min(n, int((i + 1) / s)); };
    for (int j = 0; j < kGlyphSide; ++j)
        for (int i = 0; i < kGlyphSide; ++i)
        {
            int sum = 0, count = 0;
            for (int y = first(j); y < last(j); ++y)
                for (int x = first(i); x < last(i); ++x)
                {
                    sum += picture.pixels[size_t(y) * n + x];
                    ++count;
                }
            grey[size_t(j) * kGlyphSide + i] = uint8_t(255 - (count ? sum / count : 0));
        }
    return true;
}

TBitmapChooser::TBitmapChooser(TComponent* owner, TBrushDialog* editor, const std::string& tipFile)
    : TForm(owner, 0), m_editor(editor)
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    // Four buttons a row beside the scroll bar.
    SetClientWidth(kColumns * kButtonSide + GetSystemMetrics(SM_CXVSCROLL));
    SetClientHeight(kHeight);
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetAlign(alClient);
    ScrollBox1 = new TScrollBox(this);
    ScrollBox1->SetParent(Panel1);
    ScrollBox1->SetBorderStyle(bsNone);
    ScrollBox1->SetAlign(alClient);
    ScrollBox1->GetHorzScrollBar()->SetVisible(false);
    ScrollBox1->GetVertScrollBar()->SetIncrement(kButtonSide);

    m_pictures = BrushTipFile::ReadFile(tipFile.empty() ? BrushTipFile::GetProgramFile() : tipFile);
    for (size_t index = 0; index < m_pictures.size(); ++index)
    {
        auto* button = new TSpeedButton(ScrollBox1);
        button->SetParent(ScrollBox1);
        // Index 5 lands in column 1 of row 1, at 36, 36. IndexOf undoes this sum, so the two must
        // change together.
        button->SetBounds(int(index % kColumns) * kButtonSide, int(index / kColumns) * kButtonSide,
                          kButtonSide, kButtonSide);
        button->SetFlat(true);
        TBitmap glyph;
        MakeGlyph(m_pictures[index], glyph);
        button->SetGlyph(&glyph);
        button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
        m_buttons.push_back(button);
    }
    // Nine pictures give (9 - 1) / 4 = 2 as the last row, so 2 * 36 + 36 = 108 pixels. The check
    // for empty keeps the unsigned 0 - 1 from wrapping.
    if (!m_pictures.empty())
        ScrollBox1->GetVertScrollBar()->SetRange(int((m_pictures.size() - 1) / kColumns) * kButtonSide +
                                                 kButtonSide);
}

TBitmapChooser::~TBitmapChooser() = default;

void TBitmapChooser::PopUp(int screenX, int screenY)
{
    SetBounds(screenX, screenY, GetWidth(), GetHeight());
    Show();
    SetFocus();
}

void TBitmapChooser::FormDeactivate(TObject*)
{
    Hide();
}

int TBitmapChooser::IndexOf(const TSpeedButton* button) const
{
    const int scrolled = ScrollBox1->GetVertScrollBar()->GetPosition();
    // Scrolling moves the buttons, so the distance is added back: with 36 scrolled, a button at
    // left 36, top 0 is 1 + 1 * 4 = 5.
    return button->GetLeft() / kButtonSide + (button->GetTop() + scrolled) / kButtonSide * kColumns;
}

void TBitmapChooser::ButtonClick(TObject* sender)
{
    if (auto* button = dynamic_cast<TSpeedButton*>(sender))
        Choose(IndexOf(button));
}

void TBitmapChooser::Choose(int index)
{
    if (index < 0 || size_t(index) >= m_pictures.size())
        return;
    const BrushTipPicture& picture = m_pictures[size_t(index)];
    if (Brush* brush = m_editor ? m_editor->GetShownBrush() : nullptr)
    {
        // Softened once, at the end, with the brush's own soft edge.
        const int soft = brush->GetSoft();
        brush->SetSoft(0);
        brush->SetTipMask(picture.pixels.data(), picture.side);
        brush->SetSize(std::min(picture.side, kLargestSize));
        brush->SetSoft(soft);
    }
    Hide();
    if (m_editor)
    {
        if (m_editor->CanFocus())
            m_editor->SetFocus();
        // Runs after the brush has its new tip and size, so the editor's size field and preview
        // follow it.
        m_editor->LoadControls();
    }
}
