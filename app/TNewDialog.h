// The new-picture dialog: a standard size or width and height typed in, the paper colour and the
// two resolutions. The values of the last OK are shown again by the next dialog of the run.
#pragma once
#include "DialogSkinForm.h"

#include <cstdint>
#include <memory>

class CtColorChooser;
class GcButton;
class GcNumEdit;
class TComboBox;
class TGroupBox;
class TLabel;

class TNewDialog : public DialogSkinForm
{
  public:
    // What the next dialog shows; only OK stores it. Not kept beyond the run.
    struct Remembered
    {
        int standardIndex = 5;
        int width = 800;
        int height = 600;
        int dpiX = 72;
        int dpiY = 72;
        uint32_t paperColor = 0xFFFFFF; // 0x00RRGGBB, as chosen: never through the gamma curves
    };
    static Remembered& RememberedValues();

    struct StandardSize
    {
        const char* text;
        int width;
        int height;
    };
    static constexpr int kStandardSizeCount = 9;
    static const StandardSize kStandardSizes[kStandardSizeCount];

    explicit TNewDialog(TComponent* owner);
    ~TNewDialog() override;
    AnsiString ClassName() const override { return "TNewDialog"; }

    int GetNewWidth() const;
    int GetNewHeight() const;
    int GetDpiX() const;
    int GetDpiY() const;
    // The colour as chosen, 0x00RRGGBB; the swatch alone shows it through the monitor gamma.
    uint32_t GetPaperColor() const { return m_paperColor; }

    // The width and height edits take the selected standard size.
    void StandardBoxChange(TObject* sender);
    // With OK, stores the shown values for the next dialog.
    void FormClose(TObject* sender);

    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label7 = nullptr;
    TComboBox* StandardBox = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label1 = nullptr;
    TGroupBox* ResBox = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    std::unique_ptr<GcNumEdit> WidthEdit;
    std::unique_ptr<GcNumEdit> HeightEdit;
    std::unique_ptr<GcNumEdit> DpiXEdit;
    std::unique_ptr<GcNumEdit> DpiYEdit;
    std::unique_ptr<CtColorChooser> ColorChooser;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void ChooseColor(GcButton* button);
    // The chooser's swatch: the paper colour through the monitor gamma curves.
    void ShowPaperColor();

    uint32_t m_paperColor = 0xFFFFFF;
};
