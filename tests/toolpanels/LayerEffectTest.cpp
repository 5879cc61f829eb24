// The live effect of a layer: attaching and detaching, rendering and composing, the effect mix
// settings and their listeners, paint mode with brush-painted masks, paint snapshots, the paint
// colour and gradients painted into the mask.
#include "Brush.h"
#include "Core.h"
#include "Effect.h"
#include "GParamSet.h"
#include "GradientToolModeDlg.h"
#include "Gradients.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "ScopedPaintColor.h"
#include "Selection.h"
#include "Session.h"
#include "SessionSrv.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

using testenv::UsePixelMemory;

namespace
{

// A brush with an opaque n x n mask drawn at its own size: its tip is 255 but for the last row,
// which flattening averages with the empty row below it.
Brush SolidBrush(int n)
{
    // The mask holds n * n bytes, one per pixel and row after row. The size is set to the same n
    // so that the tip is not scaled.
    Brush brush;
    const std::vector<uint8_t> mask(size_t(n) * n, 255);
    brush.SetTipMask(mask.data(), n);
    brush.SetSize(n);
    return brush;
}

// What the test effect was asked to do.
struct EffectLog
{
    // The counters live outside the effect because the layer may delete the effect, and the test
    // still has to read what happened, the deletion included.
    int applies = 0;
    int progressEnds = 0;
    int panelUpdates = 0;
    int loads = 0;
    int destroyed = 0;
    GRect lastRect;
    // Kept for comparing addresses only: it tells which mask the layer handed over, and null means
    // the effect ran without one.
    const PixChannel* lastMask = nullptr;
};

// XORs the colour bytes of the source with its "Amount" parameter (255 inverts), where the mask
// is not 0; alpha is never written. Its id is configurable so that it can stand in for FxPaint.
class XorEffect : public Effect
{
  public:
    explicit XorEffect(EffectLog& log, EffectId id = 0, int margin = 0)
        : m_log(log), m_id(id), m_margin(margin)
    {
    }
    ~XorEffect() override { ++m_log.destroyed; }

    void SaveParamsToSet(GParamSet& params) override { params.SetInt("Amount", m_amount); }
    void LoadParamsFromSet(const GParamSet& params) override
    {
        // The load is counted even if the set has no "Amount"; in that case the old value stays.
        ++m_log.loads;
        int v;
        if (params.GetInt("Amount", v))
            m_amount = v;
    }
    EffectId GetId() override { return m_id; }
    GString GetDisplayName() override { return "Xor"; }
    int GetInflate() override { return m_margin; }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override
    {
        // The call is logged before any pixel is touched. The rectangle is taken as the layer
        // passes it, with right and bottom excluded, and is not clipped here, so it has to lie
        // inside both maps.
        ++m_log.applies;
        m_log.lastRect = rect;
        m_log.lastMask = mask;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t s = *source.GetPixelPtr(x, y);
                uint32_t& d = *destination.GetPixelPtr(x, y);
                // The mask works as a plain switch here: a byte of 1 turns the effect on as fully
                // as 255. Partial strength comes in later, when the layer composes the effect
                // pixels over the source.
                const bool on = !mask || mask->GetValueAt(GPoint(x, y)) != 0;
                // Multiplying by 0x010101 copies the low byte of the amount into blue, green and
                // red: 0x0F becomes 0x000F0F0F. Where the mask is 0 the key is 0, so the source
                // colour is copied over unchanged.
                const uint32_t k = on ? uint32_t(m_amount & 255) * 0x010101u : 0;
                d = (d & 0xFF000000u) | ((s ^ k) & 0x00FFFFFFu);
            }
        return 0;
    }
    void UpdatePanel() override { ++m_log.panelUpdates; }
    // XOR with 0 leaves each colour byte as it is, so an amount of 0 has no effect.
    bool IsNeutral() override { return m_amount == 0; }
    void ProgressEnd() override { ++m_log.progressEnds; }

  private:
    EffectLog& m_log;
    EffectId m_id;
    int m_margin;
    int m_amount = 255;
};

// A test pattern whose four bytes depend on the position in different ways, so that a shifted or
// swapped pixel shows up in a comparison. Alpha stays between 200 and 255, while the colours wrap
// at 256. Card(0, 0) is 0xC800113C: alpha 200, red 0, green 17, blue 60.
uint32_t Card(int x, int y)
{
    return 0x01000000u * uint32_t(200 + (x * 7 + y) % 56) + 0x010000u * uint32_t((x * 29 + y * 3) & 255) +
           0x0100u * uint32_t((x * y + 17) & 255) + uint32_t((60 + 11 * x + 5 * y) & 255);
}

void FillCard(PixMapARGB32& map)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            *map.GetPixelPtr(x, y) = Card(x, y);
}

uint32_t Px(const PixMapARGB32& map, int x, int y)
{
    return *map.GetPixelPtr(x, y);
}

// What XorEffect makes of a pixel with its default amount of 255: the colours are flipped and
// alpha stays.
uint32_t Inverted(uint32_t p)
{
    return p ^ 0x00FFFFFFu;
}

// Returns a copy, so a test can keep the state of a map and compare it after the map has changed.
std::vector<unsigned char> Bytes(const PixMapARGB32& map)
{
    return std::vector<unsigned char>(map.GetBits(), map.GetBits() + map.GetByteSize());
}

// Reads one byte per pixel with the rows following each other directly, width times height in all.
std::vector<unsigned char> Bytes(const PixChannel& channel)
{
    return std::vector<unsigned char>(channel.GetBits(),
                                      channel.GetBits() + size_t(channel.GetWidth()) * channel.GetHeight());
}

// The documented compose of one pixel: the mix operation, the pull toward the base by the mask
// byte and the transparency mix. Only the operations the tests use.
uint32_t ExpectedCompose(uint32_t base, uint32_t effect, int m, int transparency, int op)
{
    // A mask byte of 0 gives back the base pixel whole, alpha included, whatever the operation and
    // transparency are.
    if (m == 0)
        return base;
    // Index 0 is blue, 1 green, 2 red and 3 alpha, following the bytes of the pixel from the
    // lowest up.
    int b[4], e[4], r[4];
    for (int c = 0; c < 4; ++c)
    {
        b[c] = (base >> (8 * c)) & 255;
        e[c] = (effect >> (8 * c)) & 255;
    }
    for (int c = 0; c < 3; ++c)
    {
        switch (op)
        {
        case PixMapARGB32::MixAddition:
            r[c] = std::min(b[c] + e[c], 255);
            break;
        case PixMapARGB32::MixDifference:
            r[c] = std::abs(b[c] - e[c]);
            break;
        default:
            r[c] = e[c];
            break;
        }
        // Pulls the mixed colour back toward the base as the mask gets weaker. With base 200,
        // result 50 and mask 128 the factor is 127 * 256 / 255 = 127, and 150 * 127 >> 8 = 74
        // gives 124. A negative difference is rounded down by the shift: base 50 and result 200
        // give 200 - 75 = 125. At 255 the step is skipped and the colour stays exact.
        if (m < 255)
            r[c] += ((b[c] - r[c]) * (((255 - m) * 256) / 255)) >> 8;
    }
    // Alpha comes from the effect pixel alone; neither the operation nor a partial mask byte
    // changes it.
    r[3] = e[3];
    // Turns the percentage into a weight out of 256: 20 gives 51, 37 gives 94 and 100 gives 256.
    // At 256 the effect's share is 0, so the base comes out exactly.
    const int f = transparency * 256 / 100;
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
        out |= uint32_t(((256 - f) * r[c] + f * b[c]) >> 8 & 255) << (8 * c);
    return out;
}

// Counts the listener's calls and its own deletion.
struct CountingListener : BV::LayerListener
{
    // The counters are references into the test, so the deletion can still be read once the
    // listener is gone. Passing no last pointer means the test does not care which layer was
    // reported.
    CountingListener(int& calls, int& deleted, Layer** last = nullptr)
        : calls(calls), deleted(deleted), last(last)
    {
    }
    ~CountingListener() override { ++deleted; }
    void Invoke(Layer* layer) override
    {
        ++calls;
        if (last)
            *last = layer;
    }
    // Two listeners are equal only if they are the same object, so separate ones with the same
    // counters still count as different.
    bool IsEqual(const BV::LayerListener& other) const override { return &other == this; }
    int& calls;
    int& deleted;
    Layer** last;
};

