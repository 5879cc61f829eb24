// The built-in effect base: the neutral short cut, the panel, copying parameters, presets,
// clamped loading and the descriptor values.
#include "TestEffect.h"

#include "Headless.h"
#include "MemSrv.h"
#include "MonitorGammaTable.h"
#include "PixelMemory.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The listener's target: it counts how often the effect reports a change, whichever effect is
// passed.
class Counter
{
  public:
    void Told(Effect*) { ++count; }
    int count = 0;
};

// Both settings are made before a test body creates its first pixel map or panel, which need the
// memory service and the headless display.
class InternEffectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
    }
};

TEST_F(InternEffectTest, NeutralParametersCopyColoursAndKeepTheDestinationAlphaDespiteAMask)
{
    TestEffect effect;
    effect.InitParams(true);
    ASSERT_TRUE(effect.IsNeutral());
    PixMapARGB32 source(GPoint(4, 3));
    PixMapARGB32 destination(GPoint(4, 3));
    PixChannel mask(GPoint(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            *source.GetPixelPtr(x, y) = 0xAA000000u | uint32_t(0x10203 * (x + 4 * y + 1));
            *destination.GetPixelPtr(x, y) = 0x11000000u | 0x777777u;
        }
    // Twelve bytes, one for each pixel of the 4 by 3 mask. All are zero, so a render that obeyed
    // the mask would apply the effect nowhere; the neutral copy must still happen.
    std::memset(mask.GetBits(), 0, 12);
    EXPECT_EQ(effect.Apply(GRect(1, 1, 3, 3), destination, source, &mask), kEffectDone);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The rectangle's right and bottom edges are exclusive: columns 1 and 2, rows 1 and 2.
            // The map ends at row 2, so y needs no upper test here.
            const bool inside = x >= 1 && x < 3 && y >= 1;
            // For example (1,1) has source colour 6 * 0x010203 = 0x060C12 and must become
            // 0x11060C12: the source's colour under the destination's alpha 0x11, not the source's
            // 0xAA.
            const uint32_t expected =
                inside ? (0x11000000u | (*source.GetPixelPtr(x, y) & 0xFFFFFFu)) : 0x11777777u;
            EXPECT_EQ(*destination.GetPixelPtr(x, y), expected) << x << "," << y;
        }
    // No row went through the effect's own rendering, so the result came from the short cut.
    EXPECT_EQ(effect.rowsRendered, 0);
}

// The test effect, cancelled on the progress step of the given number.
class CancellingEffect : public TestEffect
{
  public:
    bool ProgressStep(unsigned step) override
    {
        // On the chosen step the answer is false without asking the base class; other steps keep
        // the base class's answer.
        return int(step) != cancelAt && TestEffect::ProgressStep(step);
    }
    // With -1 no step that occurs in these tests matches, so the render runs to its end.
    int cancelAt = -1;
};

// A memory service of the test's own for the maps made meanwhile, to count what Apply takes.
class OwnMemory
{
  public:
    // Maps take their memory from a service shared by their type, so an object of this class must
    // be created before the maps it is to count and outlive them. As the first local of a test it
    // is destroyed last.
    OwnMemory()
    {
        PixMapARGB32::SetMemSrv(&srv);
        PixChannel::SetMemSrv(&srv);
    }
    // The destructor's body runs while srv still exists, so the map types are given the usual
    // service again before this one goes away.
    ~OwnMemory() { testenv::UsePixelMemory(); }
    MemSrv srv;
};

// Fills the map with a repeatable pseudo-random sequence: the same seed gives the same pixels, and
// the unsigned arithmetic wraps at 32 bits. The alpha byte varies as well. Rows are taken to
// follow each other without padding.
void FillPattern(PixMapARGB32& map, uint32_t seed)
{
    uint32_t* p = reinterpret_cast<uint32_t*>(map.GetBits());
    for (size_t i = 0; i < size_t(map.GetWidth()) * size_t(map.GetHeight()); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        p[i] = seed;
    }
}

