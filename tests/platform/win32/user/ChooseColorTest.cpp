// ChooseColor driven by scripted answers on the headless display: the colour chosen by typing its
// parts, by clicking a basic colour, the colour field and the luminance bar; the custom colours;
// the dialog opened fully or not; cancelled; and refused for a bad record.
#include "InputTestSupport.h"
#include "Png.h"
#include "WindowTestSupport.h"
#include "dialogs/colorfontdialogs.h"
#include "dialogs/hls.h"
#include "scripted.h"

#include <cstdlib>
#include <functional>
#include <string>

using namespace inputtest;

namespace
{

// A COLORREF keeps red in its lowest byte, while pixels and the printed values here keep it in the
// highest, so RGB(255, 0, 0), stored as 0x0000FF, comes out as 0xFF0000.
uint32_t Rgb(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The way back from Rgb. Bits above the lower 24 are dropped, so the result can be compared
// directly with an RGB() value.
COLORREF FromPixel(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Each channel must be within the tolerance by itself; the differences are not summed. The channel
// bytes widen to int before the subtraction, so 3 - 5 gives -2 and does not wrap.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class ChooseColorDialog : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        m_owner = Make(0, 0, 640, 480);
        m_cc.lStructSize = sizeof m_cc;
        m_cc.hwndOwner = m_owner;
        m_cc.lpCustColors = m_custom;
        for (COLORREF& c : m_custom)
            c = RGB(255, 255, 255);
    }
    void TearDown() override
    {
        // The script holds a pointer to this fixture, so it is taken away before the fixture goes;
        // a dialog opened later would otherwise call into a destroyed object.
        win32::SetScriptedAnswers({});
        InputFixture::TearDown();
    }

    // Runs the dialog with a script that works on it once it is shown; the script's answer ends
    // it (nothing: the script itself pressed a button).
    BOOL Run(std::function<std::optional<INT_PTR>(HWND)> script)
    {
        // Cleared first, so that a null handle after the call shows that the dialog never came up.
        // The tests of refused records rely on this.
        m_shown = nullptr;
        // The callback keeps its own copy of script because it stays registered after Run returns,
        // until the next Run or TearDown replaces it.
        win32::SetScriptedAnswers(
            [this, script](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                EXPECT_EQ(kind, win32::ModalKind::Dialog);
                m_shown = dlg;
                return script(dlg);
            });
        return ChooseColorA(&m_cc);
    }
    // The fractions run from the item's first pixel at 0.0 to its last at 1.0; taking one off the
    // width and height keeps 1.0 inside. An item 80 pixels wide clicked at 0.5 is hit at offset
    // 39.
    void ClickItem(HWND dlg, int id, double fx = 0.5, double fy = 0.5)
    {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        const int x = r.left + static_cast<int>((r.right - r.left - 1) * fx);
        const int y = r.top + static_cast<int>((r.bottom - r.top - 1) * fy);
        // Sets clicks apart in time. The hook test presses OK twice on the same spot, and two
        // clicks close together could count as a double click.
        m_clock.Advance(1000);
        Click(x, y);
        Pump();
    }
    // The colour shown at a point of an item, from the dialog's pixels.
    static COLORREF ShownAt(HWND dlg, int id, double fx, double fy)
    {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        RECT d{};
        GetWindowRect(dlg, &d);
        const raster::OwnedSurface pixels = win32::ReadWindowPixels(dlg);
        // The pixels start at the dialog's own corner while GetWindowRect gives screen positions,
        // so the dialog's origin is subtracted. The rounding matches ClickItem: equal fractions
        // read the very pixel that a click would land on.
        const int x = r.left - d.left + static_cast<int>((r.right - r.left - 1) * fx);
        const int y = r.top - d.top + static_cast<int>((r.bottom - r.top - 1) * fy);
        return FromPixel(wndtest::PixelAt(pixels, x, y));
    }
    // With no success flag asked for, an empty or non-numeric field also reads as 0, so an
    // expected 0 does not prove that a number is there.
    static int Value(HWND dlg, int id) { return static_cast<int>(GetDlgItemInt(dlg, id, nullptr, FALSE)); }
    static void Keep(HWND window, const char* name)
    {
        if (const char* dir = std::getenv("BROVISTA_SHOT_DIR"); dir && *dir)
            win32::SaveWindowPng(window, std::string(dir) + "/" + name);
    }

    HWND m_owner = nullptr;
    // The dialog last handed to the script, or null if the latest Run opened none.
    HWND m_shown = nullptr;
    CHOOSECOLORA m_cc{};
    // The caller's sixteen custom colours. The dialog writes into this array through
    // m_cc.lpCustColors, so it has to outlive the call.
    COLORREF m_custom[16]{};
};

} // namespace

