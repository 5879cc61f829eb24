// The parameter panel of the painting effect: seven pages (brush, size, direction, colour,
// transparency, paper, presets) of sliders with numeric edits, source lists, colour buttons,
// previews of the brush and paper images, and the preset folder's list with save and delete.
#pragma once
#include "CharMap.h"
#include "GString.h"
#include "InternEffectPanel.h"

#include <utility>
#include <vector>

class FxCanvoria;
class TBitBtn;
class TButton;
class TComboBox;
class TGroupBox;
class TImage;
class TIntEdit;
class TLabel;
class TListBox;
class TOpenDialog;
class TPageControl;
class TRadioButton;
class TTabSheet;
class TTrackBar;

class TFxCanvoriaDlg : public InternEffectPanel
{
  public:
    explicit TFxCanvoriaDlg(FxCanvoria* effect);
    ~TFxCanvoriaDlg() override;

    // Sets every control from the effect without signalling a change.
    void UpdateControls() override;
    // A change by the user: the parameters are no longer the selected preset's.
    void ParamsChanged() override;

    // The effect is being destroyed: the controls' last reports go nowhere.
    void ForgetEffect();
    // The effect loaded the preset of that name: selected in the list, previews and controls
    // follow.
    void ShowLoadedPreset(const GString& name);

    // Picking an image file: the brush or paper folder offered first; a file of that folder is
    // kept by its bare name, any other by its full path.
    void LoadButtonClick();
    void LoadPButtonClick();
    void PresetListBoxClick();
    // Asks for a name, then SavePreset.
    void SavePresetButtonClick();
    // Saves under the name, with the error boxes for a name refused, taken or not written.
    void SavePreset(const GString& name);
    void DeletePresetButtonClick();
    void FillPresetList();
    void BrushColorButtonClick();
    void PaperColorButtonClick();

    const CharMap& GetBrushMap() const { return m_brushMap; }
    const CharMap& GetPaperMap() const { return m_paperMap; }
    TOpenDialog* GetOpenDialog() const { return OpenDialog; }

    TPageControl* PageControl = nullptr;
    TTabSheet* BrushSheet = nullptr;
    TTabSheet* SizeSheet = nullptr;
    TTabSheet* DirectionSheet = nullptr;
    TTabSheet* ColorSheet = nullptr;
    TTabSheet* TransparencySheet = nullptr;
    TTabSheet* PaperSheet = nullptr;
    TTabSheet* PresetsSheet = nullptr;

    TGroupBox* BrushBox = nullptr;
    TImage* BrushImage = nullptr;
    TButton* LoadButton = nullptr;
    TTrackBar* DensityBar = nullptr;
    TTrackBar* BrushReliefBar = nullptr;
    TGroupBox* PlacementBox = nullptr;
    TTrackBar* PlaceHorzBar = nullptr;
    TTrackBar* PlaceVertBar = nullptr;
    TComboBox* PlaceType = nullptr;

    TGroupBox* SizeBox = nullptr;
    TTrackBar* SizeMinBar = nullptr;
    TTrackBar* SizeMaxBar = nullptr;
    TComboBox* SizeType = nullptr;
    TTrackBar* SizeVarBar = nullptr;

    TGroupBox* OrientationBox = nullptr;
    TTrackBar* OrientMinBar = nullptr;
    TTrackBar* OrientMaxBar = nullptr;
    TComboBox* OrientType = nullptr;
    TTrackBar* OrientVarBar = nullptr;

    TGroupBox* BrushColorBox = nullptr;
    TRadioButton* BrushColor1 = nullptr;
    TRadioButton* BrushColor2 = nullptr;
    TBitBtn* BrushColorButton = nullptr;
    TGroupBox* Abweichung = nullptr;
    TTrackBar* HueBar = nullptr;
    TTrackBar* SatBar = nullptr;
    TTrackBar* BrightBar = nullptr;

    TGroupBox* TransparencyBox = nullptr;
    TTrackBar* TranspMinBar = nullptr;
    TTrackBar* TranspMaxBar = nullptr;
    TComboBox* TranspType = nullptr;
    TTrackBar* TranspVarBar = nullptr;

    TGroupBox* PaperColorBox = nullptr;
    TRadioButton* PaperColor1 = nullptr;
    TRadioButton* PaperColor2 = nullptr;
    TBitBtn* PaperColorButton = nullptr;
    TGroupBox* Struktur = nullptr;
    TImage* PaperImage = nullptr;
    TButton* LoadPButton = nullptr;
    TTrackBar* PaperReliefBar = nullptr;

    TGroupBox* PresetsBox = nullptr;
    TListBox* PresetListBox = nullptr;
    TButton* DeletePresetButton = nullptr;
    TButton* SavePresetButton = nullptr;

    TOpenDialog* OpenDialog = nullptr;

    TIntEdit* DensityEdit = nullptr;
    TIntEdit* BrushReliefEdit = nullptr;
    TIntEdit* PlaceHorzEdit = nullptr;
    TIntEdit* PlaceVertEdit = nullptr;
    TIntEdit* SizeMinEdit = nullptr;
    TIntEdit* SizeMaxEdit = nullptr;
    TIntEdit* SizeVarEdit = nullptr;
    TIntEdit* OrientMinEdit = nullptr;
    TIntEdit* OrientMaxEdit = nullptr;
    TIntEdit* OrientVarEdit = nullptr;
    TIntEdit* TranspMinEdit = nullptr;
    TIntEdit* TranspMaxEdit = nullptr;
    TIntEdit* TranspVarEdit = nullptr;
    TIntEdit* PaperReliefEdit = nullptr;

  private:
    // A track bar, with the numeric edit beside it where it has one, bound to one parameter.
    struct Slider
    {
        TTrackBar* bar;
        TIntEdit* edit;
        int param;
    };

    void BuildBrushSheet();
    void BuildSizeSheet();
    void BuildDirectionSheet();
    void BuildColorSheet();
    void BuildTransparencySheet();
    void BuildPaperSheet();
    void BuildPresetsSheet();
    TTrackBar* AddSlider(TGroupBox* box, int labelLeft, int top, int labelId, const char* suffix, int param,
                         int frequency, TIntEdit** edit, int editLeft, int tabOrder);
    TComboBox* AddSourceList(TGroupBox* box, int top, int labelId, const char* suffix, int param);
    void BarChange(const Slider& slider);
    void EditChange(const Slider& slider);
    void SourceChange(TComboBox* list, int param);
    void PickImage(int kind);
    void MakeMaps();
    void DrawPreviews();
    void DrawSwatch(TBitBtn* button, int param);
    void UpdateDeleteButton();

    FxCanvoria* m_effect;
    CharMap m_brushMap;
    CharMap m_paperMap;
    std::vector<Slider> m_sliders;
    std::vector<std::pair<TComboBox*, int>> m_sourceLists;
    // Where AddSlider puts the bars' left edge.
    int m_barLeft = 62;
    // Set while the panel sets its controls from the effect.
    bool m_updating = false;
};
