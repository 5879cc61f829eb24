// The batch actions: the sizes scale and page size ask for, what each action does to a picture,
// the effect action over every layer (also when a layer refuses the effect), and the checks that
// every record taken from outside bytes passes.
#include "BatchAction.h"
#include "BatchOperations.h"
#include "BatchTestSupport.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

std::unique_ptr<BatchAction> Sized(BatchAction::Kind kind, bool percent, int w, int h, bool keep)
{
    std::unique_ptr<BatchAction> a =
        kind == BatchAction::kScale ? BatchAction::MakeScale() : BatchAction::MakePageSize();
    a->SetInt(percent ? BatchAction::kWidthPercent : BatchAction::kWidthPixels, w);
    a->SetInt(percent ? BatchAction::kHeightPercent : BatchAction::kHeightPixels, h);
    a->SetInt(BatchAction::kPercentMode, percent ? 1 : 0);
    a->SetInt(BatchAction::kKeepAspect, keep ? 1 : 0);
    return a;
}

TEST(BatchActionTest, TemplatesHaveTheirKindsSizesAndInitialValues)
{
    const auto scale = BatchAction::MakeScale();
    EXPECT_EQ(scale->GetSize(), 52);
    EXPECT_EQ(scale->GetInt(0), 52);
    EXPECT_EQ(scale->GetKind(), 2);
    EXPECT_EQ(scale->GetParamCount(), 1);
    EXPECT_EQ(scale->GetInt(BatchAction::kKeepAspect), 1);
    EXPECT_EQ(scale->GetInt(BatchAction::kInterpolation), 1);
    const auto page = BatchAction::MakePageSize();
    EXPECT_EQ(page->GetSize(), 48);
    EXPECT_EQ(page->GetInt(BatchAction::kPaperColor), 0xFFFFFF);
    EXPECT_EQ(page->GetInt(BatchAction::kPlacement), 0);
    EXPECT_EQ(BatchAction::MakeRotate()->GetSize(), 20);
    const auto mirror = BatchAction::MakeMirror(BatchAction::kMirrorVertical);
    EXPECT_EQ(mirror->GetSize(), 16);
    EXPECT_EQ(mirror->GetKind(), 5);
    EXPECT_EQ(mirror->GetParamCount(), 0);
}

TEST(BatchActionTest, TargetSizes)
{
    struct Case
    {
        int W, H;
        bool percent;
        int w, h;
        bool keep;
        int ew, eh;
    } cases[] = {
        {4000, 3000, false, 800, 0, true, 800, 600},   // width only: the height follows
        {4000, 3000, false, 800, 500, true, 667, 500}, // both: the largest that fits
        {4000, 3000, true, 50, 0, true, 2000, 1500},   // half the width
        {4000, 3000, false, 800, 0, false, 800, 3000}, // without the ratio the height stays
        {4000, 3000, false, 0, 0, true, 4000, 3000},   // nothing given: as it is
        {4000, 3000, false, 0, 600, true, 800, 600},   // height only
        {4000, 3000, true, 50, 10, true, 400, 300},    // both in percent: the smaller wins
        {1000, 800, true, 150, 150, true, 1500, 1200}, // the page-size example
        {640, 480, false, 1024, 0, true, 1024, 768},   // before the scale's limits
        {3, 1000, true, 10, 0, true, 1, 1},            // a limit of 0: both sides become 1
        {100, 100, false, -5, 0, false, 100, 100},     // a negative size from a file: not given
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " " << c.w << "," << c.h);
        const GPoint s = BatchTargetSize(c.W, c.H, *Sized(BatchAction::kScale, c.percent, c.w, c.h, c.keep));
        EXPECT_EQ(s.x, c.ew);
        EXPECT_EQ(s.y, c.eh);
    }
}

