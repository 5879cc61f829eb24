#include "TFxBumpMapDlg.h"

#include "FxBumpMap.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TTrackBar.h"

#include <memory>

namespace
{
const int kPositionId = 49908;
const int kTopId = 49813;
const int kBottomId = 50116;
const int kLeftId = 49688;
const int kRightId = 49942;
const int kNoteId = 49909;
const int kPropertiesId = 49445;
const int kWidthId = 49343;
const int kHeightId = 49581;
const int kRoughId = 50109;
const int kIntensityId = 49608;
const int kMetallicId = 49746;
const int kLightColorId = 49680;
// The glyph of the swatch button and the rectangle of colour on it.
const int kGlyphWidth = 25, kGlyphHeight = 17;
const TRect kSwatch(3, 2, 22, 15);

// 0x00RRGGBB to the window order, red in the low byte.
TColor WindowColour(uint32_t rgb)
{
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

TLabel* MakeLabel(TFxBumpMapDlg* panel, TWinControl* parent, int left, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

TTrackBar* MakeBar(TFxBumpMapDlg* panel, TWinControl* parent, int left, int top, int width, int height,
                   int minimum)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(parent);
    if (height > width)
        bar->SetOrientation(trVertical);
    bar->SetBounds(left, top, width, height);
    bar->SetMax(100);
    bar->SetMin(minimum);
    bar->SetFrequency(10);
    bar->SetPageSize(10);
    return bar;
}
} // namespace

TFxBumpMapDlg::TFxBumpMapDlg(FxBumpMap* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 195, 381);
    SetCaption(effect->GetDisplayName().GetData());

    PositionBox = new TGroupBox(this);
    PositionBox->SetParent(this);
    PositionBox->SetBounds(4, 4, 189, 129);
    PositionBox->SetCaption(LoadRStr(kPositionId));
    VertBar = MakeBar(this, PositionBox, 16, 26, 25, 81, 0);
    HorzBar = MakeBar(this, PositionBox, 58, 82, 89, 25, 0);
    Label1 = MakeLabel(this, PositionBox, 8, 14, LoadRStr(kTopId));
    Label2 = MakeLabel(this, PositionBox, 8, 106, LoadRStr(kBottomId));
    Label3 = MakeLabel(this, PositionBox, 56, 106, LoadRStr(kLeftId));
    Label4 = MakeLabel(this, PositionBox, 120, 106, LoadRStr(kRightId));
    GString note = LoadRStrGString(kNoteId);
    note.UnescapeNewlines();
    Memo1 = MakeLabel(this, PositionBox, 64, 34, note.GetData());
    Memo1->SetAutoSize(false);
    Memo1->SetBounds(64, 34, 97, 39);

    PropBox = new TGroupBox(this);
    PropBox->SetParent(this);
    PropBox->SetBounds(4, 140, 189, 237);
    PropBox->SetCaption(LoadRStr(kPropertiesId));
    Label5 = MakeLabel(this, PropBox, 12, 18, LoadRStr(kWidthId));
    WidthBar = MakeBar(this, PropBox, 4, 34, 173, 25, 1);
    Label6 = MakeLabel(this, PropBox, 12, 60, LoadRStr(kHeightId));
    HeightBar = MakeBar(this, PropBox, 4, 76, 173, 25, 1);
    Label7 = MakeLabel(this, PropBox, 12, 106, LoadRStr(kRoughId));
    RoughBar = MakeBar(this, PropBox, 4, 118, 173, 25, 1);
    Label8 = MakeLabel(this, PropBox, 12, 146, LoadRStr(kIntensityId));
    IntensBar = MakeBar(this, PropBox, 4, 158, 173, 25, 1);
    MetallicBox = new TCheckBox(this);
    MetallicBox->SetParent(PropBox);
    MetallicBox->SetBounds(16, 188, 81, 17);
    MetallicBox->SetCaption(LoadRStr(kMetallicId));
    Lichtfarbe = new TLabel(this);
    Lichtfarbe->SetParent(PropBox);
    Lichtfarbe->SetAutoSize(false);
    Lichtfarbe->SetAlignment(taRightJustify);
    // Right edge at 97 as designed, wide enough for the caption in this font.
    Lichtfarbe->SetBounds(27, 212, 70, 13);
    Lichtfarbe->SetCaption(LoadRStr(kLightColorId));
    ColorButton = new TBitBtn(this);
    ColorButton->SetParent(PropBox);
    ColorButton->SetBounds(104, 208, 29, 21);

