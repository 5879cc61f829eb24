// The category "Creative editing" of the task assistant's menu ("TUTOR_CAT_6").
#pragma once
#include "CategoryDlg.h"

class CatCreativeEditDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatCreativeEditDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkEditTitle = nullptr;
    GcTextLink* LinkClone = nullptr;
    GcTextLink* LinkWarp = nullptr;
    GcTextLink* LinkCanvoria = nullptr;
};
