// A small effect on the built-in base for the framework's tests: two integer parameters and a
// switch declared in its table, a panel with one track bar wired to the first, and a render that
// inverts the colours the mask lets through, row by row with progress like every effect of the
// library.
#pragma once
#include "InternEffect.h"
#include "InternEffectNoParams.h"
#include "InternEffectPanel.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "TTrackBar.h"

constexpr EffectId kTestEffectId = 201;
constexpr EffectId kOtherEffectId = 202;

class TestEffectPanel;

class TestEffect : public InternEffect
{
  public:
    explicit TestEffect(EffectId id = kTestEffectId) : m_id(id) {}

    int amount = 50; // 0..100; 0 changes nothing
    int size = 5;    // 1..20; renders would divide by it
    bool invert = true;
    // Rows rendered by the last render, and the panel refreshes seen.
    int rowsRendered = 0;
    int panelsMade = 0;

    EffectId GetId() override { return m_id; }
    GString GetInternalName() override { return GString("TestEffect"); }
    int GetCategory() override { return 7000; }
    GString GetDisplayName() override { return GString("Test effect"); }
    std::span<const EffectParam> GetParams() const override;

  protected:
    void LoadPreset(int preset) override
    {
        if (preset == 0)
            amount = 40;
    }
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override
    {
        rowsRendered = 0;
        const int width = destination.GetWidth();
        uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
        const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
        const unsigned char* m = mask ? mask->GetBits() : nullptr;
        BeginRowProgress(rect);
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            if (!ProgressStep(unsigned(y - rect.top)))
                return kEffectCancelled;
            for (int x = rect.left; x < rect.right; ++x)
            {
                const size_t i = size_t(x) + size_t(y) * size_t(width);
                const uint32_t colour = !m || m[i] ? ~s[i] : s[i];
                d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
            }
            ++rowsRendered;
        }
        return kEffectDone;
    }

  private:
    EffectId m_id;
};

// Amount is neutral at 0; Size is never 0, as renders would divide by it.
inline constexpr EffectParam kTestEffectParams[] = {
    EffectParam::Int<&TestEffect::amount>("Amount", 0, 100, 50).Neutral(0).Label(50049),
    EffectParam::Int<&TestEffect::size>("Size", 1, 20, 5).Label(49378),
    EffectParam::Bool<&TestEffect::invert>("Invert", true).Label(49479),
};

inline std::span<const EffectParam> TestEffect::GetParams() const
{
    return kTestEffectParams;
}

class TestEffectPanel : public InternEffectPanel
{
  public:
    explicit TestEffectPanel(TestEffect* effect) : InternEffectPanel(nullptr, effect)
    {
        SetBounds(0, 0, 208, 40);
        AmountBar = AddTrackBar(56, 6, 121, 25, 0, 100, 1);
        BindBar("Amount", AmountBar, nullptr);
        ++effect->panelsMade;
    }

    void UpdateControls() override
    {
        ++updates;
        InternEffectPanel::UpdateControls();
    }

    TTrackBar* AmountBar = nullptr;
    int updates = 0;
};

inline InternEffectPanel* TestEffect::CreatePanel()
{
    return new TestEffectPanel(this);
}

// An effect without parameters; it renders like the test effect.
class NoParamsEffect : public InternEffectNoParams
{
  public:
    int panelsAsked = 0;

    EffectId GetId() override { return 203; }
    GString GetDisplayName() override { return GString("No parameters"); }

  protected:
    int Render(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override
    {
        return kEffectDone;
    }
};
