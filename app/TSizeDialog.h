// The scale dialog: a new size in pixels or percent, with or without the aspect ratio, the
// interpolation and the two resolutions. It only computes the numbers; the caller scales.
#pragma once
#include "DialogSkinForm.h"

#include <memory>

class GcButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioGroup;
class TUpDown;

class TSizeDialog : public DialogSkinForm
{
  public:
    // Kept for the run only; OK stores them.
    struct Remembered
    {
        bool keepRatio = true;
        int interpolation = 1;
    };
    static Remembered& RememberedValues();

    explicit TSizeDialog(TComponent* owner);
    ~TSizeDialog() override;
    AnsiString ClassName() const override { return "TSizeDialog"; }

    // Before the dialog is shown: the picture's size.
    void SetInitialSize(int width, int height);
    int GetNewWidth() const;
    int GetNewHeight() const;
    // 0 none, 1 linear, 2 cubic.
    int GetInterpolation() const;

    // The other side for a side, keeping the initial ratio, rounded and held within 1..32000.
    static int OtherSide(double side, double initialSide, double initialOther);

    void PixelXChange(TObject* sender);
    void PixelYChange(TObject* sender);
    void ProzXChange(TObject* sender);
    void ProzYChange(TObject* sender);
    void RatioBoxClick(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender);

    int DpiX = 72;
    int DpiY = 72;

    TGroupBox* GroupBox1 = nullptr;
    TEdit* PixelX = nullptr;
    TEdit* PixelY = nullptr;
    TEdit* ProzX = nullptr;
    TEdit* ProzY = nullptr;
    TCheckBox* RatioBox = nullptr;
    TRadioGroup* InterpolationGroup = nullptr;
    TLabel* Label9 = nullptr;
    TGroupBox* ResBox = nullptr;
    TIntEdit* DpiXEdit = nullptr;
    TIntEdit* DpiYEdit = nullptr;
    TUpDown* DpiXEditA = nullptr;
    TUpDown* DpiYEditA = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void ShowValues();
    void HeightFromWidth();
    void WidthFromHeight();
    int Percent(float size, float initial) const;
    void SetField(TEdit* edit, int value);

    float m_initialWidth = 0;
    float m_initialHeight = 0;
    float m_width = 0;
    float m_height = 0;
};
