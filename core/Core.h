// The application object that owns the services: the one Core makes them at start-up in a fixed
// order and deletes them at exit, and keeps the values several windows share. The services are
// read through the static accessors, which tests may also set without a Core; the tool switching
// and the effect sessions of the active picture are static too.
#pragma once
#include "Effect.h"
#include "GFileNameVector.h"
#include "GObsBool.h"
#include "GString.h"
#include "ToolModeId.h"

class Bridge;
class BrushSrv;
class CoreServices;
class EffectFactory;
class MemSrv;
class PresetSrv;
class LoaderService;
class SkinSrv;
class TCustomForm;
class ToolService;
class TWinControl;
namespace BV
{
class Layer;
class SessionSrv;
} // namespace BV

class Core
{
  public:
    // ---- The application object

    // Reads the skin colours into the configuration and counts the start; makes no service yet.
    // The maker must outlive the Core.
    explicit Core(CoreServices& services);
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    // Deletes the files listed for exit, then the services in their order.
    ~Core();
    // The one Core while it exists; none before and after.
    static Core* GetCore();

    // Makes the services in their order. False ends the program: the services made so far are
    // deleted again, and GetInitFailure tells what the shell still has to show.
    bool Init();
    // The one message about a failed Init that is still to be shown; empty when Init did not
    // fail or already showed its own message.
    const GString& GetInitFailure() const { return m_initFailure; }

    // The services of the Core that have no static accessor; none when not made.
    MemSrv* GetMemSrv() const { return m_memSrv; }
    BrushSrv* GetBrushSrv() const { return m_brushSrv; }
    PresetSrv* GetPresetSrv() const { return m_presetSrv; }
    Bridge* GetBridge() const { return m_bridge; }

    // Whether picture windows adapt their size to the zoom; true at first.
    GObsBool& GetAdaptWindowSize() { return m_adaptWindowSize; }
    // A file deleted when the Core goes (a missing one is skipped).
    void AddFileToDeleteAtExit(const GFileName& fileName);
    const GFileNameVector& GetFilesToDeleteAtExit() const { return m_filesToDelete; }

    // The splash window, not owned; closed once the main window shows.
    void SetSplashDialog(TCustomForm* splash) { m_splash = splash; }
    void CloseSplashDialog();
    // The panel that hosts the combo boxes' peers; the Core owns it from now on and deletes it last.
    void SetHostPanel(TWinControl* panel);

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

    // The program-wide session service (null until one is set; the start-up sets it).
    static BV::SessionSrv* GetSessionSrv();
    static void SetSessionSrv(BV::SessionSrv* sessionSrv);
    // The program's effect registry (null until one is set; the start-up sets it).
    static EffectFactory* GetEffectSrv();
    static void SetEffectSrv(EffectFactory* effectSrv);
    // The tool service (null until one is set; the start-up sets it).
    static ToolService* GetToolModeSrv();
    static void SetToolModeSrv(ToolService* toolModeSrv);
    // The loader service (null until one is set; the start-up sets it).
    static LoaderService* GetLoaderSrv();
    static void SetLoaderSrv(LoaderService* loaderSrv);
    // The skin service, which lives in the toolkit above: the core only holds it for its users
    // (null until one is set; the start-up makes it right after the loader service).
    static SkinSrv* GetSkinSrv();
    static void SetSkinSrv(SkinSrv* skinSrv);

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
    // Deletes the services made so far in their order; a failed start keeps the preset service
    // and the bridge for the destructor.
    void DeleteServices(bool atExit);
    bool Fail(const GString& message);

    CoreServices& m_services;
    ToolService* m_toolModeSrv = nullptr;
    SkinSrv* m_skinSrv = nullptr;
    LoaderService* m_loaderSrv = nullptr;
    MemSrv* m_memSrv = nullptr;
    BV::SessionSrv* m_sessionSrv = nullptr;
    Bridge* m_bridge = nullptr;
    BrushSrv* m_brushSrv = nullptr;
    EffectFactory* m_effectSrv = nullptr;
    PresetSrv* m_presetSrv = nullptr;
    TWinControl* m_hostPanel = nullptr;
    TCustomForm* m_splash = nullptr;
    // What the pixel maps and channels used before the Core handed them its memory service.
    MemSrv* m_previousPixMapMemSrv = nullptr;
    MemSrv* m_previousChannelMemSrv = nullptr;
    GObsBool m_adaptWindowSize;
    GFileNameVector m_filesToDelete;
    GString m_initFailure;
};
