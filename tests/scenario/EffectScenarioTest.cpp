// Effects as a user works with them: a photo opened, Add noise started from the Effects menu, its
// amount changed in the effect's panel (the picture changes at once), applied, undone, redone and
// repeated from the first item of the Effects menu. Each step is checked on the screen.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sstream>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

namespace
{

constexpr int kPhotoWidth = 320, kPhotoHeight = 240;
constexpr uint32_t kGrey = 0x808080;
// The Effects menu's place in the menu bar; the middles of its items below the popup's top. Below
// Paint and a separator come the effect categories, one item each, in this order.
constexpr int kEffectsMenu = 245, kFirstItem = 10, kSecondItem = 29, kPaintItem = 38, kFirstCategory = 66,
              kItemStep = 19;
const char* const kCategories[] = {"Art",   "Coarsening", "Color",  "Deformation", "Distortion",
                                   "Other", "Sharpen",    "Soften", "Stylization", "Video"};

// The middle of a category's item below the popup's top.
int CategoryItem(const std::string& name)
{
    for (size_t i = 0; i < std::size(kCategories); ++i)
        if (name == kCategories[i])
            return kFirstCategory + int(i) * kItemStep;
    ADD_FAILURE() << "no category " << name;
    return 0;
}

// The middle of the n-th item (from 0) of a submenu below its top.
int SubmenuItem(int n)
{
    return kFirstItem + n * kItemStep;
}

// The parameter panel's column: its left edge from the main window's right, and in it the strength
// slider's right end and the Apply button (from the panel's left, from the main window's top).
constexpr int kPanelFromRight = 212, kStrengthThumbX = 119, kStrengthEndX = 180, kStrengthY = 158,
              kApplyX = 55, kApplyY = 271, kFastPreviewX = 122, kFastPreviewY = 241;

using scenario::Box;
using scenario::SamePixels;

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    return scenario::NearColour(a, b, tolerance);
}

// The picture inside the area: what differs from the grey behind it.
Box PictureBox(const raster::Surface& s, const Box& area)
{
    return scenario::PictureBox(s, area, 2);
}

// Pixels of the box further than the tolerance from the photo's grey in some channel.
int Noisy(const raster::Surface& s, const Box& box, int tolerance)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += !Near(s.Row(y)[x] & 0xFFFFFF, kGrey, tolerance);
    return n;
}

// The mean distance of the box's channels from the photo's grey.
double Deviation(const raster::Surface& s, const Box& box)
{
    double sum = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            for (int shift : {0, 8, 16})
                sum += std::abs(int((s.Row(y)[x] >> shift) & 0xFF) - int((kGrey >> shift) & 0xFF));
    return box.Empty() ? 0 : sum / (3.0 * box.Area());
}

class EffectScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("effects"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(display::SavePng(raster::OwnedSurface(kPhotoWidth, kPhotoHeight, 0xFF000000u | kGrey),
                                     S().Home() + "grey.png", display::PngAlpha::Opaque));
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "effects-" + step)); }

    std::unique_ptr<scenario::Scenario> m_scenario;
    // Effects > the category: its submenu, opened by pointing at the category's item; none when the
    // menu or the submenu did not open.
    scenario::TopWindow OpenCategory(const std::string& name)
    {
        const scenario::TopWindow menu = S().OpenMenu(m_main, kEffectsMenu);
        if (!menu.id)
            return {};
        S().MoveTo(menu.x + 40, menu.y + CategoryItem(name));
        return S().WaitForNewWindow({m_main.id, menu.id}, 40, 10, 3000);
    }

    scenario::TopWindow m_main;
};

