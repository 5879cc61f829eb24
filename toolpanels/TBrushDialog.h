// The brush editor: every parameter of the current tool's brush on five pages (shape, colour,
// dots, orbits, templates), changed in the brush as the user edits. The templates page lists the
// library's brushes: a click gives the current tool a copy of one, Save adds the shown brush to
// the library under a new name and writes the brush file, Delete takes a saved brush out again.
// The shape button opens the tip chooser. A tool without a brush leaves only a line saying so.
//
// The core makes the editor once, after the main window, and shows it the current tool's brush
// whenever the tool or its brush changes; the main window docks it in its "Brush" panel.
#pragma once
#include "BrushDialog.h"
#include "GString.h"
#include "TForm.h"

#include <memory>
#include <string>
#include <vector>

class Brush;
class BrushSrv;
class GcButton;
class TBitmapChooser;
class TCheckBox;
class TEdit;
class TIntEdit;
class TLabel;
class TListBox;
class TPageControl;
class TSpeedButton;
class TTabSheet;
class TTrackBar;
class TUpDown;

class TBrushDialog : public TForm, public BrushDialog
{
  public:
    static constexpr int kWidth = 199;
    static constexpr int kHeight = 233;

    // On the library (not owned, outliving the editor); the chooser reads the tip file below the
    // program folder unless another is named.
    TBrushDialog(TComponent* owner, BrushSrv* library, const std::string& tipFile = std::string());
    ~TBrushDialog() override;
    AnsiString ClassName() const override { return "TBrushDialog"; }

    // ---- BrushDialog
    // None hides the pages and shows the note; a brush other than the one shown is kept (not
    // owned), the template choice is cleared and every control loaded from it.
    void SetBrush(LayerBrush* brush) override;

    Brush* GetShownBrush() const { return m_brush; }
    // Every control from the shown brush, which is not written meanwhile: the colour speeds only
    // with "Linear deviation", the orbit fields only with orbits on; an orbit count of 0 becomes 1.
    void LoadControls();
    // The shown brush's working tip on the shape button.
    void RefreshPreview();
    // The library's brush names in library order.
    void FillTemplates();

    // Handlers.
    void TemplatesListBoxClick(TObject* sender);
    void SaveButtonClick(GcButton* button);
    void DeleteButtonClick(GcButton* button);
    void BrushShapeClick(TObject* sender);

    TBitmapChooser* GetChooser() const { return m_chooser.get(); }

    TPageControl* PageControl1 = nullptr;
    TTabSheet* ShapeSheet = nullptr;
    TTabSheet* ColorSheet = nullptr;
    TTabSheet* DotsSheet = nullptr;
    TTabSheet* OrbitsSheet = nullptr;
    TTabSheet* TemplatesSheet = nullptr;
    TLabel* NoOptions = nullptr;

    TSpeedButton* BrushShape = nullptr;
    TEdit* BrushSize = nullptr;
    TUpDown* BrushSizeA = nullptr;
    TEdit* BrushRotate = nullptr;
    TUpDown* BrushRotateA = nullptr;
    TIntEdit* BrushFlat = nullptr;
    TUpDown* BrushFlatA = nullptr;
    TEdit* BrushSoft = nullptr;
    TUpDown* BrushSoftA = nullptr;
    TEdit* BrushStep = nullptr;
    TUpDown* BrushStepA = nullptr;
    TEdit* BrushPressure = nullptr;
    TUpDown* BrushPressureA = nullptr;
    TEdit* BrushSpray = nullptr;
    TUpDown* BrushSprayA = nullptr;

    TEdit* BrushChange = nullptr;
    TUpDown* BrushChangeA = nullptr;
    TEdit* BrushHold = nullptr;
    TUpDown* BrushHoldA = nullptr;
    TEdit* BrushSmear = nullptr;
    TUpDown* BrushSmearA = nullptr;
    TEdit* BrushFader = nullptr;
    TUpDown* BrushFaderA = nullptr;

