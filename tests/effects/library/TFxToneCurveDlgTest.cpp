// The tone-curve panel: its controls and captions, opening and refreshing without touching a
// curve, modes and channels rebuilding only the shown table, reset and smoothing, what the
// listener hears, and a screenshot beside a photo before and after.
#include "TFxToneCurveDlg.h"
#include "FxToneCurve.h"

#include "GFunctor.h"
#include "GParamSet.h"
#include "GRect.h"
#include "GcButton.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PixelMemory.h"
#include "Png.h"
#include "SkinColors.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TCurveEdit.h"
#include "TLabel.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

class ToneCurvePanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        effect.InitParams(false);
        effect.SetListener(
            std::make_unique<GFunctor1_void<ToneCurvePanel, Effect*>>(this, &ToneCurvePanel::Told));
    }
    void Told(Effect*) { ++told; }
    TFxToneCurveDlg* Panel()
    {
        auto* panel = dynamic_cast<TFxToneCurveDlg*>(effect.GetPanel());
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    static std::string Text(const AnsiString& s) { return std::string(s.c_str()); }
    static std::vector<std::string> Items(TComboBox* box)
    {
        std::vector<std::string> items;
        for (int i = 0; i < box->GetItems()->GetCount(); ++i)
            items.push_back(Text(box->GetItems()->GetStrings(i)));
        return items;
    }

    FxToneCurve effect;
    int told = 0;
};

TEST_F(ToneCurvePanel, ControlsAndCaptions)
{
    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel->GetCaption()), "Shade curve");
    EXPECT_EQ(panel->GetClientWidth(), 208);
    EXPECT_EQ(panel->GetClientHeight(), 297);
    EXPECT_EQ(Text(panel->Label1->GetCaption()), "Channel");
    EXPECT_EQ(Text(panel->Label2->GetCaption()), "Mode:");
    EXPECT_EQ(Items(panel->ChannelBox), (std::vector<std::string>{"Gray", "Red", "Green", "Blue"}));
    EXPECT_EQ(Items(panel->ModeBox), (std::vector<std::string>{"user defined", "Curve", "Linear"}));
    EXPECT_EQ(Text(panel->DelButton->GetCaption()), "Delete");
    EXPECT_EQ(Text(panel->SmButton->GetCaption()), "Smooth");
    EXPECT_EQ(panel->CurveEdit->GetLeft(), 24);
    EXPECT_EQ(panel->CurveEdit->GetTop(), 4);
    EXPECT_EQ(panel->CurveEdit->GetWidth(), 177);
    EXPECT_EQ(panel->CurveEdit->GetHeight(), 177);
    EXPECT_EQ(panel->ChannelBox->GetItemIndex(), 0);
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), FxToneCurve::ModeSpline);
    EXPECT_EQ(panel->CurveEdit->GetChannel(), &effect.Channels[0]);
    EXPECT_FALSE(panel->SmButton->GetEnabled());
    EXPECT_TRUE(panel->WhitePointButton->IsToggle());
    EXPECT_EQ(told, 0);
}

TEST_F(ToneCurvePanel, OpeningAndRefreshingKeepAFreehandCurve)
{
    // A stored set whose master curve was drawn freehand, in spline mode.
    FxToneCurve drawn;
    drawn.InitParams(false);
    for (int i = 0; i < 256; ++i)
        drawn.Channels[0].table[size_t(i)] = std::uint8_t(255 - i / 3 * 2);
    drawn.Channels[2].table.fill(77);
    GParamSet params;
    drawn.SaveParamsToSet(params);
    effect.LoadParamsFromSet(params);

    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(effect.Channels[0].table, drawn.Channels[0].table);
    EXPECT_EQ(effect.Mode, FxToneCurve::ModeSpline);
    EXPECT_EQ(told, 0);

    // A later load refreshes the panel: the loaded mode shows, and still no table is rebuilt.
    drawn.Mode = FxToneCurve::ModeLinear;
    drawn.Channels[0].table[5] = 1;
    GParamSet again;
    drawn.SaveParamsToSet(again);
    effect.LoadParamsFromSet(again);
    effect.UpdatePanel();
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), FxToneCurve::ModeLinear);
    EXPECT_EQ(panel->CurveEdit->GetMode(), FxToneCurve::ModeLinear);
    for (size_t c = 0; c < 4; ++c)
        EXPECT_EQ(effect.Channels[c].table, drawn.Channels[c].table) << c;
    EXPECT_EQ(told, 0);
}

