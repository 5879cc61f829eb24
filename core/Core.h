// The application object of the editing core: the one Core counts the start and keeps the values
// several windows share. The services the core itself calls (sessions, effects, tools, loading)
// are made and owned by the program around it, which hands each in here through its setter as soon
// as it is made and takes it back before it goes; tests may set them without a Core. The tool
// switching and the effect sessions of the active picture are static too.
#pragma once
#include "Effect.h"
#include "GFileNameVector.h"
#include "GObsBool.h"
#include "GString.h"
#include "ToolModeId.h"

class BrushDialog;
class EffectFactory;
class LayerBrush;
class LoaderService;
class ToolService;
namespace BV
{
class Layer;
class SessionSrv;
} // namespace BV

class Core
{
  public:
    // ---- The application object

    // Counts the start; makes no service.
    Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    // Deletes the files listed for exit.
    ~Core();
    // The one Core while it exists; none before and after.
    static Core* GetCore();

    // Whether picture windows adapt their size to the zoom; true at first.
    GObsBool& GetAdaptWindowSize() { return m_adaptWindowSize; }
    // A file deleted when the Core goes (a missing one is skipped).
    void AddFileToDeleteAtExit(const GFileName& fileName);
    const GFileNameVector& GetFilesToDeleteAtExit() const { return m_filesToDelete; }

    // Modes of EndEffectSession.
    enum : unsigned char
    {
        EndApply = 0,
        EndDrop = 1,
        EndAsk = 2
    };

    // Makes the user data folder and copies the content folders ("albums", "brushes", "fx",
    // "gradients", "scripts") that the user does not have yet; false ends start-up.
    static bool CreateUserFolders();
    // Counts one more start in the user ini ([Statistics] "StartCount").
    static void IncrementStartCount();
    // 0 when never counted.
    static int GetStartCount();

    // ---- The services the core calls, handed in by their owner (none until then)

    // The program-wide session service.
    static BV::SessionSrv* GetSessionSrv();
    static void SetSessionSrv(BV::SessionSrv* sessionSrv);
    // The program's effect registry.
    static EffectFactory* GetEffectSrv();
    static void SetEffectSrv(EffectFactory* effectSrv);
    // The tool service.
    static ToolService* GetToolModeSrv();
    static void SetToolModeSrv(ToolService* toolModeSrv);
    // The loader service.
    static LoaderService* GetLoaderSrv();
    static void SetLoaderSrv(LoaderService* loaderSrv);

    // ---- Tools

    // Makes the tool current (unless it already is and force is false), presses its button and
    // shows its parameters; a selection tool makes the background of the active picture the
    // current layer. False, with nothing changed, when no tool has the id (or there is no tool
    // service).
    static bool SetToolMode(ToolModeId tool, bool force);
    // Remembers the current tool (only one is remembered) and switches to the given one; false as
    // SetToolMode.
    static bool PushToolMode(ToolModeId tool);
    // Switches back to the remembered tool and forgets it; nothing when none is remembered.
    static void PopToolMode();
    // The remembered tool; 0 for none.
    static ToolModeId GetPushedToolMode();
    // Hands the brush (taken over) to the current tool; the brush editor's pick or save.
    static void SetToolBrush(LayerBrush* brush);
    // The current tool's brush, still the tool's; none without one.
    static LayerBrush* GetCurrentToolBrush();
    // After a tool's brush was replaced: the brush editor shows the current tool's brush and the
    // active picture window is drawn anew with its overlays.
    static void RefreshBrushDialog();
    // The brush editor: made through the host (after the main window), shown the current tool's
    // brush and kept from then on, until DeleteBrushDialog (before the main window goes). A second
    // call keeps the editor there is. Each tool switch shows the new tool's brush in it.
    static void CreateBrushDialog();
    // None before it is made and after it is deleted.
    static BrushDialog* GetBrushDialog();
    static void DeleteBrushDialog();

    // ---- Effect sessions

    // The entry of the effect menus and buttons: starts the effect on the active picture's
    // current layer, selecting the tool (the paint brush in place of a selection tool on an
    // object); painted through a mask when the tool is the paint brush (13).
    static bool StartEffectSession(ToolModeId tool, EffectId effect, int preset);
    // Starts the effect on the layer of the active picture. A running session of the same effect
    // goes on unchanged when no preset is asked for; another running one is ended first (with
    // the question), and the user may refuse.
    static bool StartEffectSessionOnLayer(BV::Layer* layer, bool paint, EffectId effect, int preset);
    // True while any picture has an effect session (a session of type 6 on the session stack).
    static bool IsEffectSessionActive();
    // Ends the effect session on top of the active picture: EndApply, EndDrop, or EndAsk (the
    // user is asked when the effect would change anything). switching: another effect follows.
    // Apply and ask make a parameter change still waiting for its undo step into that step first.
    // False without such a session or when the user cancelled the question.
    static bool EndEffectSession(unsigned char mode, bool switching);
    // The effect started last; 100 for none yet.
    static EffectId GetLastEffect();

  private:
    GObsBool m_adaptWindowSize;
    GFileNameVector m_filesToDelete;
};
