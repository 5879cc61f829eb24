// An effect's parameters declared once in its table: what the effect base saves, loads, resets,
// describes, takes from a descriptor table and calls neutral from it, for every kind of entry; and
// the panel base's controls wired to the table's entries by key.
#include "EffectParam.h"
#include "InternEffect.h"
#include "InternEffectPanel.h"

#include "GFunctor.h"
#include "GParamSet.h"
#include "Headless.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioGroup.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr EffectId kTableEffectId = 204;

// Every kind of entry, with the descriptor table's variations.
class TableEffect : public InternEffect
{
  public:
    int amount = 50;             // 0..100, neutral at 0
    int mode = 1;                // 0..2
    bool smooth = true;          // a switch
    bool borders = false;        // shown by a box that is checked while it is off
    float sigma = 2.0f;          // 0..30
    float gamma = 1.0f;          // 0.25..2.5, neutral at 1, hundredths in the descriptor table
    uint32_t colour = 0x336699u; // a colour, reset whenever descriptor values are taken
    int paper = 0xFFFFFF;        // a colour in an int member, not described
    int odd = 0;                 // 0..1, a switch in the descriptor table
    int levels[3] = {1, 2, 3};   // elements of an array, not described
    int background = -1;         // any int at all
    int twist = -20;             // described with another default
    int notified = 0;

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override { return nullptr; }
    int Render(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override
    {
        return kEffectDone;
    }
};

const EffectParam kTableParams[] = {
    EffectParam::Int<&TableEffect::amount>("Amount", 0, 100, 50).Neutral(0).Label(50049),
    EffectParam::Int<&TableEffect::mode>("Mode", 0, 2, 1)
        .ResetWhenNeutral()
        .LabelOfLines(49765)
        .Shown(ParamControl::kRadioGroup),
    EffectParam::Bool<&TableEffect::smooth>("HQ", true).Label(49577),
    EffectParam::Bool<&TableEffect::borders>("AvoidBorders", false).Shown(ParamControl::kCheckBoxOff),
    EffectParam::Float<&TableEffect::sigma>("Sigma", 0.0f, 30.0f, 2.0f).Label(49921),
    EffectParam::Float<&TableEffect::gamma>("Gamma", 0.25f, 2.5f, 1.0f)
        .Neutral(1.0)
        .Label(49524)
        .Described(0, 250, 100, 100),
    EffectParam::Color<&TableEffect::colour>("Color", 0x336699u).ResetWhenDescribed(),
    EffectParam::Color<&TableEffect::paper>("PaperColor", 0xFFFFFF),
    EffectParam::Int<&TableEffect::odd>("Odd", 0, 1, 0).Label(50110).DescribedAsSwitch(),
    EffectParam::IntAt<&TableEffect::levels, 0>("Low", 0, 9, 1),
    EffectParam::IntAt<&TableEffect::levels, 2>("High", 0, 9, 3).Label(49767),
    EffectParam::Int<&TableEffect::background>("BackgroundColor", std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max(), -1),
    EffectParam::Int<&TableEffect::twist>("Factor", -500, 500, -20).Label(49392).Described(-500, 500, 0),
};

// Named "Strength" in the string table.
const EffectInfo kTableInfo{kTableEffectId, "TableEffect", 6000, 50049, kTableParams, {0, 1}};

const EffectInfo* TableEffect::GetInfo() const
{
    return &kTableInfo;
}

std::string Text(const GParamSet& set)
{
    std::string text;
    for (auto it = set.GetParams().begin(); it != set.GetParams().end(); ++it)
        text += std::string(it->first.GetData()) + "=" + it->second->GetTypeText().GetData() + ":" +
                it->second->ToText().GetData() + "\n";
    return text;
}

TEST(EffectParam, TheInfoNamesAndSortsTheEffectAndHoldsItsTable)
{
    TableEffect effect;
    EXPECT_EQ(effect.GetId(), kTableEffectId);
    EXPECT_EQ(std::string(effect.GetInternalName().GetData()), "TableEffect");
    EXPECT_EQ(effect.GetCategory(), 6000);
    EXPECT_EQ(std::string(effect.GetDisplayName().GetData()), "Strength");
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_EQ(effect.GetParams().data(), kTableParams);
    EXPECT_EQ(effect.GetParams().size(), std::size(kTableParams));
    EXPECT_TRUE(effect.HasParams());
}

TEST(EffectParam, SavingWritesEveryEntryUnderItsKeyAsItsKindIsStored)
{
    TableEffect effect;
    effect.colour = 0xFF102030u;
    effect.levels[1] = 7;
    GParamSet set;
    effect.SaveParamsToSet(set);
    // In key order; an unsigned colour keeps its bits in the stored int; the middle level has no
    // entry.
    EXPECT_EQ(Text(set), "Amount=Int[1]:50\n"
                         "AvoidBorders=Bool[1]:0\n"
                         "BackgroundColor=Int[1]:-1\n"
                         "Color=Int[1]:-15720400\n"
                         "Factor=Int[1]:-20\n"
                         "Gamma=Float[1]:1.000000\n"
                         "HQ=Bool[1]:1\n"
                         "High=Int[1]:3\n"
                         "Low=Int[1]:1\n"
                         "Mode=Int[1]:1\n"
                         "Odd=Int[1]:0\n"
                         "PaperColor=Int[1]:16777215\n"
                         "Sigma=Float[1]:2.000000\n");
}

TEST(EffectParam, LoadingKeepsEachKindWithinItsRangeAndLeavesWhatTheSetLacks)
{
    const struct
    {
        int amount, expectedAmount;
        float gamma, expectedGamma;
        int colour;
        uint32_t expectedColour;
    } cases[] = {
        {37, 37, 1.5f, 1.5f, 0x123456, 0x123456u},
        {1000, 100, 9.0f, 2.5f, -1, 0xFFFFFFu},
        {-5, 0, 0.0f, 0.25f, int(0xAB000001u), 0x000001u},
        {std::numeric_limits<int>::min(), 0, std::nanf(""), 0.25f, 0x01FFFFFF, 0xFFFFFFu},
    };
    for (const auto& c : cases)
    {
        TableEffect effect;
        GParamSet set;
        set.SetInt("Amount", c.amount);
        set.SetFloat("Gamma", c.gamma);
        set.SetInt("Color", c.colour);
        set.SetInt("PaperColor", c.colour);
        set.SetInt("BackgroundColor", c.colour);
        set.SetBool("HQ", false);
        set.SetInt("High", 12);
        effect.LoadParamsFromSet(set);
        EXPECT_EQ(effect.amount, c.expectedAmount) << c.amount;
        EXPECT_EQ(effect.gamma, c.expectedGamma) << c.gamma;
        EXPECT_EQ(effect.colour, c.expectedColour) << c.colour;
        EXPECT_EQ(effect.paper, int(c.expectedColour)) << c.colour;
        // Any int at all is kept as it is.
        EXPECT_EQ(effect.background, c.colour);
        EXPECT_FALSE(effect.smooth);
        EXPECT_EQ(effect.levels[2], 9);
        // Missing keys keep the members.
        EXPECT_EQ(effect.mode, 1);
        EXPECT_EQ(effect.sigma, 2.0f);
        EXPECT_EQ(effect.levels[0], 1);
    }

    // A key of another type keeps the member too.
    TableEffect effect;
    GParamSet wrong;
    wrong.SetBool("Amount", true);
    wrong.SetInt("HQ", 0);
    wrong.SetInt("Sigma", 7);
    effect.LoadParamsFromSet(wrong);
    EXPECT_EQ(effect.amount, 50);
    EXPECT_TRUE(effect.smooth);
    EXPECT_EQ(effect.sigma, 2.0f);
}

TEST(EffectParam, ResettingSetsTheDefaultsAndASavedSetLoadsBackTheSame)
{
    TableEffect effect;
    effect.amount = 3;
    effect.mode = 2;
    effect.smooth = false;
    effect.sigma = 7.5f;
    effect.colour = 0x010203u;
    effect.levels[0] = 8;
    effect.levels[2] = 0;
    effect.twist = 499;
    GParamSet changed;
    effect.SaveParamsToSet(changed);

    effect.ResetParams();
    GParamSet reset;
    effect.SaveParamsToSet(reset);
    GParamSet fresh;
    TableEffect().SaveParamsToSet(fresh);
    EXPECT_EQ(Text(reset), Text(fresh));

    effect.LoadParamsFromSet(changed);
    GParamSet again;
    effect.SaveParamsToSet(again);
    EXPECT_EQ(Text(again), Text(changed));
    EXPECT_TRUE(effect.HasParams());
}

TEST(EffectParam, TheDescriptorTableHoldsTheLabelledEntriesInTableOrder)
{
    TableEffect effect;
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    const std::vector<unsigned char> bytes = table->ToBytes();
    const std::string path = testenv::MakeScratchDir("param-table") + "table.bin";
    ASSERT_TRUE(testenv::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    int status = -1;
    const std::string out = testenv::RunCommand("python3 " PARAM_TABLE_SCRIPT " " + path, &status);
    ASSERT_EQ(status, 0) << out;
    // The mode's label of several lines has its line breaks, the level's label is taken as it
    // stands; the gamma in hundredths; the number 0 or 1 as a switch; the twist with its own
    // default.
    EXPECT_EQ(out, "size=" + std::to_string(bytes.size()) +
                       " version=1 id=204 count=8\n"
                       "int 0 100 50 Strength\n"
                       "int 0 2 1 Mode\n0: Amount\n1: Left-rotate\n2: Right-rotate\n"
                       "switch 1 High quality\n"
                       "int 0 30 2 Radius\n"
                       "int 0 250 100 Gamma\n"
                       "switch 0 Double odd lines\n"
                       "int 0 9 3 Mode\\n0: Edges gray\\n1: Edges colored\\n2: Add to image\n"
                       "int -500 500 0 Rotate\n");
}

TEST(EffectParam, DescriptorValuesAreScaledKeptInTheRangesAndResetTheUndescribed)
{
    TableEffect effect;
    effect.colour = 0x010203u;
    effect.paper = 0x040506;
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    const struct
    {
        std::vector<int> values;
        int amount, mode;
        bool smooth;
        float sigma, gamma;
        int odd, level, twist;
    } cases[] = {
        {{20, 2, 0, 12, 150, 1, 4, 300}, 20, 2, false, 12.0f, 1.5f, 1, 4, 300},
        // The descriptor's own range first, then the parameter's: a gamma of 0 is the least gamma.
        {{900, -3, 5, 31, 0, 7, 40, -900}, 100, 0, true, 30.0f, 0.25f, 1, 9, -500},
        {{0, 1, 1, 0, 250, 0, 0, 0}, 0, 1, true, 0.0f, 2.5f, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < table->GetCount(); ++i)
            table->SetValue(i, c.values[size_t(i)]);
        effect.TakeDescriptorValues(*table);
        EXPECT_EQ(effect.amount, c.amount);
        EXPECT_EQ(effect.mode, c.mode);
        EXPECT_EQ(effect.smooth, c.smooth);
        EXPECT_EQ(effect.sigma, c.sigma);
        EXPECT_EQ(effect.gamma, c.gamma);
        EXPECT_EQ(effect.odd, c.odd);
        EXPECT_EQ(effect.levels[2], c.level);
        EXPECT_EQ(effect.twist, c.twist);
        // The colour goes back to its default; the other undescribed entries stay.
        EXPECT_EQ(effect.colour, 0x336699u);
        EXPECT_EQ(effect.paper, 0x040506);
        effect.colour = 0x010203u;
    }

    // Another effect's table, or another layout, changes nothing.
    EffectParamTable foreign(kTableEffectId + 1);
    foreign.AddInteger(0, 100, 7, InternEffect::ParamName(50049));
    effect.TakeDescriptorValues(foreign);
    EffectParamTable shorter(kTableEffectId);
    shorter.AddInteger(0, 100, 7, InternEffect::ParamName(50049));
    effect.TakeDescriptorValues(shorter);
    EXPECT_EQ(effect.amount, 0);
    EXPECT_EQ(effect.colour, 0x010203u);
}

// Neutral entries only, and an effect without any.
class PlainEffect : public InternEffect
{
  public:
    int value = 4;
    EffectId GetId() override { return 205; }
    GString GetDisplayName() override { return GString("Plain"); }
    std::span<const EffectParam> GetParams() const override;

  protected:
    InternEffectPanel* CreatePanel() override { return nullptr; }
    int Render(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override
    {
        return kEffectDone;
    }
};

const EffectParam kPlainParams[] = {EffectParam::Int<&PlainEffect::value>("Value", 0, 9, 4)};

std::span<const EffectParam> PlainEffect::GetParams() const
{
    return kPlainParams;
}

TEST(EffectParam, NeutralWhenEveryEntryWithANeutralValueIsAtIt)
{
    TableEffect effect;
    EXPECT_FALSE(effect.IsNeutral());
    effect.amount = 0;
    EXPECT_TRUE(effect.IsNeutral());
    effect.gamma = 1.01f;
    EXPECT_FALSE(effect.IsNeutral());

    // The neutral values, the mode back to its default, the rest as it was.
    effect.amount = 12;
    effect.mode = 0;
    effect.sigma = 9.0f;
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.amount, 0);
    EXPECT_EQ(effect.gamma, 1.0f);
    EXPECT_EQ(effect.mode, 1);
    EXPECT_EQ(effect.sigma, 9.0f);

    // Without a neutral value nothing is neutral, and there is nothing to set; nor a descriptor
    // table without labels.
    PlainEffect plain;
    EXPECT_FALSE(plain.IsNeutral());
    plain.value = 0;
    EXPECT_FALSE(plain.SetNeutralParams());
    EXPECT_EQ(plain.value, 0);
    EXPECT_FALSE(plain.GetParamDescriptors());
    EXPECT_EQ(plain.FindParam("Value"), &kPlainParams[0]);
    EXPECT_EQ(plain.FindParam("value"), nullptr);
    // Without an info, the effect answers for its names itself.
    EXPECT_EQ(plain.GetId(), 205);
    EXPECT_EQ(plain.GetCategory(), -1);
    EXPECT_TRUE(plain.GetInternalName().IsEmpty());
    EXPECT_EQ(plain.GetInfoPair(), std::make_pair(0, 0));
}

// A panel of every wired control over the table effect.
class TablePanel : public InternEffectPanel
{
  public:
    TablePanel(TableEffect* effect, bool ignoreOwnChanges) : InternEffectPanel(nullptr, effect)
    {
        if (ignoreOwnChanges)
            IgnoreOwnChanges();
        SetBounds(0, 0, 240, 200);
        AmountLabel = AddLabel(8, 8, FieldCaption(50049));
        // A bar narrower than the parameter's range.
        AmountBar = AddTrackBar(0, 22, 170, 25, 10, 90, 10);
        AmountEdit = AddIntEdit(176, 22, 33, 0, 100, 1);
        ModeGroup = AddRadioGroup(4, 50, 200, 70, 49763, 49627);
        HQBox = AddCheckBox(8, 124, 150, 49578);
        BorderBox = AddCheckBox(8, 144, 150, 49928);
        ColorButton = AddColorButton(120, 166);
        TwistBox = AddComboBox(8, 166, 100, 49290);
        BindBar("Amount", AmountBar, AmountEdit, [this] { ++changes; });
        BindRadioGroup("Mode", ModeGroup);
        BindCheckBox("HQ", HQBox);
        BindCheckBox("AvoidBorders", BorderBox);
        BindColorButton("Color", ColorButton);
        BindComboBox("Odd", TwistBox);
    }

    TLabel* AmountLabel = nullptr;
    TTrackBar* AmountBar = nullptr;
    TIntEdit* AmountEdit = nullptr;
    TRadioGroup* ModeGroup = nullptr;
    TCheckBox* HQBox = nullptr;
    TCheckBox* BorderBox = nullptr;
    TBitBtn* ColorButton = nullptr;
    TComboBox* TwistBox = nullptr;
    int changes = 0;
};

struct Listener
{
    void Told(Effect*) { ++calls; }
    int calls = 0;
};

class WiredPanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        effect.SetListener(std::make_unique<GFunctor1_void<Listener, Effect*>>(&listener, &Listener::Told));
        effect.SetNotificationLock(false);
    }

