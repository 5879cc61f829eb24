// The text tool in the real program, on a photo (ImageMagick's rose enlarged eight times to a JPEG):
// the text tool (T) clicked above the rose, "Roses" typed (its letters are tool and menu shortcuts
// too), selected, size 48 and bold in the panel, a colour from the chooser, "Other" with its shadow
// switched on, Ctrl+Enter; then a click into the text, "!" added, Ctrl+Enter. The undo list names
// both steps; the photo saved as PNG holds the text in its colour with its shadow, and the rest of
// the photo as it was; undoing both steps gives the photo back exactly. A word beyond ASCII,
// "Grüße €", typed key by key (the keys of other layouts), loses its "€" whole to one Backspace,
// and saved in the program's layered format its text layer holds the glyphs the window showed.
#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on
#include "OracleTools.h"
#include "TestEnv.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace
{

using scenario::Box;
using scenario::NearColour;

constexpr int kWidth = 560;
constexpr int kHeight = 368;
// The tool-option bar's row on the screen, from the main window's top.
constexpr int kBarTop = 76, kBarHeight = 33, kBarY = 95;
// From the main window's left, the middles of the text panel's fields: the size field's edit part,
// Bold, the colour chooser and "Other".
constexpr int kSizeFieldX = 164, kBoldX = 216, kColourX = 338, kOtherX = 486;
// The undo button's arrow edge and the undo list's rows.
constexpr int kUndoArrowX = 155, kUndoY = 63, kListRow = 30;
// The colour dialog (client 397 x 273): its red, green and blue fields and its OK button.
constexpr int kColourEdits[] = {8, 42, 76};
// The text effects window (client 248 x 405): the shadow switch and OK.
constexpr int kDialogW = 248, kDialogH = 405;
// The text's colour, and where on the photo the text starts: above the rose.
constexpr uint32_t kTextColour = 0xFFE000;
constexpr int kTextX = 150, kTextY = 24;

// The top left of a window's client area of the size given, its frame as wide left, right and below.
struct Client
{
    int x, y;
};
Client ClientOf(const scenario::TopWindow& w, int width, int height)
{
    const int border = (w.width - width) / 2;
    return {w.x + border, w.y + w.height - height - border};
}

// A screen with the place of the photo on it: the picture window centres the photo in the space the
// layers panel leaves it, and that panel shows while the picture has a text object.
struct Shot
{
    raster::OwnedSurface screen;
    Box photo;
    // The photo's pixel (0xRRGGBB).
    uint32_t At(int x, int y) const { return screen.Row(photo.top + y)[photo.left + x] & 0xFFFFFF; }
};

// The box, in photo pixels, of the pixels that differ between the two shots by more than the
// tolerance.
Box Changed(const Shot& a, const Shot& b, int tolerance)
{
    Box changed;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!NearColour(a.At(x, y), b.At(x, y), tolerance))
                changed.Widen(x, y);
    return changed;
}

class TextScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario =
            std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("text-tool"), "1024x768x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg")) << "ImageMagick made no rose";
    }

    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "text-" + step)); }
    void KeepBar(const scenario::TopWindow& main, const std::string& step)
    {
        const raster::OwnedSurface screen = S().Screen();
        const int width = std::min(main.width, 1000);
        raster::OwnedSurface bar(width, kBarHeight + 4, 0);
        for (int y = 0; y < bar.height; ++y)
            for (int x = 0; x < width; ++x)
                bar.Row(y)[x] = screen.Row(main.y + kBarTop + y)[main.x + x];
        EXPECT_TRUE(S().Keep(bar, "text-" + step));
    }
    // The screen once the photo shows whole in the area, its box found on it.
    Shot WaitForPhoto(const Box& area, int milliseconds = 10000)
    {
        Shot shot;
        scenario::WaitFor(
            [&]
            {
                shot.screen = S().Screen();
                shot.photo = scenario::PictureBox(shot.screen, area, 0);
                return shot.photo.Width() == kWidth && shot.photo.Height() == kHeight;
            },
            milliseconds);
        return shot;
    }
    static void Settle(int milliseconds = 300)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(TextScenario, ATextTypedStyledAndEditedIsTwoStepsUndoneToTheOriginal)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    // The picture area left of where the layers panel comes.
    const Box area{main.x + 40, main.y + 115, main.x + 830,
                   main.y + main.height - scenario::kBelowPictureArea};
    Settle();
    const Shot original = WaitForPhoto(area);
    ASSERT_EQ(original.photo.Width(), kWidth) << "the photo is not shown at 100 %";

    // The text tool (T) and its panel.
    S().Key(XK_t);
    Settle(500);
    KeepBar(main, "panel");

    // A click above the rose, and "Roses" typed: its letters choose tools and Shift+R turns the
    // picture when no text is typed.
    S().Click(original.photo.left + kTextX, original.photo.top + kTextY);
    Settle(500);
    // With a text object the layers panel shows and the photo moves to the middle of what is left.
    const Shot editing = WaitForPhoto(area);
    ASSERT_EQ(editing.photo.Width(), kWidth);
    const Box& photo = editing.photo;
    EXPECT_TRUE(S().Type("Roses"));
    Shot typed;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            typed = WaitForPhoto(area, 500);
            return typed.photo.Width() == kWidth &&
                   scenario::Scenario::CountColour(typed.screen, 0xD11D35, 24, photo.left, photo.top,
                                                   photo.right, photo.top + 120) > 100;
        },
        5000))
        << "the typed text does not show in the tool's red, or the picture was turned";
    EXPECT_EQ(typed.photo.Height(), kHeight) << "the picture was turned";
    const Box plain = Changed(typed, original, 8);
    EXPECT_LT(plain.Area(), kWidth * kHeight / 8) << "more than the text changed";
    Keep("typed");

    // Selected, then size 48 typed into the panel's field and Bold.
    S().Key(XK_Home, XK_Shift_L);
    S().Click(main.x + kSizeFieldX, main.y + kBarY);
    Settle(200);
    S().Key(XK_End);
    for (int k = 0; k < 3; ++k)
        S().Key(XK_BackSpace);
    EXPECT_TRUE(S().Type("48"));
    Settle(200);
    S().Click(main.x + kBoldX, main.y + kBarY);
    Settle();

    // A colour from the chooser.
    std::set<Window> known = S().TopWindowIds();
    S().Click(main.x + kColourX, main.y + kBarY);
    const scenario::TopWindow colour = S().WaitForNewWindow(known, 300, 200, 5000);
    ASSERT_NE(colour.id, 0u) << "the chooser did not open the colour dialog";
    Settle();
    const Client colourClient = ClientOf(colour, 397, 273);
    for (int channel = 0; channel < 3; ++channel)
    {
        S().Click(colourClient.x + kColourEdits[channel] + 12, colourClient.y + 192 + 10);
        S().Key(XK_End);
        for (int k = 0; k < 4; ++k)
            S().Key(XK_BackSpace);
        EXPECT_TRUE(S().Type(std::to_string(kTextColour >> (16 - 8 * channel) & 0xFF)));
    }
    Settle(200);
    S().Click(colourClient.x + 121 + 32, colourClient.y + 238 + 12);
    ASSERT_TRUE(S().WaitGone(colour.id, 5000)) << "the colour dialog stayed";
    Settle();
    KeepBar(main, "panel-set");

    // "Other": the text effects window, its shadow switched on, OK.
    known = S().TopWindowIds();
    S().Click(main.x + kOtherX, main.y + kBarY);
    const scenario::TopWindow effects = S().WaitForNewWindow(known, 200, 300, 5000);
    ASSERT_NE(effects.id, 0u) << "\"Other\" opened no text effects window";
    Settle(500);
    const Client effectsClient = ClientOf(effects, kDialogW, kDialogH);
    S().Click(effectsClient.x + 18, effectsClient.y + 12);
    Settle(500);
    Keep("effects-dialog");
    S().Click(effectsClient.x + 85 + 37, effectsClient.y + 375 + 12);
    ASSERT_TRUE(S().WaitGone(effects.id, 5000)) << "OK did not hide the text effects window";
    Settle();

    // Back in the picture (the click puts the caret there) and confirmed with Ctrl+Enter.
    S().Click(photo.left + kTextX + 4, photo.top + kTextY + 4);
    Settle(200);
    S().Key(XK_Return, XK_Control_L);
    Shot first;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            first = WaitForPhoto(area, 500);
            return first.photo.Width() == kWidth &&
                   scenario::Scenario::CountColour(first.screen, kTextColour, 24, photo.left, photo.top,
                                                   photo.right, photo.bottom) > 300;
        },
        5000))
        << "the text is not in the chosen colour";
    Settle(900); // past a caret blink: the caret went with the edit
    first = WaitForPhoto(area);
    Keep("first-step");
    const Box styled = Changed(first, original, 8);
    EXPECT_GT(styled.Height(), plain.Height()) << "size 48 made the text no taller";
    EXPECT_GT(styled.Width(), plain.Width());

    // A click into the text opens it: "!" added at its end, confirmed.
    int inkX = -1, inkY = -1;
    for (int y = styled.top; y < styled.bottom && inkX < 0; ++y)
        for (int x = styled.left; x < styled.right && inkX < 0; ++x)
            if (NearColour(first.At(x, y), kTextColour, 16) &&
                NearColour(first.At(x + 1, y), kTextColour, 16) &&
                NearColour(first.At(x, y + 1), kTextColour, 16))
            {
                inkX = x;
                inkY = y;
            }
    ASSERT_GE(inkX, 0) << "no pixel of the text to click";
    S().Click(first.photo.left + inkX, first.photo.top + inkY);
    Settle(200);
    S().Key(XK_End);
    EXPECT_TRUE(S().Type("!"));
    S().Key(XK_Return, XK_Control_L);
    Shot result;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            result = WaitForPhoto(area, 500);
            return result.photo.Width() == kWidth && Changed(result, original, 8).right > styled.right;
        },
        5000))
        << "the \"!\" did not make the text longer";
    Settle(900);
    result = WaitForPhoto(area);
    Keep("result");
    const Box text = Changed(result, original, 8);
    // Where it was clicked, above the rose (the font's own room above the letters stays clear).
    EXPECT_GE(text.top, kTextY - 4);
    EXPECT_LT(text.top, kTextY + 40);
    EXPECT_GE(text.left, kTextX - 4);
    EXPECT_LT(text.left, kTextX + 20);

    // Saved as PNG (Save As, Ctrl+U): the file holds what the window shows; outside the text the
    // photo is untouched; inside it the text's colour and, below right of the letters, its shadow.
    known = S().TopWindowIds();
    S().Key(XK_u, XK_Control_L);
    const scenario::TopWindow save = S().WaitForNewWindow(known, 300, 200, 10000);
    ASSERT_NE(save.id, 0u) << "no Save As dialog";
    Settle();
    const std::string png = S().Home() + "roses.png";
    EXPECT_TRUE(S().Type(png));
    known = S().TopWindowIds();
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(save.id, 5000)) << "the Save As dialog stayed";
    // The warning that a PNG keeps no objects, answered Yes.
    const scenario::TopWindow warning = S().WaitForNewWindow(known, 300, 80, 5000);
    ASSERT_NE(warning.id, 0u) << "no warning that the text object is merged";
    Settle();
    Keep("save-warning");
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(warning.id, 5000));
    struct stat st
    {
    };
    ASSERT_TRUE(scenario::WaitFor([&] { return stat(png.c_str(), &st) == 0 && st.st_size > 0; }, 10000));
    Settle(500);
    int status = -1;
    testenv::RunCommand("convert-im6.q16 '" + png + "' -depth 8 ppm:'" + S().Home() + "roses.ppm'", &status);
    ASSERT_EQ(status, 0);
    const scenario::PpmPicture saved = scenario::ReadPpm(S().Home() + "roses.ppm");
    ASSERT_EQ(saved.width, kWidth);
    ASSERT_EQ(saved.height, kHeight);
    // What the window shows changed (the faintest shadow included), and what the file changed: the
    // text layer's rectangle, from the click on, whose clear pixels may round the photo by one.
    const Box shownChanged = Changed(result, original, 0);
    Box layer;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (saved.At(x, y) != original.At(x, y))
                layer.Widen(x, y);
    EXPECT_EQ(layer.left, kTextX) << "the text layer does not start at the click";
    EXPECT_EQ(layer.top, kTextY);
    EXPECT_LT(layer.Area(), kWidth * kHeight / 4) << "more of the photo changed than the text's room";
    const auto inBox = [](const Box& b, int x, int y)
    { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
    int unlikeWindow = 0, roundedApart = 0, inColour = 0, shadow = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            const uint32_t p = saved.At(x, y);
            // The file merges the layers, the window composes them: they may round apart by one.
            unlikeWindow += !NearColour(p, result.At(x, y), 1);
            if (!inBox(layer, x, y))
                continue;
            if (!inBox(shownChanged, x, y))
            {
                roundedApart += !NearColour(p, original.At(x, y), 1);
                continue;
            }
            inColour += NearColour(p, kTextColour, 12);
            // The shadow: darker than the photo there in every channel.
            const uint32_t under = original.At(x, y);
            int darker = 0;
            for (int shift : {0, 8, 16})
                darker += int(under >> shift & 0xFF) - int(p >> shift & 0xFF) >= 12;
            shadow += darker == 3;
        }
    EXPECT_EQ(unlikeWindow, 0) << "the file is not what the window showed";
    EXPECT_EQ(roundedApart, 0) << "the text layer's clear pixels changed the photo";
    EXPECT_TRUE(inBox(layer, shownChanged.left, shownChanged.top)) << "the text is not where it was clicked";
    EXPECT_GT(inColour, 500) << "the letters are not in the chosen colour";
    EXPECT_GT(shadow, 300) << "no shadow";

    // The undo list: the change, then the new text, newest first.
    S().MoveTo(main.x + kUndoArrowX, main.y + kUndoY);
    scenario::Scenario::Pause();
    S().Click(main.x + kUndoArrowX, main.y + kUndoY);
    const scenario::TopWindow list = S().WaitForNewWindow({main.id}, 40, 20, 3000);
    ASSERT_NE(list.id, 0u) << "the undo list did not open";
    Settle();
    Keep("undo-list");
    // "Text object changed", then "new text object" (the shot shows them).
    EXPECT_EQ(list.height / kListRow, 2) << "not one step for each edit";

    // The oldest entry undoes both: the photo as it was at the start, every pixel.
    S().Click(list.x + 30, list.y + kListRow / 2 + kListRow);
    EXPECT_TRUE(S().WaitGone(list.id, 3000));
    EXPECT_TRUE(scenario::WaitFor(
        [&]
        {
            const Shot now = WaitForPhoto(area, 300);
            return now.photo.Width() == kWidth && Changed(now, original, 0).Empty();
        },
        5000))
        << "undoing every step did not give the photo back exactly";
    Keep("undone");
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

