/*
 * Builds the services the program runs on, in dependency order, and publishes them through global
 * pointers in Core, the pixel classes, the skin classes and the tool host. Make stops at the first
 * required service that fails, takes down what was already built and returns false. TakeDown
 * withdraws the published pointers before it deletes the objects behind them, and it also serves
 * the destructor. The object owns the services; the rest of the program only borrows them.
 */
#include "ProgramServices.h"

#include "Bridge.h"
#include "BrushSrv.h"
#include "Core.h"
#include "CtColorChooser.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GExSkinFile.h"
#include "GImageSource.h"
#include "GIniFile.h"
#include "GSkin.h"
#include "GTmpFileStream.h"
#include "GcButton.h"
#include "LoaderImageSource.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "PaintToolModeDlg.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PresetSrv.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TApplication.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"

#include <new>

namespace
{
// Error box of a brush library that does not load.
const int kBrushesNotFound = 49347;
// Files an earlier run left in the temporary folder.
const char* const kTempFilePrefix = "~brovista";

GString CannotMake(const char* what)
{
    GString text;
    text.Format("Brovista cannot start: the %s could not be made.", what);
    return text;
}

template <class T, class... Args> std::unique_ptr<T> MakeOrNone(Args&&... args)
{
    // A failed allocation of the object gives null instead of an exception, which Make tests for;
    // exceptions from the constructor itself still pass through.
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}
} // namespace

ProgramServices::ProgramServices() = default;

ProgramServices::~ProgramServices()
{
    // Also runs after a failed Make, where the services are already null and nothing is left to
    // release.
    TakeDown();
}

std::unique_ptr<MemSrv> ProgramServices::MakeMemSrv()
{
    return MakeOrNone<MemSrv>();
}

std::unique_ptr<BV::SessionSrv> ProgramServices::MakeSessionSrv()
{
    return MakeOrNone<BV::SessionSrv>();
}

std::unique_ptr<BrushSrv> ProgramServices::MakeBrushSrv()
{
    return MakeOrNone<BrushSrv>(std::filesystem::path(GetUserDataFolder().GetData()) / "brushes");
}

bool ProgramServices::LoadBrushes(BrushSrv& brushSrv)
{
    // A library that loads but holds no brush counts as a failure too.
    return brushSrv.Load() && brushSrv.GetCount() > 0;
}

std::unique_ptr<EffectSrv> ProgramServices::MakeEffectSrv()
{
    return MakeOrNone<EffectSrv>(GetLibraryEffects());
}

std::unique_ptr<PresetSrv> ProgramServices::MakePresetSrv(const GFileName& folder)
{
    return MakeOrNone<PresetSrv>(folder);
}

std::unique_ptr<LoaderSrv> ProgramServices::MakeLoaderSrv(const GFileName& settings)
{
    return MakeOrNone<LoaderSrv>(settings);
}

std::unique_ptr<SkinSrv> ProgramServices::MakeSkinSrv(const GFileName& folder)
{
    // Unlike the other makers this one throws when memory runs out, and a broken skin file throws
    // as well; Make catches both.
    return std::make_unique<SkinSrv>(folder);
}

std::unique_ptr<ToolModeSrv> ProgramServices::MakeToolModeSrv()
{
    return MakeOrNone<ToolModeSrv>(GetToolModes());
}

std::unique_ptr<Bridge> ProgramServices::MakeBridge(bool& attached)
{
    return MakeOrNone<Bridge>(attached);
}

MainFormServices ProgramServices::ForMainForm() const
{
    // The pointers are borrowed: they stay valid only until TakeDown, and a service that was not
    // made is null.
    MainFormServices services;
    services.loader = m_loaderSrv.get();
    services.tools = m_toolModeSrv.get();
    services.effects = m_effectSrv.get();
    services.brushes = m_brushSrv.get();
    return services;
}

bool ProgramServices::Fail(const GString& message)
{
    // Releases whatever Make had built so far, so a failed start leaves no half-made set behind.
    TakeDown();
    m_failure = message;
    return false;
}