    // The panel refreshed as the effect does it: nobody is told of what the refresh sets.
    void Refresh(TablePanel& panel)
    {
        effect.SetNotificationLock(true);
        panel.UpdateControls();
        effect.SetNotificationLock(false);
    }

    TableEffect effect;
    Listener listener;
};

TEST_F(WiredPanel, TheBuildersMakeTheControlsInOrderWithTheirRanges)
{
    TablePanel panel(&effect, false);
    ASSERT_EQ(panel.GetControlCount(), 8);
    EXPECT_EQ(panel.GetControl(0), panel.AmountLabel);
    EXPECT_EQ(panel.GetControl(7), panel.TwistBox);
    EXPECT_EQ(std::string(panel.AmountLabel->GetCaption().c_str()), "Strength:");
    EXPECT_EQ(panel.AmountBar->GetMin(), 10);
    EXPECT_EQ(panel.AmountBar->GetMax(), 90);
    EXPECT_EQ(panel.AmountBar->GetFrequency(), 10);
    EXPECT_EQ(panel.AmountEdit->GetTabOrder(), 1);
    EXPECT_EQ(panel.AmountEdit->GetMax(), 100);
    EXPECT_EQ(panel.ModeGroup->GetItems()->GetCount(), 3);
    EXPECT_EQ(panel.TwistBox->GetItems()->GetCount(), 3);
    EXPECT_EQ(panel.ColorButton->GetWidth(), 29);
    // A bar's range above the bar's first maximum, and an edit's below its first minimum.
    TTrackBar* high = nullptr;
    TIntEdit* low = nullptr;
    struct Ranges : InternEffectPanel
    {
        Ranges(TableEffect* e, TTrackBar*& bar, TIntEdit*& edit) : InternEffectPanel(nullptr, e)
        {
            bar = AddTrackBar(0, 0, 100, 25, 20, 40, 1);
            edit = AddIntEdit(0, 30, 30, -300, -100, 0);
        }
    } ranges(&effect, high, low);
    EXPECT_EQ(high->GetMin(), 20);
    EXPECT_EQ(high->GetMax(), 40);
    EXPECT_EQ(low->GetMin(), -300);
    EXPECT_EQ(low->GetMax(), -100);
}

