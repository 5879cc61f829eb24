#include "TFxEmbossDlg.h"

#include "FxEmboss.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"

#include <memory>

namespace
{
const int kLightId = 49678;
const int kDirectionId = 49956;
const int kLightColorId = 49680;
const int kIntensityId = 49682;
const int kShineId = 49536;
const int kIncidenceId = 49433;
const int kPropertiesId = 49445;
const int kDepthId = 50078;
const int kSmoothId = 49538;
const int kReflectionId = 50316;
// The glyph of the swatch button and the rectangle of colour on it.
const int kGlyphWidth = 25, kGlyphHeight = 17;
const TRect kSwatch(3, 2, 22, 15);

// 0x00RRGGBB to the window order, red in the low byte.
TColor WindowColour(uint32_t rgb)
{
    return TColor((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
}

TLabel* MakeLabel(TFxEmbossDlg* panel, TWinControl* parent, int left, int top, const AnsiString& caption)
{
    TLabel* label = new TLabel(panel);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(caption);
    return label;
}

TTrackBar* MakeBar(TFxEmbossDlg* panel, TWinControl* parent, int top, int minimum, int maximum, int frequency)
{
    TTrackBar* bar = new TTrackBar(panel);
    bar->SetParent(parent);
    bar->SetBounds(4, top, 149, 25);
    bar->SetMax(maximum);
    bar->SetMin(minimum);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TFxEmbossDlg* panel, TWinControl* parent, int left, int top, int minimum, int maximum,
                   int tabOrder)
{
    TIntEdit* edit = new TIntEdit(panel);
    edit->SetParent(parent);
    edit->SetBounds(left, top, 29, 21);
    edit->SetTabOrder(tabOrder);
    edit->SetMax(maximum);
    edit->SetMin(minimum);
    return edit;
}
} // namespace

TFxEmbossDlg::TFxEmbossDlg(FxEmboss* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 204, 347);
    SetCaption(effect->GetDisplayName().GetData());

    LightBox = new TGroupBox(this);
    LightBox->SetParent(this);
    LightBox->SetBounds(4, 2, 197, 191);
    LightBox->SetCaption(LoadRStr(kLightId));
    Label2 = MakeLabel(this, LightBox, 8, 22, LoadRStr(kDirectionId) + ":");
    Direction = new TDirectionControl(this, 0);
    Direction->SetParent(LightBox);
    Direction->SetBounds(64, 24, 39, 39);
    DirEdit = MakeEdit(this, LightBox, 16, 40, 0, 360, 2);
    Label11 = MakeLabel(this, LightBox, 48, 44, "\xB0");
    Label3 = MakeLabel(this, LightBox, 128, 24, LoadRStr(kLightColorId) + ":");
    ColorButton = new TBitBtn(this);
    ColorButton->SetParent(LightBox);
    ColorButton->SetBounds(136, 44, 29, 21);
    Label6 = MakeLabel(this, LightBox, 8, 64, LoadRStr(kIntensityId) + ":");
    EnvBar = MakeBar(this, LightBox, 80, 1, 100, 10);
    EnvEdit = MakeEdit(this, LightBox, 156, 80, 0, 100, 1);
    Label4 = MakeLabel(this, LightBox, 8, 104, LoadRStr(kShineId));
    GlanzBar = MakeBar(this, LightBox, 120, 0, 300, 50);
    GlanzEdit = MakeEdit(this, LightBox, 156, 120, 0, 300, 5);
    Label9 = MakeLabel(this, LightBox, 8, 144, LoadRStr(kIncidenceId) + ":");
    InclBar = MakeBar(this, LightBox, 160, 0, 90, 10);
    InclEdit = MakeEdit(this, LightBox, 156, 160, 0, 90, 7);
    Label12 = MakeLabel(this, LightBox, 188, 164, "\xB0");

    PropBox = new TGroupBox(this);
    PropBox->SetParent(this);
    PropBox->SetBounds(4, 194, 197, 151);
    PropBox->SetCaption(LoadRStr(kPropertiesId));
    Label5 = MakeLabel(this, PropBox, 16, 16, LoadRStr(kDepthId) + ":");
    DepthBar = MakeBar(this, PropBox, 32, 1, 100, 10);
    DepthEdit = MakeEdit(this, PropBox, 156, 32, 1, 100, 1);
    Label8 = MakeLabel(this, PropBox, 16, 60, LoadRStr(kSmoothId) + ":");
    SmoothBar = MakeBar(this, PropBox, 74, 0, 100, 10);
    SmoothEdit = MakeEdit(this, PropBox, 156, 74, 0, 100, 3);
    Label1 = MakeLabel(this, PropBox, 16, 104, LoadRStr(kReflectionId));
    MetalBar = MakeBar(this, PropBox, 118, 0, 255, 16);
    MetalEdit = MakeEdit(this, PropBox, 156, 118, 0, 255, 5);

    Direction->OnChange = [this](TObject*) { DirectionChange(); };
    DirEdit->OnChange = [this](TObject*) { DirEditChange(); };
    ColorButton->OnClick = [this](TObject*) { ColorButtonClick(); };
    EnvBar->OnChange = [this](TObject*) { EnvBarChange(); };
    EnvEdit->OnChange = [this](TObject*) { EnvEditChange(); };
    GlanzBar->OnChange = [this](TObject*) { GlanzBarChange(); };
    GlanzEdit->OnChange = [this](TObject*) { GlanzEditChange(); };
    InclBar->OnChange = [this](TObject*) { InclBarChange(); };
    InclEdit->OnChange = [this](TObject*) { InclEditChange(); };
    DepthBar->OnChange = [this](TObject*) { DepthBarChange(); };
    DepthEdit->OnChange = [this](TObject*) { DepthEditChange(); };
    SmoothBar->OnChange = [this](TObject*) { SmoothBarChange(); };
    SmoothEdit->OnChange = [this](TObject*) { SmoothEditChange(); };
    MetalBar->OnChange = [this](TObject*) { MetalBarChange(); };
    MetalEdit->OnChange = [this](TObject*) { MetalEditChange(); };

    for (TTrackBar* bar : {EnvBar, GlanzBar, InclBar, DepthBar, SmoothBar, MetalBar})
        HideTrackBarSelection(bar->GetHandle());
    DrawSwatch();
}

void TFxEmbossDlg::UpdateControls()
{
    Direction->SetDirection(m_effect->Direction);
    DirEdit->SetPosition(m_effect->Direction / 100);
    EnvBar->SetPosition(m_effect->EnvLight);
    EnvEdit->SetPosition(m_effect->EnvLight);
    GlanzBar->SetPosition(m_effect->Glanz);
    InclBar->SetPosition(m_effect->Inclination);
    InclEdit->SetPosition(m_effect->Inclination);
    DepthBar->SetPosition(m_effect->Depth);
    SmoothBar->SetPosition(m_effect->Smooth);
    MetalBar->SetPosition(m_effect->Metal);
    DrawSwatch();
}

void TFxEmbossDlg::DrawSwatch()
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

void TFxEmbossDlg::DirectionChange()
{
    m_effect->Direction = Direction->GetDirection();
    DirEdit->SetPosition(m_effect->Direction / 100);
    ParamsChanged();
}

void TFxEmbossDlg::DirEditChange()
{
    // Only what the user typed: the refresh and the dial set the edit too.
    if (!DirEdit->GetModified())
        return;
    m_effect->Direction = DirEdit->GetPosition() * 100;
    Direction->SetDirection(m_effect->Direction);
    ParamsChanged();
}

void TFxEmbossDlg::ColorButtonClick()
{
    m_effect->Color = PickColor(m_effect->Color) & 0x00FFFFFFu;
    DrawSwatch();
    ParamsChanged();
}

void TFxEmbossDlg::EnvBarChange()
{
    m_effect->EnvLight = EnvBar->GetPosition();
    EnvEdit->SetPosition(m_effect->EnvLight);
    ParamsChanged();
}

void TFxEmbossDlg::EnvEditChange()
{
    m_effect->EnvLight = EnvEdit->GetPosition();
    EnvBar->SetPosition(m_effect->EnvLight);
    ParamsChanged();
}

void TFxEmbossDlg::GlanzBarChange()
{
    m_effect->Glanz = GlanzBar->GetPosition();
    GlanzEdit->SetPosition(m_effect->Glanz);
    ParamsChanged();
}

void TFxEmbossDlg::GlanzEditChange()
{
    m_effect->Glanz = GlanzEdit->GetPosition();
    GlanzBar->SetPosition(m_effect->Glanz);
    ParamsChanged();
}

void TFxEmbossDlg::InclBarChange()
{
    m_effect->Inclination = InclBar->GetPosition();
    InclEdit->SetPosition(m_effect->Inclination);
    ParamsChanged();
}

void TFxEmbossDlg::InclEditChange()
{
    m_effect->Inclination = InclEdit->GetPosition();
    InclBar->SetPosition(m_effect->Inclination);
    ParamsChanged();
}

void TFxEmbossDlg::DepthBarChange()
{
    m_effect->Depth = DepthBar->GetPosition();
    DepthEdit->SetPosition(m_effect->Depth);
    ParamsChanged();
}

void TFxEmbossDlg::DepthEditChange()
{
    m_effect->Depth = DepthEdit->GetPosition();
    DepthBar->SetPosition(m_effect->Depth);
    ParamsChanged();
}

void TFxEmbossDlg::SmoothBarChange()
{
    m_effect->Smooth = SmoothBar->GetPosition();
    SmoothEdit->SetPosition(m_effect->Smooth);
    ParamsChanged();
}

void TFxEmbossDlg::SmoothEditChange()
{
    m_effect->Smooth = SmoothEdit->GetPosition();
    SmoothBar->SetPosition(m_effect->Smooth);
    ParamsChanged();
}

void TFxEmbossDlg::MetalBarChange()
{
    m_effect->Metal = MetalBar->GetPosition();
    MetalEdit->SetPosition(m_effect->Metal);
    ParamsChanged();
}

void TFxEmbossDlg::MetalEditChange()
{
    m_effect->Metal = MetalEdit->GetPosition();
    MetalBar->SetPosition(m_effect->Metal);
    ParamsChanged();
}
