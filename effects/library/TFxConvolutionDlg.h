// The parameter panel of the user filter: the 5 x 5 matrix of weights, the divisor and the bias as
// edits, and the user's saved filters, kept in the filter file of the effect user folder.
#pragma once
#include "ConvolutionFilterFile.h"
#include "GParamSet.h"
#include "InternEffectPanel.h"

class FxConvolution;
class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;

class TFxConvolutionDlg : public InternEffectPanel
{
  public:
    explicit TFxConvolutionDlg(FxConvolution* effect);

    void UpdateControls() override;
    // Clears the saved-filter selection: the parameters are no longer that filter's.
    void ParamsChanged() override;

    void EditChange(TEdit* edit);
    void DivisorEditChange();
    void BiasEditChange();
    void OnPresetClick();
    // Asks for a name, then SaveFilter.
    void SavePresetClick();
    void DeletePresetClick();

    // The effect's parameters under the name appended to the list; the file written anew.
    void SaveFilter(const GString& name);
    const GParamSetVector& GetFilters() const { return m_filters; }
    // What reading the filter file gave when the panel was made.
    FilterFileResult GetReadResult() const { return m_readResult; }

    TGroupBox* MatrixGroupBox = nullptr;
    TEdit* MatrixEdits[25] = {};
    TLabel* DivisorLabel = nullptr;
    TEdit* DivisorEdit = nullptr;
    TLabel* BiasLabel = nullptr;
    TEdit* BiasEdit = nullptr;
    TGroupBox* PresetsBox = nullptr;
    TListBox* PresetListBox = nullptr;
    TButton* DeletePresetButton = nullptr;
    TButton* SavePresetButton = nullptr;

  private:
    // The edit's number within the range; out of range or no number puts the taken value in the
    // edit. Returns whether the user typed the change.
    bool TakeNumber(TEdit* edit, int minimum, int maximum, int fallback, int& value);
    void ShowNumber(TEdit* edit, int value);
    void WriteFile();
    void FillList();

    FxConvolution* m_effect;
    ConvolutionFilterFile m_file;
    GParamSetVector m_filters;
    FilterFileResult m_readResult = FilterFileResult::Missing;
    // Set while the panel itself puts a number in an edit.
    bool m_showing = false;
};
