// The parameter panel of the bevel highlight: light, properties and edge shape on three pages,
// and below them the list of named settings kept in the effect user folder.
#pragma once
#include "BevelSettingsList.h"
#include "InternEffectPanel.h"

#include <memory>
#include <vector>

class FxHighlight;
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDirectionControl;
class TIntEdit;
class TLabel;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TSpeedButton;
class TTabSheet;
class TTrackBar;

class TFxHighlightDlg : public InternEffectPanel
{
  public:
    explicit TFxHighlightDlg(FxHighlight* effect);
    ~TFxHighlightDlg() override;

    // The dial and its edit, the wired controls and the edge shape.
    void UpdateControls() override;

    void DirectionChange();
    void DirEditChange();
    void BevelBtnClick();
    // Profile n (0..6) of the popup menu.
    void ItemClick(int profile);
    void PresetListChange();
    void SaveButtonClick();
    void DelButtonClick();
    // Fills the settings list and selects entry index (-1: none).
    void Fill(int index);
    // Saves the current parameters under the name as a new entry, selected.
    void SaveAs(const GString& name);

    const BevelSettingsList& GetSettings() const { return m_settings; }

    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TTabSheet* TabSheet3 = nullptr;
    TDirectionControl* Direction = nullptr;
    TIntEdit* DirEdit = nullptr;
    TBitBtn* ColorButton = nullptr;
    TTrackBar* EnvBar = nullptr;
    TIntEdit* EnvEdit = nullptr;
    TTrackBar* GlanzBar = nullptr;
    TIntEdit* GlanzEdit = nullptr;
    TTrackBar* InclBar = nullptr;
    TIntEdit* InclEdit = nullptr;
    TTrackBar* BevelWBar = nullptr;
    TIntEdit* BevelWEdit = nullptr;
    TTrackBar* DepthBar = nullptr;
    TIntEdit* DepthEdit = nullptr;
    TTrackBar* MetalBar = nullptr;
    TIntEdit* MetalEdit = nullptr;
    TTrackBar* SmoothBar = nullptr;
    TIntEdit* SmoothEdit = nullptr;
    TSpeedButton* BevelBtn = nullptr;
    TCheckBox* EdgeBox = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TLabel* Label14 = nullptr;
    TComboBox* PresetList = nullptr;
    TButton* SaveButton = nullptr;
    TButton* DelButton = nullptr;

  private:
    // A captioned bar with its edit on the page, wired to the parameter under the key, and the
    // unit after the edit.
    void AddSlider(TTabSheet* page, int labelTop, int barTop, int stringId, int frequency, int tabOrder,
                   const char* key, TTrackBar*& bar, TIntEdit*& edit, const char* unit = nullptr);
    void ShowProfile();

    FxHighlight* m_effect;
    BevelSettingsList m_settings;
};