TEST_F(EffectScenario, AddNoiseFromTheMenuAppliedUndoneRedoneAndRepeated)
{
    const pid_t program = S().Start({"grey.png"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    // The picture area: below the tool bars, right of the tools, left of the panels' column.
    const Box area{m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 220,
                   m_main.y + m_main.height - scenario::kBelowPictureArea};
    const int photoArea = kPhotoWidth * kPhotoHeight;
    ASSERT_TRUE(scenario::WaitFor(
        [&] { return scenario::Scenario::CountColour(S().Screen(), kGrey, 0) >= photoArea; }, 10000));
    Keep("opened");

    // Effects > Distortion filter > Add noise: the parameter panel opens at the right and the photo
    // shows the noise at once.
    const scenario::TopWindow noiseMenu = OpenCategory("Distortion");
    ASSERT_NE(noiseMenu.id, 0u) << "no Distortion filter submenu";
    Keep("menu");
    S().Click(noiseMenu.x + 30, noiseMenu.y + kFirstItem);
    Box photo;
    double started = 0;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            started = Deviation(screen, photo);
            return photo.Area() == photoArea && Noisy(screen, photo, 24) > photoArea / 10;
        },
        10000))
        << "no noise on the photo";
    Keep("started");

    // The strength slider's thumb dragged to its far end: stronger noise, more pixels far from the
    // grey.
    const int panelLeft = m_main.x + m_main.width - kPanelFromRight;
    S().Drag(panelLeft + kStrengthThumbX, m_main.y + kStrengthY, panelLeft + kStrengthEndX,
             m_main.y + kStrengthY);
    double stronger = 0;
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            stronger = Deviation(S().Screen(), photo);
            return stronger > started * 1.25;
        },
        5000))
        << "moving the slider did not change the picture: " << started << " then " << stronger;
    Keep("stronger");

    // Fast preview: a window of its own with the picture before and after; Esc closes it and leaves
    // the picture as it was.
    const raster::OwnedSurface beforePreview = S().Screen();
    S().Click(panelLeft + kFastPreviewX, m_main.y + kFastPreviewY);
    const scenario::TopWindow preview = S().WaitForNewWindow({m_main.id}, 700, 500, 10000);
    ASSERT_NE(preview.id, 0u) << "no fast-preview window";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Keep("fast-preview");
    S().Key(XK_Escape);
    EXPECT_TRUE(S().WaitGone(preview.id, 5000)) << "Esc did not close the fast preview";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NEAR(Deviation(S().Screen(), photo), Deviation(beforePreview, photo), 0.5)
        << "closing the fast preview changed the picture";

    // Apply: the panel goes, the noise stays.
    S().Click(panelLeft + kApplyX, m_main.y + kApplyY);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    raster::OwnedSurface applied = S().Screen();
    photo = PictureBox(applied, {area.left, area.top, m_main.x + m_main.width - 4, area.bottom});
    EXPECT_EQ(photo.Area(), photoArea) << "the picture is not where it should be once the panel went";
    EXPECT_NEAR(Deviation(applied, photo), stronger, 0.5) << "applying lost the noise";
    Keep("applied");

    // Undo: the grey photo again, every pixel; redo: the same noise as applied.
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return Noisy(S().Screen(), photo, 0) == 0; }, 5000))
        << "undo did not bring the grey back";
    Keep("undone");
    S().Key(XK_y, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), applied, photo); }, 5000))
        << "redo did not give the applied noise back";
    Keep("redone");

    // Effects > Add noise again through the first item: the panel comes back with the effect.
    const scenario::TopWindow again = S().OpenMenu(m_main, kEffectsMenu);
    ASSERT_NE(again.id, 0u);
    Keep("menu-repeat");
    S().ClickMenuItem(again, kFirstItem);
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            const Box now = PictureBox(screen, area);
            return now.Area() == photoArea && Deviation(screen, now) > stronger * 1.1;
        },
        10000))
        << "repeating the effect did not add more noise";
    Keep("repeated");

    // Another effect while this one is not applied: the program asks first. Do not apply drops the
    // noise added last and starts the other effect.
    const raster::OwnedSurface repeated = S().Screen();
    const scenario::TopWindow third = S().OpenMenu(m_main, kEffectsMenu);
    ASSERT_NE(third.id, 0u);
    S().ClickMenuItem(third, kPaintItem);
    const scenario::TopWindow question = S().WaitForNewWindow({m_main.id}, 300, 90, 10000);
    ASSERT_NE(question.id, 0u) << "no question whether to apply the effect";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Keep("apply-question");
    S().Click(question.x + question.width / 2, question.y + question.height - 20);
    EXPECT_TRUE(S().WaitGone(question.id, 5000));
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            const Box now = PictureBox(screen, area);
            return now.Area() == photoArea &&
                   std::abs(Deviation(screen, now) - Deviation(applied, photo)) < 0.5;
        },
        10000))
        << "not applying did not give the applied picture back";
    Keep("not-applied");
    S().Kill(program);
}

