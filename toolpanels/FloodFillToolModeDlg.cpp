/*
 * Puts the tolerance and mix controls inherited from the base classes into one panel list.
 */
#include "FloodFillToolModeDlg.h"

#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"

FloodFillToolModeDlg::FloodFillToolModeDlg(ToolMode* tool) : m_tool(tool)
{
    Controls().push_back(m_toleranceLabel.get());
    Controls().push_back(m_colorModelCombo.get());
    for (int i = 0; i < 3; ++i)
    {
        // Label and field are added in pairs, so each label directly precedes its own field.
        Controls().push_back(m_labels[i].get());
        Controls().push_back(m_edits[i].get());
    }
    InitDefaults();
    Controls().push_back(CreateDivider());
    Controls().push_back(m_mixOpCombo.get());
    Controls().push_back(m_transpEdit.get());
}

FloodFillToolModeDlg::~FloodFillToolModeDlg() = default;
