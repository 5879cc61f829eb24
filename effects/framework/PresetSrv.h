// The preset service: where the effects keep the user's own presets, the "presets" folder of the
// per-user data folder. The start-up makes it right after the effect service.
#pragma once
#include "GFileName.h"

class PresetSrv
{
  public:
    explicit PresetSrv(const GFileName& folder);
    PresetSrv(const PresetSrv&) = delete;
    PresetSrv& operator=(const PresetSrv&) = delete;
    virtual ~PresetSrv() = default;

    // The folder as given: the per-user data folder followed by "presets".
    const GFileName& GetFolder() const { return m_folder; }

  private:
    GFileName m_folder;
};
