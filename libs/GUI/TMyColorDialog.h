// The program's modal colour dialog: one colour shown on four interchangeable pages (six bars,
// wheel, rectangle, ring and square), as six numeric fields and as a swatch with its HTML code,
// with 48 custom swatches that live for the whole run and trade colours by drag and drop.
// Callers set CurrentColor, run the dialog modally and read CurrentColor back after OK (1).
#pragma once
#include "ColorConv.h"
#include "DialogSkinForm.h"

#include <array>
#include <cstdint>
#include <memory>

class GcButton;
class TColorCombinationPanel;
class TColorRectPanel;
class TColorWheelPanel;
class TCustomImageList;
class TGroupBox;
class THSBRGBPanel;
class TIntEdit;
class TLabel;
class TPageControl;
class TShape;
class TTabSheet;

// The custom swatch colours (red in the low byte), kept between dialogs until the program ends.
extern std::array<uint32_t, 48> CustomColors;
// The page shown when the last dialog closed, 0..3.
extern int LastPage;
// Fills CustomColors with the built-in palette: six rows of hues 0, 60 … 300, each from black up
// to the full colour and on towards white.
void BuildColorSwatchPalette();

class TMyColorDialog : public DialogSkinForm
{
  public:
    explicit TMyColorDialog(TComponent* owner);
    ~TMyColorDialog() override;
    AnsiString ClassName() const override { return "TMyColorDialog"; }

    // The colour being edited, red in the low byte.
    uint32_t CurrentColor = 0xAA33FF;
    HSBFloat CurrentHSB{0.0f, 0.0f, 0.0f};

    // The form's parts, owned by the form unless said otherwise.
    // Over the six fields, then the units behind the hue, saturation and brightness fields.
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TShape* Color1 = nullptr;
    TLabel* HTMLLabel = nullptr;
    TPageControl* ColorPageControl = nullptr;
    TTabSheet* Sheet1 = nullptr;
    TTabSheet* Sheet2 = nullptr;
    TTabSheet* Sheet3 = nullptr;
    TTabSheet* Sheet4 = nullptr;
    TCustomImageList* SheetIcons = nullptr;
    TGroupBox* ColorBox = nullptr;
    TIntEdit* RedEdit = nullptr;
    TIntEdit* GreenEdit = nullptr;
    TIntEdit* BlueEdit = nullptr;
    TIntEdit* HueEdit = nullptr;
    TIntEdit* SatEdit = nullptr;
    TIntEdit* BrightEdit = nullptr;
    THSBRGBPanel* HSBRGBPanel = nullptr;
    TColorWheelPanel* WheelPanel = nullptr;
    TColorRectPanel* RectPanel = nullptr;
    TColorCombinationPanel* CombinationPanel = nullptr;
    // Freed by the destructor.
    std::array<TShape*, 48> Swatches{};
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);
    void MakeIcons();
    void FormShow();
    void FormClose();
    void Sheet1Show();
    void Sheet2Show();
    void Sheet3Show();
    void Sheet4Show();
    void HSBRGBPanelChange();
    void WheelPanelChange();
    void RectPanelChange();
    void CombinationPanelChange();
    void RedEditChange();
    void GreenEditChange();
    void BlueEditChange();
    void HueEditChange();
    void SatEditChange();
    void BrightEditChange();
    void PanelChanged();
    void ByteFieldChanged(TIntEdit* edit, int shift);
    void HsbFieldChanged(TIntEdit* edit);
    void SetAllPanels();
    void TakeColor(uint32_t color);
    void Color1DragOver(TObject* source, bool& accept);
    void Color1DragDrop(TObject* source);
    void SwatchDragDrop(TShape* swatch, TObject* source);
    void UpdateSwatches();
    void UpdateCurrentColor();
    void UpdateEdits();
};