namespace
{

// The pixels of the photo that the text changed and that show its colour.
Box InkBox(const Shot& shot, const Shot& original, uint32_t colour)
{
    Box ink;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!NearColour(shot.At(x, y), original.At(x, y), 8) && NearColour(shot.At(x, y), colour, 40))
                ink.Widen(x, y);
    return ink;
}

// A layer of an HNI file: its place, name and pixels (B, G, R, A).
struct HniLayer
{
    int width = 0, height = 0, left = 0, top = 0;
    std::string name;
    std::vector<unsigned char> pixels;
};

std::vector<HniLayer> HniLayers(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    std::vector<HniLayer> layers;
    const auto u16 = [&](size_t at) { return b[at] << 8 | b[at + 1]; };
    if (b.size() < 13 || std::string(b.begin(), b.begin() + 4) != "HNID")
        return layers;
    size_t at = 13 + size_t(u16(4)) * size_t(u16(6)) * 4;
    while (at < b.size() && b[at] == 1 && at + 76 <= b.size())
    {
        HniLayer l;
        l.width = u16(at + 1);
        l.height = u16(at + 3);
        l.left = int16_t(u16(at + 5));
        l.top = int16_t(u16(at + 7));
        l.name = std::string(reinterpret_cast<const char*>(b.data() + at + 12));
        l.name.resize(std::min<size_t>(l.name.size(), 64));
        const size_t bytes = size_t(l.width) * size_t(l.height) * 4;
        if (at + 76 + bytes > b.size())
            break;
        l.pixels.assign(b.begin() + long(at + 76), b.begin() + long(at + 76 + bytes));
        layers.push_back(std::move(l));
        at += 76 + bytes;
    }
    return layers;
}

} // namespace

