/*
 * Sets up a task page with one command button and three sliders, each slider tied to the parameter
 * number of its tone range.
 */
#include "OptLightDlg.h"

#include "GcButton.h"
#include "GcTrackBar.h"

namespace
{
// The automatic contrast correction, and the three tone ranges of the colour balance.
constexpr int kAutoContrastCommand = 4;
constexpr int kShadowsParam = 0, kMidTonesParam = 1, kLightsParam = 2;
} // namespace

OptLightDlg::OptLightDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BtAutoContrast", BtAutoContrast);
    RequireComponent("TbLow", TbLow);
    RequireComponent("TbMed", TbMed);
    RequireComponent("TbHigh", TbHigh);
    BindOrThrow(templateName);
    // The control pointers start as null, so they are used after BindOrThrow, which throws if one
    // is missing.
    BindCommandButton(BtAutoContrast, kAutoContrastCommand);
    BindParamTrackBar(TbLow, kShadowsParam);
    BindParamTrackBar(TbMed, kMidTonesParam);
    BindParamTrackBar(TbHigh, kLightsParam);
}
