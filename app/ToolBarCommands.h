// The main window's six tool bars: their buttons bound to the window's commands, the current
// tool's button and the painting colour.
#pragma once
#include "ToolModeId.h"

class CtColorChooser;
class GcButton;
class GcButtonGroup;
class GcComboBox;
class GcIconPopupButton;
class GcToolBar;
class GcToolPopupButton;
class GcTrackBar;
class TMainForm;

class ToolBarCommands
{
  public:
    // Binds the buttons to the form's command objects and registers the tools' shortcuts with it.
    explicit ToolBarCommands(TMainForm& form);
    ToolBarCommands(const ToolBarCommands&) = delete;
    ToolBarCommands& operator=(const ToolBarCommands&) = delete;

    // Makes the six bars without buttons.
    void CreateToolBars();
    // Makes the buttons of every bar, the tool button group and the tools' shortcuts.
    void CreateToolButtons();
    // Shows the tool's button pressed; any other id releases every tool button.
    void SetToolButtonDown(unsigned char tool);
    // Deletes the six bars with their buttons (the bars have no owner); the form's destructor calls it.
    void DestroyToolBars();
    // Makes the mover (tool 1) the current tool, as its button does.
    void SelectMoverTool();
    // The tool chosen in the selection tools' popup button; 0 before the buttons exist.
    ToolModeId GetSelectedSelectionTool() const;
    // Presses the tool-bar button of the tool.
    void SelectToolButton(unsigned char tool);
    unsigned char GetSelectedToolButton() const { return m_selectedTool; }
    // The tools bar's colour chooser: its colour becomes the paint colour.
    void OnPaintColorChosen(CtColorChooser* chooser);

    GcToolBar* ToolsToolBar = nullptr;
    GcToolBar* StandardToolBar = nullptr;
    GcToolBar* ZoomToolBar = nullptr;
    GcToolBar* PanelsToolBar = nullptr;
    GcToolBar* OneClickToolBar = nullptr;
    GcToolBar* EffectsToolBar = nullptr;

    GcButton* ZoomOutButton = nullptr;
    GcTrackBar* ZoomTrackBar = nullptr;
    GcButton* ZoomInButton = nullptr;
    GcComboBox* ZoomComboBox = nullptr;
    GcButton* Zoom100Button = nullptr;
    GcButton* ZoomFitButton = nullptr;
    GcIconPopupButton* NewButton = nullptr;
    GcIconPopupButton* OpenButton = nullptr;
    GcIconPopupButton* SaveButton = nullptr;
    GcIconPopupButton* PrintButton = nullptr;
    GcIconPopupButton* UndoButton = nullptr;
    GcIconPopupButton* RedoButton = nullptr;
    GcButton* UniBrowserButton = nullptr;
    GcButton* TaskAssistantButton = nullptr;
    GcButton* LayerWinButton = nullptr;
    GcIconPopupButton* OneClickButton = nullptr;
    GcIconPopupButton* FxButton = nullptr;
    GcIconPopupButton* ProjectsButton = nullptr;
    GcIconPopupButton* ServicesButton = nullptr;
    GcButton* MoverButton = nullptr;
    GcButton* ZoomToolButton = nullptr;
    GcToolPopupButton* SelectionButton = nullptr;
    GcButton* MagicWandButton = nullptr;
    GcButton* CropButton = nullptr;
    GcButton* HorizonButton = nullptr;
    GcButton* TextButton = nullptr;
    GcButton* RedEyesButton = nullptr;
    GcToolPopupButton* SmoothButton = nullptr;
    GcToolPopupButton* LightenButton = nullptr;
    GcButton* CloneButton = nullptr;
    GcButton* FloodFillButton = nullptr;
    GcButton* GradientButton = nullptr;
    GcToolPopupButton* PaintButton = nullptr;
    GcButton* PipetteButton = nullptr;
    CtColorChooser* ColorChooser = nullptr;
    GcButtonGroup* ToolButtonGroup = nullptr;

  private:
    void CreateStandardButtons();
    void CreateZoomControls();
    void CreatePanelsButtons();
    void CreateOneClickButton();
    void CreateEffectsButtons();
    void CreateToolsButtons();

    TMainForm& m_form;
    unsigned char m_selectedTool = 0;
};