// Pixels of the box whose grey lies strictly between the two levels.
int Between(const raster::Surface& s, const Box& box, int low, int high)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
        {
            const int v = int(s.Row(y)[x] & 0xFF);
            n += v > low && v < high;
        }
    return n;
}

// A photo of a dark and a light half: Effects > Soften filter > Gaussian blur softens the edge between
// them at once; Effects > Sharpen filter > Unsharp mask asks whether to apply the blur first (Apply),
// then sharpens the softened edge past both halves' levels.
TEST_F(EffectScenario, GaussianBlurAppliedThenUnsharpMaskFromTheMenu)
{
    constexpr uint32_t kDark = 0x303030, kLight = 0xD0D0D0;
    raster::OwnedSurface halves(kPhotoWidth, kPhotoHeight, 0);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            halves.Row(y)[x] = 0xFF000000u | (x < kPhotoWidth / 2 ? kDark : kLight);
    ASSERT_TRUE(display::SavePng(halves, S().Home() + "halves.png", display::PngAlpha::Opaque));
    const pid_t program = S().Start({"halves.png"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    const Box area{m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 220,
                   m_main.y + m_main.height - scenario::kBelowPictureArea};
    const int photoArea = kPhotoWidth * kPhotoHeight;
    ASSERT_TRUE(scenario::WaitFor(
        [&] { return scenario::Scenario::CountColour(S().Screen(), kDark, 0) >= photoArea / 2; }, 10000));
    EXPECT_EQ(Between(S().Screen(), PictureBox(S().Screen(), area), 0x32, 0xCE), 0)
        << "the edge is not sharp";

    // The blur: the edge's columns take the levels between the halves.
    const scenario::TopWindow soften = OpenCategory("Soften");
    ASSERT_NE(soften.id, 0u) << "no Soften filter submenu";
    S().Click(soften.x + 30, soften.y + kSecondItem);
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Area() == photoArea && Between(screen, photo, 0x32, 0xCE) >= 2 * kPhotoHeight;
        },
        10000))
        << "the Gaussian blur did not soften the edge";
    Keep("gaussian-blur");

    // The unsharp mask: first the question for the blur (Apply), then the sharpened edge overshoots.
    const scenario::TopWindow sharpen = OpenCategory("Sharpen");
    ASSERT_NE(sharpen.id, 0u) << "no Sharpen filter submenu";
    S().Click(sharpen.x + 30, sharpen.y + kSecondItem);
    const scenario::TopWindow question = S().WaitForNewWindow({m_main.id}, 300, 90, 10000);
    ASSERT_NE(question.id, 0u) << "no question whether to apply the blur";
    S().Click(question.x + question.width / 6, question.y + question.height - 20);
    EXPECT_TRUE(S().WaitGone(question.id, 5000));
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            const Box now = PictureBox(screen, area);
            return now.Area() == photoArea &&
                   Between(screen, now, 0, 0x2E) + Between(screen, now, 0xD2, 0x100) >= kPhotoHeight;
        },
        10000))
        << "the unsharp mask did not sharpen the softened edge";
    Keep("unsharp-mask");
    S().Kill(program);
}

} // namespace

// The colour of the gradient photo at a pixel: red across, green down, a little blue everywhere, so
// that no pixel is the grey of the window behind it.
uint32_t GradientAt(int x, int y)
{
    return uint32_t(x * 255 / (kPhotoWidth - 1)) << 16 | uint32_t(y * 255 / (kPhotoHeight - 1)) << 8 | 0x20;
}

// Pixels of the box that differ from the gradient photo drawn at the box's top left.
int OffGradient(const raster::Surface& s, const Box& box)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += (s.Row(y)[x] & 0xFFFFFF) != GradientAt(x - box.left, y - box.top);
    return n;
}

// Cells of size × size from the box's top left whose pixels are not all of one colour.
int MixedCells(const raster::Surface& s, const Box& box, int size)
{
    int mixed = 0;
    for (int top = box.top; top < box.bottom; top += size)
        for (int left = box.left; left < box.right; left += size)
        {
            const uint32_t first = s.Row(top)[left] & 0xFFFFFF;
            bool same = true;
            for (int y = top; y < std::min(top + size, box.bottom) && same; ++y)
                for (int x = left; x < std::min(left + size, box.right) && same; ++x)
                    same = (s.Row(y)[x] & 0xFFFFFF) == first;
            mixed += !same;
        }
    return mixed;
}

