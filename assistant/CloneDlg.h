// Task page 10, "Remove objects": manual cloning with the clone tool, a line drawn with the lasso
// that the smart-erase engine removes, or a rectangle drawn with the rectangle tool that it fills
// from the chosen sides (optionally along a free angle). While the page exists the two selection
// tools hand it what the user draws instead of selecting, and the page shows the line, the
// rectangle and the angle's three guide lines over the picture in those tools.
#pragma once
#include "BrushSelectTutorPageDlg.h"
#include "DrawnAreaReceiver.h"
#include "GPolygon.h"
#include "GRect.h"

#include <array>
#include <memory>

class GcCheckBox;
class GcPanel;
class LineOvOb;
class OverlayObject;
class PolygonOvOb;
class RectOvOb;
class SmartErase;
class TDirectionControl;
class TObject;
class ToolOverlayRegistration;

class CloneDlg : public BrushSelectTutorPageDlg, public DrawnAreaReceiver
{
  public:
    enum Mode : unsigned char
    {
        ModeManual = 0,
        ModeLine = 1,
        ModeObject = 2
    };

    // Raises ExGcDialogTemplateError when the template lacks one of the controls; then no page is
    // registered and the tools keep selecting.
    CloneDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    // Unregisters the page and takes its overlays out of the tools: they select again.
    ~CloneDlg() override;

    int GetPageId() const override { return 10; }
    void BrushSizeChanged(int) override { UpdateMode(); }

    // What the lasso closed, and the rectangle dragged with the rectangle tool.
    void SetLine(const GPolygon& points);
    void SetObjectRect(const GRect& rect);
    void TakeRect(const GRect& rect) override { SetObjectRect(rect); }
    void TakePolygon(const GPolygon& outline) override { SetLine(outline); }

    void UpdateMode();
    void UpdateAngleLines();

    unsigned char GetMode() const { return m_mode; }
    const GRect& GetObjectRect() const { return m_objectRect; }
    const GPolygon& GetLine() const { return m_line; }
    TDirectionControl* GetDirectionControl() const { return m_direction.get(); }
    SmartErase* GetSmartErase() const { return m_smartErase.get(); }
    // Tests and subclasses may put another engine in (the page owns it).
    void SetSmartErase(std::unique_ptr<SmartErase> engine);
    PolygonOvOb* GetLineOverlay() const { return m_lineOverlay.get(); }
    RectOvOb* GetRectOverlay() const { return m_rectOverlay.get(); }
    LineOvOb* GetGuideLine(int index) const;

    GcButton* BtModeManual = nullptr;
    GcButton* BtModeLine = nullptr;
    GcButton* BtModeObject = nullptr;
    GcButton* BtEraseLine = nullptr;
    GcButton* BtEraseObject = nullptr;
    GcPanel* PnParamsObject = nullptr;
    GcButton* BtLeft = nullptr;
    GcButton* BtTop = nullptr;
    GcButton* BtRight = nullptr;
    GcButton* BtBottom = nullptr;
    GcCheckBox* ChAngle = nullptr;
    GcCheckBox* ChBlurObject = nullptr;
    GcCheckBox* ChBlurLine = nullptr;

  private:
    void ModeManualClick(GcButton*) { SetMode(ModeManual); }
    void ModeLineClick(GcButton*) { SetMode(ModeLine); }
    void ModeObjectClick(GcButton*) { SetMode(ModeObject); }
    void SetMode(Mode mode);
    void EraseLineClick(GcButton*);
    void EraseObjectClick(GcButton*);
    void DirectionButtonClick(GcButton*) { UpdateMode(); }
    void BlurChange(GcCheckBox*) { UpdateMode(); }
    void AngleClick(GcCheckBox*);
    void DirectionChange(TObject*);
    void RepaintActiveView();
    void FlushActiveView();

    std::unique_ptr<SmartErase> m_smartErase;
    unsigned char m_mode = ModeManual;
    GRect m_objectRect;
    GPolygon m_line;
    std::unique_ptr<TDirectionControl> m_direction;
    std::unique_ptr<PolygonOvOb> m_lineOverlay;
    std::unique_ptr<RectOvOb> m_rectOverlay;
    std::array<std::unique_ptr<LineOvOb>, 3> m_guideLines;
    // Declared after the overlays: they leave the tools before the overlays go, also when the
    // constructor fails after making them.
    std::unique_ptr<ToolOverlayRegistration> m_registration;
};

// The clone page while one exists; none otherwise.
extern CloneDlg* ActiveCloneDlg;
