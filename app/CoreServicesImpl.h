// The program's maker of the Core's services: the real memory, session, effect, loader, skin and
// tool services and the codec bridge. The brush library and the preset service are not part of
// this program yet, so the Core goes on without them.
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
    BrushSrv* MakeBrushSrv() override { return nullptr; }
    bool LoadBrushes(BrushSrv*) override { return false; }
    void DeleteBrushSrv(BrushSrv*) override {}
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