TEST(Hls, ColoursConvertBothWaysOnTheDialogsScale)
{
    struct Case
    {
        COLORREF rgb;
        int h, l, s;
    };
    // Hue, luminance and saturation run up to 240, with red, green and blue a third of the circle
    // apart at 0, 80 and 160. For RGB(128, 64, 64) the largest and smallest parts add up to 192:
    // luminance is 192 * 240 / 510, about 90, and saturation is 64 / 192 * 240 = 80. Greys have no
    // hue and are expected to give 0.
    const Case cases[] = {
        {RGB(255, 0, 0), 0, 120, 240},    {RGB(0, 255, 0), 80, 120, 240},  {RGB(0, 0, 255), 160, 120, 240},
        {RGB(255, 255, 0), 40, 120, 240}, {RGB(255, 255, 255), 0, 240, 0}, {RGB(0, 0, 0), 0, 0, 0},
        {RGB(128, 64, 64), 0, 90, 80},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Rgb(c.rgb));
        const win32::dlg::Hls hls = win32::dlg::RgbToHls(c.rgb);
        EXPECT_EQ(hls.h, c.h);
        EXPECT_EQ(hls.l, c.l);
        EXPECT_EQ(hls.s, c.s);
    }
    // The steps divide 255 evenly, so both ends of each channel are covered: 16 * 6 * 4 = 384
    // colours.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 85)
                // Whole steps of 1/240 of the hue move a channel by up to three levels.
                EXPECT_TRUE(Near(win32::dlg::HlsToRgb(win32::dlg::RgbToHls(RGB(r, g, b))), RGB(r, g, b), 4))
                    << r << "," << g << "," << b;
}

TEST_F(ChooseColorDialog, TypedRedGreenAndBlueAreTheColourChosenAndShowAsHueAndLuminance)
{
    m_cc.Flags = CC_FULLOPEN | CC_ANYCOLOR;
    const BOOL ok = Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, COLOR_RAINBOW)));
            // The button that opens the rest of the dialog has nothing left to do when the dialog
            // starts fully open.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, COLOR_MIX)));
            EXPECT_EQ(Value(dlg, COLOR_RED), 0); // black without CC_RGBINIT
            SetDlgItemTextA(dlg, COLOR_RED, "0");
            SetDlgItemTextA(dlg, COLOR_GREEN, "128");
            SetDlgItemTextA(dlg, COLOR_BLUE, "255");
            // An edit control reports a change of its text while the text is being set, so the
            // other fields can be read straight away without pumping messages. Here the largest
            // part is 255 and the smallest 0, which makes the luminance 255 * 240 / 510 = 120.
            EXPECT_EQ(Value(dlg, COLOR_HUE), win32::dlg::RgbToHls(RGB(0, 128, 255)).h);
            EXPECT_EQ(Value(dlg, COLOR_LUM), 120);
            // A value past the top is taken as the top.
            SetDlgItemTextA(dlg, COLOR_RED, "300");
            EXPECT_EQ(Value(dlg, COLOR_RED), 255);
            SetDlgItemTextA(dlg, COLOR_RED, "10");
            // Paints what is still pending; otherwise the pixels read next could show the colour
            // from before the last edit.
            UpdateWindow(dlg);
            EXPECT_EQ(ShownAt(dlg, COLOR_CURRENT, 0.5, 0.5), RGB(10, 128, 255));
            Keep(dlg, "choosecolor-full.png");
            ClickItem(dlg, IDOK);
            return std::nullopt;
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(m_cc.rgbResult, RGB(10, 128, 255));
}

