#include "TFxFlipPageDlg.h"

#include "FxFlipPage.h"
#include "RStr.h"
#include "SwatchGlyph.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"

#include <memory>

namespace
{
const int kCornerId = 49419;
const int kDirectionId = 49956;
const int kHorizontalId = 49582;
const int kVerticalId = 50144;
const int kWidthId = 49341;
const int kHeightId = 49579;
const int kBackgroundId = 49568;
const int kBackSideId = 49970;
const int kGlyphSize = 16;

TLabel* MakeLabel(TFxFlipPageDlg* panel, int left, int top, int width, const AnsiString& caption,
                  bool rightAligned = false)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(panel);
    if (rightAligned)
    {
        // The right edge stays where the layout puts it, whatever the caption's width in this font.
        label->SetAutoSize(false);
        label->SetAlignment(taRightJustify);
        label->SetBounds(left + width - 100, top, 100, 13);
    }
    else
        label->SetBounds(left, top, width, 13);
    label->SetCaption(caption);
    return label;
}

TRadioButton* MakeRadio(TFxFlipPageDlg* panel, int top, int width, int stringId)
{
    TRadioButton* radio = new TRadioButton(panel);
    radio->SetParent(panel);
    radio->SetBounds(96, top, width, 17);
    radio->SetCaption(LoadRStr(stringId));
    return radio;
}

TTrackBar* MakeBar(TFxFlipPageDlg* panel, int top)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(panel);
    bar->SetBounds(2, top, 159, 31);
    bar->SetMin(1);
    bar->SetMax(100);
    bar->SetPageSize(10);
    bar->SetFrequency(5);
    return bar;
}

TIntEdit* MakeEdit(TFxFlipPageDlg* panel, int top, int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(160, top, 33, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(100);
    edit->SetMin(1);
    return edit;
}

TBitBtn* MakeColourButton(TFxFlipPageDlg* panel, int top)
{
    TBitBtn* button = new TBitBtn(panel);
    button->SetParent(panel);
    button->SetBounds(120, top, 29, 21);
    return button;
}

// A page with its corner turned over: the corner of the given edge number in grey.
std::unique_ptr<TBitmap> CornerGlyph(int edge)
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphSize, kGlyphSize);
    TCanvas* canvas = glyph->GetCanvas();
    // The bottom-left pixel's colour is the transparent one.
    canvas->GetBrush()->SetColor(clOlive);
    canvas->FillRect(TRect(0, 0, kGlyphSize, kGlyphSize));
    canvas->GetBrush()->SetColor(clWhite);
    canvas->GetPen()->SetColor(clBlack);
    canvas->Rectangle(2, 1, 14, 15);
    const bool right = edge == 0 || edge == 1;
    const bool bottom = edge == 1 || edge == 3;
    const int cx = right ? 13 : 2, cy = bottom ? 14 : 1;
    const int dx = right ? -7 : 7, dy = bottom ? -7 : 7;
    const TPoint fold[] = {TPoint(cx + dx, cy), TPoint(cx, cy + dy), TPoint(cx + dx, cy + dy)};
    canvas->GetBrush()->SetColor(clGray);
    canvas->Polygon(fold);
    // What the turned corner uncovers.
    canvas->GetPen()->SetColor(clOlive);
    canvas->GetBrush()->SetColor(clOlive);
    const TPoint gap[] = {TPoint(cx + dx - (right ? 0 : 1), cy), TPoint(cx, cy + dy - (bottom ? 0 : 1)),
                          TPoint(cx, cy)};
    canvas->Polygon(gap);
    return glyph;
}
} // namespace

