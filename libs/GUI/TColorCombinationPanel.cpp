/*
 * Hosts one TColorCombination and keeps a copy of its hue, saturation and brightness. User changes
 * travel up through the child's OnChange, which refreshes the copy before the panel's own OnChange
 * is raised. SetHSB goes the other way, storing the values and passing them down.
 */
#include "TColorCombinationPanel.h"

#include "TColorCombination.h"

TColorCombinationPanel::TColorCombinationPanel(TComponent* owner) : TCustomPanel(owner)
{
    SetBounds(GetLeft(), GetTop(), 192, 140);
    // Created without an owner, so the destructor here has to delete it.
    m_combination = new TColorCombination(nullptr);
    m_combination->SetBounds(4, 4, 131, 131);
    m_combination->SetParent(this);
    m_combination->OnChange = [this](TObject*)
    {
        // The copy is refreshed first, so a handler that calls GetHSB on the panel reads the new
        // values.
        m_combination->GetHSB(m_h, m_s, m_b);
        if (OnChange)
            OnChange(this);
    };
}

TColorCombinationPanel::~TColorCombinationPanel()
{
    // Detached before deletion, so the panel does not keep a deleted child in its list.
    m_combination->SetParent(nullptr);
    delete m_combination;
}

void TColorCombinationPanel::GetHSB(float& hue, float& saturation, float& brightness) const
{
    hue = m_h;
    saturation = m_s;
    brightness = m_b;
}

void TColorCombinationPanel::SetHSB(float hue, float saturation, float brightness)
{
    m_h = hue;
    m_s = saturation;
    m_b = brightness;
    m_combination->SetHSB(hue, saturation, brightness);
}

void TColorCombinationPanel::SetGammaTable(const unsigned char* table)
{
    m_combination->SetGammaTable(table);
}

void TColorCombinationPanel::Paint()
{
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(TControl::GetColor());
    canvas->FillRect(GetClientRect());
}
