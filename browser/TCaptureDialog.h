// The screen capture's settings dialog: what to take (the screen, the active window, its client
// area, with or without the pointer), when (a hot key, once or looped, or a delay in seconds) and
// where to (a new picture, or a numbered file of a format in a folder). Run modally; 1 starts the
// capture, 2 cancels.
#pragma once
#include "CaptureParams.h"
#include "DialogSkinForm.h"

#include <memory>

class GcButton;
class SaveFileDlgFilter;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioButton;
class TUpDown;

class TCaptureDialog : public DialogSkinForm
{
  public:
    // Builds the dialog over owner and shows params in it.
    TCaptureDialog(TComponent* owner, const CaptureParams& params);
    ~TCaptureDialog() override;
    AnsiString ClassName() const override { return "TCaptureDialog"; }

    // The dialog's choices into params; a folder typed or chosen goes in front of its folders.
    void GetParams(CaptureParams& params);

    void ActivateHotkeyClick(TObject* sender);
    void OpenInBVClick(TObject* sender);
    void SaveAsPictureClick(TObject* sender);
    void FormatComboChange(TObject* sender);
    void OptionsButtonClick(GcButton* sender);
    void FolderButtonClick(GcButton* sender);
    void StartButtonClick(GcButton* sender);
    void CancelButtonClick(GcButton* sender);

    TGroupBox* GroupBox1 = nullptr;
    TRadioButton* AreaDesktop = nullptr;
    TRadioButton* AreaWin = nullptr;
    TRadioButton* AreaClient = nullptr;
    TCheckBox* CursorBox = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TRadioButton* ActivateHotkey = nullptr;
    TRadioButton* ActivateTimer = nullptr;
    TComboBox* HotkeyList = nullptr;
    TCheckBox* CbRepeat = nullptr;
    TIntEdit* SecondsEdit = nullptr;
    TUpDown* TimerUD = nullptr;
    TLabel* SecLabel = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TRadioButton* OpenInBV = nullptr;
    TRadioButton* SaveAsFile = nullptr;
    TLabel* Label1 = nullptr;
    TComboBox* TypeCombo = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* DestDirBox = nullptr;
    std::unique_ptr<GcButton> OptionsButton;
    std::unique_ptr<GcButton> FolderButton;
    std::unique_ptr<GcButton> StartButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    // Hot key or timer: the controls of the one enabled, of the other disabled.
    void ShowActivation(bool hotkey);
    GImageFormat ChosenFormat() const;

    std::unique_ptr<SaveFileDlgFilter> m_filter;
};
