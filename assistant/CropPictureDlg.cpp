/*
 * Passes its arguments to the base page and adds no controls.
 */
#include "CropPictureDlg.h"

CropPictureDlg::CropPictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
}

CropPictureDlg::~CropPictureDlg() = default;