TEST_F(ChooseColorDialog, HueSaturationAndLuminanceTypedGiveTheirColour)
{
    m_cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    m_cc.rgbResult = RGB(1, 2, 3);
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            EXPECT_EQ(Value(dlg, COLOR_BLUE), 3); // started from the caller's colour
            SetDlgItemTextA(dlg, COLOR_HUE, "80");
            SetDlgItemTextA(dlg, COLOR_SAT, "240");
            SetDlgItemTextA(dlg, COLOR_LUM, "60");
            // Hue 80 is pure green. Luminance 60 is a quarter of the scale, so at full saturation
            // green reaches half of 255, rounded to 128, and the other two parts are 0.
            EXPECT_EQ(Value(dlg, COLOR_GREEN), 128);
            EXPECT_EQ(Value(dlg, COLOR_RED), 0);
            return IDOK; // ended from outside the dialog's own buttons, the colour still counts
        }));
    EXPECT_EQ(m_cc.rgbResult, RGB(0, 128, 0));
}

TEST_F(ChooseColorDialog, ClicksOnABasicColourTheFieldAndTheBarChooseWhatIsShownThere)
{
    m_cc.Flags = CC_FULLOPEN;
    COLORREF basic = 0;
    COLORREF field = 0;
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            UpdateWindow(dlg);
            // The box is taken as eight columns by six rows, so these fractions point at the
            // middle of the fourth cell in the second row, clear of the cell's edges.
            basic = ShownAt(dlg, COLOR_BOX1, 3.5 / 8, 1.5 / 6);
            ClickItem(dlg, COLOR_BOX1, 3.5 / 8, 1.5 / 6);
            EXPECT_EQ(RGB(Value(dlg, COLOR_RED), Value(dlg, COLOR_GREEN), Value(dlg, COLOR_BLUE)), basic);
            // The field: the colour under the click at middle luminance.
            field = ShownAt(dlg, COLOR_RAINBOW, 0.6, 0.3);
            // A click in the field sets hue and saturation but leaves the luminance alone, so the
            // luminance left by the basic colour has to be put to the middle first for the picked
            // colour to match the one drawn.
            SetDlgItemTextA(dlg, COLOR_LUM, "120");
            ClickItem(dlg, COLOR_RAINBOW, 0.6, 0.3);
            const COLORREF picked =
                RGB(Value(dlg, COLOR_RED), Value(dlg, COLOR_GREEN), Value(dlg, COLOR_BLUE));
            EXPECT_TRUE(Near(picked, field, 6)) << Rgb(picked) << " " << Rgb(field);
            EXPECT_EQ(Value(dlg, COLOR_LUM), 120);
            // The top of the bar is white, whatever the hue.
            ClickItem(dlg, COLOR_LUMSCROLL, 0.3, 0.0);
            EXPECT_EQ(Value(dlg, COLOR_LUM), 240);
            // Back to the middle of the bar: at luminance 240 the result would be white, and the
            // hue compared after the run would be lost.
            ClickItem(dlg, COLOR_LUMSCROLL, 0.3, 0.5);
            ClickItem(dlg, IDOK);
            return std::nullopt;
        }));
    // Guards the pixel reads: had both come from a blank picture, they would be equal.
    EXPECT_NE(basic, field);
    EXPECT_EQ(win32::dlg::RgbToHls(m_cc.rgbResult).h, win32::dlg::RgbToHls(field).h);
    // The click falls on a whole pixel, which need not be the exact middle of the bar, hence the
    // small tolerance.
    EXPECT_NEAR(win32::dlg::RgbToHls(m_cc.rgbResult).l, 120, 2);
}

