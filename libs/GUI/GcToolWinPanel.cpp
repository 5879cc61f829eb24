/*
 * Differs from GcToolBarPanel in the first FlowLayout argument, 1 for a column.
 */
#include "GcToolWinPanel.h"

#include "FlowLayout.h"

GcToolWinPanel::GcToolWinPanel(GcComponent* owner) : GcPanel(owner, new FlowLayout(1, 0, 0, 0, 0)) {}
