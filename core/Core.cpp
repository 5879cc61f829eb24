/*
 * Keeps the program's shared state behind static functions: the service pointers, the current
 * Core, the pushed tool, the last effect and the brush editor. On top of it, tool changes go to
 * the tool service first and then to the brush editor and the host, through which the windows are
 * reached. Effect sessions are started and ended on the active picture; a running one must end
 * before the next is pushed. The services are set from outside and may be null, which the
 * functions here check before use.
 */
#include "Core.h"

#include "CoreHost.h"
#include "EffectFactory.h"
#include "EffectModalSession.h"
#include "GIniFile.h"
#include "Layer.h"
#include "LayerBrush.h"
#include "Picture.h"
#include "ProgramFolders.h"
#include "Selection.h"
#include "Session.h"
#include "SessionSrv.h"
#include "ToolService.h"

#include <climits>
#include <memory>
#include <new>

namespace
{
const char* const kStatistics = "Statistics";
const char* const kStartCount = "StartCount";
const ToolModeId kPaintBrushTool = 13;
// Value of s_lastEffect until a session has been started.
const EffectId kNoEffect = 100;

// The four service pointers are borrowed: the setters only store them, and nothing here deletes
// them.
BV::SessionSrv* s_sessionSrv = nullptr;
EffectFactory* s_effectSrv = nullptr;
ToolService* s_toolModeSrv = nullptr;
LoaderService* s_loaderSrv = nullptr;
// A single slot, not a stack; 0 means that nothing is pushed.
ToolModeId s_pushedTool = 0;
EffectId s_lastEffect = kNoEffect;
Core* s_core = nullptr;
// Made once after the main window, kept until the program takes its windows down.
std::unique_ptr<BrushDialog>& TheBrushDialog()
{
    // Made on the first call, so it does not depend on the order in which static objects are
    // built.
    static std::unique_ptr<BrushDialog> dialog;
    return dialog;
}

// The editor follows the current tool: its brush, or none for a tool without one.
void ShowCurrentBrush()
{
    if (BrushDialog* dialog = TheBrushDialog().get())
        dialog->SetBrush(s_toolModeSrv ? s_toolModeSrv->GetCurrentToolBrush() : nullptr);
}

BV::Picture* ActivePicture()
{
    return g_coreHost.GetActivePicture();
}

EffectModalSession* TopEffectSession(BV::Picture* picture)
{
    // Only the topmost modal session counts. An effect session beneath another one gives null, so
    // EndEffectSession cannot end it from there.
    ModalSession* top = picture ? picture->GetTopModalSession() : nullptr;
    return top && top->GetType() == BV::Session::TypeEffectModal ? dynamic_cast<EffectModalSession*>(top)
                                                                 : nullptr;
}

} // namespace

bool Core::CreateUserFolders()
{
    const GFileName userFolder = GetUserDataFolder();
    // The user folder has to exist before the subfolders can go into it. The first one that fails
    // ends the work with false; those already made stay.
    if (!userFolder.DirExists() && !userFolder.CreateDirectories())
        return false;
    const GFileName defaultFolder = GetDefaultContentFolder();
    for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
        if (!EnsureUserSubfolder(defaultFolder, userFolder, name))
            return false;
    return true;
}

void Core::IncrementStartCount()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    const int count = ini->ReadInt(kStatistics, kStartCount, 0);
    // A count at the top of the range stays there rather than wrapping to negative.
    ini->WriteInt(kStatistics, kStartCount, count < INT_MAX ? count + 1 : count);
}

// The constructor of Core counts the present start, so during the very first run this reads 1 once
// the count has been stored. An ini that cannot be opened gives 0.
int Core::GetStartCount()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    return ini ? ini->ReadInt(kStatistics, kStartCount, 0) : 0;
}

BV::SessionSrv* Core::GetSessionSrv()
{
    return s_sessionSrv;
}

void Core::SetSessionSrv(BV::SessionSrv* sessionSrv)
{
    s_sessionSrv = sessionSrv;
}

EffectFactory* Core::GetEffectSrv()
{
    return s_effectSrv;
}

void Core::SetEffectSrv(EffectFactory* effectSrv)
{
    s_effectSrv = effectSrv;
}

