// The category "Change image format" of the task assistant's menu ("TUTOR_CAT_5").
#pragma once
#include "CategoryDlg.h"

class CatEditFormatDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatEditFormatDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkRotatePicture = nullptr;
    GcTextLink* LinkMirrorPicture = nullptr;
    GcTextLink* LinkCropPicture = nullptr;
    GcTextLink* LinkScalePicture = nullptr;
    GcTextLink* LinkPageSize = nullptr;
};