    TEdit* BrushDots = nullptr;
    TUpDown* BrushDotsA = nullptr;
    TEdit* BrushDotRadius = nullptr;
    TUpDown* BrushDotRadiusA = nullptr;
    TCheckBox* BrushDotLinear = nullptr;
    TTrackBar* BrushDotHueMax = nullptr;
    TLabel* BrushDotHueMaxValue = nullptr;
    TEdit* BrushDotHue = nullptr;
    TUpDown* BrushDotHueA = nullptr;
    TTrackBar* BrushDotSatMax = nullptr;
    TLabel* BrushDotSatMaxValue = nullptr;
    TEdit* BrushDotSat = nullptr;
    TUpDown* BrushDotSatA = nullptr;
    TTrackBar* BrushDotBrightMax = nullptr;
    TLabel* BrushDotBrightMaxValue = nullptr;
    TEdit* BrushDotBright = nullptr;
    TUpDown* BrushDotBrightA = nullptr;

    TCheckBox* OrbitsActivate = nullptr;
    TEdit* BrushOrbitNum = nullptr;
    TUpDown* BrushOrbitNumA = nullptr;
    TEdit* BrushOrbitRadius = nullptr;
    TUpDown* BrushOrbitRadiusA = nullptr;
    TEdit* BrushOrbitRotSpeed = nullptr;
    TUpDown* BrushOrbitRotSpeedA = nullptr;
    TEdit* BrushOrbitGrowAm = nullptr;
    TUpDown* BrushOrbitGrowAmA = nullptr;
    TEdit* BrushOrbitSpeedGrow = nullptr;
    TUpDown* BrushOrbitSpeedGrowA = nullptr;
    TCheckBox* OrbitsMiddle = nullptr;

    TListBox* TemplatesListBox = nullptr;
    std::unique_ptr<GcButton> SaveButton;
    std::unique_ptr<GcButton> DeleteButton;

  private:
    // A numeric field: its edit and arrows, its range and the brush value it shows.
    struct Field
    {
        TEdit* edit;
        TUpDown* arrows;
        int minimum, maximum;
        int (Brush::*get)() const;
        void (Brush::*set)(int);
        bool preview;
    };
    // A track bar with the number beside it.
    struct Slider
    {
        TTrackBar* bar;
        TLabel* value;
        int (Brush::*get)() const;
        void (Brush::*set)(int);
    };

    void BuildShapePage();
    void BuildColorPage();
    void BuildDotsPage();
    void BuildOrbitsPage();
    void BuildTemplatesPage();
    // A numeric field at the row's top, its label from the string id (a colon added on request).
    Field& AddField(TTabSheet* page, int top, int captionId, bool colon, int minimum, int maximum,
                    int formDefault, int (Brush::*get)() const, void (Brush::*set)(int), bool preview,
                    TEdit*& edit, TUpDown*& arrows, int labelLeft = 4);
    TLabel* AddLabel(TTabSheet* page, int left, int top, int width, const std::string& text);
    TCheckBox* AddCheckBox(TTabSheet* page, int top, int captionId);
    void FieldChange(size_t index);
    void ArrowsClick(size_t index);
    void FlatChange(TObject* sender);
    void FlatArrowsClick();
    void SliderChange(size_t index);
    void EnableFields();
    // Writes the library and warns when that failed; the library keeps what it has.
    void SaveLibrary();
    // The name the user gives, asked until it is free; empty when cancelled.
    GString AskFreeName();

    BrushSrv* m_library;
    // The current tool's brush, or the copy just given to it; not owned.
    Brush* m_brush = nullptr;
    // Set while the controls are being loaded: their changes are not the user's.
    bool m_loading = false;
    std::vector<Field> m_fields;
    std::vector<Slider> m_sliders;
    std::unique_ptr<TBitmapChooser> m_chooser;
};