TEST(BatchActionTest, ScaleLimitsAndPageSizeOnPictures)
{
    testenv::UsePixelMemory();
    struct Case
    {
        int w;
        int enlarge, reduce;
        int ew, eh;
    } cases[] = {
        {1024, 1, 0, 640, 480}, // do not enlarge keeps 640 x 480
        {100, 0, 1, 640, 480},  // do not reduce keeps it too
        {320, 1, 0, 320, 240},  // reducing is still allowed
        {1024, 0, 0, 1024, 768},
    };
    for (const Case& c : cases)
    {
        BV::Picture picture(GPoint(640, 480));
        auto a = Sized(BatchAction::kScale, false, c.w, 0, true);
        a->SetInt(BatchAction::kNoEnlarge, c.enlarge);
        a->SetInt(BatchAction::kNoReduce, c.reduce);
        EXPECT_EQ(BatchScale(picture, *a), 1);
        EXPECT_EQ(picture.GetWidth(), c.ew) << c.w;
        EXPECT_EQ(picture.GetHeight(), c.eh) << c.w;
    }

    // 150 % of 1000 x 800, centred on red paper.
    BV::Picture picture(GPoint(1000, 800));
    picture.GetLayer(0)->GetPixels()->FillRect(GRect::FromSize(picture.GetSize()), GColor(0, 0, 255, 255));
    auto page = Sized(BatchAction::kPageSize, true, 150, 150, true);
    page->SetInt(BatchAction::kPlacement, 4);
    page->SetInt(BatchAction::kPaperColor, 0x0000FF); // red in the low byte
    EXPECT_EQ(BatchPageSize(picture, *page), 1);
    ASSERT_EQ(picture.GetWidth(), 1500);
    ASSERT_EQ(picture.GetHeight(), 1200);
    const PixMapARGB32& px = *picture.GetLayer(0)->GetPixels();
    EXPECT_EQ(*px.GetPixelPtr(10, 10), 0xFFFF0000u) << "opaque red paper";
    EXPECT_EQ(*px.GetPixelPtr(250, 200), 0xFF0000FFu) << "the picture starts at the centre's offset";
    EXPECT_EQ(*px.GetPixelPtr(249, 200), 0xFFFF0000u);
    EXPECT_EQ(*px.GetPixelPtr(1249, 999), 0xFF0000FFu);
    EXPECT_EQ(*px.GetPixelPtr(1250, 999), 0xFFFF0000u);
}

TEST(BatchActionTest, RotateAndMirror)
{
    testenv::UsePixelMemory();
    BV::Picture picture(GPoint(30, 20));
    PixMapARGB32& px = *picture.GetLayer(0)->GetPixels();
    px.FillRect(GRect::FromSize(px.GetSize()), GColor(0, 0, 0, 255));
    *px.GetPixelPtr(0, 0) = 0xFFFFFFFFu;
    auto rotate = BatchAction::MakeRotate();
    EXPECT_EQ(BatchRotate(picture, *rotate), 1);
    EXPECT_EQ(picture.GetWidth(), 30);
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(0, 0), 0xFFFFFFFFu)
        << "0 degrees changes nothing";
    BatchMirrorHorizontal(picture, *BatchAction::MakeMirror(BatchAction::kMirrorHorizontal));
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(29, 0), 0xFFFFFFFFu);
    BatchMirrorVertical(picture, *BatchAction::MakeMirror(BatchAction::kMirrorVertical));
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(29, 19), 0xFFFFFFFFu);
    // A quarter turn is exact, and turns the way the free rotation does (clockwise).
    BV::Picture free(GPoint(30, 19));
    free.GetLayer(0)->GetPixels()->FillRect(GRect::FromSize(free.GetSize()), GColor(0, 0, 0, 255));
    free.GetLayer(0)->GetPixels()->FillRect(GRect(25, 14, 30, 19), GColor(255, 255, 255, 255));
    ASSERT_TRUE(free.ApplyRotation(false, 3.141592653589793 / 2));
    rotate->SetInt(BatchAction::kAngle, 90);
    BatchRotate(picture, *rotate);
    EXPECT_EQ(picture.GetWidth(), 20);
    EXPECT_EQ(picture.GetHeight(), 30);
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(0, 29), 0xFFFFFFFFu);
    // The free rotation puts the corner at the bottom left too (within its one lost line).
    const PixMapARGB32& turned = *free.GetLayer(0)->GetPixels();
    int whiteX = -1, whiteY = -1;
    for (int y = 0; y < free.GetHeight(); ++y)
        for (int x = 0; x < free.GetWidth(); ++x)
            if ((*turned.GetPixelPtr(x, y) & 0xFFFFFF) > 0x808080)
                whiteX = x, whiteY = y;
    EXPECT_GE(whiteX, 0);
    EXPECT_LE(whiteX, 5);
    EXPECT_GE(whiteY, free.GetHeight() - 2);
    rotate->SetInt(BatchAction::kAngle, 270);
    BatchRotate(picture, *rotate);
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(29, 19), 0xFFFFFFFFu);
}

