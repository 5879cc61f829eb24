/*
 * Allocates the median family's shared panel without throwing, so a memory failure yields null.
 */
#include "MedianEffect.h"

#include "TFxMinMaxMedDlg.h"

#include <new>

InternEffectPanel* MedianEffect::CreatePanel()
{
    TFxMinMaxMedDlg* panel = new (std::nothrow) TFxMinMaxMedDlg(this);
    if (panel)
        panel->SetCaption(GetDisplayName().GetData());
    return panel;
}
