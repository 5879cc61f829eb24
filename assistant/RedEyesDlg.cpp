/*
 * Construction only: the three arguments go unchanged to the brush-selection base.
 */
#include "RedEyesDlg.h"

RedEyesDlg::RedEyesDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : BrushSelectTutorPageDlg(parent, templateName, tutor)
{
}