TEST(BatchActionTest, RecordsFromOutsideBytesAreCheckedForTheirKind)
{
    auto bytesOf = [](const BatchAction& a)
    { return std::vector<unsigned char>(a.GetBytes().begin(), a.GetBytes().end()); };
    auto put = [](std::vector<unsigned char>& b, size_t at, int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = (unsigned char)(uint32_t(v) >> (8 * i));
    };
    // Each fixed kind must be exactly its size: a shorter one would be read past its end.
    for (auto [kind, size] : {std::pair{2, 52}, {3, 48}, {4, 20}, {5, 16}, {6, 16}})
    {
        std::vector<unsigned char> b(size_t(size + 8), 0);
        put(b, 4, kind);
        for (int s : {size - 4, size + 4, size})
        {
            put(b, 0, s);
            const bool ok = BatchAction::FromBytes(std::span(b).first(size_t(s))) != nullptr;
            EXPECT_EQ(ok, s == size) << "kind " << kind << " size " << s;
        }
    }
    std::vector<unsigned char> tiny(12, 0);
    put(tiny, 0, 12);
    EXPECT_FALSE(BatchAction::FromBytes(tiny)) << "below the header";
    std::vector<unsigned char> liar(16, 0);
    put(liar, 0, 20);
    put(liar, 4, 5);
    EXPECT_FALSE(BatchAction::FromBytes(liar)) << "a size field beyond the bytes";

    // An effect record: descriptors beyond the record, names without their zero.
    EffectParamTable table(23);
    EffectParamTable::Label label{};
    std::memset(label.data(), 'A', label.size());
    table.AddInteger(0, 100, 50, label);
    table.AddSwitch(true, label);
    std::vector<unsigned char> fx = table.ToBytes();
    ASSERT_EQ(fx.size(), 16u + 80 + 72);
    fx[16 + 79] = 'Z'; // the name's last byte
    fx[16 + 80 + 71] = 'Z';
    auto taken = BatchAction::FromBytes(fx);
    ASSERT_TRUE(taken);
    const auto d = taken->GetDescriptors();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(taken->GetName(d[0]).GetLength(), 63) << "the zero is forced";
    EXPECT_EQ(taken->GetName(d[1]).GetLength(), 63);
    EXPECT_EQ(taken->GetValue(d[0]), 50);
    EXPECT_EQ(taken->GetValue(d[1]), 1);
    std::vector<unsigned char> more = fx;
    put(more, 12, 3); // three descriptors in room for two
    EXPECT_FALSE(BatchAction::FromBytes(more));
    std::vector<unsigned char> cut(fx.begin(), fx.end() - 8);
    put(cut, 0, int32_t(cut.size()));
    EXPECT_FALSE(BatchAction::FromBytes(cut)) << "the last descriptor runs past the record";
    std::vector<unsigned char> negative = fx;
    put(negative, 12, -1);
    EXPECT_FALSE(BatchAction::FromBytes(negative));
    // An unknown type ends the walk without reading it.
    std::vector<unsigned char> odd = fx;
    put(odd, 16 + 80, 9);
    auto oddTaken = BatchAction::FromBytes(odd);
    ASSERT_TRUE(oddTaken);
    EXPECT_EQ(oddTaken->GetDescriptors().size(), 1u);
    // A text descriptor: text and name both end with their zero.
    std::vector<unsigned char> text(16 + 324, 'T');
    put(text, 0, int32_t(text.size()));
    put(text, 4, 1);
    put(text, 8, 23);
    put(text, 12, 1);
    put(text, 16, 2);
    auto textTaken = BatchAction::FromBytes(text);
    ASSERT_TRUE(textTaken);
    const auto td = textTaken->GetDescriptors();
    ASSERT_EQ(td.size(), 1u);
    EXPECT_EQ(textTaken->GetText(td[0]).GetLength(), 255);
    EXPECT_EQ(textTaken->GetName(td[0]).GetLength(), 63);
    textTaken->SetText(td[0], GString(std::string(300, 'x').c_str()));
    EXPECT_EQ(textTaken->GetText(td[0]), GString(std::string(255, 'x').c_str())) << "at most 255 characters";
    (void)bytesOf;
}

