// The environment of every built-in effect: progress goes to the main window's status bar (from
// other threads through the user-interface thread's queue), Esc held during a reporting render
// cancels it, and the dialogs and strings are the program's.
#pragma once
#include "EffectEnv.h"

#include <atomic>

class Effect;

class EffectEnvStd : public EffectEnv
{
  public:
    explicit EffectEnvStd(Effect* effect) : m_effect(effect) {}

    const unsigned char* GetGammaTable() override;
    // Without display (after DisableProgress) nothing is shown and nothing can be cancelled.
    bool Progress(int value, int maximum) override;
    uint32_t PickColor(uint32_t color) override;
    void PickGradient(uint32_t* table) override;
    GString LoadString(int id) override;

    // Progress display off for the rest of the effect's life.
    void DisableProgress() { m_progressOn = false; }
    bool IsProgressOn() const { return m_progressOn; }
    Effect* GetEffect() const { return m_effect; }

  private:
    Effect* m_effect;
    // Read by renders on the preview thread.
    std::atomic<bool> m_progressOn{true};
};
