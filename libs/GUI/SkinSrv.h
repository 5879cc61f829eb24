// The single owner of the program's skins: a fixed set of thirteen skin files read from the skins
// folder when the service is made, then only handed out. Dialogs and picture windows share one
// frame skin. The start-up makes it and hands it to the toolkit (SetInstance), through which the
// skinned windows reach it.
#pragma once
#include "GFileName.h"
#include "GFormSkin.h"

#include <functional>
#include <memory>
#include <mutex>

class SkinSrv
{
  public:
    // Reads every skin from the skins folder (ending in a separator). Raises GExSkinFile (naming
    // the file) when a descriptor or image is missing or unreadable; the skins read before it are
    // freed.
    explicit SkinSrv(const GFileName& folder);
    SkinSrv(const SkinSrv&) = delete;
    SkinSrv& operator=(const SkinSrv&) = delete;
    virtual ~SkinSrv();

    GFormSkin* GetControlsSkin() const { return m_controlsSkin.get(); }
    GFormSkin* GetMainSkin() const { return m_mainSkin.get(); }
    GFormSkin* GetPicWinSkin() const { return m_picWinSkin.get(); }
    // The picture-window skin itself.
    GFormSkin* GetDialogSkin() const { return m_dialogSkin; }
    GSkin* GetIconsSkin() const { return m_iconsSkin.get(); }
    // Decoded when first asked for: no window shows them at start.
    GSkin* GetTutorSkin() const { return m_tutorSkin.Get(); }
    GSkin* GetBrowserSkin() const { return m_browserSkin.Get(); }
    GSkin* GetMainTbSkin() const { return m_mainTbSkin.get(); }
    GSkin* GetMainTbIconsSkin() const { return m_mainTbIconsSkin.get(); }
    GSkin* GetToolsTbSkin() const { return m_toolsTbSkin.get(); }
    GSkin* GetToolsTbIconsSkin() const { return m_toolsTbIconsSkin.get(); }
    GSkin* GetToolParamsTbIconsSkin() const { return m_toolParamsTbIconsSkin.get(); }
    GSkin* GetLiquidColorIconsSkin() const { return m_liquidColorIconsSkin.Get(); }

    // The skin named in dialog templates: the tutor skin for exactly "SkinTutor"; none (with a
    // trace) for any other name.
    GSkin* GetSkin(const GString& name) const;

    // The service of the program's skinned windows; none until the start-up hands one in (it stays
    // the start-up's).
    static SkinSrv* GetInstance();
    static void SetInstance(SkinSrv* skinSrv);

  private:
    // A skin read and checked at start whose image is decoded on the first Get.
    class Deferred
    {
      public:
        void Prepare(const GString& descriptorFileName);
        GSkin* Get() const;
        void Reset();

      private:
        mutable std::function<GSkin*()> m_make;
        mutable std::unique_ptr<GSkin> m_skin;
        mutable std::once_flag m_once;
    };

    void Load(const GFileName& folder);

    // Owning pointers, so that a load that fails half-way frees what was read before it.
    std::unique_ptr<GFormSkin> m_controlsSkin;
    std::unique_ptr<GFormSkin> m_mainSkin;
    std::unique_ptr<GFormSkin> m_picWinSkin;
    GFormSkin* m_dialogSkin = nullptr;
    std::unique_ptr<GSkin> m_iconsSkin;
    Deferred m_tutorSkin;
    Deferred m_browserSkin;
    std::unique_ptr<GSkin> m_mainTbSkin;
    std::unique_ptr<GSkin> m_mainTbIconsSkin;
    std::unique_ptr<GSkin> m_toolsTbSkin;
    std::unique_ptr<GSkin> m_toolsTbIconsSkin;
    std::unique_ptr<GSkin> m_toolParamsTbIconsSkin;
    Deferred m_liquidColorIconsSkin;
};
