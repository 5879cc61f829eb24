// The services that the Core makes at start-up and deletes at exit. Most live in the layers above
// the core, so the program fills in this maker; the Core only calls it, in its own order. A
// service this program does not have yet is not provided: the Core then goes on without it.
#pragma once
#include "GFileName.h"
#include "GString.h"

class Bridge;
class BrushSrv;
class EffectFactory;
class LoaderService;
class MemSrv;
class PresetSrv;
class SkinSrv;
class TCustomForm;
class ToolService;
class TWinControl;
namespace BV
{
class SessionSrv;
}

class CoreServices
{
  public:
    enum class Service : unsigned char
    {
        Memory,
        Session,
        Brush,
        Effect,
        Preset,
        Loader,
        Skin,
        ToolMode,
        Bridge
    };

    CoreServices() = default;
    CoreServices(const CoreServices&) = delete;
    CoreServices& operator=(const CoreServices&) = delete;
    virtual ~CoreServices() = default;

    // False for a service that this program does not have: the Core neither makes nor misses it.
    virtual bool Provides(Service service) const = 0;

    // Each Make gives a new service owned by the Core, or none when it could not be made; the Core
    // gives it back to the matching Delete.
    virtual MemSrv* MakeMemSrv() = 0;
    virtual void DeleteMemSrv(MemSrv* memSrv) = 0;
    virtual BV::SessionSrv* MakeSessionSrv() = 0;
    virtual void DeleteSessionSrv(BV::SessionSrv* sessionSrv) = 0;
    virtual BrushSrv* MakeBrushSrv() = 0;
    // Reads the user's brush library; false when it is missing or unreadable.
    virtual bool LoadBrushes(BrushSrv* brushSrv) = 0;
    virtual void DeleteBrushSrv(BrushSrv* brushSrv) = 0;
    virtual EffectFactory* MakeEffectSrv() = 0;
    virtual void DeleteEffectSrv(EffectFactory* effectSrv) = 0;
    virtual PresetSrv* MakePresetSrv(const GFileName& folder) = 0;
    virtual void DeletePresetSrv(PresetSrv* presetSrv) = 0;
    // On the settings file of the encode options, read at once and written back on delete.
    virtual LoaderService* MakeLoaderSrv(const GFileName& settings) = 0;
    virtual void DeleteLoaderSrv(LoaderService* loaderSrv) = 0;
    // Loads the skins and hands the service to the toolkit's users of it. None when a skin file is
    // missing or broken, with failure set to the one message that names the file.
    virtual SkinSrv* MakeSkinSrv(GString& failure) = 0;
    virtual void DeleteSkinSrv(SkinSrv* skinSrv) = 0;
    virtual ToolService* MakeToolModeSrv() = 0;
    virtual void DeleteToolModeSrv(ToolService* toolModeSrv) = 0;
    // attached: the codec library was loaded and answered. A bridge may be made without it.
    virtual Bridge* MakeBridge(bool& attached) = 0;
    virtual void DeleteBridge(Bridge* bridge) = 0;

    // The default captions of the message boxes (the error and warning ones empty) and the
    // application object they are shown through.
    virtual void SetMessageBoxDefaults(const GString& informationCaption) = 0;
    // An error box, shown at once.
    virtual void ShowError(const GString& text) = 0;

    // The window that hosts the peers of the combo boxes (none: no host).
    virtual void SetComboBoxHost(TWinControl* panel) = 0;
    virtual void DeleteHostPanel(TWinControl* panel) = 0;
    // Closes the splash window.
    virtual void CloseSplashDialog(TCustomForm* splash) = 0;
};