// A gradient photo twirled from Effects > Deformation filter > Warp, applied, undone (the photo
// exactly) and redone (the twirl exactly); then Effects > Coarsening filter > Mosaic turns it into
// cells of one colour each; last the bevel highlight's panel from Effects > Other filters.
TEST_F(EffectScenario, TwirlAndMosaicFromTheMenuAppliedUndoneAndRedone)
{
    raster::OwnedSurface gradient(kPhotoWidth, kPhotoHeight, 0);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            gradient.Row(y)[x] = 0xFF000000u | GradientAt(x, y);
    ASSERT_TRUE(display::SavePng(gradient, S().Home() + "gradient.png", display::PngAlpha::Opaque));
    const pid_t program = S().Start({"gradient.png"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    const Box area{m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 220,
                   m_main.y + m_main.height - scenario::kBelowPictureArea};
    const Box wide{area.left, area.top, m_main.x + m_main.width - 4, area.bottom};
    const int photoArea = kPhotoWidth * kPhotoHeight;
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, wide);
            return photo.Area() == photoArea && OffGradient(screen, photo) == 0;
        },
        10000))
        << "the gradient photo is not shown as it is";

    // The twirl turns the middle of the photo at once.
    const scenario::TopWindow deformation = OpenCategory("Deformation");
    ASSERT_NE(deformation.id, 0u) << "no Deformation filter submenu";
    Keep("deformation-menu");
    S().Click(deformation.x + 30, deformation.y + SubmenuItem(6));
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Area() == photoArea && OffGradient(screen, photo) > photoArea / 4;
        },
        10000))
        << "the twirl did not turn the photo";
    Keep("twirl");

    // Apply (the button sits below the twirl's panel, which is 25 pixels lower than Add noise's),
    // undo, redo.
    const int panelLeft = m_main.x + m_main.width - kPanelFromRight;
    S().Click(panelLeft + kApplyX, m_main.y + kApplyY + (59 - 84));
    raster::OwnedSurface applied;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            applied = S().Screen();
            photo = PictureBox(applied, wide);
            return photo.Area() == photoArea && OffGradient(applied, photo) > photoArea / 4 &&
                   PictureBox(applied, {wide.right - 200, wide.top, wide.right, wide.bottom}).Empty();
        },
        10000))
        << "the twirl was not applied, or its panel stayed";
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return OffGradient(S().Screen(), photo) == 0; }, 5000))
        << "undo did not give the photo back exactly";
    S().Key(XK_y, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), applied, photo); }, 5000))
        << "redo did not give the twirl back exactly";
    Keep("twirl-redone");

    // The mosaic: cells of 5 × 5 pixels from the photo's top left, each of one colour.
    const scenario::TopWindow coarsening = OpenCategory("Coarsening");
    ASSERT_NE(coarsening.id, 0u) << "no Coarsening filter submenu";
    S().Click(coarsening.x + 30, coarsening.y + SubmenuItem(0));
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Area() == photoArea && MixedCells(screen, photo, 5) == 0;
        },
        10000))
        << "the mosaic did not make cells of one colour";
    Keep("mosaic");
    S().Click(panelLeft + kApplyX, m_main.y + kApplyY + (64 - 84));
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, wide);
            return photo.Area() == photoArea && MixedCells(screen, photo, 5) == 0 &&
                   PictureBox(screen, {wide.right - 200, wide.top, wide.right, wide.bottom}).Empty();
        },
        10000))
        << "the mosaic was not applied";

    // The bevel highlight: its panel with the light's direction and the saved settings.
    const scenario::TopWindow other = OpenCategory("Other");
    ASSERT_NE(other.id, 0u) << "no Other filters submenu";
    S().Click(other.x + 30, other.y + SubmenuItem(1));
    const raster::OwnedSurface mosaic = S().Screen();
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            const Box now = PictureBox(screen, area);
            return now.Area() == photoArea && MixedCells(screen, now, 5) > 0;
        },
        10000))
        << "the bevel did not change the photo's edges";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("bevel");
    S().Kill(program);
}