// A copy of the pixels, so it keeps the state of the map at the time of the call and can be
// compared after later changes.
std::vector<uint32_t> PixelsOf(const PixMapARGB32& map)
{
    const uint32_t* p = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

TEST_F(InternEffectTest, ACancelledApplyPutsBackRowsTheSourceHeldAndRowsItDidNot)
{
    CancellingEffect effect;
    effect.InitParams(false);
    PixMapARGB32 source(GPoint(500, 400));
    FillPattern(source, 1);
    // A layer's effect map before its first render holds the source's pixels; some rows of this
    // one were changed since, one only in its alpha.
    PixMapARGB32 destination(source);
    // Rows at both ends, a run of neighbours and single rows, each different from the source. Row
    // 250 differs in the lowest alpha bit alone, so a comparison of colours without alpha would
    // wrongly take it for a row the source holds.
    for (int y : {0, 3, 100, 101, 102, 250, 399})
        for (int x = 0; x < 500; ++x)
            *destination.GetPixelPtr(x, y) ^= y == 250 ? 0x01000000u : 0x00010203u;
    const std::vector<uint32_t> before = PixelsOf(destination);

    // The cancel comes after 200 of the 400 rows. With rows taken from the top, the changed rows
    // 0, 3, 100, 101 and 102 are already overwritten by then, while 250 and 399 have not been
    // reached.
    effect.cancelAt = 200;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), destination, source, nullptr), kEffectCancelled);
    EXPECT_EQ(effect.rowsRendered, 200);
    EXPECT_TRUE(PixelsOf(destination) == before);

    // A rectangle of the picture, under a mask.
    PixChannel mask(GPoint(500, 400));
    // Every third pixel is masked out. Since 500 is not a multiple of 3, the masked columns shift
    // from row to row.
    for (size_t i = 0; i < 500u * 400u; ++i)
        mask.GetBits()[i] = uint8_t(i % 3 ? 255 : 0);
    // The rectangle has 397 rows, so step 320 still falls inside the render.
    effect.cancelAt = 320;
    EXPECT_EQ(effect.Apply(GRect(7, 2, 493, 399), destination, source, &mask), kEffectCancelled);
    EXPECT_TRUE(PixelsOf(destination) == before);

    // Rendered in place, no row can come from the source.
    PixMapARGB32 map(source);
    // Source and destination are the same map here, so rendering destroys the source too and the
    // original rows must come from a copy made beforehand.
    const std::vector<uint32_t> original = PixelsOf(map);
    effect.cancelAt = 150;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), map, map, nullptr), kEffectCancelled);
    EXPECT_TRUE(PixelsOf(map) == original);

    // Not cancelled, every row is rendered.
    effect.cancelAt = -1;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), destination, source, nullptr), kEffectDone);
    // The finished render inverts the colours. Alpha is left out of the comparison because the
    // effect keeps the destination's.
    EXPECT_EQ(*destination.GetPixelPtr(9, 9) & 0xFFFFFFu, ~*source.GetPixelPtr(9, 9) & 0xFFFFFFu);
}