TEST(BatchActionTest, ARecordIsFittedToTheEffectsTableKeepingTheValuesThatFit)
{
    EffectSrv effects(GetLibraryEffects());
    std::unique_ptr<Effect> noise(effects.CreateEffect(23, false, -1));
    ASSERT_TRUE(noise);
    const EffectParamTable table = *noise->GetParamDescriptors();
    ASSERT_EQ(table.GetSize(), 248);
    // An older record with only the first descriptor, a changed value, a stale name and range.
    EffectParamTable old(23);
    EffectParamTable::Label stale{};
    std::strcpy(stale.data(), "Old name");
    old.AddInteger(-5, 5, 77, stale);
    auto record = BatchAction::MakeEffect(old);
    record->SetMixOp(3);
    record->SetTransparency(40);
    record->FitToTable(table);
    EXPECT_EQ(record->GetSize(), 248);
    EXPECT_EQ(record->GetInt(0), 248);
    EXPECT_EQ(record->GetParamCount(), 3);
    EXPECT_EQ(record->GetMixOp(), 3);
    EXPECT_EQ(record->GetTransparency(), 40);
    EXPECT_EQ(record->GetEffectId(), 23);
    const auto d = record->GetDescriptors();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(record->GetValue(d[0]), 77) << "kept";
    EXPECT_EQ(record->GetMinimum(d[0]), 0) << "the range is the effect's";
    EXPECT_EQ(record->GetMaximum(d[0]), 100);
    EXPECT_EQ(record->GetName(d[0]), GString(table.GetEntry(0).label.data()));
    EXPECT_EQ(record->GetValue(d[1]), table.GetEntry(1).value) << "missing: the effect's own";
    // The values reach the effect through its own table.
    const EffectParamTable values = record->ValuesInto(table);
    EXPECT_TRUE(values.HasLayoutOf(table));
    EXPECT_EQ(values.GetEntry(0).value, 77);
}

// A picture of three layers whose middle one already carries an effect: attaching refuses (and
// deletes) the batch's effect there; the layer after it gets one made anew.
TEST(BatchActionTest, TheEffectIsMadeAnewAfterALayerRefusedIt)
{
    testenv::UsePixelMemory();
    batchtest::CountingEffects effects;
    BV::Picture picture(GPoint(8, 8));
    picture.GetLayer(0)->GetPixels()->FillRect(GRect::FromSize(picture.GetSize()), GColor(10, 20, 30, 255));
    for (int i = 0; i < 2; ++i)
    {
        auto* object = new BV::Object(GPoint(0, 0), GPoint(4, 4), &picture);
        object->GetPixels()->FillRect(GRect::FromSize(object->GetPixels()->GetSize()),
                                      GColor(10, 20, 30, 255));
        ASSERT_TRUE(picture.InsertLayer(object, picture.GetLayerCount()));
    }
    ASSERT_EQ(picture.GetLayerCount(), 3);
    ASSERT_TRUE(picture.GetLayer(1)->AttachEffect(effects.CreateEffect(1, true, -1), 0));
    const int before = effects.made;

    EffectParamTable table(1);
    auto action = BatchAction::MakeEffect(table);
    GString status;
    EXPECT_EQ(BatchApplyEffect(picture, *action, effects, [&](const GString& s) { status = s; }), 1);
    EXPECT_EQ(status, GString("Invert..."));
    EXPECT_EQ(effects.made - before, 2) << "one for the background, one anew after the refusal";
    EXPECT_EQ(effects.live, 1) << "only the effect still attached to the middle layer lives";
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(0, 0) & 0xFFFFFF, 0xF5EBE1u);
    EXPECT_EQ(*picture.GetLayer(2)->GetPixels()->GetPixelPtr(0, 0) & 0xFFFFFF, 0xF5EBE1u);
    picture.GetLayer(1)->DetachEffect(false, false, true);
    EXPECT_EQ(effects.live, 0);

    // An effect the factory cannot make leaves the picture as it was.
    auto missing = BatchAction::MakeEffect(EffectParamTable(99));
    status = GString();
    BatchApplyEffect(picture, *missing, effects, [&](const GString& s) { status = s; });
    EXPECT_TRUE(status.IsEmpty());
    EXPECT_EQ(*picture.GetLayer(0)->GetPixels()->GetPixelPtr(0, 0) & 0xFFFFFF, 0xF5EBE1u);
}

} // namespace
