// The save dialog's file types: every format that can be written, in id order; the dialog's
// 0-based filter index is the list position.
#pragma once
#include "FileDlgFilter.h"

class SaveFileDlgFilter : public FileDlgFilter
{
  public:
    explicit SaveFileDlgFilter(const LoaderSrv& srv);
};
