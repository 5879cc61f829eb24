// The filter plug-in host: what the plug-ins see of the layer and the selection, how their output
// comes back, and that failures and leaks leave nothing behind.
#include "PSFilterHost.h"
#include "ActnApplyPSPlugin.h"
#include "Core.h"
#include "EffectSrv.h"
#include "Headless.h"
#include "Object.h"
#include "OracleTools.h"
#include "PSDisplayPixels.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Selection.h"
#include "TForm.h"
#include "TestEnv.h"
#include "TestPlugins.h"
#include "focus.h"
#include "globalmem.h"
#include "keyboard.h"
#include "message.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

using namespace testplugins;

namespace
{

// An opaque pixel whose channels follow different rules in x and y, so shifted rows or swapped
// channels show up. For example (1,2) has red 13, green 16 and blue 27, which is 0xFF0D101B.
uint32_t Pattern(int x, int y)
{
    return 0xFF000000u | uint32_t((x * 7 + y * 3) & 255) << 16 | uint32_t((x * 5 + 11) & 255) << 8 |
           uint32_t((y * 13 + x) & 255);
}

// Paints the pattern in every pixel and sets alpha apart from it. With the default 255 the whole
// layer is opaque; any other alpha also makes the three left columns and the two top rows fully
// transparent.
void Paint(BV::Layer& layer, uint8_t alpha = 255)
{
    PixMapARGB32& pixels = *layer.GetPixels();
    for (int y = 0; y < pixels.GetHeight(); ++y)
        for (int x = 0; x < pixels.GetWidth(); ++x)
        {
            // Objects get a ring of transparency, so their alpha bounds are smaller than they are.
            const bool clear = alpha != 255 && (x < 3 || y < 2);
            *pixels.GetPixelPtr(x, y) = (Pattern(x, y) & 0xFFFFFF) | uint32_t(clear ? 0 : alpha) << 24;
        }
}

std::vector<uint32_t> Pixels(const BV::Layer& layer)
{
    const PixMapARGB32& pixels = *layer.GetPixels();
    const auto* p = reinterpret_cast<const uint32_t*>(pixels.GetBits());
    return std::vector<uint32_t>(p, p + size_t(pixels.GetWidth()) * size_t(pixels.GetHeight()));
}

// Keeps a path with spaces in it together as one argument of a shell command.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

class PSFilterHostTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
        for (const char* name : {"invert", "rate2", "failprep", "nooutput", "leaker", "nocase"})
            folder.Add(std::string(name) + ".8bf", std::string(name) + ".8bf");
        UseFolders(service, folder.Path().string());
        service.BuildFilterPluginMenu(menu.get());
        // Later tests look plug-ins up by name and use the records, so an incomplete menu stops
        // the test here.
        ASSERT_EQ(service.GetPluginCount(), 6);
        // Odd, unequal sizes, so that swapped width and height or padded rows do not go unnoticed.
        picture = std::make_unique<BV::Picture>(GPoint(37, 23));
        Paint(*picture->GetLayer(0));
        // Kept for all tests of this fixture as the state that a refused, failed or undone run has
        // to show again.
        before = Pixels(*picture->GetLayer(0));
    }

    // Runs the plug-in on the layer with its log cleared; the log afterwards.
    std::string Run(const std::string& name, BV::Layer* layer, bool* ok)
    {
        const int index = IndexOf(service, name);
        // A non-fatal check, because the fatal ones of the test library can be used only in
        // functions that return void.
        EXPECT_GE(index, 0) << name;
        ClearLog(*service.GetPluginInfo(index));
        *ok = service.RunFilterPlugin(layer, GRect(), index);
        return Log(*service.GetPluginInfo(index));
    }

    std::string Temp(const std::string& name) const { return (folder.Path() / name).string(); }

    Folder folder;
    EffectSrv service;
    std::unique_ptr<TMenuItem> menu = PluginMenu();
    std::unique_ptr<BV::Picture> picture;
    std::vector<uint32_t> before;
};

