// The option panel of a tool that paints with a brush: the brush list (the names of the brush
// library, whose choice gives the tool a copy of that brush), the button that shows or hides the
// main window's "Brush" panel, the drawing style ("Freehand" or "Lines") and the mix group. Each
// paint tool has its own panel, and so its own brush choice, style and mix settings.
//
// The panel follows the brush library: every change the library reports refills the brush list.
#pragma once
#include "BrushSrv.h"
#include "BrushToolMode.h"
#include "PaintFxModeDlg.h"
#include "ToolParamsDlg.h"

#include <functional>
#include <memory>

class GcButton;
class GcComboBox;
class GcLabel;

class PaintToolModeDlg : public ToolParamsDlg, public PaintFxModeDlg, public BrushToolMode::Panel
{
  public:
    // The panel of the tool (not owned), listing the brushes of the library (not owned; none
    // lists no brush). The library must outlive the panel.
    PaintToolModeDlg(ToolMode* tool, BrushSrv* brushes);
    ~PaintToolModeDlg() override;

    // Hands the brush tools the library's brushes and makes their panels on it: the program
    // calls it before the tool service makes the tools, and with none when the library goes.
    static void InstallBrushTools(BrushSrv* brushes);
    // What the brush button runs: the main window's toggle of its "Brush" panel.
    static void SetBrushFormToggle(std::function<void()> toggle);

    // ---- BrushToolMode::Panel
    ToolParamsDlg* GetDialog() override { return this; }
    // Drawing style index 1, "Lines".
    bool IsLineMode() const override;
    int GetMixOp() const override { return PaintFxModeDlg::GetMixOp(); }
    int GetMixTransp() const override { return PaintFxModeDlg::GetMixTransp(); }
    // Selects the item of that name; an edited brush's name with "*" appended selects its item
    // and shows that text. Any other name changes nothing.
    void SelectBrush(const GString& name) override;
    void SyncBrushCombo() override;

    // Clears the brush list and adds every library brush's name in library order.
    void FillBrushCombo();

    // Handlers.
    void OnBrushSelected(GcComboBox* combo);
    void OnBrushDlgClicked(GcButton* button);
    void OnBrushSetChanged(BrushSrv* brushes);

    GcComboBox* GetBrushCombo() const { return m_brushCombo.get(); }
    GcButton* GetBrushDlgButton() const { return BrushDlg.get(); }
    GcComboBox* GetStyleCombo() const { return m_styleCombo.get(); }
    GcComboBox* GetMixOpCombo() const { return m_mixOpCombo.get(); }
    GcNumEdit* GetMixTranspEdit() const { return m_transpEdit.get(); }

  private:
    // The brush list's item of exactly that name; -1 for none.
    int IndexOfBrush(const GString& name) const;

    ToolMode* m_tool;
    BrushSrv* m_brushes;
    // The listener registered with the library, which owns it; taken out again by the destructor.
    BrushSrv::ChangedCallback* m_brushSetListener = nullptr;
    std::unique_ptr<GcComboBox> m_brushCombo;
    std::unique_ptr<GcButton> BrushDlg;
    std::unique_ptr<GcLabel> m_styleLabel;
    std::unique_ptr<GcComboBox> m_styleCombo;
};