// An effect session as the session service holds it.
struct TestSession : BV::Session
{
    // Starting and ending do nothing; the type is all that the session tests need, as it decides
    // whether an effect session counts as active.
    explicit TestSession(unsigned char type) : type(type) {}
    unsigned char GetType() const override { return type; }
    bool Start() override { return true; }
    void End() override {}
    unsigned char type;
};

// Gives each test a 40 x 30 picture with a background and a 20 x 12 object at (5, 3), both filled
// with the card pattern in their own coordinates. A picture point minus (5, 3) is therefore a
// point in the object. The bytes taken before any effect is attached serve as the reference for an
// exact restore.
class LayerEffectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Must come before the picture and the object are made, because their pixels and masks
        // need the pixel memory. Two of the tests take the memory service away for a moment and
        // call this again to restore it.
        UsePixelMemory();
        picture = std::make_unique<Picture>(GPoint(40, 30));
        FillCard(*picture->GetLayer(0)->GetPixels());
        // The object is handed to the picture by InsertLayer and goes away with it, so the fixture
        // keeps only a plain pointer.
        object = new Object(GPoint(5, 3), GPoint(20, 12), picture.get());
        FillCard(*object->GetPixels());
        ASSERT_TRUE(picture->InsertLayer(object, 1));
        original = Bytes(*object->GetPixels());
    }
    // The current gradient is global and the gradient tests point it at objects of their own, so
    // it is cleared after each test.
    void TearDown() override { Gradients::SetCurrentGradient(nullptr); }

    Layer* Background() { return picture->GetLayer(0); }

    std::unique_ptr<Picture> picture;
    Layer* object = nullptr;
    std::vector<unsigned char> original;
    EffectLog log;
    ScopedPaintColor paintColor{GColor()};
};

// ---- Attaching, rendering, detaching

TEST_F(LayerEffectTest, AttachCopiesThePixelsAndRendersOnlyWhenAsked)
{
    // The second argument is the paint mode the layer starts in: with 0 the effect covers the
    // whole object, with 1 only what the paint mask lets through.
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    ASSERT_NE(object->GetEffect(), nullptr);
    // GetPixels(true) is the frozen copy from before the effect, and GetFxPixels holds what the
    // effect renders. GetPixels() stays the visible result composed from the two.
    ASSERT_NE(object->GetPixels(true), nullptr);
    ASSERT_NE(object->GetFxPixels(), nullptr);
    EXPECT_EQ(Bytes(*object->GetPixels(true)), original);
    // A new paint mask of the layer's size, all 0.
    ASSERT_NE(object->GetPaintMask(), nullptr);
    EXPECT_EQ(object->GetPaintMask()->GetSize(), object->GetSize());
    EXPECT_TRUE(object->GetPaintMask()->IsEmpty());
    EXPECT_EQ(Bytes(*object->GetPaintMask()), std::vector<unsigned char>(20 * 12, 0));
    EXPECT_EQ(object->GetFxPaintMode(), 0);
    GParamSet params;
    EXPECT_TRUE(object->GetEffectParams(params));
    int amount = 0;
    EXPECT_TRUE(params.GetInt("Amount", amount));
    EXPECT_EQ(amount, 255);
    // Nothing is rendered by the attach itself.
    EXPECT_EQ(log.applies, 0);
    EXPECT_EQ(Bytes(*object->GetPixels()), original);

    object->ApplyEffectToRect(object->GetEffectRect());
    EXPECT_EQ(log.applies, 1);
    EXPECT_EQ(log.progressEnds, 1);
    EXPECT_EQ(log.lastRect, GRect(0, 0, 20, 12));
    // In mode 0 an object has no mask at all, which the effect sees as null and takes to mean
    // everywhere.
    EXPECT_EQ(log.lastMask, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Px(*object->GetPixels(), x, y), Inverted(Card(x, y))) << x << "," << y;
    // The source stays frozen.
    EXPECT_EQ(Bytes(*object->GetPixels(true)), original);
}

TEST_F(LayerEffectTest, MixOperationAndTransparencyRecomposeWithoutRunningTheEffect)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    object->ApplyEffectToAll();
    ASSERT_EQ(log.applies, 1);

    // The settings run one after the other on the same layer, and the last returns to plain mixing
    // with transparency 0. If a recompose started from the visible pixels and not from the frozen
    // source, errors would pile up from case to case.
    struct Case
    {
        signed char op;
        int transparency;
    } cases[] = {{PixMapARGB32::MixNormal, 100},  {PixMapARGB32::MixNormal, 0},
                 {PixMapARGB32::MixNormal, 37},   {PixMapARGB32::MixDifference, 0},
                 {PixMapARGB32::MixAddition, 60}, {PixMapARGB32::MixNormal, 0}};
    for (const Case& c : cases)
    {
        // Setting a value the layer already has is reported as true as well, which happens here
        // between the first three cases.
        EXPECT_TRUE(object->SetFxMixOp(c.op));
        EXPECT_TRUE(object->SetFxMixTransparency(c.transparency));
        EXPECT_EQ(object->GetFxMixOp(), c.op);
        EXPECT_EQ(object->GetFxMixTransparency(), c.transparency);
        // Without a mask the layer composes at full strength, hence the mask byte of 255 in the
        // expected value.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(Px(*object->GetPixels(), x, y),
                          ExpectedCompose(Card(x, y), Inverted(Card(x, y)), 255, c.transparency, c.op))
                    << int(c.op) << "/" << c.transparency << " at " << x << "," << y;
    }
    // Transparency 100 shows the pre-effect pixels; the effect never ran again.
    object->SetFxMixTransparency(100);
    EXPECT_EQ(Bytes(*object->GetPixels()), original);
    EXPECT_EQ(log.applies, 1);
}

