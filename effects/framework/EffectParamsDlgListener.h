// What the effect parameter panel needs of the main window: word of a parameter change for the
// picture windows' quick preview, the two ends of an effect session, the paint mode, and the
// windows the fast preview works with. The main window's effect commands implement it; the panel
// lives below the main window and knows it only through this.
#pragma once

class SkinForm;
class ToolView;

class EffectParamsDlgListener
{
  public:
    EffectParamsDlgListener() = default;
    EffectParamsDlgListener(const EffectParamsDlgListener&) = delete;
    EffectParamsDlgListener& operator=(const EffectParamsDlgListener&) = delete;
    virtual ~EffectParamsDlgListener() = default;

    // A parameter of the bound effect changed and its effect session has been told (the undo
    // step follows from there): the active picture window may show the change at once.
    virtual void EffectParamsChanged() = 0;
    // Apply and Cancel of the panel: end the effect session applying or dropping it.
    virtual void FinishEffectApply() = 0;
    virtual void FinishEffectClose() = 0;
    // The Paint button: the paint-brush tool, then the layer's effect paint mode (undoable).
    virtual void SetEffectPaintMode(int mode) = 0;
    // The main window: owner of the fast-preview window, disabled while that is open.
    virtual SkinForm* GetMainWindow() = 0;
    // The active picture window, or none.
    virtual ToolView* GetActiveView() = 0;
};