TEST_F(PSFilterHostTest, WithoutSelectionTheWholeLayerIsInvertedAsImageMagickNegates)
{
    REQUIRE_TOOLS("convert-im6.q16");
    BV::Layer* layer = picture->GetLayer(0);
    {
        // The inner block closes the stream at its end, so the file is complete before the outside
        // tool reads it.
        std::ofstream ppm(Temp("in.ppm"), std::ios::binary);
        ppm << "P6\n37 23\n255\n";
        for (uint32_t p : before)
            ppm << char(p >> 16) << char(p >> 8) << char(p);
    }
    bool ok = false;
    const std::string log = Run("Invert", layer, &ok);
    ASSERT_TRUE(ok);
    // The numbers are the calls the plug-in received, in order, with its view of the record noted
    // at call 3. Without a selection it sees case 1, no mask, and a rectangle given as left, top,
    // right, bottom that covers the whole 37 by 23 layer.
    EXPECT_EQ(log, "1 2 3 case=1 floating=0 mask=0 auto=1 abort=0 planes=3 rect=0,0,37,23 4 5");

    int status = -1;
    testenv::RunCommand("convert-im6.q16 " + Quote(Temp("in.ppm")) + " -negate " + Quote(Temp("out.ppm")),
                        &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(Temp("out.ppm"), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // One whitespace byte separates the header from the pixels. Left in the stream, it would shift
    // every colour by one byte.
    in.get();
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(w * h, 37 * 23);
    const std::vector<uint32_t> after = Pixels(*layer);
    for (size_t i = 0; i < after.size(); ++i)
    {
        unsigned char rgb[3];
        in.read(reinterpret_cast<char*>(rgb), 3);
        // The image file has no alpha, so the expected pixel gets the layer's full alpha added.
        ASSERT_EQ(after[i], 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2])
            << "pixel " << i;
    }
}

TEST_F(PSFilterHostTest, UnderASelectionTheResultIsMixedByTheSelectionBytes)
{
    REQUIRE_TOOLS("python3");
    Selection& selection = *picture->GetSelection();
    // 0 on the left, 128 in the middle, 255 on the right; rows 5 to 17 only.
    for (int y = 5; y < 18; ++y)
        for (int x = 0; x < 37; ++x)
            selection.GetBits()[y * 37 + x] = x < 10 ? 0 : x < 25 ? 128 : 255;
    // The bytes were written directly, so the bounds have to be worked out again before the
    // selection counts as present.
    selection.UpdateBounds();
    ASSERT_TRUE(picture->HasSelection());
    {
        std::ofstream raw(Temp("in.raw"), std::ios::binary);
        raw.write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size() * 4));
        std::ofstream sel(Temp("sel.raw"), std::ios::binary);
        sel.write(reinterpret_cast<const char*>(selection.GetBits()), 37 * 23);
    }
    bool ok = false;
    const std::string log = Run("Invert", picture->GetLayer(0), &ok);
    ASSERT_TRUE(ok);
    // The rectangle is the bounds of the non-zero bytes: columns 0 to 9 hold 0 and drop out, which
    // leaves 10 to 37 across and 5 to 18 down, right and bottom exclusive. The case is now 2, with
    // a mask.
    EXPECT_NE(log.find("case=2 floating=0 mask=1 auto=1 abort=0 planes=3 rect=10,5,37,18"), std::string::npos)
        << log;

    // The mix computed apart: each of blue, green, red := (a * inverted + (255 - a) * source) / 255.
    const std::string script = "import struct,sys\n"
                               "src=open(sys.argv[1],'rb').read(); sel=open(sys.argv[2],'rb').read()\n"
                               "out=bytearray()\n"
                               "for i in range(len(sel)):\n"
                               "  p=src[4*i:4*i+4]; a=sel[i]\n"
                               "  out+=bytes([(a*(255-c)+(255-a)*c)//255 for c in p[:3]])+p[3:4]\n"
                               "open(sys.argv[3],'wb').write(out)\n";
    std::ofstream(Temp("mix.py")) << script;
    int status = -1;
    testenv::RunCommand("python3 " + Quote(Temp("mix.py")) + " " + Quote(Temp("in.raw")) + " " +
                            Quote(Temp("sel.raw")) + " " + Quote(Temp("out.raw")),
                        &status);
    ASSERT_EQ(status, 0);
    std::ifstream expected(Temp("out.raw"), std::ios::binary);
    const std::vector<uint32_t> after = Pixels(*picture->GetLayer(0));
    std::vector<uint32_t> want(after.size());
    expected.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * 4));
    // A short file would leave zeros at the end of the expected pixels, so its full length is
    // checked before the comparison.
    ASSERT_EQ(expected.gcount(), std::streamsize(want.size() * 4));
    EXPECT_EQ(after, want);
    // The pixels outside the selection came back as they were; those of 128 as (128 f + 127 u) / 255.
    EXPECT_EQ(after[2 * 37 + 30], before[2 * 37 + 30]);
    const uint32_t u = before[6 * 37 + 12] & 0xFF;
    // Row 6, column 12 lies in the strip of 128. Its blue is 13 * 6 + 12 = 90, so the result is
    // (128 * 165 + 127 * 90) / 255 = 127 after cutting off the fraction.
    EXPECT_EQ(after[6 * 37 + 12] & 0xFF, (128 * (255 - u) + 127 * u) / 255);
}