// Changes all that a session can change, namely the mask, the rendered pixels and the mix
// operation, and then drops it. With the arguments false, false, true the old pixels come back,
// the mask is freed and the effect is deleted.
TEST_F(LayerEffectTest, DetachWithoutCommitRestoresTheOriginalPixelsExactly)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 1));
    Brush brush = SolidBrush(3);
    brush.BeginStroke();
    ASSERT_TRUE(object->PaintStroke(GPoint(10, 8), GPoint(18, 8), &brush, Brush::DabPaint));
    object->ApplyEffectToRect(object->GetEffectRect());
    object->SetFxMixOp(PixMapARGB32::MixDifference);
    // Makes sure there is something to undo; otherwise the comparison after the detach would prove
    // nothing.
    ASSERT_NE(Bytes(*object->GetPixels()), original);

    object->DetachEffect(false, false, true);
    EXPECT_EQ(Bytes(*object->GetPixels()), original);
    EXPECT_EQ(object->GetEffect(), nullptr);
    EXPECT_EQ(object->GetPixels(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(), nullptr);
    EXPECT_EQ(object->GetPaintMask(), nullptr);
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(LayerEffectTest, DetachWithCommitKeepsTheMixAndCanKeepMaskAndEffect)
{
    XorEffect* effect = new XorEffect(log);
    ASSERT_TRUE(object->AttachEffect(effect, 0));
    // Set before the first render, so the value has to be remembered and used when
    // ApplyEffectToAll composes. The weight is 128 of 256, an even mix of both pixels.
    object->SetFxMixTransparency(50);
    object->ApplyEffectToAll();
    const std::vector<unsigned char> mixed = Bytes(*object->GetPixels());
    ASSERT_NE(mixed, original);
    Selection* mask = object->GetPaintMask();
    // Filled after the mix was made, and mode 0 does not look at the mask, so the committed pixels
    // must not show this square.
    mask->FillRect(GRect(1, 1, 4, 4), 200);
    // Brings the bounding rectangle up to date with the filled bytes; the second attach below must
    // still report the same one.
    mask->UpdateBounds();

    object->DetachEffect(true, true, false);
    EXPECT_EQ(Bytes(*object->GetPixels()), mixed);
    EXPECT_EQ(object->GetEffect(), nullptr);
    EXPECT_EQ(object->GetPixels(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(), nullptr);
    // The caller took the effect over; the mask stays for the next session.
    EXPECT_EQ(log.destroyed, 0);
    delete effect;
    ASSERT_EQ(object->GetPaintMask(), mask);

    EffectLog second;
    // Attaching in mode 1 finds the mask from the last session and takes it up instead of making
    // an empty one. The check compares addresses, so a copy would not pass.
    ASSERT_TRUE(object->AttachEffect(new XorEffect(second), 1));
    EXPECT_EQ(object->GetPaintMask(), mask);
    EXPECT_EQ(mask->GetValueAt(GPoint(2, 2)), 200);
    EXPECT_EQ(mask->GetBoundingRect(), GRect(1, 1, 4, 4));
    // This effect writes to the local log when it is deleted, so it is detached before that log
    // goes out of scope.
    object->DetachEffect(false, false, true);
}

TEST_F(LayerEffectTest, AttachIsRefusedForNullSecondEffectOrMissingMemory)
{
    EXPECT_FALSE(object->AttachEffect(nullptr, 0));

    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    EffectLog second;
    // The layer takes the effect over even when it refuses it: the new one is deleted at once and
    // the attached one stays. A caller must not delete an effect after a failed attach.
    EXPECT_FALSE(object->AttachEffect(new XorEffect(second), 0));
    EXPECT_EQ(second.destroyed, 1);
    EXPECT_EQ(log.destroyed, 0);
    object->DetachEffect(false, false, true);

    // No memory for the paint mask: what was made is freed, the effect deleted, the layer as it was.
    PixChannel::SetMemSrv(nullptr);
    EffectLog third;
    EXPECT_FALSE(object->AttachEffect(new XorEffect(third), 0));
    // The memory service is shared by all channels, so it is put back right after the one call
    // that has to fail.
    UsePixelMemory();
    EXPECT_EQ(third.destroyed, 1);
    EXPECT_EQ(object->GetEffect(), nullptr);
    EXPECT_EQ(object->GetPixels(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(), nullptr);
    EXPECT_EQ(object->GetPaintMask(), nullptr);
    EXPECT_EQ(Bytes(*object->GetPixels()), original);
}

// Goes through the layer's effect calls with no effect attached. They must return without changing
// a pixel, and detaching is harmless too.
TEST_F(LayerEffectTest, OperationsWithoutEffectDoNothing)
{
    GParamSet params;
    params.SetInt("Amount", 3);
    EXPECT_FALSE(object->SetEffectParams(params));
    object->ApplyEffectToAll();
    object->ComposeEffect(GRect(0, 0, 20, 12), nullptr);
    object->FillPaintColorAndCompose(GRect(0, 0, 20, 12), nullptr);
    // The transparency can be set without an effect and reports true, unlike the parameters and
    // the snapshot, which need one.
    EXPECT_TRUE(object->SetFxMixTransparency(40));
    EXPECT_FALSE(object->BeginPaintSnapshot());
    object->DetachEffect(false, false, true);
    EXPECT_EQ(Bytes(*object->GetPixels()), original);
    Brush brush;
    // This target paints into the paint mask, which exists only from an attach on, so the stroke
    // is refused.
    EXPECT_FALSE(object->PaintStroke(GPoint(6, 4), GPoint(9, 4), &brush, Brush::DabPaint));
}

// ---- Parameters, margins, masks and rectangles

TEST_F(LayerEffectTest, NewParametersRenderOnceAndEqualOnesAreIgnored)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    object->ApplyEffectToAll();
    GParamSet same;
    object->GetEffectParams(same);
    // The layer compares the set with the effect's current parameters first. An equal set is
    // neither loaded nor rendered, which the two counters below confirm.
    EXPECT_FALSE(object->SetEffectParams(same));
    EXPECT_EQ(log.applies, 1);
    EXPECT_EQ(log.loads, 0);

    GParamSet changed;
    changed.SetInt("Amount", 0x0F);
    // The call loads the parameters and renders the whole effect rectangle itself, so no separate
    // apply is needed.
    EXPECT_TRUE(object->SetEffectParams(changed));
    EXPECT_EQ(log.loads, 1);
    // The panel is refreshed by whoever listens for the layer's parameter changes, not by the layer.
    EXPECT_EQ(log.panelUpdates, 0);
    EXPECT_EQ(log.applies, 2);
    EXPECT_EQ(log.lastRect, GRect(0, 0, 20, 12));
    // Card(3, 4) is 0xE1631D71, and XOR with 0x0F in each colour byte gives 0xE16C127E, with alpha
    // unchanged.
    EXPECT_EQ(Px(*object->GetPixels(), 3, 4), Card(3, 4) ^ 0x000F0F0Fu);
    EXPECT_FALSE(object->SetEffectParams(changed));
    EXPECT_EQ(log.applies, 2);
}

// The rectangle is first put in order, then grown by the effect's margin of 2 on each side and
// last cut to the 20 x 12 layer. So (1, 0, 0, 1) becomes (0, 0, 1, 1), then (-2, -2, 3, 3) and
// finally (0, 0, 3, 3). At the far corner (19, 11, 20, 12) grows to (17, 9, 22, 14) and is cut to
// (17, 9, 20, 12).
TEST_F(LayerEffectTest, TheEffectMarginGrowsTheRenderedRectangleInsideTheLayer)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log, 0, 2), 0));
    object->ApplyEffect(GRect(6, 5, 7, 6), nullptr);
    EXPECT_EQ(log.lastRect, GRect(4, 3, 9, 8));
    object->ApplyEffect(GRect(1, 0, 0, 1), nullptr); // not normalised
    EXPECT_EQ(log.lastRect, GRect(0, 0, 3, 3));
    object->ApplyEffect(GRect(19, 11, 20, 12), nullptr);
    EXPECT_EQ(log.lastRect, GRect(17, 9, 20, 12));
    // Wholly outside: nothing runs.
    const int runs = log.applies;
    // Even when grown to (38, 38, 52, 52) this has nothing in common with the layer, so the effect
    // must not be called with an empty rectangle.
    object->ApplyEffect(GRect(40, 40, 50, 50), nullptr);
    EXPECT_EQ(log.applies, runs);
    object->DetachEffect(false, false, true);
}

TEST_F(LayerEffectTest, OnTheBackgroundTheSelectionLimitsTheEffect)
{
    Layer* bg = Background();
    const std::vector<unsigned char> before = Bytes(*bg->GetPixels());
    ASSERT_TRUE(bg->AttachEffect(new XorEffect(log), 0));
    // An empty selection: the whole layer, no mask.
    EXPECT_EQ(bg->GetEffectMask(), nullptr);
    EXPECT_EQ(bg->GetEffectRect(), GRect(0, 0, 40, 30));
    EXPECT_EQ(bg->GetPaintModeRect(), GRect(0, 0, 40, 30));

    Selection* selection = picture->GetSelection();
    ASSERT_TRUE(selection->SelectRect(Selection::ModeNew, GRect(4, 2, 9, 7), 0));
    // Once something is selected, the selection object itself is the mask; no copy is made, as the
    // comparison of addresses shows.
    EXPECT_EQ(bg->GetEffectMask(), selection);
    EXPECT_EQ(bg->GetEffectRect(), GRect(4, 2, 9, 7));
    bg->ApplyEffectToRect(bg->GetEffectRect());
    EXPECT_EQ(log.lastRect, GRect(4, 2, 9, 7));
    EXPECT_EQ(log.lastMask, selection);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = x >= 4 && x < 9 && y >= 2 && y < 7;
            ASSERT_EQ(Px(*bg->GetPixels(), x, y), inside ? Inverted(Card(x, y)) : Card(x, y))
                << x << "," << y;
        }
    // The selection does not limit objects.
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    EXPECT_EQ(object->GetEffectMask(), nullptr);
    EXPECT_EQ(object->GetEffectRect(), GRect(0, 0, 20, 12));
    // The paint mode rectangle is in picture coordinates, so the object's position (5, 3) is
    // added. The effect rectangle above is in the layer's own coordinates.
    EXPECT_EQ(object->GetPaintModeRect(), GRect(5, 3, 25, 15));
    object->DetachEffect(false, false, true);
    bg->DetachEffect(false, false, true);
    EXPECT_EQ(Bytes(*bg->GetPixels()), before);
}