// A small landscape: a sky that lightens towards the horizon, a sun, green hills, a darker field.
uint32_t LandscapeAt(int x, int y)
{
    const double hill = 150 + 25 * std::sin(x / 40.0) + 10 * std::sin(x / 13.0);
    if (y > 200)
        return 0x2E5A1E + uint32_t((x / 8 % 2) * 0x060A04);
    if (y > hill)
        return uint32_t(0x30 + (y - int(hill)) / 2) << 16 | uint32_t(0x90 + x / 8) << 8 | 0x30;
    const int dx = x - 240, dy = y - 60;
    if (dx * dx + dy * dy < 30 * 30)
        return 0xF8E060;
    return uint32_t(0x60 + y / 2) << 16 | uint32_t(0x90 + y / 3) << 8 | 0xF0;
}

// Effects > Art filter > Painting with its default preset: the landscape is repainted in brush
// strokes on paper at once; applied, undone (the landscape exactly) and redone.
TEST_F(EffectScenario, PaintingFromTheMenuAppliedUndoneAndRedone)
{
    raster::OwnedSurface landscape(kPhotoWidth, kPhotoHeight, 0);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x)
            landscape.Row(y)[x] = 0xFF000000u | LandscapeAt(x, y);
    ASSERT_TRUE(display::SavePng(landscape, S().Home() + "landscape.png", display::PngAlpha::Opaque));
    const pid_t program = S().Start({"landscape.png"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    const Box area{m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 220,
                   m_main.y + m_main.height - scenario::kBelowPictureArea};
    const Box wide{area.left, area.top, m_main.x + m_main.width - 4, area.bottom};
    const int photoArea = kPhotoWidth * kPhotoHeight;
    // Pixels of the box that differ from the landscape drawn at its top left.
    const auto offLandscape = [](const raster::Surface& s, const Box& box)
    {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += (s.Row(y)[x] & 0xFFFFFF) != LandscapeAt(x - box.left, y - box.top);
        return n;
    };
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, wide);
            return photo.Area() == photoArea && offLandscape(screen, photo) == 0;
        },
        10000))
        << "the landscape is not shown as it is";

    const scenario::TopWindow menu = S().OpenMenu(m_main, kEffectsMenu);
    ASSERT_NE(menu.id, 0u) << "the Effects menu did not open";
    S().MoveTo(menu.x + 40, menu.y + CategoryItem("Art"));
    const scenario::TopWindow art = S().WaitForNewWindow({m_main.id, menu.id}, 40, 10, 3000);
    ASSERT_NE(art.id, 0u) << "no Art filter submenu";
    S().Click(art.x + 30, art.y + SubmenuItem(0));
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Area() == photoArea && offLandscape(screen, photo) > photoArea * 3 / 4;
        },
        20000))
        << "the painting effect did not repaint the landscape";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keep("painting");

    // Apply: the button sits below the painting panel, 277 pixels taller than Add noise's.
    const int panelLeft = m_main.x + m_main.width - kPanelFromRight;
    S().Click(panelLeft + kApplyX, m_main.y + kApplyY + (361 - 84));
    raster::OwnedSurface applied;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            applied = S().Screen();
            photo = PictureBox(applied, wide);
            return photo.Area() == photoArea && offLandscape(applied, photo) > photoArea * 3 / 4 &&
                   PictureBox(applied, {wide.right - 200, wide.top, wide.right, wide.bottom}).Empty();
        },
        10000))
        << "the painting was not applied, or its panel stayed";
    Keep("painting-applied");
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return offLandscape(S().Screen(), photo) == 0; }, 5000))
        << "undo did not give the landscape back exactly";
    S().Key(XK_y, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), applied, photo); }, 5000))
        << "redo did not give the painting back exactly";
    S().Kill(program);
}

namespace
{

// The pixels of the box in which the two screens differ.
int Differing(const raster::Surface& a, const raster::Surface& b, const Box& box)
{
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            n += (a.Row(y)[x] & 0xFFFFFF) != (b.Row(y)[x] & 0xFFFFFF);
    return n;
}

// The processor time the process has used, in clock ticks; -1 when it cannot be read.
long long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return -1;
    // After the name in parentheses: state and 10 more fields, then user and system time.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long user = -1, system = -1;
    for (int i = 0; i < 13 && fields >> field; ++i)
        if (i == 11)
            user = std::stoll(field);
        else if (i == 12)
            system = std::stoll(field);
    return user < 0 || system < 0 ? -1 : user + system;
}