ToolService* Core::GetToolModeSrv()
{
    return s_toolModeSrv;
}

void Core::SetToolModeSrv(ToolService* toolModeSrv)
{
    s_toolModeSrv = toolModeSrv;
}

LoaderService* Core::GetLoaderSrv()
{
    return s_loaderSrv;
}

void Core::SetLoaderSrv(LoaderService* loaderSrv)
{
    s_loaderSrv = loaderSrv;
}

// ---- The application object

Core::Core()
{
    s_core = this;
    m_adaptWindowSize.Set(true);
    s_pushedTool = 0;
    s_lastEffect = kNoEffect;
    IncrementStartCount();
}

Core::~Core()
{
    // The program takes the editor down with its windows; a start that ended early has not.
    DeleteBrushDialog();
    // A file may be gone by now or be listed twice, so each is looked for first. A deletion that
    // fails is passed over.
    for (const GFileName& fileName : m_filesToDelete)
        if (fileName.FileExists())
            fileName.Delete();
    // If another Core has been made since, it is the registered one and must stay so.
    if (s_core == this)
        s_core = nullptr;
}

Core* Core::GetCore()
{
    return s_core;
}

void Core::AddFileToDeleteAtExit(const GFileName& fileName)
{
    m_filesToDelete.push_back(fileName);
}

// ---- Tools

bool Core::SetToolMode(ToolModeId tool, bool force)
{
    if (!s_toolModeSrv)
        return false;
    // Id 0 means no current tool. Asking for the tool already in use succeeds without telling the
    // editor or the host and without changing the layer; force runs the full switch again.
    const ToolModeId current = s_toolModeSrv->GetCurrentModeId();
    if (!force && current != 0 && current == tool)
        return true;
    // No tool has the id: the current tool stays, and so do its button and options.
    if (!s_toolModeSrv->SwitchMode(tool))
        return false;
    // Only after the switch, since the brush is asked from the service's current tool.
    ShowCurrentBrush();
    g_coreHost.ToolSelected(tool);
    // Selection tools work on the background, so choosing one makes layer 0 current.
    if (s_toolModeSrv->IsSelectionMode(tool))
        if (BV::Picture* picture = ActivePicture())
            picture->SetCurrentLayer(0);
    return true;
}

bool Core::PushToolMode(ToolModeId tool)
{
    // Noted before the switch, which would replace it. A second push overwrites the first, so
    // pushes do not nest.
    s_pushedTool = s_toolModeSrv ? s_toolModeSrv->GetCurrentModeId() : 0;
    return SetToolMode(tool, false);
}

void Core::PopToolMode()
{
    if (s_pushedTool == 0)
        return;
    const ToolModeId tool = s_pushedTool;
    // Cleared before the switch, so code that the switch runs finds nothing pushed.
    s_pushedTool = 0;
    SetToolMode(tool, false);
}

ToolModeId Core::GetPushedToolMode()
{
    return s_pushedTool;
}

// The caller gives up the brush in either case; without a service to take it, it is deleted here.
void Core::SetToolBrush(LayerBrush* brush)
{
    if (s_toolModeSrv)
        s_toolModeSrv->SetCurrentToolBrush(brush);
    else
        delete brush;
}

LayerBrush* Core::GetCurrentToolBrush()
{
    return s_toolModeSrv ? s_toolModeSrv->GetCurrentToolBrush() : nullptr;
}

void Core::RefreshBrushDialog()
{
    ShowCurrentBrush();
    g_coreHost.RefreshBrushDialog();
}

void Core::CreateBrushDialog()
{
    if (TheBrushDialog())
        return;
    // When the host returns no editor the slot stays empty, and a later call tries again.
    TheBrushDialog() = g_coreHost.CreateBrushDialog();
    ShowCurrentBrush();
}

BrushDialog* Core::GetBrushDialog()
{
    return TheBrushDialog().get();
}

void Core::DeleteBrushDialog()
{
    // Moved out first: whatever its destruction sets off finds no editor any more.
    std::unique_ptr<BrushDialog> dialog = std::move(TheBrushDialog());
    dialog.reset();
}

// ---- Effect sessions