// ---- Paint mode and brushes

TEST_F(LayerEffectTest, PaintModeShowsTheEffectExactlyWhereTheBrushPaintedTheMask)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 1));
    EXPECT_EQ(object->GetEffectMask(), object->GetPaintMask());
    // An empty mask shows the pre-effect pixels everywhere.
    object->ApplyEffectToRect(object->GetEffectRect());
    EXPECT_EQ(Bytes(*object->GetPixels()), original);

    // A 3 x 3 tip from picture (10, 6) to (16, 6): tip corners (4, 2) .. (9, 2) in the layer, the
    // end excluded, so columns 4 .. 11 and rows 2 .. 4 are painted.
    Brush brush = SolidBrush(3);
    // With so small a step a dab falls on each pixel of the way, so the painted strip has no gaps.
    brush.SetStep(1);
    brush.BeginStroke();
    // The tip's corner is the picture point minus the object's position minus half the tip,
    // rounded down: 10 - 5 - 1 = 4 and 6 - 3 - 1 = 2. The last corner is 9, and a tip 3 wide ends
    // before column 12, which gives the bounds below.
    ASSERT_TRUE(object->PaintStroke(GPoint(10, 6), GPoint(16, 6), &brush, Brush::DabPaint));
    const Selection* mask = object->GetPaintMask();
    EXPECT_EQ(mask->GetBoundingRect(), GRect(4, 2, 12, 5));
    object->ApplyEffectToRect(object->GetEffectRect());
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // The tip's last row is half strength (flattening averages it with the empty row below).
            const bool painted = x >= 4 && x < 12 && y >= 2 && y < 5;
            const int value = mask->GetValueAt(GPoint(x, y));
            ASSERT_EQ(value > 0, painted) << x << "," << y;
            if (y < 4)
            {
                ASSERT_EQ(value, painted ? 255 : 0) << x << "," << y;
            }
            // Only the bytes 0 and 255 have a plain expected pixel, either the card or its
            // inversion. The values between them are checked in the test for partial masks.
            if (value == 0 || value == 255)
            {
                ASSERT_EQ(Px(*object->GetPixels(), x, y), painted ? Inverted(Card(x, y)) : Card(x, y))
                    << x << "," << y;
            }
        }

    // Erasing takes the tip out of the mask again; the bounds shrink with it.
    brush.BeginStroke();
    // The erasing dabs have their corners at columns 4 to 6 and so reach columns 4 to 8. Columns 9
    // to 11 keep the full paint.
    ASSERT_TRUE(object->PaintStroke(GPoint(10, 6), GPoint(13, 6), &brush, Brush::DabErase));
    // The half-strength last row had three dabs over columns 7 and 8 and loses only two: a rest
    // stays there.
    EXPECT_EQ(mask->GetBoundingRect(), GRect(7, 2, 12, 5));
    EXPECT_EQ(mask->GetValueAt(GPoint(7, 3)), 0);
    EXPECT_GT(mask->GetValueAt(GPoint(7, 4)), 0);
    object->ApplyEffectToRect(object->GetEffectRect());
    EXPECT_EQ(Px(*object->GetPixels(), 5, 3), Card(5, 3));
    EXPECT_EQ(Px(*object->GetPixels(), 10, 3), Inverted(Card(10, 3)));
    object->DetachEffect(false, false, true);
}

// Six bands of three columns each carry one mask byte. The values 0 and 255 take the two shortcuts
// of the compose, and 1 and 254 lie right beside them, where a wrong comparison would show.
TEST_F(LayerEffectTest, PartialMaskBytesBlendTheEffectOverThePreEffectPixels)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 1));
    Selection* mask = object->GetPaintMask();
    const int values[] = {0, 1, 64, 128, 254, 255};
    for (int i = 0; i < 6; ++i)
        mask->FillRect(GRect(i * 3, 0, i * 3 + 3, 12), static_cast<unsigned char>(values[i]));
    mask->UpdateBounds();
    // Makes both blends act on the same pixel. Red at (6, 0) is 174 and inverted 81; the mask byte
    // 64 pulls it to 150, and the transparency weight of 51 brings it to 154.
    object->SetFxMixTransparency(20);
    object->ApplyEffectToRect(object->GetEffectRect());
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(
                Px(*object->GetPixels(), x, y),
                ExpectedCompose(Card(x, y), Inverted(Card(x, y)), values[x / 3], 20, PixMapARGB32::MixNormal))
                << x << "," << y;
    object->DetachEffect(false, false, true);
}

TEST_F(LayerEffectTest, SwitchingPaintModeRendersWithTheNewMaskAndTellsTheListener)
{
    int calls = 0, deleted = 0;
    Layer* told = nullptr;
    // Set before the attach on purpose: the count of 1 after the first switch shows that attaching
    // does not call the listener.
    object->SetFxPaintModeListener(new CountingListener(calls, deleted, &told));
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    object->ApplyEffectToAll();
    Selection* mask = object->GetPaintMask();
    // Changing the mask in mode 0 has no visible result; the square is first used by the switch
    // below.
    mask->FillRect(GRect(2, 2, 6, 5), 255);
    mask->UpdateBounds();

    // One switch means one call of the listener and one render, now with the paint mask passed to
    // the effect.
    object->SetFxPaintMode(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(told, object);
    EXPECT_EQ(log.applies, 2);
    EXPECT_EQ(log.lastMask, mask);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const bool painted = x >= 2 && x < 6 && y >= 2 && y < 5;
            ASSERT_EQ(Px(*object->GetPixels(), x, y), painted ? Inverted(Card(x, y)) : Card(x, y));
        }
    object->SetFxPaintMode(0);
    EXPECT_EQ(calls, 2);
    // Going back to mode 0 has to render the pixels outside the painted square too, as they showed
    // the pre-effect pixels until now.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Px(*object->GetPixels(), x, y), Inverted(Card(x, y)));
    object->DetachEffect(false, false, true);
    // The layer owns the listener, so replacing it with null deletes it.
    object->SetFxPaintModeListener(nullptr);
    EXPECT_EQ(deleted, 1);
}

TEST_F(LayerEffectTest, BackgroundPaintModeRectangleCoversMaskAndSelection)
{
    Layer* bg = Background();
    ASSERT_TRUE(bg->AttachEffect(new XorEffect(log), 1));
    Selection* mask = bg->GetPaintMask();
    mask->FillRect(GRect(30, 20, 33, 24), 255);
    mask->UpdateBounds();
    // Empty selection: the whole selection rectangle.
    EXPECT_EQ(bg->GetPaintModeRect(), GRect(0, 0, 40, 30));
    picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 3, 6, 8), 0);
    // The smallest rectangle around the selection (2, 3, 6, 8) and the mask (30, 20, 33, 24),
    // including the space between them.
    EXPECT_EQ(bg->GetPaintModeRect(), GRect(2, 3, 33, 24));
    // In paint mode the mask, not the selection, limits the effect.
    EXPECT_EQ(bg->GetEffectMask(), mask);
    EXPECT_EQ(bg->GetEffectRect(), GRect(30, 20, 33, 24));

    // Back to mode 0: the painted area shows the pre-effect pixels again, the selection the effect.
    bg->ApplyEffectToRect(bg->GetEffectRect());
    ASSERT_EQ(Px(*bg->GetPixels(), 31, 21), Inverted(Card(31, 21)));
    // The switch has to redraw the area the old mask covered as well as the one the selection
    // covers now. If it rendered only the selection, the pixel at (31, 21) would stay inverted.
    bg->SetFxPaintMode(0);
    EXPECT_EQ(log.lastRect, GRect(2, 3, 33, 24));
    EXPECT_EQ(Px(*bg->GetPixels(), 31, 21), Card(31, 21));
    EXPECT_EQ(Px(*bg->GetPixels(), 3, 4), Inverted(Card(3, 4)));
    // This pixel lies inside the rendered rectangle but in neither the mask nor the selection, so
    // it keeps the pre-effect colour.
    EXPECT_EQ(Px(*bg->GetPixels(), 10, 4), Card(10, 4));
    bg->DetachEffect(false, false, true);
}