TEST_F(TextScenario, AWordBeyondAsciiIsTypedWholeLosesItsLastCharacterWholeAndIsSavedAsShown)
{
    const pid_t program = S().Start({"rose.jpg"});
    ASSERT_GT(program, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    const Box area{main.x + 40, main.y + 115, main.x + 830,
                   main.y + main.height - scenario::kBelowPictureArea};
    Settle();
    const Shot original = WaitForPhoto(area);
    ASSERT_EQ(original.photo.Width(), kWidth) << "the photo is not shown at 100 %";

    S().Key(XK_t);
    Settle(500);
    S().Click(original.photo.left + kTextX, original.photo.top + kTextY);
    Settle(500);
    const Shot editing = WaitForPhoto(area);
    ASSERT_EQ(editing.photo.Width(), kWidth);
    const Shot before = WaitForPhoto(area);

    // "ü", "ß" and "€" have no key on this keyboard: each gets one, as another layout has it.
    EXPECT_TRUE(S().Type("Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC"));
    Shot word;
    Box wordInk;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            word = WaitForPhoto(area, 500);
            wordInk = InkBox(word, before, 0xD11D35);
            return word.photo.Width() == kWidth && wordInk.Width() > 150;
        },
        5000))
        << "the word does not show";
    Settle(300);
    word = WaitForPhoto(area);
    wordInk = InkBox(word, before, 0xD11D35);
    Keep("word-typed");

    // The same word without "€", and the word with its characters as ASCII letters of about
    // their widths ("u", "s"): the typed word is as wide as the one, not wider as bytes drawn as
    // two Latin-1 letters each would be.
    S().Key(XK_BackSpace);
    Shot cut;
    Box cutInk;
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        {
            cut = WaitForPhoto(area, 500);
            cutInk = InkBox(cut, before, 0xD11D35);
            return cut.photo.Width() == kWidth && cutInk.Width() < wordInk.Width();
        },
        5000))
        << "Backspace took nothing away";
    Keep("word-backspace");
    // One Backspace took the euro sign whole: what is left ends where "e" ends; Backspace on the
    // blank then changes no ink.
    S().Key(XK_BackSpace);
    Settle(500);
    const Shot noBlank = WaitForPhoto(area);
    const Box noBlankInk = InkBox(noBlank, before, 0xD11D35);
    EXPECT_EQ(noBlankInk.right, cutInk.right) << "the first Backspace left part of the euro sign";
    EXPECT_EQ(noBlankInk.left, wordInk.left);
    // The euro sign's glyph was at least a third of the height of the word wide.
    EXPECT_GT(wordInk.right - cutInk.right, wordInk.Height() / 3);
    // Typing the ASCII stand-ins "usse" instead of "üße" gives a word of much the same width.
    for (int k = 0; k < 3; ++k)
        S().Key(XK_BackSpace);
    EXPECT_TRUE(S().Type("usse"));
    Settle(500);
    const Shot ascii = WaitForPhoto(area);
    const Box asciiInk = InkBox(ascii, before, 0xD11D35);
    EXPECT_NEAR(asciiInk.Width(), noBlankInk.Width(), noBlankInk.Width() / 4)
        << "the typed word is not as wide as its letters";
    // Back to "Grüße" and confirmed.
    for (int k = 0; k < 4; ++k)
        S().Key(XK_BackSpace);
    EXPECT_TRUE(S().Type("\xC3\xBC\xC3\x9F"
                         "e"));
    Settle(300);
    S().Key(XK_Return, XK_Control_L);
    Settle(900);
    const Shot result = WaitForPhoto(area);
    Keep("word-result");
    const Box resultInk = InkBox(result, original, 0xD11D35);
    EXPECT_EQ(resultInk.left, noBlankInk.left);
    EXPECT_EQ(resultInk.right, noBlankInk.right) << "the word typed again is not the same";

    // Saved in the program's layered format: the text layer holds what the window shows.
    std::set<Window> known = S().TopWindowIds();
    S().Key(XK_u, XK_Control_L);
    const scenario::TopWindow save = S().WaitForNewWindow(known, 300, 200, 10000);
    ASSERT_NE(save.id, 0u) << "no Save As dialog";
    Settle();
    const std::string hni = S().Home() + "gruesse.hni";
    EXPECT_TRUE(S().Type(hni));
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(save.id, 5000)) << "the Save As dialog stayed";
    struct stat st
    {
    };
    ASSERT_TRUE(scenario::WaitFor([&] { return stat(hni.c_str(), &st) == 0 && st.st_size > 0; }, 10000));
    Settle(500);
    const std::vector<HniLayer> layers = HniLayers(hni);
    ASSERT_EQ(layers.size(), 1u) << "the file does not hold the text layer";
    const HniLayer& layer = layers[0];
    EXPECT_EQ(layer.name, "Text object 1");
    EXPECT_EQ(layer.left, kTextX);
    EXPECT_EQ(layer.top, kTextY);
    // The layer over the photo is the window's picture, within rounding.
    int ink = 0, unlike = 0;
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
        {
            const unsigned char* p = layer.pixels.data() + (size_t(y) * size_t(layer.width) + size_t(x)) * 4;
            const int px = layer.left + x, py = layer.top + y;
            if (px >= kWidth || py >= kHeight)
                continue;
            const uint32_t under = original.At(px, py);
            uint32_t composed = 0;
            for (int c = 0; c < 3; ++c)
            {
                const int top = p[c], bottom = int(under >> (8 * c) & 0xFF);
                composed |= uint32_t((top * p[3] + bottom * (255 - p[3])) / 255) << (8 * c);
            }
            ink += p[3] == 255;
            unlike += !NearColour(composed, result.At(px, py), 2);
        }
    EXPECT_GT(ink, 300) << "the layer holds no glyphs";
    EXPECT_EQ(unlike, 0) << "the saved text layer is not what the window showed";
    EXPECT_TRUE(S().Running(program));
    S().Kill(program);
}

} // namespace