TFxFlipPageDlg::TFxFlipPageDlg(FxFlipPage* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 222);
    SetCaption(effect->GetDisplayName().GetData());

    Label3 = MakeLabel(this, 16, 8, 28, LoadRStr(kCornerId));
    LTButton = MakeCornerButton(8, 24, 2);
    RTButton = MakeCornerButton(32, 24, 0);
    LBButton = MakeCornerButton(8, 48, 3);
    RBButton = MakeCornerButton(32, 48, 1);

    Label4 = MakeLabel(this, 104, 8, 46, LoadRStr(kDirectionId) + ":");
    HorzRadio = MakeRadio(this, 28, 97, kHorizontalId);
    VertRadio = MakeRadio(this, 52, 81, kVerticalId);
    HorzRadio->SetChecked(true);

    Label5 = MakeLabel(this, 10, 80, 30, LoadRStr(kWidthId) + ":");
    HorzBar = MakeBar(this, 92);
    HorzEdit = MakeEdit(this, 92, 4);
    Label1 = MakeLabel(this, 196, 96, 8, "%");
    Label6 = MakeLabel(this, 11, 124, 29, LoadRStr(kHeightId) + ":");
    VertBar = MakeBar(this, 136);
    VertEdit = MakeEdit(this, 136, 5);
    Label2 = MakeLabel(this, 197, 140, 8, "%");

    Label7 = MakeLabel(this, 55, 172, 58, LoadRStr(kBackgroundId), true);
    BackButton = MakeColourButton(this, 168);
    Label8 = MakeLabel(this, 62, 200, 51, LoadRStr(kBackSideId) + ":", true);
    PaperButton = MakeColourButton(this, 196);

    HorzRadio->OnClick = [this](TObject*) { HorzRadioClick(); };
    VertRadio->OnClick = [this](TObject*) { HorzRadioClick(); };
    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    HorzEdit->OnChange = [this](TObject*) { HorzEditChange(); };
    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    VertEdit->OnChange = [this](TObject*) { VertEditChange(); };
    BackButton->OnClick = [this](TObject*) { BackButtonClick(); };
    PaperButton->OnClick = [this](TObject*) { PaperButtonClick(); };

    HideTrackBarSelection(HorzBar->GetHandle());
    HideTrackBarSelection(VertBar->GetHandle());
    DrawSwatches();
}

TSpeedButton* TFxFlipPageDlg::MakeCornerButton(int left, int top, int edge)
{
    TSpeedButton* button = new TSpeedButton(this);
    button->SetParent(this);
    button->SetBounds(left, top, 24, 24);
    button->SetGroupIndex(1);
    button->SetTag(edge);
    button->SetGlyph(CornerGlyph(edge).get());
    button->OnClick = [this, button](TObject*) { LTButtonClick(button); };
    return button;
}

void TFxFlipPageDlg::UpdateControls()
{
    TSpeedButton* const byEdge[] = {RTButton, RBButton, LTButton, LBButton};
    if (m_effect->Edge >= 0 && m_effect->Edge <= 3)
        byEdge[m_effect->Edge]->SetDown(true);
    HorzBar->SetPosition(m_effect->Width);
    HorzEdit->SetPosition(m_effect->Width);
    VertBar->SetPosition(m_effect->Height);
    VertEdit->SetPosition(m_effect->Height);
    if (m_effect->Vertical)
        VertRadio->SetChecked(true);
    else
        HorzRadio->SetChecked(true);
    DrawSwatches();
}

void TFxFlipPageDlg::DrawSwatches()
{
    swatch::Draw(BackButton, GammaCorrectColor(uint32_t(m_effect->BackgroundColor) & 0x00FFFFFFu));
    swatch::Draw(PaperButton, GammaCorrectColor(uint32_t(m_effect->PaperColor) & 0x00FFFFFFu));
}

void TFxFlipPageDlg::LTButtonClick(TSpeedButton* button)
{
    m_effect->Edge = int(button->GetTag());
    ParamsChanged();
}

void TFxFlipPageDlg::HorzRadioClick()
{
    m_effect->Vertical = !HorzRadio->GetChecked();
    ParamsChanged();
}

void TFxFlipPageDlg::HorzBarChange()
{
    m_effect->Width = HorzBar->GetPosition();
    HorzEdit->SetPosition(m_effect->Width);
    ParamsChanged();
}

void TFxFlipPageDlg::HorzEditChange()
{
    if (!HorzEdit->GetModified())
        return;
    HorzEdit->SetModified(false);
    m_effect->Width = HorzEdit->GetPosition();
    HorzBar->SetPosition(m_effect->Width);
    ParamsChanged();
}

void TFxFlipPageDlg::VertBarChange()
{
    m_effect->Height = VertBar->GetPosition();
    VertEdit->SetPosition(m_effect->Height);
    ParamsChanged();
}

void TFxFlipPageDlg::VertEditChange()
{
    if (!VertEdit->GetModified())
        return;
    VertEdit->SetModified(false);
    m_effect->Height = VertEdit->GetPosition();
    VertBar->SetPosition(m_effect->Height);
    ParamsChanged();
}

void TFxFlipPageDlg::BackButtonClick()
{
    m_effect->BackgroundColor = int32_t(PickColor(uint32_t(m_effect->BackgroundColor)) & 0x00FFFFFFu);
    DrawSwatches();
    ParamsChanged();
}

void TFxFlipPageDlg::PaperButtonClick()
{
    m_effect->PaperColor = int32_t(PickColor(uint32_t(m_effect->PaperColor)) & 0x00FFFFFFu);
    DrawSwatches();
    ParamsChanged();
}
