// The registry of the program's effects: holds the menu's list of built-in effect ids and makes
// effect objects by their ids from the table of effects it is given. Made once by the start-up;
// the layers and sessions that take an effect own it from then on.
#pragma once
#include "EffectFactory.h"
#include "EffectRegistration.h"
#include "GFileName.h"

#include <functional>
#include <span>
#include <vector>

typedef std::vector<EffectId> EffectIdVector;

class EffectSrv : public EffectFactory
{
  public:
    // Knows no effect.
    EffectSrv();
    // Makes the effects of the table, which must outlive the service.
    explicit EffectSrv(std::span<const EffectRegistration> effects);
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    ~EffectSrv() override;

    // A new effect of the built-in effect with that id, owned by the caller; null for an unused
    // or unknown id, without memory, or when the effect cannot be used. Initialised, it starts
    // with its defaults; a preset other than -1 is then selected. Its listener is this service.
    Effect* CreateEffect(EffectId id, bool initialise, int preset) override;

    // The built-in effects in the order the effects menu takes them.
    const EffectIdVector& GetBuiltInEffects() const { return m_builtIn; }

    // The user's effect files ("fx" in the user data folder) and the program's ("media/fx" in
    // the program folder), each with a trailing separator.
    static GFileName GetUserFxFolder();
    static GFileName GetMediaFxFolder();

    // The listener of every effect made here: passes the change to the main window's effect
    // parameter panel when it has one; else nothing.
    void OnEffectParamsChanged(Effect* effect);
    // Where the main window's effect parameter panel takes a change on (its fast preview, or the
    // effect session and the quick preview); set while the panel exists, empty otherwise.
    void SetParameterPanelRefresh(std::function<void()> refresh) { m_refreshPanel = std::move(refresh); }

  private:
    std::span<const EffectRegistration> m_effects;
    EffectIdVector m_builtIn;
    std::function<void()> m_refreshPanel;
};
