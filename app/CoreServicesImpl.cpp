/*
 * Makes and deletes the Core's services in matched pairs: ownership passes to the caller as a raw
 * pointer and ends in the Delete of the same service. Apart from the skin service, the makers use
 * the non-throwing new, so a failed allocation of the service object comes back as null. The skin
 * service is also registered with the button and colour chooser classes, which ties its making and
 * deleting to a fixed order. The remaining methods pass message box, combo box host and splash
 * requests on to the user interface classes.
 */
#include "CoreServicesImpl.h"

#include "Bridge.h"
#include "BrushSrv.h"
#include "CtColorChooser.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GExSkinFile.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "LoaderSrv.h"
#include "MemSrv.h"
#include "PresetSrv.h"
#include "ProgramFolders.h"
#include "SessionSrv.h"
#include "ShowMessageBox.h"
#include "SkinSrv.h"
#include "TApplication.h"
#include "TCustomForm.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"

#include <new>

bool CoreServicesImpl::Provides(Service) const
{
    return true;
}

MemSrv* CoreServicesImpl::MakeMemSrv()
{
    return new (std::nothrow) MemSrv;
}

void CoreServicesImpl::DeleteMemSrv(MemSrv* memSrv)
{
    delete memSrv;
}

BV::SessionSrv* CoreServicesImpl::MakeSessionSrv()
{
    return new (std::nothrow) BV::SessionSrv;
}

void CoreServicesImpl::DeleteSessionSrv(BV::SessionSrv* sessionSrv)
{
    delete sessionSrv;
}

BrushSrv* CoreServicesImpl::MakeBrushSrv()
{
    return new (std::nothrow) BrushSrv(std::filesystem::path(GetUserDataFolder().GetData()) / "brushes");
}

bool CoreServicesImpl::LoadBrushes(BrushSrv* brushSrv)
{
    // The count is asked for after a successful load; a file that loads but holds no brushes still
    // gives false.
    return brushSrv->Load() && brushSrv->GetCount() > 0;
}

void CoreServicesImpl::DeleteBrushSrv(BrushSrv* brushSrv)
{
    delete brushSrv;
}

EffectFactory* CoreServicesImpl::MakeEffectSrv()
{
    return new (std::nothrow) EffectSrv(GetLibraryEffects());
}

void CoreServicesImpl::DeleteEffectSrv(EffectFactory* effectSrv)
{
    delete effectSrv;
}

PresetSrv* CoreServicesImpl::MakePresetSrv(const GFileName& folder)
{
    return new (std::nothrow) PresetSrv(folder);
}

void CoreServicesImpl::DeletePresetSrv(PresetSrv* presetSrv)
{
    delete presetSrv;
}

LoaderService* CoreServicesImpl::MakeLoaderSrv(const GFileName& settings)
{
    return new (std::nothrow) LoaderSrv(settings);
}

void CoreServicesImpl::DeleteLoaderSrv(LoaderService* loaderSrv)
{
    delete loaderSrv;
}

SkinSrv* CoreServicesImpl::MakeSkinSrv(GString& failure)
{
    SkinSrv* skinSrv = nullptr;
    try
    {
        // The plain new is meant to throw here: a bad skin file and a lack of memory both end as
        // null, but only the skin file fills failure.
        skinSrv = new SkinSrv;
    }
    catch (const GExSkinFile& e)
    {
        // Its message names the file; the start-up shows it as its one message.
        failure = e.GetMessage();
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    // Registered once the constructor has succeeded, so a failed start leaves no pointer behind in
    // the classes.
    GcButton::SetSkinService(skinSrv);
    // Every colour chooser copies the tool-parameter skin's "Color" phases.
    CtColorChooser::SetDefaultPhases(skinSrv->GetToolParamsTbIconsSkin()->GetButtonPhases("Color"));
    return skinSrv;
}

void CoreServicesImpl::DeleteSkinSrv(SkinSrv* skinSrv)
{
    // Both registrations are cleared before the delete, or buttons and choosers would keep
    // pointers into a dead service.
    GcButton::SetSkinService(nullptr);
    CtColorChooser::SetDefaultPhases(nullptr);
    delete skinSrv;
}

ToolService* CoreServicesImpl::MakeToolModeSrv()
{
    return new (std::nothrow) ToolModeSrv(GetToolModes());
}

void CoreServicesImpl::DeleteToolModeSrv(ToolService* toolModeSrv)
{
    delete toolModeSrv;
}

Bridge* CoreServicesImpl::MakeBridge(bool& attached)
{
    // When the allocation fails the constructor does not run, and attached stays as the caller set
    // it.
    return new (std::nothrow) Bridge(attached);
}

void CoreServicesImpl::DeleteBridge(Bridge* bridge)
{
    delete bridge;
}

void CoreServicesImpl::SetMessageBoxDefaults(const GString& informationCaption)
{
    SetMessageBoxCaptions(informationCaption, GString(), GString());
    SetMessageBoxApplication(Application);
}

void CoreServicesImpl::ShowError(const GString& text)
{
    ShowErrorBox(text);
}

void CoreServicesImpl::SetComboBoxHost(TWinControl* panel)
{
    GcComboBox::SetHostWindow(panel);
}

void CoreServicesImpl::DeleteHostPanel(TWinControl* panel)
{
    delete panel;
}

void CoreServicesImpl::CloseSplashDialog(TCustomForm* splash)
{
    splash->Close();
}
