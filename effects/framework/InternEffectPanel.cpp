#include "InternEffectPanel.h"

#include "ColorVCL.h"
#include "Effect.h"
#include "EffectEnvProcs.h"
#include "InternEffect.h"
#include "MonitorGammaTable.h"
#include "SkinColors.h"
#include "window.h"

namespace
{
// The track bar style that draws a selection range.
constexpr LONG_PTR kSelectionRangeStyle = 0x20;
} // namespace

InternEffectPanel::InternEffectPanel(TComponent* owner, Effect* effect) : TForm(owner, 0), m_effect(effect)
{
    SetBorderStyle(bsNone);
    SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
}

InternEffectPanel::~InternEffectPanel() = default;

void InternEffectPanel::ParamsChanged()
{
    if (m_effect)
        m_effect->NotifyParamsChanged();
}

void InternEffectPanel::HideTrackBarSelection(HWND trackBar)
{
    if (!trackBar)
        return;
    const LONG_PTR style = GetWindowLongPtrA(trackBar, GWL_STYLE);
    SetWindowLongPtrA(trackBar, GWL_STYLE, style & ~kSelectionRangeStyle);
}

EffectEnv* InternEffectPanel::GetEnv() const
{
    auto* effect = dynamic_cast<InternEffect*>(m_effect);
    return effect ? &effect->GetEnv() : nullptr;
}

uint32_t InternEffectPanel::GammaCorrectColor(uint32_t color)
{
    EffectEnv* env = GetEnv();
    const unsigned char* table = env ? env->GetGammaTable() : MonitorGammaTable.data();
    const uint32_t red = table[color >> 16 & 0xFF];
    const uint32_t green = table[256 + (color >> 8 & 0xFF)];
    const uint32_t blue = table[512 + (color & 0xFF)];
    return red << 16 | green << 8 | blue;
}

uint32_t InternEffectPanel::PickColor(uint32_t color)
{
    EffectEnv* env = GetEnv();
    return env ? env->PickColor(color) : PickColorProc(color);
}

void InternEffectPanel::PickGradient(uint32_t* table)
{
    if (EffectEnv* env = GetEnv())
        env->PickGradient(table);
    else
        PickGradientProc(table);
}