// The test effect takes the id of FxPaint, for which the layer behaves differently: the brush
// writes the colour straight into the effect pixels, and applying only composes them.
TEST_F(LayerEffectTest, FxPaintBrushLaysTheColourAndEraseTakesItBack)
{
    paintColor.Set(GColor(30, 160, 220, 255));
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log, kEffectIdPaint), 1));
    Brush brush = SolidBrush(2);
    brush.BeginStroke();
    // Tip corners (2, 2) .. (5, 2) in layer coordinates: columns 2 .. 6, rows 2 .. 3.
    ASSERT_TRUE(object->PaintStroke(GPoint(8, 6), GPoint(12, 6), &brush, Brush::DabPaint));
    object->ApplyEffectToRect(object->GetEffectRect());
    // FxPaint never renders: the brush made its pixels.
    EXPECT_EQ(log.applies, 0);
    // The pixel has alpha on top, then red, green and blue, so the colour is 0xFF1EA0DC.
    const uint32_t paint = 0xFF000000u | 30u << 16 | 160u << 8 | 220u;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Row 3 is the tip's half-strength last row: coloured, but only part of the way.
            const bool painted = x >= 2 && x < 7 && y >= 2 && y < 4;
            if (painted && y == 3)
            {
                ASSERT_NE(Px(*object->GetPixels(), x, y), Card(x, y)) << x << "," << y;
                continue;
            }
            // The brush's opacity is added to the pixel's alpha and stops at 255, so even the
            // lowest card alpha of 200 ends up opaque.
            const uint32_t expected =
                painted ? (paint & 0x00FFFFFFu) | (std::min(255u, (Card(x, y) >> 24) + 255u) << 24)
                        : Card(x, y);
            ASSERT_EQ(Px(*object->GetPixels(), x, y), expected) << x << "," << y;
        }
    // Erasing moves the colour back toward the pre-effect pixels; a full tip gets there at once.
    brush.BeginStroke();
    // A stroke that starts and ends at the same point still sets one dab, here over columns 2 and
    // 3 from row 2 on.
    ASSERT_TRUE(object->PaintStroke(GPoint(8, 6), GPoint(8, 6), &brush, Brush::DabErase));
    // Only row 2 is checked, since the tip's weaker last row does not take the colour back in
    // full. Alpha is left out of the comparison.
    for (int y = 2; y < 3; ++y)
        for (int x = 2; x < 4; ++x)
        {
            EXPECT_EQ(Px(*object->GetFxPixels(), x, y) & 0x00FFFFFFu, Card(x, y) & 0x00FFFFFFu);
            EXPECT_EQ(object->GetPaintMask()->GetValueAt(GPoint(x, y)), 0);
        }
    object->DetachEffect(false, false, true);
}

TEST_F(LayerEffectTest, FillPaintColorMixesTheColourByTheMask)
{
    paintColor.Set(GColor(250, 10, 100, 255));
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log, kEffectIdPaint), 0));
    // A mask of the test's own, separate from the layer's paint mask: ApplyEffect works with the
    // one it is given. The bands cover 18 of the 20 columns, and the last two are kept for the
    // fill without a mask.
    Selection mask(GPoint(20, 12));
    const int values[] = {0, 1, 100, 128, 200, 255};
    for (int i = 0; i < 6; ++i)
        mask.FillRect(GRect(i * 3, 0, i * 3 + 3, 12), static_cast<unsigned char>(values[i]));
    object->ApplyEffect(GRect(0, 0, 18, 12), &mask);
    EXPECT_EQ(log.applies, 0);
    const int paint[3] = {100, 10, 250}; // blue, green, red
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 18; ++x)
        {
            const int m = values[x / 3];
            const uint32_t pre = Card(x, y);
            uint32_t fx = 0xFF000000u;
            // Each colour moves from the pre-effect pixel to the paint colour by m out of 255,
            // rounded down. For m = 100, a blue of 126 and a paint blue of 100 this is (155 * 126
            // + 100 * 100) / 255 = 115.
            for (int c = 0; c < 3; ++c)
                fx |= uint32_t(((255 - m) * int((pre >> (8 * c)) & 255) + paint[c] * m) / 255) << (8 * c);
            ASSERT_EQ(Px(*object->GetFxPixels(), x, y), fx) << x << "," << y;
            // The mask counts twice: it has already weakened the colour in the effect pixels and
            // is applied again when they are composed over the source.
            ASSERT_EQ(Px(*object->GetPixels(), x, y), ExpectedCompose(pre, fx, m, 0, 0)) << x << "," << y;
        }
    // Without a mask every effect pixel is the colour.
    object->FillPaintColorAndCompose(GRect(18, 0, 20, 12), nullptr);
    EXPECT_EQ(Px(*object->GetPixels(), 19, 5), 0xFFFA0A64u);
    // In paint mode FxPaint leaves its pixels as the brush made them.
    object->SetFxPaintMode(1);
    const std::vector<unsigned char> fxBefore = Bytes(*object->GetFxPixels());
    // Another colour is set so that a refill would change the effect pixels and be noticed.
    paintColor.Set(GColor(1, 2, 3, 255));
    object->ApplyEffectToAll();
    EXPECT_EQ(Bytes(*object->GetFxPixels()), fxBefore);
    object->DetachEffect(false, false, true);
}

// Painting a selection needs no effect and no paint mask, so nothing is attached here. The result
// goes to the picture's selection and not to the layer.
TEST_F(LayerEffectTest, SelectionTargetsPaintThePictureSelection)
{
    Brush brush = SolidBrush(2);
    brush.BeginStroke();
    // An object at (5, 3): the tip lands in the picture at the object's position.
    EXPECT_TRUE(object->PaintStroke(GPoint(11, 9), GPoint(11, 9), &brush, Brush::DabAddSelection));
    Selection* selection = picture->GetSelection();
    // The corner is (11, 9) less half of the 2 x 2 tip, which is (10, 8) in the picture.
    EXPECT_EQ(selection->GetBoundingRect(), GRect(10, 8, 12, 10));
    // The tip's full top row; its last row is half strength.
    EXPECT_EQ(selection->GetValueAt(GPoint(11, 8)), 255);
    // Entry 3 is the lower right byte of the 2 x 2 tip. It is read from the brush because
    // flattening has reduced it.
    EXPECT_EQ(selection->GetValueAt(GPoint(11, 9)), brush.GetWorkTip()[3]);
    brush.BeginStroke();
    EXPECT_TRUE(object->PaintStroke(GPoint(11, 9), GPoint(11, 9), &brush, Brush::DabSubtractSelection));
    // Taking off the same tip brings the weaker row back to 0 as well, so nothing of the selection
    // is left.
    EXPECT_TRUE(selection->IsEmpty());
    // A target number that the layer does not know is refused, as is a missing brush in the next
    // call.
    EXPECT_FALSE(object->PaintStroke(GPoint(11, 9), GPoint(11, 9), &brush, 7));
    EXPECT_FALSE(object->PaintStroke(GPoint(11, 9), GPoint(11, 9), nullptr, Brush::DabAddSelection));
}

TEST_F(LayerEffectTest, DabsFollowTheStepAlongTheSegment)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 1));
    Brush brush = SolidBrush(1);
    brush.SetStep(500); // a dab every 5 pixels
    brush.BeginStroke();
    // In the layer the segment runs from (0, 1) to (17, 1), the object's position taken off. After
    // column 15 the next dab would be due at 20, beyond the end.
    ASSERT_TRUE(object->PaintStroke(GPoint(5, 4), GPoint(22, 4), &brush, Brush::DabPaint));
    std::vector<int> columns;
    for (int x = 0; x < 20; ++x)
        if (object->GetPaintMask()->GetValueAt(GPoint(x, 1)))
            columns.push_back(x);
    EXPECT_EQ(columns, (std::vector<int>{0, 5, 10, 15}));
    // The stroke goes on from the last dab (15, 1): down column 17 the first candidate at least 5
    // away is (17, 6).
    ASSERT_TRUE(object->PaintStroke(GPoint(22, 4), GPoint(22, 12), &brush, Brush::DabPaint));
    std::vector<int> rows;
    for (int y = 0; y < 12; ++y)
        if (object->GetPaintMask()->GetValueAt(GPoint(17, y)))
            rows.push_back(y);
    EXPECT_EQ(rows, std::vector<int>{6});
    // A new stroke dabs at once.
    brush.BeginStroke();
    ASSERT_TRUE(object->PaintStroke(GPoint(6, 4), GPoint(6, 4), &brush, Brush::DabPaint));
    // A 1 x 1 tip consists of its last row alone, so the mask holds the reduced value from the
    // brush and not 255.
    EXPECT_EQ(object->GetPaintMask()->GetValueAt(GPoint(1, 1)), brush.GetWorkTip()[0]);
    object->DetachEffect(false, false, true);
}

