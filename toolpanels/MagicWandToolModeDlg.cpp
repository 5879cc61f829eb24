/*
 * Keeps two sets of three tolerances behind one set of three fields. A change in the combo goes
 * through OnColorModelChanged to ApplyColorModel, which saves the fields for the model being left
 * and lets ShowModel load the other set. InitDefaults has to run before the labels and fields mean
 * anything. GetParams reads the controls, not the kept arrays.
 */
#include "MagicWandToolModeDlg.h"

#include "GFunctor.h"
#include "GcComboBox.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "RStr.h"
#include "ToolParamsDlg.h"

#include <cmath>

namespace
{
// Label texts per model: red, green, blue; hue, saturation, brightness.
constexpr int kLabelIds[2][3] = {{49960, 49549, 49338}, {49481, 49973, 49556}};

// Halves go away from zero: 12.5 gives 13.
int Rounded(const GcNumEdit& edit)
{
    return static_cast<int>(std::lround(edit.GetValue()));
}
} // namespace

MagicWandToolModeDlg::MagicWandToolModeDlg()
    : m_toleranceLabel(ToolParamsDlg::NewLabel(50082, false)),
      m_colorModelCombo(ToolParamsDlg::NewComboBox(0, 59, 21, 0))
{
    // The item order has to match ModelRGB and ModelHSB, as the combo's index is used as the
    // model.
    GString models = LoadRStrGString(49953);
    models += "\n";
    models += LoadRStrGString(49597);
    m_colorModelCombo->SetItemsText(models);
    m_colorModelCombo->SetItemIndex(ModelHSB, false);
    m_colorModelCombo->SetOnChange(new GFunctor1_void<MagicWandToolModeDlg, GcComboBox*>(
        this, &MagicWandToolModeDlg::OnColorModelChanged));
    for (int i = 0; i < 3; ++i)
    {
        m_labels[i].reset(ToolParamsDlg::NewLabel(0, false));
        m_edits[i].reset(ToolParamsDlg::NewNumEdit(30, 23, 0, 100, 0, 0));
    }
}

MagicWandToolModeDlg::~MagicWandToolModeDlg() = default;

void MagicWandToolModeDlg::InitDefaults()
{
    for (int i = 0; i < 3; ++i)
        m_hsbTolerances[i] = 33;
    // Called directly, since ApplyColorModel returns at once while the combo and m_shownModel
    // agree.
    ShowModel(ModelHSB);
    for (int& tolerance : m_rgbTolerances)
        tolerance = 10;
}

// The model must be 0 or 1, as it indexes kLabelIds. Field values worth keeping have to be saved
// before the call, which overwrites them.
void MagicWandToolModeDlg::ShowModel(int model)
{
    const int* kept = model == ModelRGB ? m_rgbTolerances : m_hsbTolerances;
    for (int i = 0; i < 3; ++i)
    {
        m_labels[i]->SetCaption(LoadRStrGString(kLabelIds[model][i]));
        m_edits[i]->SetValue(kept[i]);
    }
    m_shownModel = model;
}

void MagicWandToolModeDlg::ApplyColorModel()
{
    const int model = m_colorModelCombo->GetItemIndex();
    // Storing the fields for the model they do not show would mix the two triples up.
    if ((model != ModelRGB && model != ModelHSB) || model == m_shownModel)
        return;
    // The fields still belong to the model being left: with 50, 33, 33 under HSB, a switch to RGB
    // stores these in m_hsbTolerances, then shows the RGB triple.
    int* left = model == ModelRGB ? m_hsbTolerances : m_rgbTolerances;
    for (int i = 0; i < 3; ++i)
        left[i] = Rounded(*m_edits[i]);
    ShowModel(model);
}

void MagicWandToolModeDlg::OnColorModelChanged(GcComboBox*)
{
    ApplyColorModel();
    ToolParamsDlg::RequestRelayout();
}

MagicWandParams MagicWandToolModeDlg::GetParams() const
{
    MagicWandParams params;
    params.color = 0;
    params.tolerance1 = Rounded(*m_edits[0]);
    params.tolerance2 = Rounded(*m_edits[1]);
    params.tolerance3 = Rounded(*m_edits[2]);
    params.hsb = m_colorModelCombo->GetItemIndex() == ModelHSB;
    return params;
}
