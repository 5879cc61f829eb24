// The parameters of one action of a batch job: the size fields of scale and page size, the angle
// of a rotation, or an effect's mix operation, transparency and up to eight of its parameters.
// The dialog edits the record it is given; OK writes the controls back into it, Cancel leaves it.
#pragma once
#include "DialogSkinForm.h"

#include <cstdint>
#include <memory>

class BatchAction;
class CtColorChooser;
class GcButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioButton;
class TShape;
class TTrackBar;

class TBatchParamsDialog : public DialogSkinForm
{
  public:
    static constexpr int kRows = 8;

    explicit TBatchParamsDialog(TComponent* owner);
    ~TBatchParamsDialog() override;
    AnsiString ClassName() const override { return "TBatchParamsDialog"; }

    void SetAction(BatchAction* action) { m_action = action; }

    void FormShow(TObject* sender);
    void FormClose(TObject* sender);
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void SPixelRadioClick(TObject* sender);
    void SPercRadioClick(TObject* sender);
    void PPixelRadioClick(TObject* sender);
    void PPercRadioClick(TObject* sender);
    void SSizeUBoxClick(TObject* sender);
    void SSizeDBoxClick(TObject* sender);
    void PPaperColorClick(GcButton* button);

    // The size fields of one box (scale or page size).
    struct SizeFields
    {
        TEdit* widthPixels = nullptr;
        TEdit* heightPixels = nullptr;
        TEdit* widthPercent = nullptr;
        TEdit* heightPercent = nullptr;
        TRadioButton* pixelRadio = nullptr;
        TRadioButton* percentRadio = nullptr;
        TCheckBox* keepAspect = nullptr;
    };
    // One parameter row of the effect box.
    struct Row
    {
        TLabel* label = nullptr;
        TTrackBar* bar = nullptr;
        TIntEdit* edit = nullptr;
        TCheckBox* box = nullptr;
        TEdit* text = nullptr;
    };

    TGroupBox* RotateBox = nullptr;
    TTrackBar* RotBar = nullptr;
    TIntEdit* RotEdit = nullptr;
    TGroupBox* ScaleBox = nullptr;
    SizeFields Scale;
    TComboBox* SInterpBox = nullptr;
    TCheckBox* SSizeUBox = nullptr;
    TCheckBox* SSizeDBox = nullptr;
    TGroupBox* PageBox = nullptr;
    SizeFields Page;
    TComboBox* PPlacemBox = nullptr;
    std::unique_ptr<CtColorChooser> PPaperColor;
    TGroupBox* FxBox = nullptr;
    TComboBox* FModeBox = nullptr;
    TTrackBar* FTransBar = nullptr;
    TIntEdit* FTransEdit = nullptr;
    Row Rows[kRows];
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

    // Red in the low byte, as the record keeps it.
    uint32_t GetPaperColor() const { return m_paperColor; }
    void SetPaperColor(uint32_t color);

  private:
    void ShowEffectParams();
    void StoreEffectParams();
    void ShowSizeFields(const SizeFields& fields);
    void StoreSizeFields(const SizeFields& fields);
    void SelectUnit(const SizeFields& fields, bool pixels);
    void BuildSizeFields(TGroupBox* box, SizeFields& fields);
    void Pair(TTrackBar* bar, TIntEdit* edit);

    BatchAction* m_action = nullptr;
    uint32_t m_paperColor = 0xFFFFFF;
};
