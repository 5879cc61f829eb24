/*
 * Hands the owner and the layout manager on to GcContainer and turns fixed-size adaption off.
 */
#include "GcPanel.h"

#include "GLayoutManager.h"

GcPanel::GcPanel(GcComponent* owner, GLayoutManager* layout) : GcContainer(owner, layout, 0)
{
    SetFixedSizeAdaption(false);
}

GcPanel::~GcPanel() = default;
