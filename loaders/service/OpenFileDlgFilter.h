// The open dialog's file types: every format listed for opening, in id order, optionally headed
// by "All files" and "All supported graphic formats" (then filter index n >= 3 is list position n - 3).
#pragma once
#include "FileDlgFilter.h"

class OpenFileDlgFilter : public FileDlgFilter
{
  public:
    OpenFileDlgFilter(const LoaderSrv& srv, bool withGeneralEntries);
};