TEST_F(InternEffectTest, TheCancelCopyComesFromTheMemoryServiceOnlyForRowsTheSourceDoesNotHold)
{
    // Created ahead of the maps, so that both take their blocks from this service.
    OwnMemory memory;
    CancellingEffect effect;
    effect.InitParams(false);
    PixMapARGB32 source(GPoint(700, 500));
    FillPattern(source, 2);
    PixMapARGB32 destination(source);
    const GRect all(0, 0, 700, 500);
    const uint64_t rectBytes = 700u * 500u * 4u;
    // Taken after both maps exist. Nothing has been released so far, so the peak equals the use,
    // and whatever Apply takes on top shows directly as a higher peak.
    const uint64_t inUse = memory.srv.GetCurrentBytes();
    const uint64_t peak = memory.srv.GetPeakBytes();

    // Every row as the source has it: nothing is copied.
    EXPECT_EQ(effect.Apply(all, destination, source, nullptr), kEffectDone);
    EXPECT_EQ(memory.srv.GetPeakBytes(), peak);

    // Rows of their own (the destination now holds the render): one block of the service for the
    // rectangle, given back after the render and kept for the next application.
    EXPECT_EQ(effect.Apply(all, destination, source, nullptr), kEffectDone);
    // The rectangle needs 700 * 500 * 4 = 1,400,000 bytes, and the peak grows by exactly that: one
    // copy, made once.
    EXPECT_EQ(memory.srv.GetPeakBytes(), peak + rectBytes);
    // The block is no longer in use after the render; it waits in the cache, which this figure
    // does not include.
    EXPECT_EQ(memory.srv.GetCurrentBytes(), inUse);
    EXPECT_EQ(memory.srv.GetCachedBlocks(), 1u);
    EXPECT_EQ(effect.Apply(all, destination, source, nullptr), kEffectDone);
    // The same size is asked for again, so the cached block serves it and neither the peak nor the
    // number of cached blocks grows.
    EXPECT_EQ(memory.srv.GetPeakBytes(), peak + rectBytes);
    EXPECT_EQ(memory.srv.GetCachedBlocks(), 1u);

    // Without the progress display nothing can cancel the render, and nothing is kept.
    memory.srv.DropCache();
    effect.ProgressClear();
    EXPECT_EQ(effect.Apply(all, destination, source, nullptr), kEffectDone);
    EXPECT_EQ(memory.srv.GetCachedBlocks(), 0u);
    EXPECT_EQ(memory.srv.GetPeakBytes(), peak + rectBytes);
}

TEST_F(InternEffectTest, ARenderHonoursTheMaskAndKeepsAlpha)
{
    TestEffect effect;
    effect.InitParams(false);
    PixMapARGB32 source(GPoint(3, 1));
    PixMapARGB32 destination(GPoint(3, 1));
    PixChannel mask(GPoint(3, 1));
    for (int x = 0; x < 3; ++x)
    {
        *source.GetPixelPtr(x, 0) = 0x12345678u;
        *destination.GetPixelPtr(x, 0) = 0x9A000000u;
    }
    // A mask byte of 1 gives the same result as 255: the test effect takes any non-zero byte as
    // fully on and does not mix by strength.
    const unsigned char bytes[3] = {0, 1, 255};
    std::memcpy(mask.GetBits(), bytes, 3);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 3, 1), destination, source, &mask), kEffectDone);
    // Masked out does not mean untouched: the pixel gets the source's colour 0x345678 in place of
    // the destination's black, under the destination's alpha 0x9A.
    EXPECT_EQ(*destination.GetPixelPtr(0, 0), 0x9A345678u);
    // The inverted colour: ~0x345678 is 0xCBA987 in the lower 24 bits, and the alpha stays 0x9A.
    EXPECT_EQ(*destination.GetPixelPtr(1, 0), 0x9ACBA987u);
    EXPECT_EQ(*destination.GetPixelPtr(2, 0), 0x9ACBA987u);
}

TEST_F(InternEffectTest, MapsOfDifferentSizesAreNotRenderedAndRectanglesAreKeptInside)
{
    TestEffect effect;
    effect.InitParams(false);
    PixMapARGB32 source(GPoint(4, 4));
    PixMapARGB32 destination(GPoint(4, 4));
    PixMapARGB32 small(GPoint(3, 4));
    PixChannel smallMask(GPoint(4, 3));
    // The map is one column narrower and the mask below one row shorter. Either mismatch makes the
    // call fail, even though the rectangle fits the destination.
    EXPECT_EQ(effect.Apply(GRect(0, 0, 4, 4), destination, small, nullptr), kEffectFailed);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 4, 4), destination, source, &smallMask), kEffectFailed);
    // A rectangle reaching outside is cut to the maps (the render sees only rows that exist).
    EXPECT_EQ(effect.Apply(GRect(-5, 2, 100, 100), destination, source, nullptr), kEffectDone);
    // Cut to the 4 by 4 maps the rectangle is (0, 2, 4, 4), which leaves rows 2 and 3.
    EXPECT_EQ(effect.rowsRendered, 2);
    // Given upside down, it is the same rectangle.
    EXPECT_EQ(effect.Apply(GRect(4, 4, 0, 1), destination, source, nullptr), kEffectDone);
    // With its corners ordered it is (0, 1, 4, 4), rows 1 to 3. The count is 3 and not 5, so it
    // starts afresh with each application.
    EXPECT_EQ(effect.rowsRendered, 3);
}

