/*
 * Ties the page's three sliders to parameter commands 3, 4 and 5 of the tutor page, on top of the
 * brush buttons that the base class sets up.
 */
#include "BrightenAreasDlg.h"

#include "GcTrackBar.h"

namespace
{
constexpr int kBrightnessParam = 3, kContrastParam = 4, kGammaParam = 5;
} // namespace

BrightenAreasDlg::BrightenAreasDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : BrushSelectTutorPageDlg(parent, templateName, tutor)
{
    // The controls are registered before BindOrThrow, so the sliders can be used right after it.
    RequireComponent("TbBrightness", TbBrightness);
    RequireComponent("TbContrast", TbContrast);
    RequireComponent("TbGamma", TbGamma);
    BindOrThrow(templateName);
    // The effect keeps its preset until a slider moves: binding sends nothing.
    BindParamTrackBar(TbBrightness, kBrightnessParam);
    BindParamTrackBar(TbContrast, kContrastParam);
    BindParamTrackBar(TbGamma, kGammaParam);
}

BrightenAreasDlg::~BrightenAreasDlg() = default;
