// Reactions of the main window to picture changes, picture-window activation and closing.
#include "TMainForm.h"

// Filled in by reactions.
bool TMainForm::DropLayerOnWindow(TPicFrame*, int, const void*, size_t, const GPoint&)
{
    return false;
}
