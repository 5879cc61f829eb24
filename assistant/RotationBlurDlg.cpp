/*
 * Registers one slider by its template name, binds it, and then ties it to the effect parameter
 * numbered 20.
 */
#include "RotationBlurDlg.h"

#include "GcTrackBar.h"

namespace
{
constexpr int kDistanceParam = 20;
} // namespace

RotationBlurDlg::RotationBlurDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("TbRotAmount", TbRotAmount);
    BindOrThrow(templateName);
    BindParamTrackBar(TbRotAmount, kDistanceParam);
}

RotationBlurDlg::~RotationBlurDlg() = default;