TEST_F(WiredPanel, ControlsWriteTheirParameterMoveTheirPartnerAndTellTheEffect)
{
    TablePanel panel(&effect, false);
    panel.AmountBar->SetPosition(30);
    EXPECT_EQ(effect.amount, 30);
    EXPECT_EQ(panel.AmountEdit->GetPosition(), 30);
    EXPECT_EQ(panel.changes, 1);
    EXPECT_EQ(listener.calls, 1);

    // What the user typed; the bar keeps it within its own range.
    panel.AmountEdit->SetPosition(95);
    panel.AmountEdit->OnChange(panel.AmountEdit);
    EXPECT_EQ(panel.AmountBar->GetPosition(), 90);
    EXPECT_EQ(effect.amount, 90);
    EXPECT_EQ(listener.calls, 2);

    panel.ModeGroup->SetItemIndex(2);
    EXPECT_EQ(effect.mode, 2);
    panel.ModeGroup->SetItemIndex(-1);
    EXPECT_EQ(effect.mode, 2);
    panel.HQBox->SetChecked(true);
    panel.HQBox->SetChecked(false);
    EXPECT_FALSE(effect.smooth);
    // Checked while the switch is off.
    panel.BorderBox->SetChecked(true);
    EXPECT_FALSE(effect.borders);
    panel.BorderBox->SetChecked(false);
    EXPECT_TRUE(effect.borders);
    panel.TwistBox->SetItemIndex(1);
    panel.TwistBox->OnChange(panel.TwistBox);
    EXPECT_EQ(effect.odd, 1);
    EXPECT_EQ(listener.calls, 6);
}