bool ProgramServices::Make()
{
    // Clears the text of an earlier attempt, so a message found afterwards belongs to this one.
    m_failure = GString();
    const GFileName skins = GetSkinsFolder();
    g_skinColors.Read(skins);
    // Set before the first step that can fail, because the brush failure below shows a box itself.
    SetMessageBoxCaptions(GetProductTitle(true), GString(), GString());
    SetMessageBoxApplication(Application);

    if (!Core::CreateUserFolders())
    {
        GString text;
        text.Format("Brovista cannot start: the user data folder \"%s\" could not be made.",
                    GetUserDataFolder().GetData());
        return Fail(text);
    }

    m_memSrv = MakeMemSrv();
    if (!m_memSrv)
        return Fail(CannotMake("memory service"));
    // The memory services in use until now are remembered before they are replaced; TakeDown puts
    // them back.
    m_previousPixMapMemSrv = PixMapARGB32::GetMemSrv();
    m_previousChannelMemSrv = PixChannel::GetMemSrv();
    PixMapARGB32::SetMemSrv(m_memSrv.get());
    PixChannel::SetMemSrv(m_memSrv.get());

    m_sessionSrv = MakeSessionSrv();
    if (!m_sessionSrv)
        return Fail(CannotMake("session service"));
    Core::SetSessionSrv(m_sessionSrv.get());

    m_brushSrv = MakeBrushSrv();
    if (!m_brushSrv)
        return Fail(CannotMake("brush library"));
    if (!LoadBrushes(*m_brushSrv))
    {
        // The box is the one message of this failure.
        ShowErrorBox(LoadRStrGString(kBrushesNotFound));
        // Called directly instead of through Fail, so m_failure stays empty and the user is not
        // told twice.
        TakeDown();
        return false;
    }

    m_effectSrv = MakeEffectSrv();
    if (!m_effectSrv)
        return Fail(CannotMake("effect service"));
    Core::SetEffectSrv(m_effectSrv.get());

    // Optional: the program runs without presets.
    m_presetSrv = MakePresetSrv(GetUserDataFolder() + "presets");

    DeleteTempFiles(kTempFilePrefix, GString());

    m_loaderSrv = MakeLoaderSrv(GetUserDataFolder() + "ImportExport.ini");
    if (!m_loaderSrv)
        return Fail(CannotMake("loader service"));
    // The settings are read only when the user's ini file could be opened; the ini object is
    // released right after.
    if (const std::unique_ptr<GIniFile> ini(OpenUserIni()); ini)
        m_loaderSrv->GetSettings().Read(*ini);
    Core::SetLoaderSrv(m_loaderSrv.get());
    // The skins' images are decoded by the loader service.
    m_imageSource = std::make_unique<LoaderImageSource>(*m_loaderSrv);
    // Must be in place before the skin service is made, since loading the skins decodes images
    // through it.
    GImageSource::SetInstance(m_imageSource.get());

    GString skinFailure;
    try
    {
        m_skinSrv = MakeSkinSrv(skins);
    }
    catch (const GExSkinFile& e)
    {
        // Its message names the file; the start-up shows it as its one message.
        skinFailure = e.GetMessage();
    }
    catch (const std::bad_alloc&)
    {
    }
    // A skin file error has left its text in skinFailure; running out of memory leaves it empty,
    // and the general message is used.
    if (!m_skinSrv)
        return Fail(skinFailure.IsEmpty() ? CannotMake("skin service")
                                          : "Brovista cannot start. " + skinFailure);
    SkinSrv::SetInstance(m_skinSrv.get());
    GcButton::SetSkinService(m_skinSrv.get());
    // Every colour chooser copies the tool-parameter skin's "Color" phases.
    CtColorChooser::SetDefaultPhases(m_skinSrv->GetToolParamsTbIconsSkin()->GetButtonPhases("Color"));

    // The brush tools take their brushes and make their panels as the service makes them.
    PaintToolModeDlg::InstallBrushTools(m_brushSrv.get());
    m_toolModeSrv = MakeToolModeSrv();
    if (!m_toolModeSrv)
        return Fail(CannotMake("tool service"));
    Core::SetToolModeSrv(m_toolModeSrv.get());
    // The lambda keeps a plain pointer to the brush library, so TakeDown clears it before that
    // library is deleted. An unknown name gives null; otherwise the caller receives a copy and
    // owns it.
    g_toolModeHost.cloneLibraryBrush = [brushes = m_brushSrv.get()](const GString& name) -> LayerBrush*
    {
        const Brush* brush = brushes ? brushes->FindBrush(name) : nullptr;
        return brush ? brush->Clone().release() : nullptr;
    };

    // Starts as false and is passed by reference to the bridge's constructor, so a bridge that
    // could not be allocated also reads as not attached.
    bool attached = false;
    m_bridge = MakeBridge(attached);
    // Having the object is not enough: a bridge that did not attach fails the start as well.
    if (!m_bridge || !attached)
        return Fail(CannotMake("codec bridge"));
    return true;
}

void ProgramServices::TakeDown()
{
    // The tests let this run on a partly built set, for example after the loader service failed,
    // when neither skins nor tools exist yet.
    if (m_toolModeSrv)
    {
        Core::SetToolModeSrv(nullptr);
        g_toolModeHost.cloneLibraryBrush = nullptr;
        m_toolModeSrv.reset();
        // Withdrawn only after the tools are gone; the brush library itself lives until further
        // down.
        PaintToolModeDlg::InstallBrushTools(nullptr);
    }
    if (m_skinSrv)
    {
        // The default phases were taken from a skin of this service, so they are cleared before it
        // is deleted.
        CtColorChooser::SetDefaultPhases(nullptr);
        GcButton::SetSkinService(nullptr);
        SkinSrv::SetInstance(nullptr);
        m_skinSrv.reset();
    }
    if (m_imageSource)
    {
        GImageSource::SetInstance(nullptr);
        // Goes before the loader service, because it was built on a reference to it.
        m_imageSource.reset();
    }
    if (m_loaderSrv)
    {
        Core::SetLoaderSrv(nullptr);
        // Writes the save options back.
        m_loaderSrv.reset();
    }
    m_presetSrv.reset();
    if (m_effectSrv)
    {
        Core::SetEffectSrv(nullptr);
        m_effectSrv.reset();
    }
    // Only now, after the tool service and the brush-cloning hook that pointed here have gone.
    m_brushSrv.reset();
    if (m_sessionSrv)
    {
        // Deletes the sessions still on its stack.
        Core::SetSessionSrv(nullptr);
        m_sessionSrv.reset();
    }
    m_bridge.reset();
    if (m_memSrv)
    {
        // The earlier memory services return before ours is deleted, so the pixel classes never
        // point at a dead one. Made first, it goes last, after the services that may still hold
        // pixel data.
        PixMapARGB32::SetMemSrv(m_previousPixMapMemSrv);
        PixChannel::SetMemSrv(m_previousChannelMemSrv);
        m_memSrv.reset();
    }
}
