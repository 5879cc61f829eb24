// The option panel of the rectangle and the ellipse selection tools: the combine buttons, a style
// (drag freely, a fixed size, whole rows or whole columns; the ellipse has only the first two), the
// fixed width and height, and the edge blur. The style decides which size fields can be edited.
#pragma once
#include "SelFormPanel.h"
#include "SelToolModeDlg.h"
#include "ToolParamsDlg.h"

#include <memory>

class ToolMode;

class SelFormToolModeDlg : public ToolParamsDlg, public SelToolModeDlg, public SelFormPanel
{
  public:
    // The shapes, as indexes of the kept settings.
    enum : int
    {
        ShapeRectangle = 0,
        ShapeEllipse = 1
    };
    // The styles, as indexes of the style list.
    enum : int
    {
        StyleNormal = 0,
        StyleFixedSize = 1,
        StyleLines = 2,
        StyleColumns = 3
    };

    // What the panel keeps of one shape.
    struct ShapeSettings
    {
        unsigned char combineMode = 0;
        int style = 0;
        int width = 80;
        int height = 80;
        int edgeBlur = 0;
    };

    // The panel of the tool (not owned; may be none) drawing the shape.
    explicit SelFormToolModeDlg(int shape, ToolMode* tool = nullptr);
    ~SelFormToolModeDlg() override;

    ToolParamsDlg* GetDialog() override { return this; }
    int GetCombineMode() const override { return SelToolModeDlg::GetCombineMode(); }
    // 0 "Normal", 1 "Fixed size", 2 "Line(s)", 3 "Column(s)"; 0 for anything else.
    int GetStyle() override;
    int GetFixedWidth() const override;
    int GetFixedHeight() const override;
    int GetEdgeBlur() const override;
    // The style rule: which of width and height can be edited; then the bar is laid out again.
    void UpdateSizeFields();
    // The state reaches every control; once enabled, the style rule holds again.
    void EnabledChanged() override;
    // Keeps the controls' values for the shape they show (not on the first call), then shows the
    // settings kept for the given shape.
    void LoadSettings(int shape);

    ToolMode* GetTool() const { return m_tool; }
    int GetShape() const { return m_shape; }
    int GetShownShape() const { return m_shownShape; }
    const ShapeSettings& GetShapeSettings(int shape) const { return m_settings[shape == ShapeEllipse]; }

    // The style list's change handler.
    void OnStyleChanged(GcComboBox* combo);

    GcComboBox* GetStyleCombo() const { return m_styleCombo.get(); }
    GcLabel* GetWidthLabel() const { return m_widthLabel.get(); }
    GcNumEdit* GetWidthEdit() const { return m_widthEdit.get(); }
    GcLabel* GetHeightLabel() const { return m_heightLabel.get(); }
    GcNumEdit* GetHeightEdit() const { return m_heightEdit.get(); }
    GcNumEdit* GetEdgeBlurEdit() const { return m_edgeBlurEdit.get(); }

  private:
    ToolMode* m_tool;
    int m_shape;
    // The shape whose settings the controls show.
    int m_shownShape;
    ShapeSettings m_settings[2];
    bool m_firstLoad = true;
    std::unique_ptr<GcLabel> m_styleLabel;
    std::unique_ptr<GcComboBox> m_styleCombo;
    std::unique_ptr<GcLabel> m_widthLabel;
    std::unique_ptr<GcNumEdit> m_widthEdit;
    std::unique_ptr<GcLabel> m_heightLabel;
    std::unique_ptr<GcNumEdit> m_heightEdit;
    std::unique_ptr<GcLabel> m_edgeBlurLabel;
    std::unique_ptr<GcNumEdit> m_edgeBlurEdit;
};