// ---- Snapshots

TEST_F(LayerEffectTest, PaintSnapshotsKeepTheStateFromTheStartOfAPaintSession)
{
    paintColor.Set(GColor(0, 0, 255, 255));
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log, kEffectIdPaint), 1));
    Brush brush = SolidBrush(3);
    brush.BeginStroke();
    // The 3 x 3 tip has its corner at (7 - 5 - 1, 5 - 3 - 1) = (1, 1) and covers columns and rows
    // 1 to 3.
    ASSERT_TRUE(object->PaintStroke(GPoint(7, 5), GPoint(7, 5), &brush, Brush::DabPaint));
    const std::vector<unsigned char> maskBefore = Bytes(*object->GetPaintMask());
    const std::vector<unsigned char> fxBefore = Bytes(*object->GetFxPixels());
    const GRect boundsBefore = object->GetPaintMask()->GetBoundingRect();

    // From here on the argument true gives the state saved at this moment, while the plain getters
    // go on returning the live mask and effect pixels.
    ASSERT_TRUE(object->BeginPaintSnapshot());
    ASSERT_NE(object->GetPaintMask(true), nullptr);
    ASSERT_NE(object->GetFxPixels(true), nullptr);
    // A second colour and another place, so that both the mask and the effect pixels differ from
    // the snapshot.
    paintColor.Set(GColor(255, 0, 0, 255));
    brush.BeginStroke();
    ASSERT_TRUE(object->PaintStroke(GPoint(15, 9), GPoint(20, 9), &brush, Brush::DabPaint));
    ASSERT_NE(Bytes(*object->GetPaintMask()), maskBefore);
    ASSERT_NE(Bytes(*object->GetFxPixels()), fxBefore);
    EXPECT_EQ(Bytes(*object->GetPaintMask(true)), maskBefore);
    EXPECT_EQ(object->GetPaintMask(true)->GetBoundingRect(), boundsBefore);
    EXPECT_EQ(Bytes(*object->GetFxPixels(true)), fxBefore);

    // What an undo of the session does: the snapshots become the live state again.
    ASSERT_TRUE(object->GetPaintMask()->Assign(*object->GetPaintMask(true)));
    object->GetPaintMask()->UpdateBounds();
    object->GetFxPixels()->Copy(*object->GetFxPixels(true));
    object->ApplyEffectToRect(object->GetEffectRect());
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Rows 1 and 2 got the full tip; row 3, its half-strength last row, is left out.
            if (y == 3 && x >= 1 && x < 4)
                continue;
            // Just the first, blue dab may be left; the place of the second has to show the card
            // again.
            const bool painted = x >= 1 && x < 4 && y >= 1 && y < 3;
            ASSERT_EQ(Px(*object->GetPixels(), x, y) & 0x00FFFFFFu,
                      painted ? 0x0000FFu : Card(x, y) & 0x00FFFFFFu)
                << x << "," << y;
        }

    EXPECT_TRUE(object->EndPaintSnapshot());
    EXPECT_EQ(object->GetPaintMask(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(true), nullptr);
    object->DetachEffect(false, false, true);
}

// Snapshots are made only for the paint effect, whose pixels come from the brush and cannot be
// rendered again from parameters.
TEST_F(LayerEffectTest, PaintSnapshotsAreRefusedForOtherEffectsAndWithoutMemory)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 1));
    EXPECT_FALSE(object->BeginPaintSnapshot());
    EXPECT_EQ(object->GetPaintMask(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(true), nullptr);
    object->DetachEffect(false, false, true);

    EffectLog paintLog;
    ASSERT_TRUE(object->AttachEffect(new XorEffect(paintLog, kEffectIdPaint), 1));
    PixChannel::SetMemSrv(nullptr);
    EXPECT_FALSE(object->BeginPaintSnapshot());
    UsePixelMemory();
    // A snapshot that fails for lack of memory must leave neither half behind, and it can be tried
    // again once there is memory, as the next call does.
    EXPECT_EQ(object->GetPaintMask(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(true), nullptr);
    // Detaching frees snapshots left by a session that never ended them.
    ASSERT_TRUE(object->BeginPaintSnapshot());
    object->DetachEffect(true, true, true);
    EXPECT_EQ(object->GetPaintMask(true), nullptr);
    EXPECT_EQ(object->GetFxPixels(true), nullptr);
}

// ---- Listeners and the effect session

TEST_F(LayerEffectTest, MixListenersFireOnChangesOnlyAndAreReplaced)
{
    int mixCalls = 0, mixDeleted = 0, transCalls = 0, transDeleted = 0;
    Layer* told = nullptr;
    object->SetFxMixOpListener(new CountingListener(mixCalls, mixDeleted, &told));
    // No last pointer is passed here, so this listener only counts.
    object->SetFxTransparencyListener(new CountingListener(transCalls, transDeleted));
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));

    // The second call with the same operation returns true but does not reach the listener, so the
    // count stays at 1.
    EXPECT_TRUE(object->SetFxMixOp(PixMapARGB32::MixDifference));
    EXPECT_TRUE(object->SetFxMixOp(PixMapARGB32::MixDifference));
    EXPECT_EQ(mixCalls, 1);
    EXPECT_EQ(told, object);
    EXPECT_TRUE(object->SetFxMixTransparency(30));
    EXPECT_TRUE(object->SetFxMixTransparency(30));
    EXPECT_TRUE(object->SetFxMixTransparency(0));
    // Of the three calls, 30, 30 and 0, only the first and the last change the value.
    EXPECT_EQ(transCalls, 2);
    EXPECT_EQ(mixCalls, 1);

    int otherCalls = 0, otherDeleted = 0;
    // Setting a new listener deletes the one before it at once; from then on the old counter
    // stands still.
    object->SetFxMixOpListener(new CountingListener(otherCalls, otherDeleted));
    EXPECT_EQ(mixDeleted, 1);
    object->SetFxMixOp(PixMapARGB32::MixNormal);
    EXPECT_EQ(otherCalls, 1);
    EXPECT_EQ(mixCalls, 1);
    object->DetachEffect(false, false, true);
    // The layer deletes the listeners it holds.
    picture.reset();
    EXPECT_EQ(otherDeleted, 1);
    EXPECT_EQ(transDeleted, 1);
}

TEST_F(LayerEffectTest, RevertEffectPreviewWorksOnlyDuringAnEffectSession)
{
    ASSERT_TRUE(object->AttachEffect(new XorEffect(log), 0));
    object->ApplyEffectToAll();
    // Empties the changed area, so that what it holds at the end comes from the revert alone.
    picture->ClearChangedArea();
    object->RevertEffectPreview();
    EXPECT_EQ(Px(*object->GetPixels(), 2, 2), Inverted(Card(2, 2)));

    BV::SessionSrv sessions;
    Core::SetSessionSrv(&sessions);
    // A paint session is added first to show that just having a session is not enough; only the
    // effect type counts.
    TestSession paint(BV::Session::TypePaintModal);
    sessions.AddSession(&paint);
    EXPECT_FALSE(Core::IsEffectSessionActive());
    TestSession effect(BV::Session::TypeEffectModal);
    sessions.AddSession(&effect);
    EXPECT_TRUE(Core::IsEffectSessionActive());
    object->RevertEffectPreview();
    EXPECT_EQ(Bytes(*object->GetPixels()), original);
    // The revert marks the whole 40 x 30 picture as changed, though the object covers only part of
    // it.
    EXPECT_EQ(GRect(picture->GetChangedArea()), GRect(0, 0, 40, 30));
    // The sessions and the service are locals of this test, so the sessions are removed and the
    // global pointer is cleared before they go out of scope.
    sessions.RemoveSession(&effect);
    sessions.RemoveSession(&paint);
    EXPECT_FALSE(Core::IsEffectSessionActive());
    Core::SetSessionSrv(nullptr);
    object->DetachEffect(false, false, true);
}

