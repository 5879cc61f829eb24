/*
 * Lists the three combine buttons as the whole bar, with no divider or further controls.
 */
#include "SelLassoToolModeDlg.h"

#include "GcButton.h"

SelLassoToolModeDlg::SelLassoToolModeDlg(ToolMode* tool) : m_tool(tool)
{
    Controls().push_back(SelNew.get());
    Controls().push_back(SelAdd.get());
    Controls().push_back(SelSub.get());
}

SelLassoToolModeDlg::~SelLassoToolModeDlg() = default;
