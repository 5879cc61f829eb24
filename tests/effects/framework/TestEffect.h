// A small effect on the built-in base for the framework's tests: two integer parameters, a switch,
// a panel with one track bar, and a render that inverts the colours the mask lets through, row by
// row with progress like every effect of the library.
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

    void SaveParamsToSet(GParamSet& params) override
    {
        params.SetInt("Amount", amount);
        params.SetInt("Size", size);
        params.SetBool("Invert", invert);
    }
    void LoadParamsFromSet(const GParamSet& params) override
    {
        LoadInt(params, "Amount", amount, 0, 100);
        LoadInt(params, "Size", size, 1, 20);
        LoadBool(params, "Invert", invert);
    }
    void ResetParams() override
    {
        amount = 50;
        size = 5;
        invert = true;
    }
    EffectId GetId() override { return m_id; }
    GString GetInternalName() override { return GString("TestEffect"); }
    int GetCategory() override { return 7000; }
    GString GetDisplayName() override { return GString("Test effect"); }
    bool HasParams() override { return true; }
    bool IsNeutral() override { return amount == 0; }
    bool SetNeutralParams() override
    {
        amount = 0;
        return true;
    }
    std::optional<EffectParamTable> GetParamDescriptors() override
    {
        EffectParamTable table(m_id);
        table.AddInteger(0, 100, 50, ParamName(50049));
        table.AddInteger(1, 20, 5, ParamName(49378));
        table.AddSwitch(true, ParamName(49479));
        return table;
    }
    void TakeDescriptorValues(const EffectParamTable& table) override
    {
        if (!IsOwnTable(table))
            return;
        amount = table.GetClampedValue(0);
        size = table.GetClampedValue(1);
        invert = table.GetClampedValue(2) != 0;
    }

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

class TestEffectPanel : public InternEffectPanel
{
  public:
    explicit TestEffectPanel(TestEffect* effect) : InternEffectPanel(nullptr, effect), m_effect(effect)
    {
        SetBounds(0, 0, 208, 40);
        AmountBar = new TTrackBar(this);
        AmountBar->SetParent(this);
        AmountBar->SetBounds(56, 6, 121, 25);
        AmountBar->SetMax(100);
        AmountBar->OnChange = [this](TObject*) { AmountBarChange(); };
        HideTrackBarSelection(AmountBar->GetHandle());
        ++effect->panelsMade;
    }

    void UpdateControls() override
    {
        ++updates;
        AmountBar->SetPosition(m_effect->amount);
    }
    void AmountBarChange()
    {
        m_effect->amount = AmountBar->GetPosition();
        ParamsChanged();
    }

    TTrackBar* AmountBar = nullptr;
    int updates = 0;

  private:
    TestEffect* m_effect;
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
