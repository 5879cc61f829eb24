// Opening files and pictures into picture windows.
#include "TMainForm.h"

TPicFrame* TMainForm::FindFrameByFileName(const GFileName&) const
{
    return nullptr;
}

TPicFrame* TMainForm::OpenFile(const GFileName&)
{
    return nullptr;
}

TPicFrame* TMainForm::OpenPictureWindow(BV::Picture*)
{
    return nullptr;
}

void TMainForm::OpenUntitledPicture(BV::Picture*, bool)
{
}