TEST_F(InternEffectTest, CopyingBetweenKindsFailsAndWithinAKindTellsNobody)
{
    TestEffect target;
    TestEffect other(kOtherEffectId);
    TestEffect same;
    target.InitParams(false);
    other.InitParams(false);
    same.InitParams(false);
    Counter counter;
    target.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));

    other.amount = 9;
    EXPECT_FALSE(target.CopyParamsFrom(&other));
    EXPECT_FALSE(target.CopyParamsFrom(nullptr));
    // Both refused copies, from another kind and from null, leave the value that InitParams set.
    EXPECT_EQ(target.amount, 50);

    same.amount = 77;
    same.invert = false;
    EXPECT_TRUE(target.CopyParamsFrom(&same));
    EXPECT_EQ(target.amount, 77);
    EXPECT_FALSE(target.invert);
    // Even an explicit notification right after the copy must stay silent: the copied values count
    // as known already.
    target.NotifyParamsChanged();
    EXPECT_EQ(counter.count, 0);

    NoParamsEffect plain;
    NoParamsEffect plain2;
    // Two effects of the same kind still have nothing to copy when that kind has no parameters,
    // and the answer is false.
    EXPECT_FALSE(plain.CopyParamsFrom(&plain2));
}

TEST_F(InternEffectTest, ThePanelIsMadeOnceAndRefreshedWithoutTellingTheListener)
{
    TestEffect effect;
    effect.InitParams(false);
    Counter counter;
    effect.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));
    // Shows that the listener is connected; without this first call the silence checked below
    // would prove nothing.
    effect.NotifyParamsChanged();
    ASSERT_EQ(counter.count, 1);

    TForm* panel = effect.GetPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(effect.GetPanel(), panel);
    EXPECT_EQ(effect.panelsMade, 1);
    auto* own = static_cast<TestEffectPanel*>(panel);

    // Setting the track bar fires its change, which records the value but tells nobody.
    effect.amount = 33;
    effect.UpdatePanel();
    EXPECT_EQ(own->AmountBar->GetPosition(), 33);
    // The refresh suppresses notifications while it sets the controls and must lift that again, or
    // later changes by the user would go unreported.
    EXPECT_FALSE(effect.IsNotificationLocked());
    effect.NotifyParamsChanged();
    EXPECT_EQ(counter.count, 1);

    // The user moving it is a change.
    own->AmountBar->SetPosition(60);
    EXPECT_EQ(effect.amount, 60);
    EXPECT_EQ(counter.count, 2);
}

TEST_F(InternEffectTest, PresetsAndLastParametersReachThePanel)
{
    TestEffect effect;
    effect.InitParams(false);
    auto* panel = static_cast<TestEffectPanel*>(effect.GetPanel());
    effect.SelectPreset(0);
    EXPECT_EQ(effect.amount, 40);
    EXPECT_EQ(panel->AmountBar->GetPosition(), 40);
    // No preset has this index, so the call changes nothing and the 40 of the first preset stays.
    effect.SelectPreset(5);
    EXPECT_EQ(effect.amount, 40);
    // Selecting a preset does not overwrite the last parameters, so the 50 stored by InitParams
    // comes back, and the panel follows.
    effect.RestoreLastParams();
    EXPECT_EQ(effect.amount, 50);
    EXPECT_EQ(panel->AmountBar->GetPosition(), 50);
}