    VertBar->OnChange = [this](TObject*) { VertBarChange(); };
    HorzBar->OnChange = [this](TObject*) { HorzBarChange(); };
    WidthBar->OnChange = [this](TObject*) { WidthBarChange(); };
    HeightBar->OnChange = [this](TObject*) { HeightBarChange(); };
    RoughBar->OnChange = [this](TObject*) { RoughBarChange(); };
    IntensBar->OnChange = [this](TObject*) { IntensBarChange(); };
    MetallicBox->OnClick = [this](TObject*) { MetallicBoxClick(); };
    ColorButton->OnClick = [this](TObject*) { ColorButtonClick(); };

    for (TTrackBar* bar : {VertBar, HorzBar, WidthBar, HeightBar, RoughBar, IntensBar})
        HideTrackBarSelection(bar->GetHandle());
    DrawSwatch();
}

void TFxBumpMapDlg::UpdateControls()
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    VertBar->SetPosition(m_effect->VertPos);
    HorzBar->SetPosition(m_effect->HorzPos);
    WidthBar->SetPosition(m_effect->LightWidth);
    HeightBar->SetPosition(m_effect->LightHeight);
    RoughBar->SetPosition(m_effect->Roughness);
    IntensBar->SetPosition(m_effect->Intensity);
    MetallicBox->SetChecked(m_effect->Metallic);
    m_updating = wasUpdating;
    EnableColour();
    DrawSwatch();
}

void TFxBumpMapDlg::DrawSwatch()
{
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetSize(kGlyphWidth, kGlyphHeight);
    TCanvas* canvas = glyph->GetCanvas();
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, kGlyphWidth, kGlyphHeight));
    canvas->GetBrush()->SetColor(WindowColour(GammaCorrectColor(m_effect->Color & 0x00FFFFFFu)));
    canvas->FillRect(kSwatch);
    ColorButton->SetGlyph(glyph.get());
}

void TFxBumpMapDlg::EnableColour()
{
    ColorButton->SetEnabled(m_effect->Metallic);
    Lichtfarbe->SetEnabled(m_effect->Metallic);
}

void TFxBumpMapDlg::VertBarChange()
{
    if (m_updating)
        return;
    m_effect->VertPos = VertBar->GetPosition();
    ParamsChanged();
}

void TFxBumpMapDlg::HorzBarChange()
{
    if (m_updating)
        return;
    m_effect->HorzPos = HorzBar->GetPosition();
    ParamsChanged();
}

void TFxBumpMapDlg::WidthBarChange()
{
    if (m_updating)
        return;
    m_effect->LightWidth = WidthBar->GetPosition();
    ParamsChanged();
}

void TFxBumpMapDlg::HeightBarChange()
{
    if (m_updating)
        return;
    m_effect->LightHeight = HeightBar->GetPosition();
    ParamsChanged();
}

void TFxBumpMapDlg::RoughBarChange()
{
    if (m_updating)
        return;
    m_effect->Roughness = RoughBar->GetPosition();
    ParamsChanged();
}

void TFxBumpMapDlg::IntensBarChange()
{
    if (m_updating)
        return;
    m_effect->Intensity = IntensBar->GetPosition();
    ParamsChanged();
}

void TFxBumpMapDlg::MetallicBoxClick()
{
    if (m_updating)
        return;
    m_effect->Metallic = MetallicBox->GetChecked();
    EnableColour();
    ParamsChanged();
}

void TFxBumpMapDlg::ColorButtonClick()
{
    m_effect->Color = PickColor(m_effect->Color) & 0x00FFFFFFu;
    DrawSwatch();
    ParamsChanged();
}
