#include "Core.h"

#include "Config.h"
#include "CoreHost.h"
#include "CoreServices.h"
#include "EffectFactory.h"
#include "EffectModalSession.h"
#include "GIniFile.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "RStr.h"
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
const EffectId kNoEffect = 100;

BV::SessionSrv* s_sessionSrv = nullptr;
EffectFactory* s_effectSrv = nullptr;
ToolService* s_toolModeSrv = nullptr;
LoaderService* s_loaderSrv = nullptr;
SkinSrv* s_skinSrv = nullptr;
ToolModeId s_pushedTool = 0;
EffectId s_lastEffect = kNoEffect;
Core* s_core = nullptr;

// Error box of a missing brush library.
const int kBrushesNotFound = 49347;
// Files an earlier run left in the temporary folder.
const char* const kTempFilePrefix = "~brovista";

template <class T, class D> void DeleteService(T*& service, D deleter)
{
    if (!service)
        return;
    T* gone = service;
    service = nullptr;
    deleter(gone);
}

GString CannotMake(const char* what)
{
    GString text;
    text.Format("Brovista cannot start: the %s could not be made.", what);
    return text;
}

BV::Picture* ActivePicture()
{
    return g_coreHost.GetActivePicture();
}

EffectModalSession* TopEffectSession(BV::Picture* picture)
{
    ModalSession* top = picture ? picture->GetTopModalSession() : nullptr;
    return top && top->GetType() == BV::Session::TypeEffectModal ? dynamic_cast<EffectModalSession*>(top)
                                                                 : nullptr;
}

} // namespace

