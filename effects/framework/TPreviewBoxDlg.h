// The fast-preview window: a large, resizable live preview of the effect being edited, with the
// effect's own panel beside it and OK and Cancel under that. The effect parameter panel opens it
// on a working copy of the layer's effect and closes it again (OK takes the copy's parameters).
#pragma once
#include "ResizeSkinForm.h"

class Effect;
class TEffectParameterDlg;
namespace BV
{
class Layer;
}

class TPreviewBoxDlg : public ResizeSkinForm
{
  public:
    // Owns the working copy of the effect from here on. Raises an error when the preview cannot
    // be made; the copy is freed then too.
    TPreviewBoxDlg(TComponent* owner, TEffectParameterDlg* panel, Effect* workingCopy, BV::Layer* layer);
    ~TPreviewBoxDlg() override;
    AnsiString ClassName() const override { return "TPreviewBoxDlg"; }

    // Renders the preview anew (a parameter of the working copy changed).
    void RequestPreview();

    Effect* GetWorkingCopy() const { return m_workingCopy; }

  private:
    TEffectParameterDlg* m_panel;
    Effect* m_workingCopy;
    BV::Layer* m_layer;
};
