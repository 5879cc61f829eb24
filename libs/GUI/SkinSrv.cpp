/*
 * Loads the skins at construction, some completely and some as a prepared maker that builds the
 * skin on first use. Load fills the members in a fixed order, the getters hand out borrowed
 * pointers, and the destructor frees the skins. The shared instance is a plain pointer that this
 * code stores but never deletes.
 */
#include "SkinSrv.h"

#include "LoadSkin.h"
#include "RStr.h"

namespace
{
SkinSrv* s_instance = nullptr;
}

SkinSrv* SkinSrv::GetInstance()
{
    return s_instance;
}

void SkinSrv::SetInstance(SkinSrv* skinSrv)
{
    s_instance = skinSrv;
}

SkinSrv::SkinSrv(const GFileName& folder)
{
    Load(folder);
}

SkinSrv::~SkinSrv()
{
    m_dialogSkin = nullptr;
    m_controlsSkin.reset();
    m_mainSkin.reset();
    m_picWinSkin.reset();
    m_toolsTbIconsSkin.reset();
    m_toolParamsTbIconsSkin.reset();
    m_browserSkin.Reset();
    m_iconsSkin.reset();
    m_tutorSkin.Reset();
    m_mainTbSkin.reset();
    m_mainTbIconsSkin.reset();
    m_toolsTbSkin.reset();
    m_liquidColorIconsSkin.Reset();
}

void SkinSrv::Load(const GFileName& folder)
{
    m_controlsSkin.reset(LoadFormSkin(folder + "Controls.skin"));
    m_picWinSkin.reset(LoadFormSkin(folder + "PicWin.skin"));
    m_mainSkin.reset(LoadFormSkin(folder + "Main.skin"));
    m_iconsSkin.reset(LoadSkin(folder + "Icons.skin"));
    m_mainTbSkin.reset(LoadSkin(folder + "MainTb.skin"));
    m_mainTbIconsSkin.reset(LoadSkin(folder + "MainTbIcons.skin"));
    m_toolsTbSkin.reset(LoadSkin(folder + "ToolsTb.skin"));
    m_toolsTbIconsSkin.reset(LoadSkin(folder + "ToolsTbIcons.skin"));
    m_toolParamsTbIconsSkin.reset(LoadSkin(folder + "ToolParamsTbIcons.skin"));
    m_liquidColorIconsSkin.Prepare(folder + "ToolsTbIcons_LiquidColor.skin");
    m_browserSkin.Prepare(folder + "Browser.skin");
    m_tutorSkin.Prepare(folder + "Tutor.skin");
    // Borrowed from m_picWinSkin, so it is set after that skin is loaded and must not be freed
    // itself.
    m_dialogSkin = m_picWinSkin.get();
}

GSkin* SkinSrv::GetSkin(const GString& name) const
{
    if (name == "SkinTutor")
        return m_tutorSkin.Get();
    DebugTrace("[SkinSrv] Unknown skin: " + name, "SkinSrv", __LINE__);
    return nullptr;
}

void SkinSrv::Deferred::Prepare(const GString& descriptorFileName)
{
    m_make = PrepareSkin(descriptorFileName);
}

GSkin* SkinSrv::Deferred::Get() const
{
    // Concurrent first callers wait for one build and then see the same skin. If the maker throws,
    // the flag stays unset and m_make is kept, so the next Get tries again.
    std::call_once(m_once,
                   [this]
                   {
                       if (m_make)
                           m_skin.reset(m_make());
                       m_make = nullptr; // the descriptor and the image bytes are no longer needed
                   });
    return m_skin.get();
}

// The once flag cannot be rearmed, so Get returns null from here on.
void SkinSrv::Deferred::Reset()
{
    m_skin.reset();
    m_make = nullptr;
}
