// The program's maker of the Core's services: the real memory, session, effect, loader, skin and
// tool services, the brush library and the codec bridge.
#pragma once
#include "CoreServices.h"

class CoreServicesImpl : public CoreServices
{
  public:
    bool Provides(Service service) const override;

    MemSrv* MakeMemSrv() override;
    void DeleteMemSrv(MemSrv* memSrv) override;
    BV::SessionSrv* MakeSessionSrv() override;
    void DeleteSessionSrv(BV::SessionSrv* sessionSrv) override;
    // On "brushes/brshs.dat" below the user data folder.
    BrushSrv* MakeBrushSrv() override;
    // False also for a file without any brush: the tools could not start.
    bool LoadBrushes(BrushSrv* brushSrv) override;
    void DeleteBrushSrv(BrushSrv* brushSrv) override;
    EffectFactory* MakeEffectSrv() override;
    void DeleteEffectSrv(EffectFactory* effectSrv) override;
    PresetSrv* MakePresetSrv(const GFileName& folder) override;
    void DeletePresetSrv(PresetSrv* presetSrv) override;
    LoaderService* MakeLoaderSrv(const GFileName& settings) override;
    void DeleteLoaderSrv(LoaderService* loaderSrv) override;
    // Also registers the service with the buttons, so that template buttons find their phases.
    SkinSrv* MakeSkinSrv(GString& failure) override;
    void DeleteSkinSrv(SkinSrv* skinSrv) override;
    ToolService* MakeToolModeSrv() override;
    void DeleteToolModeSrv(ToolService* toolModeSrv) override;
    Bridge* MakeBridge(bool& attached) override;
    void DeleteBridge(Bridge* bridge) override;

    void SetMessageBoxDefaults(const GString& informationCaption) override;
    void ShowError(const GString& text) override;

    void SetComboBoxHost(TWinControl* panel) override;
    void DeleteHostPanel(TWinControl* panel) override;
    void CloseSplashDialog(TCustomForm* splash) override;
};