TEST_F(InternEffectTest, AnEffectWithoutParametersHasNoPanel)
{
    NoParamsEffect effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetPanel(), nullptr);
    // Asked twice, because the first answer leaves no panel to return and the second call has to
    // cope with that as well.
    EXPECT_EQ(effect.GetPanel(), nullptr);
    effect.UpdatePanel();
    EXPECT_FALSE(effect.HasParams());
    EXPECT_FALSE(effect.IsNeutral());
}

// A panel whose effect says it has no parameters: made, but never set.
class PanelWithoutParams : public TestEffect
{
  public:
    bool HasParams() override { return false; }
};

TEST_F(InternEffectTest, UpdatingAPanelOfAnEffectWithoutParametersSetsNoControl)
{
    PanelWithoutParams effect;
    effect.InitParams(false);
    // Updated before anyone asked for the panel. The count of panels made is 1 after both calls,
    // and its controls were not set in either.
    effect.UpdatePanel();
    auto* panel = static_cast<TestEffectPanel*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(effect.panelsMade, 1);
    EXPECT_EQ(panel->updates, 0);
}

TEST_F(InternEffectTest, InitParamsFillsBothStoredSetsAndAnswersWhetherNeutral)
{
    TestEffect effect;
    EXPECT_FALSE(effect.InitParams(false));
    EXPECT_EQ(effect.amount, 50);
    TestEffect neutral;
    EXPECT_TRUE(neutral.InitParams(true));
    // The member is changed after InitParams so that RestoreParams visibly brings something back.
    // Set 2 gives the neutral 0, so InitParams filled that set too and not just the members.
    neutral.amount = 90;
    neutral.RestoreParams(2);
    EXPECT_EQ(neutral.amount, 0);
    NoParamsEffect plain;
    // Asking for neutral values is not enough: an effect without parameters never reports itself
    // neutral here.
    EXPECT_FALSE(plain.InitParams(true));
}

TEST_F(InternEffectTest, StoredValuesAreKeptWithinThePanelRange)
{
    TestEffect effect;
    effect.InitParams(false);
    const struct
    {
        // Amount is kept within 0 to 100 and size within 1 to 20, so 1000 becomes 100 and a size
        // of 21 becomes 20. The smallest int is written as a subtraction because 2147483648 does
        // not fit an int literal.
        int amount, size;
        int expectedAmount, expectedSize;
    } cases[] = {
        {1000, 0, 100, 1},
        {-5, -2147483647 - 1, 0, 1},
        {2147483647, 21, 100, 20},
        {37, 7, 37, 7},
    };
    for (const auto& c : cases)
    {
        GParamSet params;
        params.SetInt("Amount", c.amount);
        params.SetInt("Size", c.size);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.amount, c.expectedAmount) << c.amount;
        EXPECT_EQ(effect.size, c.expectedSize) << c.size;
    }
    // Missing keys, or keys of another type, keep the members.
    GParamSet other;
    // A bool stored under an integer's name is not converted to 1. The amount stays at the 37 of
    // the last case above, and invert keeps its value because its key is missing.
    other.SetBool("Amount", true);
    effect.LoadParamsFromSet(other);
    EXPECT_EQ(effect.amount, 37);
    EXPECT_TRUE(effect.invert);
}

TEST_F(InternEffectTest, DescriptorValuesAreTakenClampedAndOnlyFromTheOwnTable)
{
    TestEffect effect;
    effect.InitParams(false);
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // Entries 0, 1 and 2 are amount, size and invert. The table accepts values beyond the range,
    // and the effect clamps them when it takes them: 500 becomes 100, 0 becomes 1, and 7 counts as
    // true.
    table->SetValue(0, 500);
    table->SetValue(1, 0);
    table->SetValue(2, 7);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.amount, 100);
    EXPECT_EQ(effect.size, 1);
    EXPECT_TRUE(effect.invert);

    TestEffect other(kOtherEffectId);
    // This table comes from an effect with another id. Its 3 lies within the range, so the refusal
    // is due to where the table comes from and not to the value.
    std::optional<EffectParamTable> foreign = other.GetParamDescriptors();
    foreign->SetValue(0, 3);
    effect.TakeDescriptorValues(*foreign);
    EXPECT_EQ(effect.amount, 100);
}