// Waits until the program has done its work: half a second without using the processor.
bool WaitIdle(pid_t pid, int milliseconds)
{
    long long last = CpuTicks(pid);
    return scenario::WaitFor(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const long long now = CpuTicks(pid);
            const bool idle = now >= 0 && now == last;
            last = now;
            return idle;
        },
        milliseconds);
}

// A grey photo of 6000 x 4000 pixels as a camera writes it.
void WriteLargeGreyJpeg(const std::string& path, int width, int height)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3, JSAMPLE(kGrey & 0xFF));
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

} // namespace

// Add noise on a 24-megapixel photo: while the strength slider is dragged, the picture follows it
// (no parameter change is recorded while the button moves, and rendering the whole photo would
// take seconds); once the slider is let go, the one undo step's render of the whole photo replaces
// the quick preview, exactly as the same parameters render again on redo.
TEST_F(EffectScenario, LargePhotoFollowsTheSliderWhileItIsDragged)
{
    constexpr int kLargeWidth = 6000, kLargeHeight = 4000;
    WriteLargeGreyJpeg(S().Home() + "large.jpg", kLargeWidth, kLargeHeight);
    const pid_t program = S().Start({"large.jpg"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    const Box area{m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 220,
                   m_main.y + m_main.height - scenario::kBelowPictureArea};
    ASSERT_TRUE(scenario::WaitFor(
        [&] { return scenario::Scenario::CountColour(S().Screen(), kGrey, 0) >= area.Area() / 2; }, 30000))
        << "the photo does not show";

    // Effects > Distortion filter > Add noise: the whole photo is rendered once as the session starts.
    const scenario::TopWindow noiseMenu = OpenCategory("Distortion");
    ASSERT_NE(noiseMenu.id, 0u) << "no Distortion filter submenu";
    S().Click(noiseMenu.x + 30, noiseMenu.y + kFirstItem);
    ASSERT_TRUE(scenario::WaitFor([&] { return Noisy(S().Screen(), area, 24) > area.Area() / 10; }, 60000))
        << "no noise on the photo";
    ASSERT_TRUE(WaitIdle(program, 90000)) << "the program did not finish rendering the photo";
    const raster::OwnedSurface started = S().Screen();
    S().Keep(started, "effects-large-started");

    // The thumb held and moved step by step to the slider's end, a step every tenth of a second:
    // the picture changes before the button is let go.
    const int panelLeft = m_main.x + m_main.width - kPanelFromRight;
    const int x0 = panelLeft + kStrengthThumbX, x1 = panelLeft + kStrengthEndX, y = m_main.y + kStrengthY;
    S().MoveTo(x0, y);
    S().Pause();
    XTestFakeButtonEvent(S().X(), 1, True, 0);
    XFlush(S().X());
    S().Pause();
    constexpr int kSteps = 10;
    int changedWhileHeld = 0;
    raster::OwnedSurface dragged = S().Screen();
    // The longest pause between two moves: a change becomes an undo step 350 ms after the last.
    long longestPause = 0;
    scenario::Clock::time_point moved = scenario::Clock::now();
    for (int i = 1; i <= kSteps; ++i)
    {
        longestPause = std::max(longestPause, scenario::MillisecondsSince(moved));
        S().MoveTo(x0 + (x1 - x0) * i / kSteps, y);
        moved = scenario::Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dragged = S().Screen();
        changedWhileHeld = std::max(changedWhileHeld, Differing(dragged, started, area));
    }
    S().Keep(dragged, "effects-large-dragged");
    XTestFakeButtonEvent(S().X(), 1, False, 0);
    XFlush(S().X());
    EXPECT_GT(changedWhileHeld, area.Area() / 4) << "the picture did not follow the slider while it moved";
    EXPECT_GT(Deviation(dragged, area), Deviation(started, area) * 1.25) << "the noise did not grow";

    // Let go: the undo step renders the whole photo and replaces the preview's pixels.
    ASSERT_TRUE(WaitIdle(program, 90000)) << "the program did not finish rendering the photo";
    const raster::OwnedSurface exact = S().Screen();
    EXPECT_GT(Differing(exact, dragged, area), area.Area() / 4)
        << "the render of the whole photo did not replace the quick preview";
    S().Keep(exact, "effects-large-released");
    EXPECT_GT(Deviation(exact, area), Deviation(started, area) * 1.25) << "the stronger noise went";

    // One undo step for the whole drag: undo shows the noise as the session started, redo renders
    // the dragged parameters again, pixel for pixel as shown after the release.
    if (longestPause >= 300)
    {
        S().Kill(program);
        GTEST_SKIP() << "the machine is too busy to drag at a person's pace: " << longestPause
                     << " ms between two moves";
    }
    S().Key(XK_z, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), started, area); }, 90000))
        << "one undo did not give back the noise the session started with";
    S().Key(XK_y, XK_Control_L);
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), exact, area); }, 90000))
        << "the screen after the release is not the exact render of the parameters";
    S().Kill(program);
}