TEST_F(ToneCurvePanel, AModeRebuildsOnlyTheShownChannelUntilAnotherIsShown)
{
    for (CurveChannel& channel : effect.Channels)
    {
        channel.points.assign({GPoint(0, 30), GPoint(90, 200), GPoint(255, 220)});
        channel.ComputeTable(CurveChannel::ModeSpline);
    }
    CurveChannel lines(0);
    lines.points = effect.Channels[0].points;
    lines.ComputeTable(CurveChannel::ModeLinear);
    const auto spline = effect.Channels[0].table;
    ASSERT_NE(spline, lines.table);

    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->ModeBox->SetItemIndex(FxToneCurve::ModeLinear);
    panel->ModeBoxChange();
    EXPECT_EQ(effect.Mode, FxToneCurve::ModeLinear);
    EXPECT_EQ(effect.Channels[0].table, lines.table);
    for (size_t c = 1; c < 4; ++c)
        EXPECT_EQ(effect.Channels[c].table, spline) << c;
    EXPECT_EQ(told, 1);

    panel->ChannelBox->SetItemIndex(2);
    panel->ChannelBoxChange();
    EXPECT_EQ(panel->GetShownChannel(), 2);
    EXPECT_EQ(panel->CurveEdit->GetChannel(), &effect.Channels[2]);
    EXPECT_EQ(effect.Channels[2].table, lines.table);
    EXPECT_EQ(effect.Channels[1].table, spline);
    EXPECT_EQ(told, 2); // the preview follows the rebuilt table

    // Showing a channel whose table the mode does not change tells no one.
    panel->SelectChannel(2);
    EXPECT_EQ(told, 2);
    panel->SelectChannel(9);
    EXPECT_EQ(panel->GetShownChannel(), 0);
    EXPECT_EQ(panel->ChannelBox->GetItemIndex(), 0);
}

TEST_F(ToneCurvePanel, ResetAndSmoothActOnTheShownChannel)
{
    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->SetMode(FxToneCurve::ModeFreehand);
    EXPECT_TRUE(panel->SmButton->GetEnabled());
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), 0);
    panel->SelectChannel(3);
    effect.Channels[3].table.fill(0);
    effect.Channels[3].table[100] = 255;
    effect.Channels[1].table.fill(0);
    effect.Channels[1].table[100] = 255;
    const int before = told;
    panel->SmButton->Click();
    for (int i = 97; i <= 103; ++i)
        EXPECT_EQ(effect.Channels[3].table[size_t(i)], i >= 98 && i <= 102 ? 51 : 0) << i;
    EXPECT_EQ(effect.Channels[1].table[99], 0);
    EXPECT_EQ(told, before + 1);

    effect.Channels[3].points.assign({GPoint(0, 9), GPoint(255, 9)});
    panel->DelButton->Click();
    EXPECT_TRUE(effect.Channels[3].IsIdentity());
    EXPECT_EQ(effect.Channels[3].points.size(), 2u);
    EXPECT_FALSE(effect.Channels[1].IsIdentity());
    EXPECT_EQ(told, before + 2);

    panel->SetMode(FxToneCurve::ModeSpline);
    EXPECT_FALSE(panel->SmButton->GetEnabled());
}