TEST_F(WiredPanel, ARefreshSetsEveryControlAndTheColourButtonShowsTheColour)
{
    TablePanel panel(&effect, false);
    panel.Show();
    effect.amount = 64;
    effect.mode = 0;
    effect.smooth = false;
    effect.borders = true;
    effect.odd = 1;
    effect.colour = 0x00FF00u;
    Refresh(panel);
    EXPECT_EQ(panel.AmountBar->GetPosition(), 64);
    EXPECT_EQ(panel.AmountEdit->GetPosition(), 64);
    EXPECT_EQ(panel.ModeGroup->GetItemIndex(), 0);
    EXPECT_FALSE(panel.HQBox->GetChecked());
    EXPECT_FALSE(panel.BorderBox->GetChecked());
    EXPECT_EQ(panel.TwistBox->GetItemIndex(), 1);
    EXPECT_EQ(listener.calls, 0);

    RedrawWindow(panel.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const raster::OwnedSurface shot = win32::ReadWindowPixels(panel.ColorButton->GetHandle());
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel.GetHandle(), std::string(dir) + "/wired-effect-panel.png");
    // The middle of the button: the colour (green through the identity gamma).
    EXPECT_EQ(shot.Row(shot.height / 2)[shot.width / 2] & 0xFFFFFFu, 0x00FF00u);
    panel.Hide();
}