namespace
{

// The screen's pixels inside the box, row by row.
std::vector<uint32_t> Grab(::Display* x, const Box& box)
{
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(x, DefaultRootWindow(x), box.left, box.top, unsigned(box.Width()),
                              unsigned(box.Height()), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int y = 0; y < box.Height(); ++y)
        for (int col = 0; col < box.Width(); ++col)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, col, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

} // namespace

// Add noise's strength slider dragged in five moves: while it moves, nothing is recorded; 350 ms
// after the last move the drag becomes one undo step (the undo button and the Edit menu's undo
// item come alive then, not before); one undo takes it all back, and the panel's number box shows
// the strength from before the drag again; redo brings the dragged strength back into it.
TEST_F(EffectScenario, ASliderDragIsOneUndoStepThreeHundredFiftyMillisecondsAfterTheLastMove)
{
    const pid_t program = S().Start({"grey.png"});
    ASSERT_GT(program, 0);
    m_main = S().WaitForWindow([](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; },
                               15000);
    ASSERT_NE(m_main.id, 0u) << "no main window";
    const Box area{m_main.x + 40, m_main.y + 115, m_main.x + m_main.width - 220,
                   m_main.y + m_main.height - scenario::kBelowPictureArea};
    const int photoArea = kPhotoWidth * kPhotoHeight;
    ASSERT_TRUE(scenario::WaitFor(
        [&] { return scenario::Scenario::CountColour(S().Screen(), kGrey, 0) >= photoArea; }, 10000));

    // The undo and redo buttons of the standard bar, the strength's number box in the panel, and
    // the Edit menu's first item (undo), each as it shows with nothing to undo.
    constexpr int kEditMenu = 49;
    const Box undoButton{m_main.x + 134, m_main.y + 50, m_main.x + 156, m_main.y + 72};
    const Box redoButton{m_main.x + 166, m_main.y + 50, m_main.x + 188, m_main.y + 72};
    const auto undoItem = [&](std::vector<uint32_t>& pixels, const std::string& shot)
    {
        const scenario::TopWindow menu = S().OpenMenu(m_main, kEditMenu);
        if (!menu.id)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!shot.empty())
            Keep(shot);
        // The item's word "Undo" alone: the shortcut moves as the menu widens with the captions.
        pixels = Grab(S().X(), {menu.x + 2, menu.y + 2, menu.x + 60, menu.y + 19});
        S().Key(XK_Escape);
        return S().WaitGone(menu.id, 3000);
    };

