/*
 * Keeps one colour in two forms, the triple of hue, saturation and brightness and the packed
 * colour, and shows both on six bars. A moved bar changes its own form, the other is computed from
 * it, the bars are refreshed and OnChange is raised. SetHSB does the same from outside, without
 * OnChange. Each bar carries 256 preview colours, one per position, which depend on the whole
 * colour, so UpdateBars has to follow every change of either form.
 */
#include "THSBRGBPanel.h"

#include "ColorConv.h"
#include "TColorBar.h"
#include "TGroupBox.h"

namespace
{
TGroupBox* MakeBox(TWinControl* parent, int left, const char* caption)
{
    auto* box = new TGroupBox(nullptr);
    box->SetBounds(left, 0, 92, 140);
    box->SetCaption(caption);
    box->SetParent(parent);
    return box;
}

// The bars and boxes are made without an owner, so the panel deletes them itself; each leaves its
// parent first, so that the panel no longer lists it as a child.
void Discard(TControl* control)
{
    control->SetParent(nullptr);
    delete control;
}
} // namespace

THSBRGBPanel::THSBRGBPanel(TComponent* owner) : TCustomPanel(owner)
{
    m_rgbBox = MakeBox(this, 0, "RGB");
    m_hsbBox = MakeBox(this, 100, "HSB");
    // Made after the boxes so that they lie over them.
    m_red = MakeBar(6);
    m_green = MakeBar(35);
    m_blue = MakeBar(64);
    m_hue = MakeBar(106);
    m_saturation = MakeBar(135);
    m_brightness = MakeBar(164);
    for (TColorBar* bar : {m_red, m_green, m_blue})
        bar->OnChange = [this](TObject* sender) { RgbBarChange(sender); };
    for (TColorBar* bar : {m_hue, m_saturation, m_brightness})
        bar->OnChange = [this](TObject* sender) { HsbBarChange(sender); };
    UpdateBars();
}

THSBRGBPanel::~THSBRGBPanel()
{
    for (TColorBar* bar : {m_red, m_green, m_blue, m_hue, m_saturation, m_brightness})
        Discard(bar);
    Discard(m_rgbBox);
    Discard(m_hsbBox);
}

TColorBar* THSBRGBPanel::MakeBar(int left)
{
    auto* bar = new TColorBar(nullptr);
    bar->SetBounds(left, 12, 24, 124);
    bar->SetParent(this);
    return bar;
}

void THSBRGBPanel::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_h;
    saturation = m_s;
    brightness = m_b;
}

void THSBRGBPanel::SetHSB(float hue, float saturation, float brightness)
{
    m_h = hue;
    m_s = saturation;
    m_b = brightness;
    m_color = RGBToColorRef(HSBToRGB(m_h, m_s, m_b));
    Refresh();
}

// Only the pointer is kept and UpdateBars reads through it each time, so the table must stay alive
// while it is set here.
void THSBRGBPanel::SetGammaTable(const unsigned char* table)
{
    m_gammaTable = table;
    UpdateBars();
}

void THSBRGBPanel::UpdateBars()
{
    m_red->SetPosition(m_color & 0xFF);
    m_green->SetPosition(m_color >> 8 & 0xFF);
    m_blue->SetPosition(m_color >> 16 & 0xFF);
    // A hue bar moved to 128 gives hue 180.7 in HsbBarChange, which comes back here as 128.35 and
    // is truncated to 128, so the bar stays put.
    m_hue->SetPosition(static_cast<int>(m_h * 255 / 359));
    m_saturation->SetPosition(static_cast<int>(m_s * 255));
    m_brightness->SetPosition(static_cast<int>(m_b * 255));
    const float hueStep = 359.0f / 255.0f;
    const float unitStep = 1.0f / 255.0f;
    float h = 0.0f;
    float step = 0.0f;
    for (uint32_t i = 0; i < 256; ++i)
    {
        // Entry i is the colour at position i: the bar's own byte becomes i and the other two
        // stay. With colour 0x0000FF, entry 128 of the green bar is 0x0080FF before the gamma
        // curves.
        m_red->Entries[i] = ColorRefThroughGamma((m_color & 0xFFFF00) | i, m_gammaTable);
        m_green->Entries[i] = ColorRefThroughGamma((m_color & 0xFF00FF) | i << 8, m_gammaTable);
        m_blue->Entries[i] = ColorRefThroughGamma((m_color & 0x00FFFF) | i << 16, m_gammaTable);
        m_hue->Entries[i] = ColorRefThroughGamma(RGBToColorRef(HSBToRGB(h, m_s, m_b)), m_gammaTable);
        m_saturation->Entries[i] =
            ColorRefThroughGamma(RGBToColorRef(HSBToRGB(m_h, step, m_b)), m_gammaTable);
        m_brightness->Entries[i] =
            ColorRefThroughGamma(RGBToColorRef(HSBToRGB(m_h, m_s, step)), m_gammaTable);
        h += hueStep;
        step += unitStep;
    }
}

void THSBRGBPanel::Refresh()
{
    UpdateBars();
    for (TColorBar* bar : {m_red, m_green, m_blue, m_hue, m_saturation, m_brightness})
        bar->RedrawGradient();
}

void THSBRGBPanel::RgbBarChange(TObject* sender)
{
    const uint32_t value = static_cast<uint32_t>(static_cast<TColorBar*>(sender)->GetPosition());
    if (sender == m_red)
        m_color = (m_color & 0xFFFF00) | value;
    else if (sender == m_green)
        m_color = (m_color & 0xFF00FF) | value << 8;
    else
        m_color = (m_color & 0x00FFFF) | value << 16;
    if (m_color == 0xFFFFFF)
    {
        // White has no hue of its own: keep the one the user had.
        m_s = 0.0f;
        m_b = 1.0f;
    }
    else
    {
        const HSBFloat hsb = RGBToHSB(ColorRefToRGB(m_color));
        m_h = hsb.hue;
        m_s = hsb.saturation;
        m_b = hsb.brightness;
    }
    Refresh();
    if (OnChange)
        OnChange(this);
}

void THSBRGBPanel::HsbBarChange(TObject* sender)
{
    const int position = static_cast<TColorBar*>(sender)->GetPosition();
    if (sender == m_hue)
        m_h = position * 360.0f / 255.0f;
    else if (sender == m_saturation)
        m_s = position / 255.0f;
    else
        m_b = position / 255.0f;
    // The triple is not computed back from the colour: at brightness 0 the colour is black, but
    // hue and saturation are still there when brightness rises again.
    m_color = RGBToColorRef(HSBToRGB(m_h, m_s, m_b));
    Refresh();
    if (OnChange)
        OnChange(this);
}

void THSBRGBPanel::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(TControl::GetColor());
    canvas->FillRect(GetClientRect());
    UpdateBars();
}
