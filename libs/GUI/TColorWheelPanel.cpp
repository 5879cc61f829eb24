/*
 * Keeps a colour wheel, a brightness bar and a percent field showing one colour, held in m_h, m_s
 * and m_b. A change in one part enters through its handler, which updates those fields, pushes the
 * new values to the other parts and then raises OnChange. The bar's colours are computed from the
 * current hue and saturation, so they are refilled when either changes or when the display curves
 * do. The bar counts brightness from 0 to 255 and the field from 0 to 100, both by truncation.
 */
#include "TColorWheelPanel.h"

#include "ColorConv.h"
#include "TColorBar.h"
#include "TColorWheel.h"
#include "TIntEdit.h"
#include "TLabel.h"

#include <algorithm>

TColorWheelPanel::TColorWheelPanel(TComponent* owner) : TCustomPanel(owner)
{
    SetBounds(GetLeft(), GetTop(), 192, 140);
    // The parts get no owner, only a parent; the destructor deletes them itself.
    m_wheel = new TColorWheel(nullptr);
    m_wheel->SetBounds(5, 5, 129, 129);
    m_wheel->SetParent(this);
    m_bar = new TColorBar(nullptr);
    m_bar->SetBounds(140, 3, 32, 108);
    m_bar->SetParent(this);
    m_edit = new TIntEdit(nullptr);
    m_edit->SetBounds(140, 113, 28, m_edit->GetHeight());
    m_edit->SetMin(0);
    m_edit->SetMax(100);
    m_edit->SetPosition(100);
    m_edit->SetParent(this);
    m_label = new TLabel(nullptr);
    m_label->SetBounds(170, 117, 10, m_label->GetHeight());
    m_label->SetCaption("%");
    m_label->SetParent(this);
    float b = 0.0f;
    for (uint32_t& entry : m_bar->Entries)
    {
        entry = RGBToColorRef(HSBToRGB(0.0f, 1.0f, b));
        b += 1.0f / 255.0f;
    }
    // Connected last, so setting the field to 100 above cannot run a handler before the parts are
    // ready.
    m_wheel->OnChange = [this](TObject*) { WheelChange(); };
    m_bar->OnChange = [this](TObject*) { BarChange(); };
    m_edit->OnChange = [this](TObject*) { EditChange(); };
}

TColorWheelPanel::~TColorWheelPanel()
{
    for (TControl* part : {static_cast<TControl*>(m_wheel), static_cast<TControl*>(m_bar),
                           static_cast<TControl*>(m_edit), static_cast<TControl*>(m_label)})
    {
        // Taken out of the panel before deletion, so the panel no longer refers to a deleted
        // child.
        part->SetParent(nullptr);
        delete part;
    }
}

void TColorWheelPanel::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_h;
    saturation = m_s;
    brightness = m_b;
}

void TColorWheelPanel::FillBar(float hue, float saturation)
{
    const unsigned char* table = m_wheel->GetGammaTable();
    float b = 0.0f;
    for (uint32_t& entry : m_bar->Entries)
    {
        entry = ColorRefThroughGamma(RGBToColorRef(HSBToRGB(hue, saturation, b)), table);
        b += 1.0f / 255.0f;
    }
    m_bar->RedrawGradient();
}

void TColorWheelPanel::SetHSB(float hue, float saturation, float brightness)
{
    m_wheel->SetHSB(hue, saturation, brightness);
    // Compares with the old fields, so these must be assigned further down. A change of brightness
    // alone keeps the bar's colours.
    if (hue != m_h || saturation != m_s)
        FillBar(hue, saturation);
    // Both casts cut off the fraction: a brightness of 0.5 gives 127 on the bar and 50 in the
    // field.
    m_bar->SetPosition(static_cast<int>(brightness * 255));
    m_edit->SetPosition(static_cast<int>(brightness * 100));
    m_h = hue;
    m_s = saturation;
    m_b = brightness;
}

void TColorWheelPanel::SetGammaTable(const unsigned char* table)
{
    // The bar is filled through the wheel's table, so the wheel takes it first.
    m_wheel->SetGammaTable(table);
    FillBar(m_h, m_s);
}

void TColorWheelPanel::WheelChange()
{
    m_wheel->GetHSB(m_h, m_s, m_b);
    FillBar(m_h, m_s);
    if (OnChange)
        OnChange(this);
}

void TColorWheelPanel::BarChange()
{
    const int position = m_bar->GetPosition();
    // Integer division truncates: position 128 shows as 50, while m_b keeps the finer 128 / 255.
    m_edit->SetPosition(position * 100 / 255);
    m_b = position / 255.0f;
    m_wheel->SetHSB(m_h, m_s, m_b);
    if (OnChange)
        OnChange(this);
}

void TColorWheelPanel::EditChange()
{
    // Without this check a notification for a position set by code would replace m_b with the
    // field's coarser percentage.
    if (!m_edit->GetModified())
        return;
    const int value = m_edit->GetPosition();
    // The half step makes the field show the typed value again after truncation.
    m_b = std::min(value * 0.01f + 0.005f, 1.0f);
    m_wheel->SetHSB(m_h, m_s, m_b);
    m_bar->SetPosition(static_cast<int>(value * 2.55f));
    if (OnChange)
        OnChange(this);
}

void TColorWheelPanel::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(TControl::GetColor());
    canvas->FillRect(GetClientRect());
    // Brings the bar in line with m_b. A typed 50 puts the bar at 127, but m_b is then 0.505,
    // which gives 128 here.
    const int position = static_cast<int>(m_b * 255);
    if (m_bar->GetPosition() != position)
        m_bar->SetPosition(position);
}
