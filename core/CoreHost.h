// What the editing core asks of the program around it: the active picture, the main window's tool
// button, tool-parameter bar, brush display, session-state refresh and window state, the console, the
// question whether to apply an effect before its session ends and the setting that keeps the paint layer, and
// message boxes. The layers above fill in the hooks at start-up; a hook left empty gives the answer of a
// program without that part (no active picture, nothing shown, the question cancelled, the paint layer not
// kept).
#pragma once
#include "BrushDialog.h"
#include "GString.h"
#include "ToolModeId.h"
#include "WarpForm.h"

#include <functional>
#include <memory>

class ModalSession;
namespace BV
{
class Picture;
}

struct CoreHost
{
    // Answers of askApplyEffect.
    enum : int
    {
        ApplyEffect = 0,
        DoNotApplyEffect = 1,
        KeepEffectSession = 2
    };

    // The picture of the active picture window; none while no picture window is open.
    std::function<BV::Picture*()> activePicture;
    // The tool has become current: its tool-bar button is pressed and its parameters shown.
    std::function<void(ToolModeId tool)> toolSelected;
    // A tool's brush was replaced: the active picture window is drawn anew with its overlays (the
    // core itself shows the new brush in the brush editor).
    std::function<void()> refreshBrushDialog;
    // The brush editor, made once after the main window; the core keeps it until exit.
    std::function<std::unique_ptr<BrushDialog>()> createBrushDialog;
    // The two confirmation buttons of the tool-parameter bar, shown with these captions for the
    // session that ends with them, or hidden when that session ends.
    std::function<void(ModalSession* session, const GString& confirmCaption, const GString& cancelCaption)>
        showOkCancel;
    std::function<void(ModalSession* session)> hideOkCancel;
    // The session stack changed: the main window re-reads which commands and controls it offers.
    std::function<void()> refreshSessionState;
    // The main window's skin window state (0 normal, 1 maximised, 2 minimised) and full screen.
    std::function<unsigned char()> getWindowState;
    std::function<void(unsigned char state)> setWindowState;
    std::function<void(bool fullScreen)> setFullScreen;
    // A line for the log console.
    std::function<void(const GString& text)> consoleLine;
    // Asks whether to apply the effect before its session ends. painted: the effect was painted
    // on through a mask; offerKeepPaintLayer: the paint layer may be kept for the next effect.
    // One of the answers above.
    std::function<int(const GString& effectName, bool painted, bool offerKeepPaintLayer)> askApplyEffect;
    // Whether the paint layer goes over to the next effect when the user switches effects (the
    // setting the question above also changes).
    std::function<bool()> keepPaintLayerAtEffectSwitch;
    // A new warp dialog without owner, for the task assistant's warp page; and the docking of such
    // a form into the main window in place of the picture area (true) or out of it again (false).
    std::function<std::unique_ptr<WarpForm>()> createWarpForm;
    std::function<void(WarpForm* form, bool dock)> dockWarpForm;
    // The picture windows show the whole picture (after a page changed its size).
    std::function<void()> showWholePicture;

    // The hooks with their defaults.
    BV::Picture* GetActivePicture() const { return activePicture ? activePicture() : nullptr; }
    void ToolSelected(ToolModeId tool) const
    {
        if (toolSelected)
            toolSelected(tool);
    }
    void RefreshBrushDialog() const
    {
        if (refreshBrushDialog)
            refreshBrushDialog();
    }
    void ShowOkCancel(ModalSession* session, const GString& confirmCaption,
                      const GString& cancelCaption) const
    {
        if (showOkCancel)
            showOkCancel(session, confirmCaption, cancelCaption);
    }
    void HideOkCancel(ModalSession* session) const
    {
        if (hideOkCancel)
            hideOkCancel(session);
    }
    void RefreshSessionState() const
    {
        if (refreshSessionState)
            refreshSessionState();
    }
    // Normal without a main window.
    unsigned char GetWindowState() const { return getWindowState ? getWindowState() : 0; }
    void SetWindowState(unsigned char state) const
    {
        if (setWindowState)
            setWindowState(state);
    }
    void SetFullScreen(bool fullScreen) const
    {
        if (setFullScreen)
            setFullScreen(fullScreen);
    }
    void ConsoleLine(const GString& text) const
    {
        if (consoleLine)
            consoleLine(text);
    }
    // The session stays when nobody can be asked.
    int AskApplyEffect(const GString& effectName, bool painted, bool offerKeepPaintLayer) const
    {
        return askApplyEffect ? askApplyEffect(effectName, painted, offerKeepPaintLayer) : KeepEffectSession;
    }
    bool KeepPaintLayerAtEffectSwitch() const
    {
        return keepPaintLayerAtEffectSwitch && keepPaintLayerAtEffectSwitch();
    }
    // None without a program around the core.
    std::unique_ptr<BrushDialog> CreateBrushDialog() const
    {
        return createBrushDialog ? createBrushDialog() : std::unique_ptr<BrushDialog>();
    }
    // None without a program around the core.
    std::unique_ptr<WarpForm> CreateWarpForm() const
    {
        return createWarpForm ? createWarpForm() : std::unique_ptr<WarpForm>();
    }
    void DockWarpForm(WarpForm* form, bool dock) const
    {
        if (dockWarpForm)
            dockWarpForm(form, dock);
    }
    void ShowWholePicture() const
    {
        if (showWholePicture)
            showWholePicture();
    }
};

// The program's one host of the editing core; empty until the start-up fills it in.
extern CoreHost g_coreHost;
