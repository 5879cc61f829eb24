/*
 * Registers two sliders by template name and ties each to one numbered effect parameter; their
 * pointers start null, so the parameters are tied only after BindOrThrow.
 */
#include "RemoveScratchesDlg.h"

#include "GcTrackBar.h"

namespace
{
constexpr int kRadiusParam = 9, kThresholdParam = 10;
} // namespace

RemoveScratchesDlg::RemoveScratchesDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : BrushSelectTutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("TbRadius", TbRadius);
    RequireComponent("TbThreshold", TbThreshold);
    BindOrThrow(templateName);
    BindParamTrackBar(TbRadius, kRadiusParam);
    BindParamTrackBar(TbThreshold, kThresholdParam);
}

RemoveScratchesDlg::~RemoveScratchesDlg() = default;