    const scenario::TopWindow noiseMenu = OpenCategory("Distortion");
    ASSERT_NE(noiseMenu.id, 0u) << "no Distortion filter submenu";
    S().Click(noiseMenu.x + 30, noiseMenu.y + kFirstItem);
    Box photo;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            const raster::OwnedSurface screen = S().Screen();
            photo = PictureBox(screen, area);
            return photo.Area() == photoArea && Noisy(screen, photo, 24) > photoArea / 10;
        },
        10000))
        << "no noise on the photo";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int panelLeft = m_main.x + m_main.width - kPanelFromRight;
    const Box numberBox{panelLeft + 174, m_main.y + 144, panelLeft + 204, m_main.y + 167};
    const std::vector<uint32_t> nothingToUndo = Grab(S().X(), undoButton);
    const std::vector<uint32_t> nothingToRedo = Grab(S().X(), redoButton);
    const std::vector<uint32_t> strengthBefore = Grab(S().X(), numberBox);
    std::vector<uint32_t> undoItemOff;
    ASSERT_TRUE(undoItem(undoItemOff, "drag-edit-menu-before")) << "the Edit menu did not open and close";
    const raster::OwnedSurface started = S().Screen();
    Keep("drag-started");

    // Five moves of the thumb, 80 ms apart, the button held; the undo button is watched all along.
    const int x0 = panelLeft + kStrengthThumbX, y = m_main.y + kStrengthY;
    S().MoveTo(x0, y);
    S().Pause();
    XTestFakeButtonEvent(S().X(), 1, True, 0);
    XFlush(S().X());
    S().Pause();
    bool stepWhileDragging = false;
    long longestGap = 0;
    scenario::Clock::time_point lastMove = scenario::Clock::now();
    for (int i = 1; i <= 5; ++i)
    {
        if (i > 1)
            longestGap = std::max(longestGap, scenario::MillisecondsSince(lastMove));
        S().MoveTo(x0 + 8 * i, y);
        lastMove = scenario::Clock::now();
        while (scenario::MillisecondsSince(lastMove) < 80)
        {
            stepWhileDragging = stepWhileDragging || Grab(S().X(), undoButton) != nothingToUndo;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    XTestFakeButtonEvent(S().X(), 1, False, 0);
    XFlush(S().X());

    // The step: the undo button comes alive 350 ms after the last move, not before.
    long stepAfter = -1;
    scenario::WaitFor(
        [&]
        {
            if (Grab(S().X(), undoButton) == nothingToUndo)
                return false;
            stepAfter = scenario::MillisecondsSince(lastMove);
            return true;
        },
        5000);
    ASSERT_GE(stepAfter, 0) << "the drag left no undo step";
    Keep("drag-step");
    if (longestGap >= 300)
    {
        S().Kill(program);
        GTEST_SKIP() << "the machine is too busy to drag at a person's pace: " << longestGap
                     << " ms between two moves";
    }
    EXPECT_FALSE(stepWhileDragging) << "a step was made while the slider moved";
    EXPECT_GE(stepAfter, 350) << "the step came before 350 ms had passed since the last move";
    EXPECT_LT(stepAfter, 2000) << "the step came late";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const raster::OwnedSurface dragged = S().Screen();
    const std::vector<uint32_t> strengthDragged = Grab(S().X(), numberBox);
    EXPECT_NE(strengthDragged, strengthBefore) << "the number box did not follow the slider";
    EXPECT_GT(Deviation(dragged, photo), Deviation(started, photo) * 1.1) << "the noise did not grow";
    std::vector<uint32_t> undoItemOn;
    ASSERT_TRUE(undoItem(undoItemOn, "drag-edit-menu"));
    EXPECT_NE(undoItemOn, undoItemOff) << "the Edit menu offers no undo of the drag";

    // One undo takes the whole drag back: nothing left to undo, the number box and the photo as
    // before the drag.
    S().Click((undoButton.left + undoButton.right) / 2, (undoButton.top + undoButton.bottom) / 2);
    EXPECT_TRUE(scenario::WaitFor([&] { return Grab(S().X(), undoButton) == nothingToUndo; }, 5000))
        << "more than one step to undo";
    EXPECT_TRUE(scenario::WaitFor([&] { return Grab(S().X(), numberBox) == strengthBefore; }, 5000))
        << "undo did not show the strength from before the drag in the panel";
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), started, photo); }, 5000))
        << "undo did not give back the noise from before the drag";
    EXPECT_NE(Grab(S().X(), redoButton), nothingToRedo) << "nothing to redo";
    Keep("drag-undone");
    std::vector<uint32_t> undoItemAfter;
    ASSERT_TRUE(undoItem(undoItemAfter, "drag-edit-menu-undone"));
    EXPECT_EQ(undoItemAfter, undoItemOff) << "the Edit menu still offers an undo";

    // Redo: the dragged strength in the number box and on the photo again.
    S().Click((redoButton.left + redoButton.right) / 2, (redoButton.top + redoButton.bottom) / 2);
    EXPECT_TRUE(scenario::WaitFor([&] { return Grab(S().X(), numberBox) == strengthDragged; }, 5000))
        << "redo did not show the dragged strength in the panel";
    EXPECT_TRUE(scenario::WaitFor([&] { return SamePixels(S().Screen(), dragged, photo); }, 5000))
        << "redo did not give the dragged noise back";
    EXPECT_NE(Grab(S().X(), undoButton), nothingToUndo);
    Keep("drag-redone");
    S().Kill(program);
}