bool Core::CreateUserFolders()
{
    const GFileName userFolder = GetUserDataFolder();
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

SkinSrv* Core::GetSkinSrv()
{
    return s_skinSrv;
}

void Core::SetSkinSrv(SkinSrv* skinSrv)
{
    s_skinSrv = skinSrv;
}

// ---- The application object

Core::Core(CoreServices& services) : m_services(services)
{
    s_core = this;
    m_adaptWindowSize.Set(true);
    s_pushedTool = 0;
    s_lastEffect = kNoEffect;
    g_config.ReadSkinColors();
    IncrementStartCount();
}

Core::~Core()
{
    for (const GFileName& fileName : m_filesToDelete)
        if (fileName.FileExists())
            fileName.Delete();
    DeleteServices(true);
    DeleteService(m_hostPanel,
                  [this](TWinControl* p)
                  {
                      m_services.SetComboBoxHost(nullptr);
                      m_services.DeleteHostPanel(p);
                  });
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

void Core::CloseSplashDialog()
{
    if (m_splash)
        m_services.CloseSplashDialog(m_splash);
}

void Core::SetHostPanel(TWinControl* panel)
{
    DeleteService(m_hostPanel, [this](TWinControl* p) { m_services.DeleteHostPanel(p); });
    m_hostPanel = panel;
    m_services.SetComboBoxHost(panel);
}

void Core::DeleteServices(bool atExit)
{
    // A failed start leaves the preset service and the bridge to the destructor; otherwise the
    // two orders are the same.
    DeleteService(m_toolModeSrv,
                  [this](ToolService* p) { SetToolModeSrv(nullptr), m_services.DeleteToolModeSrv(p); });
    DeleteService(m_skinSrv, [this](SkinSrv* p) { SetSkinSrv(nullptr), m_services.DeleteSkinSrv(p); });
    DeleteService(m_loaderSrv,
                  [this](LoaderService* p) { SetLoaderSrv(nullptr), m_services.DeleteLoaderSrv(p); });
    if (atExit)
        DeleteService(m_presetSrv, [this](PresetSrv* p) { m_services.DeletePresetSrv(p); });
    DeleteService(m_effectSrv,
                  [this](EffectFactory* p) { SetEffectSrv(nullptr), m_services.DeleteEffectSrv(p); });
    DeleteService(m_brushSrv, [this](BrushSrv* p) { m_services.DeleteBrushSrv(p); });
    // The session service deletes the sessions still on its stack.
    DeleteService(m_sessionSrv,
                  [this](BV::SessionSrv* p) { SetSessionSrv(nullptr), m_services.DeleteSessionSrv(p); });
    if (atExit)
        DeleteService(m_bridge, [this](Bridge* p) { m_services.DeleteBridge(p); });
    // Last, when no picture holds pixel memory any more.
    DeleteService(m_memSrv,
                  [this](MemSrv* p)
                  {
                      PixMapARGB32::SetMemSrv(m_previousPixMapMemSrv);
                      PixChannel::SetMemSrv(m_previousChannelMemSrv);
                      m_services.DeleteMemSrv(p);
                  });
}

bool Core::Fail(const GString& message)
{
    DeleteServices(false);
    m_initFailure = message;
    return false;
}

bool Core::Init()
{
    using Service = CoreServices::Service;
    m_initFailure = GString();
    m_services.SetMessageBoxDefaults(GetProductTitle(true));

    if (!CreateUserFolders())
    {
        GString text;
        text.Format("Brovista cannot start: the user data folder \"%s\" could not be made.",
                    GetUserDataFolder().GetData());
        return Fail(text);
    }

    if (m_services.Provides(Service::Memory))
    {
        m_memSrv = m_services.MakeMemSrv();
        if (!m_memSrv)
            return Fail(CannotMake("memory service"));
        m_previousPixMapMemSrv = PixMapARGB32::GetMemSrv();
        m_previousChannelMemSrv = PixChannel::GetMemSrv();
        PixMapARGB32::SetMemSrv(m_memSrv);
        PixChannel::SetMemSrv(m_memSrv);
    }

    if (m_services.Provides(Service::Session))
    {
        m_sessionSrv = m_services.MakeSessionSrv();
        if (!m_sessionSrv)
            return Fail(CannotMake("session service"));
        SetSessionSrv(m_sessionSrv);
    }

    if (m_services.Provides(Service::Brush))
    {
        m_brushSrv = m_services.MakeBrushSrv();
        if (!m_brushSrv)
            return Fail(CannotMake("brush library"));
        if (!m_services.LoadBrushes(m_brushSrv))
        {
            // The box is the one message of this failure.
            m_services.ShowError(LoadRStrGString(kBrushesNotFound));
            DeleteServices(false);
            return false;
        }
    }

    if (m_services.Provides(Service::Effect))
    {
        m_effectSrv = m_services.MakeEffectSrv();
        if (!m_effectSrv)
            return Fail(CannotMake("effect service"));
        SetEffectSrv(m_effectSrv);
    }

    // Optional: the program runs without presets.
    if (m_services.Provides(Service::Preset))
        m_presetSrv = m_services.MakePresetSrv(GetUserDataFolder() + "presets");

    DeleteTempFiles(kTempFilePrefix, GString());

    if (m_services.Provides(Service::Loader))
    {
        m_loaderSrv = m_services.MakeLoaderSrv(GetUserDataFolder() + "ImportExport.ini");
        if (!m_loaderSrv)
            return Fail(CannotMake("loader service"));
        SetLoaderSrv(m_loaderSrv);
    }

    if (m_services.Provides(Service::Skin))
    {
        GString failure;
        m_skinSrv = m_services.MakeSkinSrv(failure);
        if (!m_skinSrv)
            return Fail(failure.IsEmpty() ? CannotMake("skin service") : "Brovista cannot start. " + failure);
        SetSkinSrv(m_skinSrv);
    }

    if (m_services.Provides(Service::ToolMode))
    {
        m_toolModeSrv = m_services.MakeToolModeSrv();
        if (!m_toolModeSrv)
            return Fail(CannotMake("tool service"));
        SetToolModeSrv(m_toolModeSrv);
    }

    if (m_services.Provides(Service::Bridge))
    {
        bool attached = false;
        m_bridge = m_services.MakeBridge(attached);
        if (!m_bridge || !attached)
            return Fail(CannotMake("codec bridge"));
    }
    return true;
}

// ---- Tools

bool Core::SetToolMode(ToolModeId tool, bool force)
{
    if (!s_toolModeSrv)
        return false;
    const ToolModeId current = s_toolModeSrv->GetCurrentModeId();
    if (!force && current != 0 && current == tool)
        return true;
    // No tool has the id: the current tool stays, and so do its button and options.
    if (!s_toolModeSrv->SwitchMode(tool))
        return false;
    g_coreHost.ToolSelected(tool);
    if (s_toolModeSrv->IsSelectionMode(tool))
        if (BV::Picture* picture = ActivePicture())
            picture->SetCurrentLayer(0);
    return true;
}

bool Core::PushToolMode(ToolModeId tool)
{
    s_pushedTool = s_toolModeSrv ? s_toolModeSrv->GetCurrentModeId() : 0;
    return SetToolMode(tool, false);
}

void Core::PopToolMode()
{
    if (s_pushedTool == 0)
        return;
    const ToolModeId tool = s_pushedTool;
    s_pushedTool = 0;
    SetToolMode(tool, false);
}

ToolModeId Core::GetPushedToolMode()
{
    return s_pushedTool;
}

// ---- Effect sessions

bool Core::StartEffectSession(ToolModeId tool, EffectId effect, int preset)
{
    BV::Picture* picture = ActivePicture();
    if (!picture)
        return false;
    BV::Layer* layer = picture->GetCurrentLayer();
    ToolModeId selected = tool;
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
    if (running && running->GetEffectId() == effect && preset == -1)
        return true;
    if (IsEffectSessionActive() && !EndEffectSession(EndAsk, true))
        return false;
    EffectModalSession* session =
        new (std::nothrow) EffectModalSession(picture, layer, paint, effect, preset);
    // The picture owns the session from here on, also when it refuses it.
    if (!session || !picture->PushModalSession(session))
        return false;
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
        if (!neutral || (paintMode && masked))
        {
            const int answer = g_coreHost.AskApplyEffect(effect ? effect->GetDisplayName() : GString(),
                                                         paintMode && masked, switching && masked);
            if (answer == CoreHost::KeepEffectSession)
                return false;
            apply = answer == CoreHost::ApplyEffect;
        }
        else
        {
            apply = false;
        }
    }
    session->SetKeepPaintLayer(switching && g_config.keepPaintLayerAtEffectSwitch);
    picture->PopModalSession(apply ? 1 : 2);
    return true;
}

EffectId Core::GetLastEffect()
{
    return s_lastEffect;
}