bool Core::StartEffectSession(ToolModeId tool, EffectId effect, int preset)
{
    BV::Picture* picture = ActivePicture();
    if (!picture)
        return false;
    // Fetched before the tool changes, because SetToolMode may make another layer current.
    BV::Layer* layer = picture->GetCurrentLayer();
    ToolModeId selected = tool;
    // A selection tool would send the picture to layer 0, away from the object the effect is meant
    // for. With such a tool and layer 2 current, tool 13 is selected instead; the effect starts on
    // layer 2 with paint false, because the tool asked for was not 13.
    if (s_toolModeSrv && s_toolModeSrv->IsSelectionMode(tool) && layer && layer->GetIndex() != 0)
        selected = kPaintBrushTool;
    SetToolMode(selected, false);
    // Painting follows the tool that was asked for, not the one selected in its place.
    return StartEffectSessionOnLayer(layer, tool == kPaintBrushTool, effect, preset);
}

bool Core::StartEffectSessionOnLayer(BV::Layer* layer, bool paint, EffectId effect, int preset)
{
    BV::Picture* picture = ActivePicture();
    if (!picture || !layer || layer->GetPicture() != picture)
        return false;
    const EffectModalSession* running = TopEffectSession(picture);
    // With preset -1 a running session of the same effect is kept, parameters included. Any other
    // preset ends it and starts a new one, even for the same effect.
    if (running && running->GetEffectId() == effect && preset == -1)
        return true;
    // The two calls look in different places: the service reports the session, while
    // EndEffectSession needs it on top of the active picture. If it is not there, or the user
    // keeps it, nothing new starts.
    if (IsEffectSessionActive() && !EndEffectSession(EndAsk, true))
        return false;
    EffectModalSession* session =
        new (std::nothrow) EffectModalSession(picture, layer, paint, effect, preset);
    // The picture owns the session from here on, also when it refuses it.
    if (!session || !picture->PushModalSession(session))
        return false;
    // Reached only after a successful push, so a refused session leaves the last effect as it was.
    s_lastEffect = effect;
    return true;
}

bool Core::IsEffectSessionActive()
{
    return s_sessionSrv && s_sessionSrv->HasSession(BV::Session::TypeEffectModal);
}

bool Core::EndEffectSession(unsigned char mode, bool switching)
{
    BV::Picture* picture = ActivePicture();
    EffectModalSession* session = TopEffectSession(picture);
    if (!session)
        return false;
    // The last parameter change becomes its undo step before the effect is applied or asked about.
    if (mode != EndDrop)
        session->FlushParamsStep();
    // EndApply applies and EndDrop discards without a question; for EndAsk the block below
    // decides.
    bool apply = mode == EndApply;
    if (mode == EndAsk)
    {
        // The layer that carries the effect.
        BV::Layer* layer = session->GetLayer();
        Effect* effect = layer ? layer->GetEffect() : nullptr;
        const bool neutral = !effect || effect->IsNeutral();
        const bool paintMode = layer && layer->GetFxPaintMode() != 0;
        const Selection* mask = layer ? layer->GetPaintMask() : nullptr;
        const bool masked = mask && !mask->IsEmpty();
        // Worth asking when the effect changes something or when a mask has been painted: even a
        // neutral effect asks then, since the painted mask would be lost. Otherwise there is
        // nothing to keep, and the session is dropped silently.
        if (!neutral || (paintMode && masked))
        {
            const int answer = g_coreHost.AskApplyEffect(effect ? effect->GetDisplayName() : GString(),
                                                         paintMode && masked, switching && masked);
            // False tells StartEffectSessionOnLayer to leave the running session in place and give
            // up the new one.
            if (answer == CoreHost::KeepEffectSession)
                return false;
            apply = answer == CoreHost::ApplyEffect;
        }
        else
        {
            apply = false;
        }
    }
    // Set before the pop, as the session ends there and must not be used afterwards.
    session->SetKeepPaintLayer(switching && g_coreHost.KeepPaintLayerAtEffectSwitch());
    picture->PopModalSession(apply ? 1 : 2);
    return true;
}

EffectId Core::GetLastEffect()
{
    return s_lastEffect;
}