// ---- Gradients

// A gradient from fully transparent black to opaque white, or between two opaque colours.
Gradient* MakeGradient(uint32_t first, uint32_t last)
{
    // The caller owns the new gradient. Its two stops lie at the ends of the 16 bit range, 0 and
    // 0xffff.
    Gradient* g = new Gradient;
    g->firstStop->position = 0;
    // The top byte of a stop's colour is its transparency, not its opacity: 0xFF000000 is
    // invisible black and 0x00FFFFFF solid white. Red is in the lowest byte.
    g->firstStop->color = first;
    g->firstStop->next = new GradientStop;
    g->firstStop->next->position = 0xffff;
    g->firstStop->next->color = last;
    return g;
}

// Adds a 101 x 81 layer at the origin, where picture and layer coordinates are the same, in paint
// mode. Its gradient grows more opaque from start to end, so a byte of the paint mask tells which
// entry of the colour table a pixel received.
class LayerGradientTest : public LayerEffectTest
{
  protected:
    void SetUp() override
    {
        LayerEffectTest::SetUp();
        // Opacity rising from 0 to 255 along the gradient.
        opacity.reset(MakeGradient(0xFF000000u, 0x00FFFFFFu));
        Gradients::SetCurrentGradient(opacity.get());
        layer = new Object(GPoint(0, 0), GPoint(101, 81), picture.get());
        FillCard(*layer->GetPixels());
        ASSERT_TRUE(picture->InsertLayer(layer, -1));
        ASSERT_TRUE(layer->AttachEffect(new XorEffect(log), 1));
        // With 101 colours the entries run from 0 to 100, so the positions in the tests read like
        // percentages of the gradient's length.
        settings.SetMaxColors(true, 101); // t = 100
    }
    void TearDown() override
    {
        // Frees the paint mask and the effect first; the base class then clears the current
        // gradient, before the fixture destroys the gradient itself.
        layer->DetachEffect(false, false, true);
        LayerEffectTest::TearDown();
    }
    // The mask byte that table entry v gives.
    int MaskFor(int64_t v) const
    {
        // The colour's top byte is transparency and the mask stores opacity, hence the subtraction
        // from 255.
        return 255 - int(Gradients::GetColorAt(opacity.get(), 0, 100, static_cast<uint32_t>(v)) >> 24);
    }
    int Mask(int x, int y) const { return layer->GetPaintMask()->GetValueAt(GPoint(x, y)); }

    std::unique_ptr<Gradient> opacity;
    Layer* layer = nullptr;
    GradientToolModeDlg settings;
};

TEST_F(LayerGradientTest, WithoutGradientOrLengthNothingIsPainted)
{
    Gradients::SetCurrentGradient(nullptr);
    EXPECT_FALSE(layer->FillGradient(GPoint(0, 0), GPoint(50, 0), settings.GetFill(), true));
    Gradients::SetCurrentGradient(opacity.get());
    const std::vector<unsigned char> fx = Bytes(*layer->GetFxPixels());
    // A gradient without length counts as done and returns true, yet it leaves the mask and the
    // effect pixels alone. A missing gradient is reported as false.
    EXPECT_TRUE(layer->FillGradient(GPoint(7, 7), GPoint(7, 7), settings.GetFill(), true));
    EXPECT_TRUE(layer->GetPaintMask()->IsEmpty());
    EXPECT_EQ(Bytes(*layer->GetPaintMask()), std::vector<unsigned char>(101 * 81, 0));
    EXPECT_EQ(Bytes(*layer->GetFxPixels()), fx);
    // An object without paint mask has nowhere to paint.
    EXPECT_FALSE(object->FillGradient(GPoint(0, 0), GPoint(5, 0), settings.GetFill(), false));
}

TEST_F(LayerGradientTest, LinearRunsFromTheFirstToTheLastTableEntry)
{
    // The full table of 16384 colours between two opaque colours: the effect pixels take the colours.
    std::unique_ptr<Gradient> colours(MakeGradient(0x000000FFu, 0x00FF0000u));
    Gradients::SetCurrentGradient(colours.get());
    // Fresh settings are used because those of the fixture are limited to 101 colours.
    GradientToolModeDlg full;
    ASSERT_TRUE(layer->FillGradient(GPoint(0, 0), GPoint(100, 0), full.GetFill(), true));
    auto fxColour = [&](int x)
    {
        const uint32_t p = Px(*layer->GetFxPixels(), x, 40);
        // Pixels keep red in the third byte and gradients in the lowest, so blue and red are
        // swapped for the comparison: an opaque red 0xFFFF0000 becomes 0x0000FF.
        return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF); // back to red in the low byte
    };
    EXPECT_EQ(fxColour(0), Gradients::GetColorAt(colours.get(), 0, 16383, 0) & 0xFFFFFF);
    EXPECT_EQ(fxColour(100), Gradients::GetColorAt(colours.get(), 0, 16383, 16383) & 0xFFFFFF);
    // Halfway is entry 50 * 16383 / 100 = 8191, with the fraction dropped.
    EXPECT_EQ(fxColour(50), Gradients::GetColorAt(colours.get(), 0, 16383, 50 * 16383 / 100) & 0xFFFFFF);
    EXPECT_EQ(Px(*layer->GetFxPixels(), 50, 40) >> 24, 255u);
    EXPECT_EQ(Mask(0, 0), 255);
    EXPECT_EQ(layer->GetPaintMask()->GetBoundingRect(), GRect(0, 0, 101, 81));
}

TEST_F(LayerGradientTest, ShapesMapPixelsToTablePositions)
{
    // A pixel and the table entry it must receive. In the linear case the length is 10, so column
    // 55 is at 50, column 80 is held at 100 and column 40, behind the start, at 0; the row does
    // not matter. In the circular case (53, 54) is 3 and 4 away from the centre, a distance of 5
    // out of 10.
    struct Probe
    {
        int x, y;
        int64_t v;
    };
    struct Case
    {
        int shape;
        GPoint start, end;
        // The square goes by the larger offset: (53, 46) is 3 and 4 off, and 4 of 10 gives 40. The
        // rectangle measures each offset against the way to the layer's edge on that side: (95,
        // 70) is 70 of 76 to the right and 50 of 61 down, and the larger share gives 92. Its end
        // point is one pixel off the start because a gradient without length paints nothing.
        std::vector<Probe> probes;
    } cases[] = {
        {GradientToolModeDlg::FillLinear,
         {50, 0},
         {60, 0},
         {{50, 5, 0}, {55, 9, 50}, {59, 0, 90}, {80, 3, 100}, {40, 3, 0}}},
        {GradientToolModeDlg::FillCircular, {50, 50}, {60, 50}, {{50, 50, 0}, {53, 54, 50}, {70, 50, 100}}},
        // acos(10 / sqrt(109)) / pi = 0.0928; acos(-0.6) / pi = 0.7048.
        {GradientToolModeDlg::FillConical,
         {50, 50},
         {60, 50},
         {{60, 50, 0}, {60, 53, 9}, {47, 54, 70}, {50, 50, 0}}},
        {GradientToolModeDlg::FillSquare, {50, 50}, {60, 55}, {{53, 46, 40}, {57, 50, 70}, {50, 50, 0}}},
        {GradientToolModeDlg::FillRectangle,
         {25, 20},
         {26, 20},
         {{5, 20, 80}, {25, 0, 100}, {95, 70, 92}, {25, 20, 0}, {30, 10, 50}}},
    };
    for (const Case& c : cases)
    {
        // Each fill adds to what the mask already holds, so it is emptied between the shapes.
        layer->GetPaintMask()->Clear();
        settings.SetFillMode(c.shape);
        ASSERT_TRUE(layer->FillGradient(c.start, c.end, settings.GetFill(), false));
        for (const Probe& p : c.probes)
            EXPECT_EQ(Mask(p.x, p.y), MaskFor(p.v)) << "shape " << c.shape << " at " << p.x << "," << p.y;
    }
}