TEST_F(WiredPanel, ARefreshWritesBackWhatABarCannotShowUnlessThePanelIgnoresItsOwnChanges)
{
    const struct
    {
        bool ignore;
        int amount;
        bool recorded;
    } cases[] = {
        // The bar, moved by the refresh, writes its clamped position back, and the refresh is
        // recorded as told.
        {false, 90, true},
        {true, 99, false},
    };
    for (const auto& c : cases)
    {
        TableEffect effect;
        Listener listener;
        effect.SetListener(std::make_unique<GFunctor1_void<Listener, Effect*>>(&listener, &Listener::Told));
        effect.SetNotificationLock(false);
        TablePanel panel(&effect, c.ignore);
        effect.amount = 99;
        effect.SetNotificationLock(true);
        panel.UpdateControls();
        effect.SetNotificationLock(false);
        EXPECT_EQ(effect.amount, c.amount) << c.ignore;
        EXPECT_EQ(panel.AmountBar->GetPosition(), 90);
        EXPECT_EQ(panel.AmountEdit->GetPosition(), c.amount);
        EXPECT_EQ(panel.changes, c.ignore ? 0 : 1);
        effect.NotifyParamsChanged();
        EXPECT_EQ(listener.calls, c.recorded ? 0 : 1) << c.ignore;

        // What the user typed goes to the parameter; the bar, already at its end, stays.
        panel.AmountEdit->SetPosition(95);
        panel.AmountEdit->OnChange(panel.AmountEdit);
        EXPECT_EQ(effect.amount, 95) << c.ignore;
        EXPECT_EQ(panel.changes, c.ignore ? 1 : 2);
    }
}

TEST_F(WiredPanel, AKeyTheTableLacksIsRefused)
{
    struct Wrong : InternEffectPanel
    {
        explicit Wrong(TableEffect* e) : InternEffectPanel(nullptr, e)
        {
            BindBar("Amount ", AddTrackBar(0, 0, 100, 25, 0, 100, 1), nullptr);
        }
    };
    EXPECT_THROW(Wrong{&effect}, std::logic_error);
}

} // namespace
