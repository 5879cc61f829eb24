// An effect for the preview tests that makes its renders observable across threads: every Apply
// is counted and may be slowed down, and the effect notes whether a render is running. It
// XORs the colours with its parameter, so each pixel depends only on itself (any tile gives the
// same bytes) and a parameter change shows in every pixel.
#pragma once
#include "EffectRegistration.h"
#include "EffectSrv.h"
#include "InternEffect.h"
#include "InternEffectPanel.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "TTrackBar.h"

#include <atomic>
#include <chrono>
#include <thread>

// An id the effect service makes (it refuses the unused ones); only the tests' table holds it.
constexpr EffectId kPreviewTestEffectId = 57;

class PreviewTestEffect : public InternEffect
{
  public:
    // Shared by every instance: the renders run on the preview's private instance.
    static inline std::atomic<int> applies{0};
    static inline std::atomic<int> delayUs{0};
    static inline std::atomic<bool> rendering{false};
    static inline std::atomic<int> panelsMade{0};
    static inline std::atomic<int> alive{0};
    // New instances make a parameter panel when asked.
    static inline bool withPanel = false;
    static void ResetCounters()
    {
        applies = 0;
        delayUs = 0;
        rendering = false;
        panelsMade = 0;
        withPanel = false;
    }

    PreviewTestEffect() { ++alive; }
    ~PreviewTestEffect() override { --alive; }

    int key = 0x30; // 0..255

    void SaveParamsToSet(GParamSet& params) override { params.SetInt("Key", key); }
    void LoadParamsFromSet(const GParamSet& params) override { LoadInt(params, "Key", key, 0, 255); }
    void ResetParams() override { key = 0x30; }
    EffectId GetId() override { return kPreviewTestEffectId; }
    GString GetDisplayName() override { return GString("Preview test"); }
    bool HasParams() override { return true; }
    bool IsNeutral() override { return key == 0; }

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel*) override
    {
        rendering = true;
        ++applies;
        if (const int us = delayUs.load())
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        const uint32_t x = uint32_t(key) * 0x010101u;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int c = rect.left; c < rect.right; ++c)
                *destination.GetPixelPtr(c, y) = (*source.GetPixelPtr(c, y) ^ x) | 0xFF000000u;
        rendering = false;
        return kEffectDone;
    }
};

// A panel of 208 x 120 with one track bar for the key.
class PreviewTestPanel : public InternEffectPanel
{
  public:
    explicit PreviewTestPanel(PreviewTestEffect* effect)
        : InternEffectPanel(nullptr, effect), m_effect(effect)
    {
        SetBounds(0, 0, 208, 120);
        KeyBar = new TTrackBar(this);
        KeyBar->SetParent(this);
        KeyBar->SetBounds(20, 40, 168, 25);
        KeyBar->SetMax(255);
        KeyBar->OnChange = [this](TObject*)
        {
            m_effect->key = KeyBar->GetPosition();
            ParamsChanged();
        };
    }
    void UpdateControls() override { KeyBar->SetPosition(m_effect->key); }

    TTrackBar* KeyBar = nullptr;

  private:
    PreviewTestEffect* m_effect;
};

inline InternEffectPanel* PreviewTestEffect::CreatePanel()
{
    ++panelsMade;
    return withPanel ? new PreviewTestPanel(this) : nullptr;
}

inline Effect* MakePreviewTestEffect()
{
    return new PreviewTestEffect;
}

inline const EffectRegistration kPreviewTestEffects[] = {{kPreviewTestEffectId, &MakePreviewTestEffect}};
