// The program's services, each made once at start-up and owned here until the end. As soon as one
// is made, the lower layers that call it through an interface of their own get it handed in (the
// core, the picture model's memory, the toolkit's skins and images); the windows that need the
// service itself get it from here (ForMainForm). A service that cannot be made ends the start-up
// with one message.
#pragma once
#include "GFileName.h"
#include "GString.h"
#include "MainFormServices.h"

#include <memory>

class Bridge;
class BrushSrv;
class EffectSrv;
class LoaderImageSource;
class LoaderSrv;
class MemSrv;
class PresetSrv;
class SkinSrv;
class ToolModeSrv;
namespace BV
{
class SessionSrv;
}

class ProgramServices
{
  public:
    ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;
    // Takes the services back from their users and deletes them: the tool service first, then
    // the skins, the loader, the presets, the effects, the brush library, the sessions (with the
    // sessions still open), the codec bridge and last the memory service, when no picture holds
    // memory any more.
    virtual ~ProgramServices();

    // Reads the skin colours and makes the services in their order: the user's folders, memory,
    // sessions, the brush library (loaded at once), effects, presets (the program goes on without
    // them), then, once the temporary files of an earlier run are deleted, the loader with its
    // options and the toolkit's image source, the skins, the tools and the codec bridge. False
    // ends the program: what was made is taken down again and GetFailure says what to show (empty
    // when the failure showed its own message: a brush library that does not load).
    bool Make();
    const GString& GetFailure() const { return m_failure; }

    MemSrv* GetMemSrv() const { return m_memSrv.get(); }
    BV::SessionSrv* GetSessionSrv() const { return m_sessionSrv.get(); }
    BrushSrv* GetBrushSrv() const { return m_brushSrv.get(); }
    EffectSrv* GetEffectSrv() const { return m_effectSrv.get(); }
    PresetSrv* GetPresetSrv() const { return m_presetSrv.get(); }
    LoaderSrv* GetLoaderSrv() const { return m_loaderSrv.get(); }
    SkinSrv* GetSkinSrv() const { return m_skinSrv.get(); }
    ToolModeSrv* GetToolModeSrv() const { return m_toolModeSrv.get(); }
    Bridge* GetBridge() const { return m_bridge.get(); }
    // The services the main window uses directly.
    MainFormServices ForMainForm() const;

  protected:
    // Each gives a new service, or none when it could not be made; tests put their own in.
    virtual std::unique_ptr<MemSrv> MakeMemSrv();
    virtual std::unique_ptr<BV::SessionSrv> MakeSessionSrv();
    // On "brushes" below the user data folder.
    virtual std::unique_ptr<BrushSrv> MakeBrushSrv();
    // Reads the user's brush file; false when it is missing or holds no brush (the tools could
    // not start).
    virtual bool LoadBrushes(BrushSrv& brushSrv);
    virtual std::unique_ptr<EffectSrv> MakeEffectSrv();
    virtual std::unique_ptr<PresetSrv> MakePresetSrv(const GFileName& folder);
    // On the settings file of the save options, read at once and written back when it goes.
    virtual std::unique_ptr<LoaderSrv> MakeLoaderSrv(const GFileName& settings);
    // Raises GExSkinFile, naming the file, when a skin file is missing or broken.
    virtual std::unique_ptr<SkinSrv> MakeSkinSrv(const GFileName& folder);
    virtual std::unique_ptr<ToolModeSrv> MakeToolModeSrv();
    // attached: the codec library was loaded and answered. A bridge may be made without it.
    virtual std::unique_ptr<Bridge> MakeBridge(bool& attached);

  private:
    bool Fail(const GString& message);
    void TakeDown();

    // Declared so that they go in the order above; made in the order of Make.
    std::unique_ptr<MemSrv> m_memSrv;
    std::unique_ptr<Bridge> m_bridge;
    std::unique_ptr<BV::SessionSrv> m_sessionSrv;
    std::unique_ptr<BrushSrv> m_brushSrv;
    std::unique_ptr<EffectSrv> m_effectSrv;
    std::unique_ptr<PresetSrv> m_presetSrv;
    std::unique_ptr<LoaderSrv> m_loaderSrv;
    std::unique_ptr<LoaderImageSource> m_imageSource;
    std::unique_ptr<SkinSrv> m_skinSrv;
    std::unique_ptr<ToolModeSrv> m_toolModeSrv;
    // What the pixel maps and channels used before they were handed the memory service.
    MemSrv* m_previousPixMapMemSrv = nullptr;
    MemSrv* m_previousChannelMemSrv = nullptr;
    GString m_failure;
};