TEST_F(ToneCurvePanel, DrawingOnTheEditorChangesTheShownCurveAndTellsTheListener)
{
    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->SelectChannel(1);
    const HWND edit = panel->CurveEdit->GetHandle();
    const int before = told;
    // The mouse messages the window system sends the editor for a press, a drag and a release.
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(88, 40));
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 30));
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(100, 30));
    SendMessageA(edit, WM_MOUSEMOVE, 0, MAKELPARAM(120, 60));
    EXPECT_EQ(told, before + 2);
    // A point where the drag ended, on the red curve only; the others keep the identity.
    ASSERT_EQ(effect.Channels[1].points.size(), 3u);
    const GPoint p = effect.Channels[1].points[1];
    EXPECT_EQ(p, GPoint(100 * 256 / 177 - 1, 256 - 30 * 256 / 177));
    EXPECT_EQ(effect.Channels[1].table[size_t(p.x)], p.y);
    EXPECT_TRUE(effect.Channels[0].IsIdentity());
    EXPECT_TRUE(effect.Channels[2].IsIdentity());
}

TEST_F(ToneCurvePanel, TablesStoredWithoutPointsSurviveBeingShownInEveryMode)
{
    // The older stored form: the four tables alone. Master a gamma curve, green an S-curve, red a
    // level cut; none of them is a straight line between its ends.
    std::vector<unsigned char> tables(1024);
    for (int i = 0; i < 256; ++i)
    {
        tables[size_t(i)] = (unsigned char)std::lround(255.0 * std::pow(i / 255.0, 0.45));
        tables[size_t(256 + i)] = (unsigned char)std::min(255, i * 2);
        tables[size_t(512 + i)] = (unsigned char)std::lround(127.5 + 127.5 * std::tanh((i - 127.5) / 40.0) /
                                                                         std::tanh(127.5 / 40.0));
        tables[size_t(768 + i)] = (unsigned char)(255 - i);
    }
    auto stored = [&](size_t c)
    {
        std::array<std::uint8_t, 256> t;
        std::copy_n(tables.begin() + long(c * 256), 256, t.begin());
        return t;
    };
    GParamSet params;
    params.SetInt("Mode", FxToneCurve::ModeSpline);
    params.SetUChars("Data", tables.data(), 1024);
    effect.LoadParamsFromSet(params);

    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // Every channel shown in Curve, then in Linear mode, then in Curve again: no table changes,
    // and the preview is told nothing.
    for (int mode : {FxToneCurve::ModeSpline, FxToneCurve::ModeLinear, FxToneCurve::ModeSpline})
    {
        panel->ModeBox->SetItemIndex(mode);
        panel->ModeBoxChange();
        for (int c : {0, 1, 2, 3, 0})
        {
            panel->ChannelBox->SetItemIndex(c);
            panel->ChannelBoxChange();
            for (size_t k = 0; k < 4; ++k)
                ASSERT_EQ(effect.Channels[k].table, stored(k))
                    << "mode " << mode << ", shown " << c << ", channel " << k;
        }
    }
    // Saved and read back, the tables are still the stored ones.
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxToneCurve back;
    back.InitParams(false);
    back.LoadParamsFromSet(saved);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(back.Channels[k].table, stored(k)) << k;

    // The points the editor shows follow the stored curve: dragging one in Linear mode rebuilds the
    // table from them, which stays within a level of the stored curve away from the dragged point.
    panel->SetMode(FxToneCurve::ModeLinear);
    ASSERT_EQ(effect.Channels[0].table, stored(0));
    panel->SelectChannel(0);
    const auto& points = effect.Channels[0].points;
    ASSERT_GE(points.size(), 5u);
    // The editor draws the stored curve (black at level 64) and the traced points on it.
    panel->Show();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    const raster::OwnedSurface shot = win32::ReadWindowPixels(panel->GetHandle());
    const double s = 177 / 256.0;
    EXPECT_EQ(shot.Row(4 + int((256 - tables[64]) * s))[24 + int(65 * s)] & 0xFFFFFF, 0u);
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(display::SavePng(shot, std::string(shots) + "/tone-curve-stored-tables.png",
                                     display::PngAlpha::Opaque));
    }
    panel->Hide();
    ASSERT_LE(int(points.size()), TCurveEdit::kMaxPoints);
    const size_t k = points.size() / 2;
    const int from = points[k - 2].x, to = points[k + 2].x;
    const int px = int(std::lround((points[k].x + 1.5) * s));
    const int py = int(std::lround((256 - points[k].y + 0.5) * s));
    const HWND edit = panel->CurveEdit->GetHandle();
    SendMessageA(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py));
    SendMessageA(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(px, py + 10));
    SendMessageA(edit, WM_LBUTTONUP, 0, MAKELPARAM(px, py + 10));
    const auto& edited = effect.Channels[0].table;
    ASSERT_NE(edited, stored(0)); // the drag did change the curve
    for (int i = 0; i < 256; ++i)
        if (i < from || i > to)
        {
            EXPECT_NEAR(int(edited[size_t(i)]), int(tables[size_t(i)]), 1) << i;
        }
}

