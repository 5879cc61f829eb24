// The fast-preview window: a large, resizable live preview of the effect being edited, with the
// effect's own panel beside it and OK and Cancel under that. The effect parameter panel opens it
// on a working copy of the layer's effect and closes it again (OK takes the copy's parameters).
#pragma once
#include "ResizeSkinForm.h"

#include <functional>
#include <memory>

class Effect;
class EffectProvider;
class TButton;
class TEffectParameterDlg;
class TPreviewBoxEx3;
namespace BV
{
class Layer;
}

class TPreviewBoxDlg : public ResizeSkinForm
{
  public:
    static constexpr int kMinWidth = 700;
    static constexpr int kMinHeight = 500;

    // Owns the working copy of the effect from here on. Raises an error when the preview cannot
    // be made; the copy is freed then too.
    TPreviewBoxDlg(TComponent* owner, TEffectParameterDlg* panel, Effect* workingCopy, BV::Layer* layer);
    // Takes the working copy's panel out of the window before the copy, which deletes it, goes.
    ~TPreviewBoxDlg() override;
    AnsiString ClassName() const override { return "TPreviewBoxDlg"; }

    // Renders the preview anew (a parameter of the working copy changed).
    void RequestPreview();

    Effect* GetWorkingCopy() const { return m_workingCopy.get(); }
    TPreviewBoxEx3* GetPreviewBox() const { return m_previewBox; }
    TButton* GetOkButton() const { return m_okButton; }
    TButton* GetCancelButton() const { return m_cancelButton; }
    // The working copy's parameter panel shown in the window; none for an effect without one.
    TForm* GetEffectPanel() const { return m_effectPanel; }

    // How the window asks to be closed: the parameter panel's ClosePreview unless replaced. It
    // runs from the message loop, never inside a handler of this window, since it frees the window.
    std::function<void(bool take)> OnClosePreview;

    GcSizeConstraints GetMinimumSize() override;
    // Esc is Cancel.
    bool HandleShortCut(uint16_t shortCut) override;
    // The close box is Cancel: the window itself never closes.
    bool QueryClose() override;

  private:
    void FormResize();
    void OkClick();
    // Asks for ClosePreview once the current message has been handled.
    void PostClose(bool take);
    void TakeOutEffectPanel();

    TEffectParameterDlg* m_panel;
    std::unique_ptr<Effect> m_workingCopy;
    BV::Layer* m_layer;
    std::unique_ptr<EffectProvider> m_provider;
    TPreviewBoxEx3* m_previewBox = nullptr;
    TForm* m_effectPanel = nullptr;
    TButton* m_okButton = nullptr;
    TButton* m_cancelButton = nullptr;
};
