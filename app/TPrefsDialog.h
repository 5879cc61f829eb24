// The preferences dialog: monitor gamma, undo and redo limits, the slideshow, the options of
// opening pictures, automatic picture copies, the news centre and the length of the recent-files
// list. It works on a copy of the program-wide settings and of the loader's options and copies
// both back on OK; Cancel leaves them untouched.
#pragma once
#include "DialogSkinForm.h"
#include "LoaderSettings.h"
#include "MainFormSettings.h"

#include <cstdint>
#include <memory>

class GcButton;
class GcNumEdit;
class TCheckBox;
class TEdit;
class TFloatEdit;
class TGroupBox;
class TImage;
class TLabel;
class TPageControl;
class TTabSheet;
class TTrackBar;
class TUpDown;

class TPrefsDialog : public DialogSkinForm
{
  public:
    // The save question's message id whose remembered answer is the picture-copies box.
    static constexpr int kSaveQuestionId = 1;
    static constexpr int kAnswerOverwrite = 3;
    static constexpr int kAnswerCopy = 4;

    // loading: the loader's options edited beside the settings; may be null.
    TPrefsDialog(TComponent* owner, LoaderSettings* loading);
    ~TPrefsDialog() override;
    AnsiString ClassName() const override { return "TPrefsDialog"; }

    // The working copy as the controls show it.
    const MainFormSettings& GetWorkingCopy() const { return m_copy; }

    // A swatch's level for a gamma: 255 x (127 / 255) ^ (1 / gamma), cut to an integer.
    static int SwatchLevel(double gamma);
    // Draws the test pattern into a 32-bit bitmap of width x height pixels (rows of width words).
    static void DrawTestPattern(uint32_t* pixels, int width, int height);
    // Fills the four swatches over the pattern for the gammas, or mid grey with gamma off.
    static void DrawSwatches(uint32_t* pixels, int width, int height, bool on, double red, double green,
                             double blue);
    // A slider's position for a gamma: the value x 100, cut (a value typed as 2.29 gives 229).
    static int SliderPosition(double gamma);

    void UndoActiveBoxClick(TObject* sender);
    void UndoMBBoxClick(TObject* sender);
    void UndoStepsBoxClick(TObject* sender);
    void RedoActiveBoxClick(TObject* sender);
    void GammaEnabledClick(TObject* sender);
    void GammaRedBarChange(TObject* sender);
    void GammaGreenBarChange(TObject* sender);
    void GammaBlueBarChange(TObject* sender);
    void GammaRedEditChange(TObject* sender);
    void GammaGreenEditChange(TObject* sender);
    void GammaBlueEditChange(TObject* sender);
    void IntervalBarChange(TObject* sender);
    void IntervalEditChange(GcNumEdit* sender);
    void OnJpxBoxClick(TObject* sender);
    // Reads the controls into the copy, stores the save question's answer when its box changed
    // and copies everything back.
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);

    TPageControl* PageControl = nullptr;
    TTabSheet* GammaSheet = nullptr;
    TTabSheet* UndoSheet = nullptr;
    TTabSheet* MiscSheet = nullptr;
    TTabSheet* OtherSheet = nullptr;
    TCheckBox* GammaEnabled = nullptr;
    TTrackBar* GammaRedBar = nullptr;
    TTrackBar* GammaGreenBar = nullptr;
    TTrackBar* GammaBlueBar = nullptr;
    TFloatEdit* GammaRedEdit = nullptr;
    TFloatEdit* GammaGreenEdit = nullptr;
    TFloatEdit* GammaBlueEdit = nullptr;
    TImage* GammaImage = nullptr;
    TGroupBox* UndoBox = nullptr;
    TCheckBox* UndoActiveBox = nullptr;
    TCheckBox* RedoActiveBox = nullptr;
    TCheckBox* UndoStepsBox = nullptr;
    TCheckBox* UndoMBBox = nullptr;
    std::unique_ptr<GcNumEdit> StepsEdit;
    std::unique_ptr<GcNumEdit> MBEdit;
    TGroupBox* Diaschau = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TTrackBar* IntervalBar = nullptr;
    std::unique_ptr<GcNumEdit> IntervalEdit;
    TCheckBox* LoopBox = nullptr;
    TCheckBox* ShrinkBox = nullptr;
    TCheckBox* StretchBox = nullptr;
    TGroupBox* OtherBox = nullptr;
    TCheckBox* ExifReadBox = nullptr;
    TCheckBox* AutoSizeBox = nullptr;
    TCheckBox* JpxBox = nullptr;
    TCheckBox* JpxDescriptionBox = nullptr;
    TCheckBox* SaveAsCopyBox = nullptr;
    TCheckBox* NewsCenterBox = nullptr;
    TLabel* LabelRecentFilesNumber = nullptr;
    TEdit* RecentFilesEdit = nullptr;
    TUpDown* UpDownRecentFilesNumber = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void RefreshControls();
    void RepaintSwatches();
    void GammaBarChanged(TTrackBar* bar, TFloatEdit* edit, double& gamma);
    void GammaEditChanged(TFloatEdit* edit, TTrackBar* bar, double& gamma);

    LoaderSettings* m_loading;
    MainFormSettings m_copy;
    LoaderSettings m_loadingCopy;
    // The copies box as shown when the dialog opened: its answer is stored only when it changed.
    bool m_copyBoxAtOpen = false;
    bool m_refreshing = false;
};