TEST_F(ToneCurvePanel, TheWhitePointButtonIsPutUpByTheTool)
{
    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->WhitePointButton->SetDown(true);
    EXPECT_TRUE(panel->WhitePointButton->IsDown());
    panel->ReleaseWhitePointButton();
    EXPECT_FALSE(panel->WhitePointButton->IsDown());
}

// The panel with an S-curve and a warmer red, beside a photo before and after the effect.
TEST_F(ToneCurvePanel, ScreenshotBesideAPhoto)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("tone-curve-photo");
    int status = -1;
    testenv::RunCommand("convert-im6.q16 rose: -resize 300% -depth 8 rgba:" + dir + "rose.raw", &status);
    ASSERT_EQ(status, 0);
    const std::string raw = testenv::ReadFile(dir + "rose.raw");
    const int w = 210, h = 138;
    ASSERT_EQ(raw.size(), size_t(w * h * 4));
    PixMapARGB32 photo(GPoint(w, h)), out(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + (y * w + x) * 4;
            *photo.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }

    effect.Channels[0].points.assign({GPoint(0, 0), GPoint(64, 40), GPoint(192, 215), GPoint(255, 255)});
    effect.Channels[0].ComputeTable(CurveChannel::ModeSpline);
    effect.Channels[1].points.assign({GPoint(0, 0), GPoint(120, 150), GPoint(255, 255)});
    effect.Channels[1].ComputeTable(CurveChannel::ModeSpline);
    ASSERT_EQ(effect.Apply(GRect(0, 0, w, h), out, photo, nullptr), kEffectDone);
    // The curve darkens shadows and lifts highlights: the photo's contrast grows.
    long darker = 0, lighter = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int before = int(*photo.GetPixelPtr(x, y) & 0xFF),
                      after = int(*out.GetPixelPtr(x, y) & 0xFF);
            darker += before < 64 && after < before;
            lighter += before > 192 && after > before;
        }
    EXPECT_GT(darker + lighter, 0);

    TFxToneCurveDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    panel->Show();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    const raster::OwnedSurface shot = win32::ReadWindowPixels(panel->GetHandle());
    ASSERT_EQ(shot.width, 208);
    ASSERT_EQ(shot.height, 297);
    // The editor shows the master S-curve: black where the curve passes, at level 192.
    const double s = 177 / 256.0;
    EXPECT_EQ(shot.Row(4 + int((256 - effect.Channels[0].table[192]) * s))[24 + int(193 * s)] & 0xFFFFFF, 0u);

    raster::OwnedSurface sheet(208 + 8 + w, 297, 0xFFD4D0C8u);
    for (int y = 0; y < 297; ++y)
        for (int x = 0; x < 208; ++x)
            sheet.Row(y)[x] = shot.Row(y)[x];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            sheet.Row(y)[216 + x] = *photo.GetPixelPtr(x, y) | 0xFF000000u;
            sheet.Row(y + 297 - h)[216 + x] = *out.GetPixelPtr(x, y) | 0xFF000000u;
        }
    if (const char* shots = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(
            display::SavePng(sheet, std::string(shots) + "/tone-curve-panel.png", display::PngAlpha::Opaque));
    }
    panel->Hide();
}

} // namespace
