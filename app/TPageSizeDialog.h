// The page-size dialog: a new canvas size, typed, kept in the picture's ratio or taken from a
// standard aspect ratio that keeps the whole picture or cuts the overhanging edges, where the old
// picture goes and the paper colour of the new area. It only computes the numbers.
#pragma once
#include "DialogSkinForm.h"

#include <cstdint>
#include <memory>

class CtColorChooser;
class GcButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;

class TPageSizeDialog : public DialogSkinForm
{
  public:
    // Kept for the run only; OK stores them.
    struct Remembered
    {
        bool keepRatio = true;
        int placement = 4;
        uint32_t paperColor = 0xFFFFFF; // 0x00RRGGBB
        int aspectIndex = -1;
        bool cutEdges = false;
    };
    static Remembered& RememberedValues();

    struct Aspect
    {
        int a;
        int b;
    };
    static constexpr int kAspectCount = 9;
    static const Aspect kAspects[kAspectCount];
    // The canvas of the aspect entry for a picture: with cut the largest inside the picture,
    // else the smallest holding it; each side at least 1 and at most the size limit.
    static void AspectSize(int initialWidth, int initialHeight, int aspectIndex, bool cut, int& width,
                           int& height);

    explicit TPageSizeDialog(TComponent* owner);
    ~TPageSizeDialog() override;
    AnsiString ClassName() const override { return "TPageSizeDialog"; }

    void SetInitialSize(int width, int height);
    int GetNewWidth() const { return m_width; }
    int GetNewHeight() const { return m_height; }
    uint32_t GetPaperColorValue() const { return m_paperColor; }

    void WidthEditChange(TObject* sender);
    void HeightEditChange(TObject* sender);
    void SizeRelationClick(TObject* sender);
    void AspectListChange(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender);

    static constexpr int kMaxSize = 32000;

    TGroupBox* GroupBox1 = nullptr;
    TLabel* SizeLabel = nullptr;
    TComboBox* PositionBox = nullptr;
    TEdit* WidthEdit = nullptr;
    TEdit* HeightEdit = nullptr;
    TCheckBox* SizeRelation = nullptr;
    std::unique_ptr<CtColorChooser> PaperColor;
    TGroupBox* GroupBox2 = nullptr;
    TComboBox* AspectList = nullptr;
    TRadioButton* RadioKeep = nullptr;
    TRadioButton* RadioCrop = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void PaperColorClick(GcButton* button);
    void ShowPaperColor();
    void ShowSize();
    void DropAspect();

    int m_width = 0;
    int m_height = 0;
    int m_initialWidth = 0;
    int m_initialHeight = 0;
    uint32_t m_paperColor = 0xFFFFFF;
};