TEST_F(PSFilterHostTest, AFailingPrepareGetsNoStartContinueOrFinish)
{
    // Starts as true, so that the false expected below must come from the run.
    bool ok = true;
    // The log ends with the prepare call, 2. No 5 follows, because a finish belongs to a start
    // that took place.
    EXPECT_EQ(Run("Failing prepare", picture->GetLayer(0), &ok), "1 2");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(PSFilterHostTest, APluginThatCannotFilterTheFlatImageIsNotCalledWithoutSelection)
{
    bool ok = true;
    // The log is empty: the refusal comes before the first call, from the cases the plug-in
    // declares and not from an error it returns.
    EXPECT_EQ(Run("Selections only", picture->GetLayer(0), &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(PSFilterHostTest, RateTwoGivesEverySecondPixelOfTheTopLeft200)
{
    // Larger than 200 in both directions, so that there are pixels beyond the region the plug-in
    // reads, and these must stay as they are.
    picture = std::make_unique<BV::Picture>(GPoint(250, 230));
    Paint(*picture->GetLayer(0));
    before = Pixels(*picture->GetLayer(0));
    bool ok = false;
    Run("Every second pixel", picture->GetLayer(0), &ok);
    ASSERT_TRUE(ok);
    const std::vector<uint32_t> after = Pixels(*picture->GetLayer(0));
    for (int y = 0; y < 230; ++y)
        for (int x = 0; x < 250; ++x)
        {
            // At rate 2 the 200 by 200 pixels read shrink to 100 by 100 written. Pixel (3,4), for
            // example, receives what was at (6,8).
            const uint32_t want =
                x < 100 && y < 100 ? before[size_t(2 * y) * 250 + size_t(2 * x)] : before[y * 250 + x];
            ASSERT_EQ(after[y * 250 + x], want) << x << "," << y;
        }
}

TEST_F(PSFilterHostTest, APluginWithoutOutputChangesNothing)
{
    bool ok = false;
    const std::string log = Run("No output", picture->GetLayer(0), &ok);
    // Writing nothing is not a failure: the run succeeds and the layer simply keeps its pixels.
    EXPECT_TRUE(ok) << log;
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(PSFilterHostTest, AnObjectIsFilteredAsAFloatingSelectionWithoutBlend)
{
    auto* object = new BV::Object(GPoint(5, 4), GPoint(20, 12), picture.get());
    // With an alpha of 200 the object gets its transparent edge, so its visible region is smaller
    // than its size.
    Paint(*object, 200);
    ASSERT_TRUE(picture->InsertLayer(object, -1));
    // A selection of the picture does not blend an object's result.
    picture->GetSelection()->GetBits()[0] = 255;
    picture->GetSelection()->UpdateBounds();
    const std::vector<uint32_t> objectBefore = Pixels(*object);
    bool ok = false;
    const std::string log = Run("Invert", object, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(log.find("3 case=3 floating=1 mask=1 auto=1"), std::string::npos) << log;
    // The object's visible pixels are its region; they all come back inverted, unblended.
    const std::vector<uint32_t> after = Pixels(*object);
    // Visible pixels are inverted and keep their alpha of 200; fully transparent ones must keep
    // even their hidden colour.
    for (size_t i = 0; i < after.size(); ++i)
        if (objectBefore[i] >> 24)
            ASSERT_EQ(after[i], (objectBefore[i] & 0xFF000000u) | (~objectBefore[i] & 0xFFFFFFu)) << i;
        else
            ASSERT_EQ(after[i], objectBefore[i]) << i;
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(PSFilterHostTest, HoldingEscapeMakesTheAbortTestAnswerTrue)
{
    TForm window(nullptr, 0);
    window.SetBounds(0, 0, 100, 100);
    window.Show();
    // The window is made the active one before the key is injected, so that the key press has a
    // target in this program.
    SetActiveWindow(window.GetHandle());
    bool ok = false;
    display::UseHeadless().InjectKey(VK_ESCAPE, true);
    const std::string held = Run("Invert", picture->GetLayer(0), &ok);
    display::UseHeadless().InjectKey(VK_ESCAPE, false);
    GetInputState();
    const std::string released = Run("Invert", picture->GetLayer(0), &ok);
    // The same plug-in runs with the key held and with it released, so the answer has to follow
    // the key and cannot be a constant. Whether the runs succeed is not checked here.
    EXPECT_NE(held.find("abort=1"), std::string::npos) << held;
    EXPECT_NE(released.find("abort=0"), std::string::npos) << released;
}

TEST_F(PSFilterHostTest, BlocksThePluginLeavesAreFreedAndAFailedResizeKeepsTheBlock)
{
    // Counted before the run, so blocks that other code holds do not disturb the comparison at the
    // end.
    const size_t live = win32::globalmem::LiveCount();
    bool ok = false;
    std::string log;
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator dies rather than fail a large request: no limit here.
    log = Run("Leaker", picture->GetLayer(0), &ok);
#else
    // Room for the run, not for the 2 GB the plug-in asks of a handle.
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    long pages = 0;
    // The first number in this file is the size of the process's address space in pages, which is
    // what the limit below applies to.
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limited = saved;
    // The present size plus 512 MB: enough for an ordinary run, while a request for 2 GB has to
    // fail. The hard limit stays as it was, which is what allows the soft one to be raised again.
    limited.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    log = Run("Leaker", picture->GetLayer(0), &ok);
    // Put back straight after the run and before any check, since the limit holds for the whole
    // process and would affect the tests that follow.
    setrlimit(RLIMIT_AS, &saved);
    // The resize reports an error, and the block still has its 1000 bytes: a failed resize must
    // not lose or shorten it.
    EXPECT_NE(log.find("setsize=-108 size=1000"), std::string::npos) << log;
#endif
    EXPECT_TRUE(ok) << log;
    EXPECT_NE(log.find("buffer=0 locked=1 space=1"), std::string::npos) << log;
    // The plug-in leaves blocks behind, so the count returns to its old value only if the host
    // releases them after the run.
    EXPECT_EQ(win32::globalmem::LiveCount(), live);
}

TEST_F(PSFilterHostTest, AnIndexWithoutPluginRunsNothing)
{
    EXPECT_FALSE(service.RunFilterPlugin(picture->GetLayer(0), GRect(), 99));
    // Index 0 is a valid plug-in, so it is the missing layer that makes this call fail.
    EXPECT_FALSE(service.RunFilterPlugin(nullptr, GRect(), 0));
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
}

TEST_F(PSFilterHostTest, TheRunIsOneUndoStepThatUndoesAndRedoesExactly)
{
    // The command finds the service through this global pointer. It is cleared at the end of the
    // test because the service belongs to the fixture and goes with it.
    Core::SetEffectSrv(&service);
    ASSERT_TRUE(picture->PushDefaultModalSession());
    const int index = IndexOf(service, "Invert");
    ASSERT_TRUE(PictureCommands::ApplyPSPlugin(*picture, 0, picture->GetRect(), index));
    const std::vector<uint32_t> filtered = Pixels(*picture->GetLayer(0));
    // The run must have changed something, or the comparisons after undo and redo would hold
    // trivially.
    EXPECT_NE(filtered, before);
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    ASSERT_TRUE(picture->Redo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), filtered);
    // A second undo after the redo shows that redoing leaves the step usable in both directions.
    ASSERT_TRUE(picture->Undo());
    EXPECT_EQ(Pixels(*picture->GetLayer(0)), before);
    // A run that fails records no step.
    EXPECT_FALSE(
        PictureCommands::ApplyPSPlugin(*picture, 0, picture->GetRect(), IndexOf(service, "Failing prepare")));
    Core::SetEffectSrv(nullptr);
}

// The host on its own: requests it cannot serve fail the run and leave the destination alone.
struct RequestCase
{
    const char* what;
    PSRect in;
    // A fixed-point number with 16 fraction bits: 0x20000 is 2.0 and 0x8000 is 0.5.
    Fixed rate;
    PSRect out;
    bool served;
};

// The plug-in's entry point is a plain function with no argument for the test's own data, so the
// current case reaches it through this pointer, which must be set before each run.
const RequestCase* g_request = nullptr;

void RequestingPlugin(int16_t selector, FilterRecord* r, intptr_t*, int16_t*)
{
    if (selector == filterSelectorStart)
    {
        // The start call is where the plug-in states what it wants to read and write; the host has
        // the buffers ready when it calls continue.
        r->inRect = g_request->in;
        r->inputRate = g_request->rate;
        r->outRect = g_request->out;
    }
    else if (selector == filterSelectorContinue)
    {
        // There is no output buffer when no output was asked for, so the pointer is tested first.
        // One row is enough to show that the buffer can be written.
        if (r->outData && r->outRowBytes > 0)
            std::memset(r->outData, 0x55, size_t(r->outRowBytes));
        // Empty rectangles say that no further piece is wanted. Left as they were, they would ask
        // the host for the same piece again.
        r->inRect = r->outRect = r->maskRect = PSRect{0, 0, 0, 0};
    }
}

TEST(PSFilterHostRequests, RequestsTheBuffersCannotHoldFailTheRun)
{
    testenv::UsePixelMemory();
    // Rectangles are top, left, bottom, right on a layer 20 wide and 10 high. Size decides, not
    // position: -3 to 5 by -2 to 4 is 8 high and 6 wide and is served though it reaches outside,
    // while -5 to 30 is 35 each way and fails. A rate below 1 is refused too.
    const RequestCase cases[] = {
        {"inside", {0, 0, 10, 20}, 0, {0, 0, 10, 20}, true},
        {"rate 0.5", {0, 0, 10, 20}, 0x8000, {0, 0, 10, 20}, false},
        {"rate 2 past the layer", {0, 0, 10, 20}, 0x20000, {0, 0, 10, 20}, true},
        {"larger than the layer", {-100, -100, 100, 100}, 0, {0, 0, 0, 0}, false},
        {"output larger than the layer", {0, 0, 0, 0}, 0, {-5, -5, 30, 30}, false},
        {"output partly outside", {0, 0, 0, 0}, 0, {-3, -2, 5, 4}, true},
        {"swapped corners", {10, 20, 0, 0}, 0, {10, 20, 0, 0}, true},
    };
    for (const RequestCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_request = &c;
        PixMapARGB32 source(GPoint(20, 10)), destination(GPoint(20, 10));
        std::memset(source.GetBits(), 0x80, size_t(source.GetByteSize()));
        std::memset(destination.GetBits(), 0x80, size_t(destination.GetByteSize()));
        PSFilterJob job;
        job.source = &source;
        job.destination = &destination;
        job.width = 20;
        job.height = 10;
        job.entryPoint = RequestingPlugin;
        // All cases are declared as supported, so a run that fails does so because of the request.
        for (FilterCaseInfo& entry : job.cases)
            entry = FilterCaseInfo{1, 1, 0, 0};
        EXPECT_EQ(RunFilterPlugin(job), c.served);
    }
}

// A plug-in that asks for a colour in its start.
ColorServicesInfo g_colorRequest;
// Not the success value, so a run in which the plug-in never reached the service would be noticed.
OSErr g_colorResult = -1;
uint32_t g_offered = 0;

void ColourAskingPlugin(int16_t selector, FilterRecord* r, intptr_t*, int16_t*)
{
    if (selector == filterSelectorStart)
        g_colorResult = r->colorServices(&g_colorRequest);
}

uint32_t PickGreen(uint32_t color)
{
    g_offered = color;
    // The top byte is not part of the answer; the plug-in gets red 0, green 0xC0 and blue 0.
    return 0xFF00C000u;
}

TEST(PSFilterHostServices, TheColourPickerAnswersRgbChoices)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(4, 4)), destination(GPoint(4, 4));
    PSFilterJob job;
    job.source = &source;
    job.destination = &destination;
    job.width = job.height = 4;
    job.entryPoint = ColourAskingPlugin;
    job.pickColor = PickGreen;
    for (FilterCaseInfo& entry : job.cases)
        entry = FilterCaseInfo{1, 1, 0, 0};
    struct Case
    {
        // The request's selector and its two colour spaces, then whether the picker should be
        // asked at all.
        int16_t selector, sourceSpace, resultSpace;
        bool picked;
    };
    for (const Case& c :
         {Case{plugIncolorServicesChooseColor, plugIncolorServicesChosenSpace, plugIncolorServicesChosenSpace,
               true},
          Case{plugIncolorServicesChooseColor, 0, 0, true}, Case{plugIncolorServicesChooseColor, 2, 0, false},
          Case{plugIncolorServicesConvertColor, 0, 0, false}})
    {
        g_colorRequest = ColorServicesInfo{};
        // The request states its own size, so it is filled in again each time the structure is
        // cleared for a new case.
        g_colorRequest.infoSize = sizeof g_colorRequest;
        g_colorRequest.selector = c.selector;
        g_colorRequest.sourceSpace = c.sourceSpace;
        g_colorRequest.resultSpace = c.resultSpace;
        g_colorRequest.colorComponents[0] = 0x12;
        g_colorRequest.colorComponents[1] = 0x34;
        g_colorRequest.colorComponents[2] = 0x56;
        g_offered = 0;
        g_colorResult = -1;
        RunFilterPlugin(job);
        // Requests that are not handled also return without an error. What tells them apart is
        // that the picker was not called and the components kept their values.
        EXPECT_EQ(g_colorResult, noErr);
        // The components 0x12, 0x34 and 0x56 reach the picker as one colour with red on top,
        // 0x123456; 0 means it was never asked.
        EXPECT_EQ(g_offered, c.picked ? 0x123456u : 0u);
        EXPECT_EQ(g_colorRequest.colorComponents[1], c.picked ? 0xC0 : 0x34);
        EXPECT_EQ(g_colorRequest.colorComponents[0], c.picked ? 0 : 0x12);
    }
}

TEST(PSFilterHostServices, DisplayPixelsDrawsThroughTheGammaTablesOverACheckerboard)
{
    display::UseHeadless();
    // A 16 x 16 planar RGB map: red 200, green 100, blue 10; a mask of 0 on its left half.
    std::vector<uint8_t> planes(16 * 16 * 3), mask(16 * 16);
    for (int i = 0; i < 256; ++i)
    {
        // The channels lie one after the other, 256 bytes each, and not pixel by pixel: red from
        // 0, green from 256, blue from 512.
        planes[size_t(i)] = 200;
        planes[256 + size_t(i)] = 100;
        planes[512 + size_t(i)] = 10;
        mask[size_t(i)] = (i % 16) < 8 ? 0 : 255;
    }
    PSPixelMask pixelMask{nullptr, mask.data(), 16, 1, kSimplePSMask};
    PSPixelMap map{};
    map.version = 1;
    map.bounds = VRect{0, 0, 16, 16};
    map.imageMode = plugInModeRGBColor;
    map.rowBytes = 16;
    map.colBytes = 1;
    map.planeBytes = 256;
    map.baseAddr = planes.data();
    map.masks = &pixelMask;
    // Gamma tables that halve every channel.
    std::vector<unsigned char> gamma(768);
    // Three tables of 256 entries in a row, each turning a value v into v / 2 with the fraction
    // cut off.
    for (int i = 0; i < 768; ++i)
        gamma[size_t(i)] = static_cast<unsigned char>((i % 256) / 2);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 20;
    // A negative height makes the bitmap run from the top down, so row y starts at y * 20 in the
    // checks below.
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // Black all over, so any pixel the call draws outside its area stands out.
    std::memset(bits, 0, 20 * 20 * 4);
    // Past the map's bounds nothing is drawn.
    const VRect rect{0, 0, 30, 16};
    EXPECT_EQ(DisplayPixelMap(&map, &rect, 2, 3, dc, gamma.data()), noErr);
    // Drawing calls may be held back in a batch, so they are carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    // Covered: the channels through the tables.
    EXPECT_EQ(px[5 * 20 + 3 + 12] & 0xFFFFFF, 0x643205u);
    // Uncovered: the checkerboard's 255 and 136 squares through the tables.
    EXPECT_EQ(px[(2 + 1) * 20 + 3 + 1] & 0xFFFFFF, 0x7F7F7Fu);
    // Eight rows below the pixel checked before, in a square of the other shade: 136 / 2 = 68 =
    // 0x44, where the first gave 255 / 2 = 127 = 0x7F.
    EXPECT_EQ(px[(2 + 9) * 20 + 3 + 1] & 0xFFFFFF, 0x444444u);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);
    // Row 18 is the first below the map yet still inside the 20 rows of the bitmap, so drawing too
    // far would show here.
    EXPECT_EQ(px[(2 + 16) * 20 + 3] & 0xFFFFFF, 0u);
    // The bitmap has to be taken out of the device context first, since one that is still selected
    // cannot be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
}

} // namespace
