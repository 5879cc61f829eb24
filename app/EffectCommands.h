// The main window's effect commands: starting effect sessions from the effects menu, its repeat
// item, the tool bars and the effect browser's thumbnails; the filter plug-in items and the
// plug-in folders; and what the effect parameter panel asks of the main window (the quick preview
// of a change, the two ends of a session, the paint mode). The main window owns it and binds its
// menu items and buttons to it.
#pragma once
#include "Effect.h"
#include "EffectParamsDlgListener.h"
#include "ToolModeId.h"

#include <memory>

class EffectQuickPreview;
class SkinForm;
class TMainForm;
class TObject;
class ToolView;

class EffectCommands : public EffectParamsDlgListener
{
  public:
    // The commands work on the form's active picture window.
    explicit EffectCommands(TMainForm& form);
    ~EffectCommands() override;

    // An effect item of the effects menu (its tag is the effect id): the effect's session on the
    // active picture under the tool of ToolModeForEffect, no preset; nothing without a picture.
    void EffectMIClicked(TObject* sender);
    // The first item of the effects menu: the effect started last, again, without preset;
    // nothing before any effect ran.
    void RepeatLastEffect();
    // The tool an effect's session runs under: the paint brush for removing spots, painting and
    // removing red eyes; else the current tool when it selects; else the selection tools' choice.
    ToolModeId ToolModeForEffect(EffectId effect) const;
    // The effect browser's thumbnail n (1 to 67) starts its effect with its preset; other numbers
    // do nothing.
    void StartEffectFromBrowserItem(int item);
    // A filter plug-in item (its tag is the plug-in's index): runs the plug-in on the active
    // picture's current layer, inside the selection or on the whole picture, as one undo step.
    void PluginMIClicked(TObject* sender);
    // The plug-in submenu's settings item: after OK the plug-in submenu is built anew.
    void PluginPrefsItemClick(TObject* sender);
    // On the first start only: the sibling picture editor's plug-in folder joins the plug-in
    // folders, searched with its sub-folders, and the plug-in submenu is built anew.
    void AddSiblingFilterPlugins();
    // Fills the plug-in submenu from the plug-in folders of the settings (the effect service
    // scans them); nothing without the program's effect service.
    void BuildFilterPluginMenu();

    // The quick preview of the effect session that another command started on the active
    // picture (a task page's): readied as a session of the effects menu is, and given back when
    // the session ended.
    void PrepareQuickPreview();
    void ReleaseQuickPreview();

    // What the effect parameter panel asks of the main window.
    // A change waiting for its undo step shows at once in the active window (quick preview).
    void EffectParamsChanged() override;
    void FinishEffectApply() override;
    void FinishEffectClose() override;
    void SetEffectPaintMode(int mode) override;
    SkinForm* GetMainWindow() override;
    ToolView* GetActiveView() override;

  private:
    // While a parameter change waits for its undo step: the active window shows the effect's new
    // parameters at once, rendered for the pixels it shows (the undo step renders the layer).
    void RunQuickPreview();
    // Starts the effect's session as Core does, and readies the active window's quick preview.
    void StartEffectSession(ToolModeId tool, EffectId effect, int preset);

    TMainForm& m_form;
    std::unique_ptr<EffectQuickPreview> m_quickPreview;
};
