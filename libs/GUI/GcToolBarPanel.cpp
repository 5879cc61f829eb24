/*
 * Hands GcPanel a FlowLayout whose arguments are all 0, for a row.
 */
#include "GcToolBarPanel.h"

#include "FlowLayout.h"

GcToolBarPanel::GcToolBarPanel(GcComponent* owner) : GcPanel(owner, new FlowLayout(0, 0, 0, 0, 0)) {}
