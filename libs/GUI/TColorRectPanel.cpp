/*
 * Keeps a saturation/brightness rectangle, a hue bar and a hue field in step. Each part has its
 * own change handler, which reads the new value from that part, updates the others and then raises
 * the panel's OnChange. The panel's own m_h, m_s and m_b hold the current colour, because the bar
 * and the field keep only whole steps of the hue. The bar's colours depend on saturation and
 * brightness and are refilled when those change.
 */
#include "TColorRectPanel.h"

#include "ColorConv.h"
#include "TColorBar.h"
#include "TColorRect.h"
#include "TIntEdit.h"
#include "TLabel.h"

TColorRectPanel::TColorRectPanel(TComponent* owner) : TCustomPanel(owner)
{
    SetBounds(GetLeft(), GetTop(), 192, 140);
    m_rect = new TColorRect(nullptr);
    m_rect->SetBounds(5, 5, 129, 129);
    m_rect->SetParent(this);
    m_bar = new TColorBar(nullptr);
    m_bar->SetBounds(140, 3, 32, 108);
    m_bar->SetParent(this);
    m_edit = new TIntEdit(nullptr);
    m_edit->SetBounds(140, 113, 28, m_edit->GetHeight());
    m_edit->SetMin(0);
    m_edit->SetMax(359);
    m_edit->SetPosition(0);
    m_edit->SetParent(this);
    m_label = new TLabel(nullptr);
    m_label->SetBounds(170, 117, 10, m_label->GetHeight());
    m_label->SetCaption("\xB0");
    m_label->SetParent(this);
    // The last of these steps ends a little above 360, which wraps round to red.
    float h = 0.0f;
    for (uint32_t& entry : m_bar->Entries)
    {
        entry = RGBToColorRef(HSBToRGB(h, 1.0f, 1.0f));
        h += 360.0f / 255.0f;
    }
    // Connected last, so the set-up calls above cannot reach a handler while parts are still
    // missing.
    m_rect->OnChange = [this](TObject*) { RectChange(); };
    m_bar->OnChange = [this](TObject*) { BarChange(); };
    m_edit->OnChange = [this](TObject*) { EditChange(); };
}

TColorRectPanel::~TColorRectPanel()
{
    // The parts were created without an owner, so they are detached and deleted here.
    for (TControl* part : {static_cast<TControl*>(m_rect), static_cast<TControl*>(m_bar),
                           static_cast<TControl*>(m_edit), static_cast<TControl*>(m_label)})
    {
        part->SetParent(nullptr);
        delete part;
    }
}

void TColorRectPanel::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_h;
    saturation = m_s;
    brightness = m_b;
}

// Entry i shows hue i * 359 / 255, the scale on which BarChange reads a position, so the colour at
// a position matches the hue it selects.
void TColorRectPanel::FillBar(float saturation, float brightness)
{
    const unsigned char* table = m_rect->GetGammaTable();
    float h = 0.0f;
    for (uint32_t& entry : m_bar->Entries)
    {
        entry = ColorRefThroughGamma(RGBToColorRef(HSBToRGB(h, saturation, brightness)), table);
        h += 359.0f / 255.0f;
    }
    m_bar->RedrawGradient();
}

void TColorRectPanel::SetHSB(float hue, float saturation, float brightness)
{
    m_rect->SetHSB(hue, saturation, brightness);
    // Compared with the old members, so this has to stay ahead of the assignments below. A change
    // of hue alone leaves the bar's colours as they are.
    if (brightness != m_b || saturation != m_s)
        FillBar(saturation, brightness);
    m_bar->SetPosition(static_cast<int>(hue * 255 / 359));
    m_h = hue;
    m_s = saturation;
    m_b = brightness;
    m_edit->SetPosition(static_cast<int>(hue));
}

void TColorRectPanel::SetGammaTable(const unsigned char* table)
{
    // The bar is filled through the rectangle's table, so the rectangle takes it first.
    m_rect->SetGammaTable(table);
    FillBar(m_s, m_b);
}

// The rectangle cannot change the hue, so the bar's position and the field are left alone.
void TColorRectPanel::RectChange()
{
    m_rect->GetHSB(m_h, m_s, m_b);
    FillBar(m_s, m_b);
    if (OnChange)
        OnChange(this);
}

void TColorRectPanel::BarChange()
{
    const int position = m_bar->GetPosition();
    // The field gets whole degrees while m_h keeps the fraction: position 128 shows 180 but stores
    // about 180.2.
    m_edit->SetPosition(position * 359 / 255);
    m_h = position * 359.0f / 255.0f;
    m_rect->SetHSB(m_h, m_s, m_b);
    if (OnChange)
        OnChange(this);
}

void TColorRectPanel::EditChange()
{
    // A change that does not leave the field marked as modified stops here, so it neither moves
    // the bar nor raises OnChange.
    if (!m_edit->GetModified())
        return;
    const int value = m_edit->GetPosition();
    // Taken from the field and not from the bar, whose steps are coarser: 180 degrees becomes
    // position 127, which would read back as about 178.8.
    m_h = static_cast<float>(value);
    m_rect->SetHSB(m_h, m_s, m_b);
    m_bar->SetPosition(value * 255 / 359);
    if (OnChange)
        OnChange(this);
}

void TColorRectPanel::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(TControl::GetColor());
    canvas->FillRect(GetClientRect());
    const int position = static_cast<int>(m_h * 255 / 359);
    if (m_bar->GetPosition() != position)
        m_bar->SetPosition(position);
}