TEST_F(InternEffectTest, EveryCallerGetsItsOwnDescriptorTable)
{
    TestEffect effect;
    std::optional<EffectParamTable> first = effect.GetParamDescriptors();
    first->SetValue(0, 99);
    std::optional<EffectParamTable> second = effect.GetParamDescriptors();
    // The second table still shows the effect's own 50, so writing to the first changed neither
    // the effect nor anything the tables share.
    EXPECT_EQ(second->GetEntry(0).value, 50);
    EXPECT_EQ(first->GetEntry(0).value, 99);
    NoParamsEffect plain;
    EXPECT_FALSE(plain.GetParamDescriptors());
}

TEST_F(InternEffectTest, ParameterNamesAreCutTo63Characters)
{
    const struct
    {
        size_t length;
        bool fits;
    } cases[] = {{0, true}, {62, true}, {63, true}, {64, false}, {200, false}};
    for (const auto& c : cases)
    {
        std::string text;
        for (size_t i = 0; i < c.length; ++i)
            text += char('a' + i % 26);
        EffectParamTable::Label label;
        // Filled with a visible character first, so that the zeros checked below must have been
        // written by the copy and were not there before.
        label.fill('x');
        EXPECT_EQ(InternEffect::CopyParamName(label, GString(text.c_str())), c.fits) << c.length;
        // A name of 63 characters fits whole and 64 is the first that does not: 63 of its
        // characters are kept and the answer is false.
        const size_t kept = std::min<size_t>(c.length, 63);
        EXPECT_EQ(std::string(label.data(), kept), text.substr(0, kept));
        // The whole rest of the field must be zero, not just the first byte after the text.
        for (size_t i = kept; i < label.size(); ++i)
            EXPECT_EQ(label[i], 0) << c.length << " at " << i;
    }
    EffectParamTable::Label label;
    EXPECT_TRUE(InternEffect::LoadParamName(label, 50049));
    EXPECT_STREQ(label.data(), "Strength");
    // A text of the string table longer than the field.
    EXPECT_FALSE(InternEffect::LoadParamName(label, 49383));
    EXPECT_EQ(std::strlen(label.data()), 63u);
}

TEST_F(InternEffectTest, GammaCorrectedSwatchColoursUseEachChannelsCurve)
{
    // A different gamma for each channel, so that a swapped channel would use the wrong curve. The
    // tables are global and stay in force until they are built again.
    BuildGammaTables(true, 2.0, 1.5, 0.8);
    TestEffect effect;
    auto* panel = static_cast<TestEffectPanel*>(effect.GetPanel());
    const auto curve = [](int value, double gamma)
    { return uint32_t(std::pow(value / 255.0, 1.0 / gamma) * 255.0); };
    // Worked out: 16 under gamma 2.0 gives 63.9, 32 under 1.5 gives 63.9 and 48 under 0.8 gives
    // 31.6. The cast cuts off the fraction, so the expected colour is 0x3F3F1F.
    const uint32_t expected = curve(0x10, 2.0) << 16 | curve(0x20, 1.5) << 8 | curve(0x30, 0.8);
    // Guards the test itself: if the curves left the colour as it was, a function that does
    // nothing would pass.
    ASSERT_NE(expected, 0x102030u);
    // The top byte is dropped.
    EXPECT_EQ(panel->GammaCorrectColor(0xFF102030u), expected);
    // Puts neutral tables back, since later tests in the same process share them.
    BuildGammaTables(false, 1.0, 1.0, 1.0);
}

} // namespace
