/*
 * Keeps a task page's preset box and nine sliders in step with an effect and that effect's own
 * settings panel. SetEffect copies the preset list and its selection from the panel, then loads
 * the sliders from the effect's parameters. A preset chosen here is passed on to the panel's list
 * box, after which the sliders are read anew. Slider moves go out through the bindings made in the
 * constructor.
 */
#include "CanvoriaDlg.h"

#include "Effect.h"
#include "GFunctor.h"
#include "GParamSet.h"
#include "GcComboBox.h"
#include "GcTrackBar.h"
#include "TFxCanvoriaDlg.h"
#include "TListBox.h"

namespace
{
// The sliders' parameter commands, in slider order, and the keys they set.
constexpr int kFirstParam = 11;
// The order must match both bars arrays below: index 2, for example, is TbMinSize, command 11 + 2
// = 13 and key "MinSize".
const char* const kKeys[] = {"PaperRelief", "BrushDensity", "MinSize",   "MaxSize",  "MinOrient",
                             "MaxOrient",   "ColorHVar",    "ColorSVar", "ColorBVar"};

// Null for no effect or for one whose panel is of another class; callers then leave the presets
// alone.
TFxCanvoriaDlg* PanelOf(Effect* effect)
{
    return effect ? dynamic_cast<TFxCanvoriaDlg*>(effect->GetPanel()) : nullptr;
}

} // namespace

CanvoriaDlg::CanvoriaDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("CbPreset", CbPreset);
    RequireComponent("TbRelief", TbRelief);
    RequireComponent("TbDensity", TbDensity);
    RequireComponent("TbMinSize", TbMinSize);
    RequireComponent("TbMaxSize", TbMaxSize);
    RequireComponent("TbMinDir", TbMinDir);
    RequireComponent("TbMaxDir", TbMaxDir);
    RequireComponent("TbColVarColor", TbColVarColor);
    RequireComponent("TbColVarSaturation", TbColVarSaturation);
    RequireComponent("TbColVarBrightness", TbColVarBrightness);
    BindOrThrow(templateName);
    GcTrackBar* const bars[] = {TbRelief, TbDensity,     TbMinSize,          TbMaxSize,         TbMinDir,
                                TbMaxDir, TbColVarColor, TbColVarSaturation, TbColVarBrightness};
    for (int i = 0; i < 9; ++i)
        BindParamTrackBar(bars[i], kFirstParam + i);
    // The box gets its window from the host until it is placed, so that it can be filled early.
    if (GcComboBox::GetHostWindow())
        CbPreset->MoveToHostWindow();
    CbPreset->MoveToPeer();
    CbPreset->SetOnChange(new GFunctor1_void<CanvoriaDlg, GcComboBox*>(this, &CanvoriaDlg::OnPresetChange));
}

CanvoriaDlg::~CanvoriaDlg() = default;

void CanvoriaDlg::SetEffect(Effect* effect)
{
    m_effect = effect;
    if (TFxCanvoriaDlg* panel = PanelOf(effect))
    {
        CbPreset->SetItemsText(GString(panel->PresetListBox->GetItems()->GetText().c_str()));
        CbPreset->SetItemIndex(panel->PresetListBox->GetItemIndex(), false);
    }
    UpdateSliders();
}

// The panel's list box is moved first, then its click handler is called to act on the new index.
// Without a panel the choice changes no preset, and the sliders are merely refreshed.
void CanvoriaDlg::OnPresetChange(GcComboBox*)
{
    if (TFxCanvoriaDlg* panel = PanelOf(m_effect))
    {
        panel->PresetListBox->SetItemIndex(CbPreset->GetItemIndex());
        panel->PresetListBoxClick();
    }
    UpdateSliders();
}

// Reads the effect's parameters into a temporary set and moves each slider to its value; without
// an effect the sliders stay as they are.
void CanvoriaDlg::UpdateSliders()
{
    if (!m_effect)
        return;
    GParamSet params;
    m_effect->SaveParamsToSet(params);
    GcTrackBar* const bars[] = {TbRelief, TbDensity,     TbMinSize,          TbMaxSize,         TbMinDir,
                                TbMaxDir, TbColVarColor, TbColVarSaturation, TbColVarBrightness};
    for (int i = 0; i < 9; ++i)
    {
        // Starts from the slider's own position; when the set has no value for the key, the slider
        // is not touched.
        int value = bars[i]->GetPos();
        if (params.GetInt(kKeys[i], value))
            // Clamped by the slider; a position that changes is written back at once.
            bars[i]->SetPos(value, true);
    }
}