TEST_F(ChooseColorDialog, DefineOpensTheRestAndAddedColoursLandInTheCallersCustomColours)
{
    m_cc.Flags = CC_RGBINIT;
    m_cc.rgbResult = RGB(20, 40, 60);
    m_custom[1] = RGB(200, 100, 50);
    EXPECT_FALSE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            RECT narrow{};
            GetWindowRect(dlg, &narrow);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, COLOR_RAINBOW)));
            Keep(dlg, "choosecolor-narrow.png");
            ClickItem(dlg, COLOR_MIX);
            RECT wide{};
            GetWindowRect(dlg, &wide);
            EXPECT_GT(wide.right - wide.left, (narrow.right - narrow.left) * 3 / 2);
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, COLOR_RAINBOW)));
            ClickItem(dlg, COLOR_ADD); // the first free turn: cell 0
            // Read while the dialog is still open: an added colour reaches the caller's array at
            // once, not when the dialog ends.
            EXPECT_EQ(m_custom[0], RGB(20, 40, 60));
            // A custom cell clicked gives its colour and is where the next one goes.
            ClickItem(dlg, COLOR_CUSTOM1, 1.5 / 8, 0.25);
            EXPECT_EQ(Value(dlg, COLOR_RED), 200);
            // Only blue changes; red 200 and green 100 stay from the clicked cell, so the colour
            // added next is RGB(200, 100, 99).
            SetDlgItemTextA(dlg, COLOR_BLUE, "99");
            ClickItem(dlg, COLOR_ADD);
            EXPECT_EQ(m_custom[1], RGB(200, 100, 99));
            ClickItem(dlg, IDCANCEL);
            return std::nullopt;
        }));
    EXPECT_EQ(m_cc.rgbResult, RGB(20, 40, 60)); // cancelled: the colour stays
    EXPECT_EQ(m_custom[0], RGB(20, 40, 60));    // what was added stays added
}

TEST_F(ChooseColorDialog, CancelAndBadRecordsChooseNothing)
{
    // CC_PREVENTFULLOPEN wins when both flags are given: the dialog starts narrow and the button
    // that would widen it is disabled.
    m_cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN | CC_FULLOPEN;
    m_cc.rgbResult = RGB(9, 9, 9);
    EXPECT_FALSE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, COLOR_RAINBOW)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, COLOR_MIX)));
            SetDlgItemTextA(dlg, COLOR_RED, "77");
            return IDCANCEL;
        }));
    EXPECT_EQ(m_cc.rgbResult, RGB(9, 9, 9));

    // Each bad record differs from a good one in a single field, which is put right before the
    // next is tried, so each refusal has one cause. The scripts answer IDOK, so a dialog that did
    // open would return TRUE and fail the test.
    m_cc.lStructSize = sizeof m_cc - 4;
    EXPECT_FALSE(Run([&](HWND) -> std::optional<INT_PTR> { return IDOK; }));
    EXPECT_EQ(m_shown, nullptr);
    m_cc.lStructSize = sizeof m_cc;
    m_cc.lpCustColors = nullptr;
    EXPECT_FALSE(Run([&](HWND) -> std::optional<INT_PTR> { return IDOK; }));
    EXPECT_EQ(m_shown, nullptr);
    EXPECT_FALSE(ChooseColorA(nullptr));
}

namespace
{
// The hook is a plain function and cannot capture the fixture, so what it sees is left in a global
// for the test to read.
struct HookLog
{
    LPARAM initParam = 0;
    int okSeen = 0;
};
HookLog g_hook;

// A nonzero return tells the dialog that the message has been dealt with, so the first OK does not
// close it; the second gets FALSE and goes on to the dialog's own handling.
UINT_PTR CALLBACK SwallowFirstOk(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
        g_hook.initParam = lParam;
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
        return ++g_hook.okSeen == 1 ? TRUE : FALSE; // the first OK is taken by the hook
    return FALSE;
}
} // namespace

TEST_F(ChooseColorDialog, AHookSeesTheRecordFirstAndMayKeepTheDialogOpen)
{
    g_hook = {};
    m_cc.Flags = CC_ENABLEHOOK | CC_RGBINIT;
    m_cc.rgbResult = RGB(5, 6, 7);
    m_cc.lpfnHook = SwallowFirstOk;
    bool openAfterFirst = false;
    EXPECT_TRUE(Run(
        [&](HWND dlg) -> std::optional<INT_PTR>
        {
            ClickItem(dlg, IDOK);
            // A destroyed window is not visible either, so this is true only if the dialog
            // outlived the first OK.
            openAfterFirst = IsWindowVisible(dlg) != FALSE;
            ClickItem(dlg, IDOK);
            return std::nullopt;
        }));
    EXPECT_EQ(g_hook.initParam, reinterpret_cast<LPARAM>(&m_cc));
    EXPECT_TRUE(openAfterFirst);
    EXPECT_EQ(g_hook.okSeen, 2);
    EXPECT_EQ(m_cc.rgbResult, RGB(5, 6, 7));
}