TEST_F(LayerGradientTest, MirrorAndRepetitions)
{
    // Behind the start: held at entry 0, or mirrored.
    ASSERT_TRUE(layer->FillGradient(GPoint(50, 0), GPoint(60, 0), settings.GetFill(), false));
    EXPECT_EQ(Mask(43, 1), MaskFor(0));
    layer->GetPaintMask()->Clear();
    settings.SetRepeat(true);
    ASSERT_TRUE(layer->FillGradient(GPoint(50, 0), GPoint(60, 0), settings.GetFill(), false));
    // Column 43 lies 7 of 10 behind the start and mirrors to 70. Column 63 is at 130; a period has
    // 101 entries, so 29 remain and the backward run gives 100 - 29 = 71.
    EXPECT_EQ(Mask(43, 1), MaskFor(70));
    // Mirrored past the end, the second period runs backward.
    EXPECT_EQ(Mask(63, 1), MaskFor(100 - (130 % 101)));

    // One repetition: forward over the first half of the distance, backward over the second.
    settings.SetRepeat(false);
    settings.SetRepetitions(1);
    layer->GetPaintMask()->Clear();
    ASSERT_TRUE(layer->FillGradient(GPoint(0, 0), GPoint(100, 0), settings.GetFill(), false));
    for (int x = 0; x <= 100; ++x)
    {
        // One repetition doubles the speed, so column x stands at 2x. Column 25 gives 50 in the
        // first period. Column 75 gives 150, which is 49 into the second, and backward that is 51.
        const int64_t v2 = 2 * x;
        const int64_t expected = (v2 / 101) % 2 ? 100 - v2 % 101 : v2 % 101;
        ASSERT_EQ(Mask(x, 30), MaskFor(expected)) << x;
    }
    EXPECT_EQ(Mask(25, 0), MaskFor(50));
    EXPECT_EQ(Mask(75, 0), MaskFor(51));
}

TEST_F(LayerGradientTest, OpacityAddsToTheMaskAndBlendsTheEffectPixels)
{
    // Half-transparent red: Q = 127.
    std::unique_ptr<Gradient> half(MakeGradient(0x800000FFu, 0x800000FFu));
    Gradients::SetCurrentGradient(half.get());
    // Paint already in the mask: 200 + 127 would be 327 and has to stop at 255, while the
    // untouched pixel (30, 30) gets just the 127.
    layer->GetPaintMask()->FillRect(GRect(0, 0, 10, 10), 200);
    const uint32_t before = Px(*layer->GetFxPixels(), 3, 3);
    ASSERT_TRUE(layer->FillGradient(GPoint(0, 0), GPoint(10, 0), settings.GetFill(), true));
    EXPECT_EQ(Mask(3, 3), 255);
    EXPECT_EQ(Mask(30, 30), 127);
    const uint32_t after = Px(*layer->GetFxPixels(), 3, 3);
    // The colour in the order of the pixel's bytes: blue, green, red.
    const int colour[3] = {0, 0, 255};
    // The weights 127 and 128 add up to 255, and the added 255 makes up for dividing by 256, so
    // white over white stays 255. An old red of 96 becomes (127 * 255 + 128 * 96 + 255) >> 8 =
    // 175.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(int(after >> (8 * c) & 255),
                  (127 * colour[c] + 128 * int(before >> (8 * c) & 255) + 255) >> 8)
            << c;
    EXPECT_EQ(int(after >> 24), std::min(255, int(before >> 24) + 127));
}

TEST_F(LayerGradientTest, OnTheBackgroundTheSelectionScalesTheOpacity)
{
    // This test works on the background, so the fixture's layer gives up its effect early; the
    // second detach in TearDown then finds nothing to do.
    layer->DetachEffect(false, false, true);
    Layer* bg = Background();
    ASSERT_TRUE(bg->AttachEffect(new XorEffect(log), 1));
    Selection* selection = picture->GetSelection();
    selection->FillRect(GRect(0, 0, 10, 30), 255);
    // A partly selected band. The gradient below is fully opaque, so the mask must receive exactly
    // the selection's byte: 255, 51 and, outside, 0.
    selection->FillRect(GRect(10, 0, 20, 30), 51);
    selection->UpdateBounds();
    std::unique_ptr<Gradient> solid(MakeGradient(0x00000000u, 0x00000000u));
    Gradients::SetCurrentGradient(solid.get());
    ASSERT_TRUE(bg->FillGradient(GPoint(0, 0), GPoint(10, 0), settings.GetFill(), false));
    EXPECT_EQ(bg->GetPaintMask()->GetValueAt(GPoint(5, 5)), 255);
    EXPECT_EQ(bg->GetPaintMask()->GetValueAt(GPoint(15, 5)), 51);
    EXPECT_EQ(bg->GetPaintMask()->GetValueAt(GPoint(25, 5)), 0);
    // The mask's bounds end with the selection at column 20, although the gradient itself would go
    // on across the layer.
    EXPECT_EQ(bg->GetPaintMask()->GetBoundingRect(), GRect(0, 0, 20, 30));
    bg->DetachEffect(false, false, true);
}

TEST(GradientsTest, ColoursAlongTheDefaultGradient)
{
    std::unique_ptr<Gradient> g(Gradients::CreateDefault());
    EXPECT_STREQ(g->name, "Default");
    EXPECT_TRUE(g->modified);
    EXPECT_EQ(Gradients::GetColorAt(g.get(), 0, 0xffff, 0), 0xFFFFFFFFu);
    // The default gradient runs from 0xFFFFFFFF down to 0, and all four bytes, the transparency
    // included, are mixed alike; halfway each is 0x7F.
    EXPECT_EQ(Gradients::GetColorAt(g.get(), 0, 0xffff, 0x8000), 0x7F7F7F7Fu);
    // The position never reaches 0xffff: the last value gives t = 0xfffe.
    EXPECT_EQ(Gradients::GetColorAt(g.get(), 0, 0xffff, 0xffff), Gradients::Evaluate(g->firstStop, 0xfffe));
    // A position beyond the end of the table is held at its last entry.
    EXPECT_EQ(Gradients::GetColorAt(g.get(), 0, 100, 500), Gradients::GetColorAt(g.get(), 0, 100, 100));
    // A range that ends before it starts gives 0, as does a missing gradient in the next check.
    EXPECT_EQ(Gradients::GetColorAt(g.get(), 10, 5, 7), 0u);
    EXPECT_EQ(Gradients::GetColorAt(nullptr, 0, 5, 3), 0u);

    // Midpoint 0 jumps to the half mix right after the stop; 0xffff reaches only the half mix.
    g->firstStop->midpoint = 0;
    EXPECT_EQ(Gradients::Evaluate(g->firstStop, 1), 0x7F7F7F7Fu);
    EXPECT_EQ(Gradients::Evaluate(g->firstStop, 0xffff), 0u);
    g->firstStop->midpoint = 0xffff;
    EXPECT_EQ(Gradients::Evaluate(g->firstStop, 0xfffe), 0x7F7F7F7Fu);
}

TEST(GradientsTest, LibraryKeepsGradientsSortedByName)
{
    Gradients library;
    // The names are appended out of order, so the library itself has to put each in its place.
    for (const char* name : {"b", "A", "c"})
    {
        Gradient* g = new Gradient;
        std::strcpy(g->name, name);
        library.Append(g);
    }
    ASSERT_EQ(library.GetCount(), 3);
    EXPECT_STREQ(library.GetGradient(0)->name, "A");
    EXPECT_STREQ(library.GetGradient(1)->name, "b");
    EXPECT_STREQ(library.GetGradient(2)->name, "c");
    // An index past the end gives null and not a neighbouring gradient.
    EXPECT_EQ(library.GetGradient(3), nullptr);
    EXPECT_EQ(library.IndexOf(library.GetGradient(2)), 2);
    // A gradient that is not in the library gets the count as its index, here 3, so callers have
    // to compare with GetCount and not with -1.
    EXPECT_EQ(library.IndexOf(nullptr), 3);
}

} // namespace
