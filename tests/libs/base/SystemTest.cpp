/*
 * Checks the helpers that report on or convert facts of the system: screen geometry, version
 * codes, folders, colour depths, byte order, resolutions, random numbers, memory, cursor and
 * module version. Expected values come from tables, from direct system calls or from a separate
 * calculation. Much of what is tested is process-wide state, such as environment variables, the
 * screen layout source, the cursor and the current module. Scoped objects or closing calls
 * therefore put that state back, so that one test does not disturb the next.
 */
#include "GMemoryStatus.h"
#include "GModule.h"
#include "GRandom.h"
#include "GSystem.h"
#include "GTmpWaitCursor.h"

#include "ScopedEnv.h"
#include "TestEnv.h"
#include "windows.h"

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/sysinfo.h>

namespace
{

using EnvVar = testenv::ScopedEnv;

// An unset variable becomes an empty string, since a std::string cannot be built from a null
// pointer.
std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Puts a screen layout in place for one test.
class ScreenLayout
{
  public:
    ScreenLayout(RECT primary, RECT work, RECT all)
    {
        // Installing a source returns the one it replaces, which is kept for the destructor. The
        // lambda copies the rectangles, as it is called after the constructor's parameters are
        // gone.
        m_previous = win32::SetScreenLayoutSource([=] { return win32::ScreenLayout{primary, work, all, 1}; });
    }
    ~ScreenLayout() { win32::SetScreenLayoutSource(m_previous); }

  private:
    win32::ScreenLayoutSource m_previous;
};

// A rectangle is moved onto the screen without changing its size, and one too wide or too high
// gives an all-zero rectangle. The work area is 28 lower than the screen here, yet results may
// reach down to 768, so it plays no part.
TEST(GSystem, FitRectToVirtualScreen)
{
    ScreenLayout screen({0, 0, 1024, 768}, {0, 0, 1024, 740}, {0, 0, 1024, 768});
    struct Case
    {
        GRect in;
        GRect out;
    };
    // In the second case the right edge 1100 passes 1024 by 76, so left goes from 900 to 824. The
    // bottom 800 passes 768 by 32, so top goes from 700 to 668.
    const Case cases[] = {
        {GRect(-50, -20, 150, 80), GRect(0, 0, 200, 100)},
        {GRect(900, 700, 1100, 800), GRect(824, 668, 1024, 768)},
        {GRect(0, 0, 2000, 100), GRect(0, 0, 0, 0)},
        {GRect(10, 10, 110, 900), GRect(0, 0, 0, 0)},
        {GRect(100, 200, 300, 300), GRect(100, 200, 300, 300)},          // inside: unchanged
        {GRect(0, 0, 1024, 768), GRect(0, 0, 1024, 768)},                // exactly the screen
        {GRect(-5000, 300, -4900, 310), GRect(0, 300, 100, 310)},        // only the left moves
        {GRect(500, 760, 600, 780), GRect(500, 748, 600, 768)},          // only the top moves
        {GRect(INT_MAX - 10, 0, INT_MAX, 10), GRect(1014, 0, 1024, 10)}, // far off, no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectToVirtualScreen(c.in), c.out)
            << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
}

// With a second monitor to the left and above, the origin is negative and the whole area is 2880
// wide. A width of 2900 therefore fails, while 2780 fits: its right edge 1780 is 180 too far,
// which moves left from -1000 to -1180. Screen size and work area still describe the primary
// monitor alone.
TEST(GSystem, FitRectUsesAllMonitorsWithTheirOrigin)
{
    ScreenLayout screen({0, 0, 1600, 1200}, {0, 0, 1600, 1160}, {-1280, -200, 1600, 1200});
    EXPECT_EQ(GetVirtualScreenRect(), GRect(-1280, -200, 1600, 1200));
    EXPECT_EQ(FitRectToVirtualScreen(GRect(-2000, -300, -1800, -200)), GRect(-1280, -200, -1080, -100));
    EXPECT_EQ(FitRectToVirtualScreen(GRect(-1000, 100, 1900, 200)), GRect(0, 0, 0, 0)); // 2900 wide
    EXPECT_EQ(FitRectToVirtualScreen(GRect(-1000, 100, 1780, 200)), GRect(-1180, 100, 1600, 200));
    EXPECT_EQ(GetScreenSize(), GPoint(1600, 1200));
    EXPECT_EQ(GetWorkAreaSize(), GPoint(1600, 1160));
}

// The screen the platform describes when no display has put its own answers in place. A test
// that made windows before this one started the display, whose screen was fixed when it started.
class HeadlessScreen
{
  public:
    // Passing null removes the current source and returns it in the same call, ready to be
    // restored.
    HeadlessScreen() : m_previous(win32::SetScreenLayoutSource(nullptr)) {}
    ~HeadlessScreen() { win32::SetScreenLayoutSource(m_previous); }

  private:
    win32::ScreenLayoutSource m_previous;
};

TEST(GSystem, ScreenFactsOfTheHeadlessScreen)
{
    HeadlessScreen headless;
    // With no source installed the size comes from this variable, the work area is the full screen
    // and the origin is 0,0.
    EnvVar size("BROVISTA_SCREEN", "1280x1024");
    EXPECT_EQ(GetScreenSize(), GPoint(1280, 1024));
    EXPECT_EQ(GetWorkAreaSize(), GPoint(1280, 1024));
    EXPECT_EQ(GetVirtualScreenRect(), GRect(0, 0, 1280, 1024));
    ASSERT_TRUE(SetCursorPos(33, 44));
    EXPECT_EQ(GetCursorPosition(), GPoint(33, 44));
}

TEST(GSystem, OSVersionCodes)
{
    struct Case
    {
        DWORD major, minor, build, platform;
        unsigned char code;
    };
    // Version, build and platform must all match. Version 4.10 on platform 1 gives 20 for build
    // 1998, 30 for 2222 and 0 for 2000. Only the low 16 bits of the build count there: 0x040A07CE
    // ends in 0x07CE, which is 1998. Platform 2 compares the whole number, so 0x10000 + 2600 is
    // not taken for 2600 and gives 90 instead of 80.
    const Case cases[] = {
        {4, 0, 950, 1, 10},   {4, 10, 1998, 1, 20}, {4, 10, 0x040A07CE, 1, 20}, // high bits of 9x builds
        {4, 10, 2222, 1, 30}, {4, 10, 2000, 1, 0},  {4, 90, 3000, 1, 40},
        {3, 51, 1057, 2, 50}, {4, 0, 1381, 2, 60},  {5, 0, 2195, 2, 70},
        {5, 1, 2600, 2, 80},  {5, 1, 2505, 2, 90},  {5, 1, 0x10000 + 2600, 2, 90},
        {5, 2, 3790, 2, 0},   {6, 0, 6000, 2, 0},   {10, 0, 19045, 2, 0},
        {4, 0, 1381, 0, 0},   {4, 90, 3000, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetOSVersionCode(c.major, c.minor, c.build, c.platform), c.code)
            << c.major << "." << c.minor << " build " << c.build << " platform " << c.platform;
    EXPECT_EQ(GetOSVersion(), 0); // our platform reports 6.1, which the table does not list
}

TEST(GSystem, FoldersOfTheSystem)
{
    // Null values leave the variables unset, so the defaults below the XDG folders apply.
    EnvVar windows("BROVISTA_WINDOWS_DIR", nullptr);
    EnvVar system("BROVISTA_SYSTEM_DIR", nullptr);
    EnvVar common("BROVISTA_COMMON_APPDATA_DIR", nullptr);
    const std::string config = Env("XDG_CONFIG_HOME");
    const std::string data = Env("XDG_DATA_HOME");
    // The Windows and system folders end in a slash, while the two application data folders do
    // not. Callers that append a file name depend on that difference.
    EXPECT_EQ(GetWindowsDir(), (config + "/brovista/windows/").c_str());
    EXPECT_EQ(GetSystemDir(), (config + "/brovista/system/").c_str());
    EXPECT_EQ(GetLocalAppDataDir(), data.c_str());
    EXPECT_EQ(GetCommonAppDataDir(), (data + "/brovista/common").c_str());

    // A value that already ends in a slash gets no second one, and the bare root below stays a
    // single slash.
    EnvVar own("BROVISTA_WINDOWS_DIR", "/opt/win/");
    EXPECT_EQ(GetWindowsDir(), "/opt/win/");
    EnvVar root("BROVISTA_SYSTEM_DIR", "/");
    EXPECT_EQ(GetSystemDir(), "/");
    // A folder that does not fit the 260 characters cannot be supplied.
    const std::string longDir = "/" + std::string(MAX_PATH, 'd');
    EnvVar tooLong("BROVISTA_COMMON_APPDATA_DIR", longDir.c_str());
    EXPECT_TRUE(GetCommonAppDataDir().IsEmpty());
    EnvVar tooLongWindows("BROVISTA_WINDOWS_DIR", longDir.c_str());
    EXPECT_TRUE(GetWindowsDir().IsEmpty());
}

TEST(GSystem, BitsPerPixel)
{
    // Each pair is a code and its depth. The codes are a fixed list, not a sum on the last two
    // digits: 103 gives 3 but 203 gives 0, and 108 gives 8 while plain 8 gives 0.
    const std::pair<short, int> cases[] = {
        {15, 15}, {16, 16}, {216, 16}, {316, 16}, {24, 24}, {32, 32}, {400, 32}, {48, 48}, {64, 64},
        {101, 1}, {201, 1}, {301, 1},  {102, 2},  {202, 2}, {302, 2}, {103, 3},  {104, 4}, {204, 4},
        {304, 4}, {105, 5}, {106, 6},  {107, 7},  {108, 8}, {208, 8}, {308, 8},  {203, 0}, {0, 0},
        {-1, 0},  {1, 0},   {8, 0},    {100, 0},  {109, 0}, {200, 0}, {300, 0},  {401, 0}, {-32768, 0},
    };
    for (const auto& [code, bits] : cases)
        EXPECT_EQ(GetBitsPerPixel(code), bits) << code;
}

TEST(GSystem, ByteSwaps)
{
    const unsigned char four[4] = {0x01, 0x02, 0x03, 0x04};
    std::uint32_t v32;
    // Copying through memory compares the bytes in storage order, so the check holds on
    // little-endian and big-endian machines alike.
    std::memcpy(&v32, four, 4);
    const std::uint32_t swapped32 = SwapBytes32(v32);
    unsigned char out4[4];
    std::memcpy(out4, &swapped32, 4);
    EXPECT_EQ(out4[0], 0x04);
    EXPECT_EQ(out4[1], 0x03);
    EXPECT_EQ(out4[2], 0x02);
    EXPECT_EQ(out4[3], 0x01);

    const unsigned char two[2] = {0x12, 0x34};
    std::uint16_t v16;
    std::memcpy(&v16, two, 2);
    const std::uint16_t swapped16 = SwapBytes16(v16);
    unsigned char out2[2];
    std::memcpy(out2, &swapped16, 2);
    EXPECT_EQ(out2[0], 0x34);
    EXPECT_EQ(out2[1], 0x12);

    // Values with the top bit set would show a sign extended by a shift.
    EXPECT_EQ(SwapBytes32(0x80FF0001u), 0x0100FF80u);
    EXPECT_EQ(SwapBytes16(0xFF00u), 0x00FFu);
    EXPECT_EQ(SwapBytes32(SwapBytes32(0xDEADBEEFu)), 0xDEADBEEFu);
}

// The functions add 0.5 so that a caller's cast to int rounds to nearest. For 118 dots per cm, 118
// * 2.54 + 0.5 = 300.22 gives 300, where plain truncation of 299.72 would give 299. The price is
// that an input of 0 returns 0.5.
TEST(GSystem, ResolutionConversionsRoundWhenTruncated)
{
    EXPECT_EQ(static_cast<int>(DpmToDpi(3780)), 96);
    EXPECT_EQ(static_cast<int>(DpcmToDpi(118)), 300);
    EXPECT_EQ(static_cast<int>(DpmToDpi(2835)), 72);
    EXPECT_EQ(static_cast<int>(DpcmToDpi(28)), 71);
    EXPECT_DOUBLE_EQ(DpcmToDpi(0), 0.5);
    EXPECT_DOUBLE_EQ(DpmToDpi(100), 3.04);
}

TEST(GSystem, SleepMsSleeps)
{
    const auto start = std::chrono::steady_clock::now();
    SleepMs(25);
    // Only the lower bound is checked, as a sleep may last longer on a busy machine.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count(),
              25);
}

// The generator worked out independently: 64-bit arithmetic cut to 32 bits by hand.
std::uint32_t ReferenceRandom(std::int32_t seed, std::uint32_t range, std::int32_t index)
{
    // Unsigned 64-bit arithmetic wraps at a multiple of 2^32, so masking afterwards leaves the
    // same low 32 bits that 32-bit arithmetic would.
    const std::uint64_t mask = 0xFFFFFFFFull;
    const std::uint64_t s = static_cast<std::uint32_t>(seed);
    const std::uint64_t i = static_cast<std::uint32_t>(index);
    const std::uint64_t product = (15 * i - 1) & mask;
    // The division by 13 has to be signed. For index 0 the product is 0xFFFFFFFF, read as -1, and
    // -1 / 13 is 0; unsigned division would give 330382099.
    const std::int64_t signedProduct = product >= 0x80000000ull
                                           ? static_cast<std::int64_t>(product) - 0x100000000ll
                                           : static_cast<std::int64_t>(product);
    // The index is halved as an unsigned number, so -1 contributes 0x7FFFFFFF and not -1.
    std::uint64_t t = (static_cast<std::uint64_t>(signedProduct / 13) + (i >> 1)) & mask;
    t ^= 0x94D374B5ull;
    t = (t * s - s + ((~i) & mask) * ((~s) & mask)) & mask;
    t ^= s;
    std::uint64_t u = (((~t) & mask) * ((~s) & mask) + t * s) & mask;
    u ^= s;
    // A range of 0 would divide by zero here, so the comparison leaves it out and the next test
    // asks the generator directly.
    return static_cast<std::uint32_t>(u % range);
}

TEST(GRandom, GetIsTheSeededHashOfTheIndex)
{
    const std::int32_t seeds[] = {0x23081973, 7, -1, INT_MIN, INT_MAX, 12345};
    // 143165577 is the first index for which 15 * index - 1 passes INT_MAX: it gives 2147483654.
    // Its negative passes INT_MIN in the same way, so both exercise the 32-bit wrap.
    const std::int32_t indices[] = {0,   1,       2,       5,       13,        -1,
                                    -13, 1000000, INT_MAX, INT_MIN, 143165577, -143165577};
    const std::uint32_t ranges[] = {100, 256, 16777216, 7, 0xFFFFFFFFu};
    for (std::int32_t seed : seeds)
    {
        GRandom random(seed);
        for (std::int32_t index : indices)
            for (std::uint32_t range : ranges)
                EXPECT_EQ(random.Get(range, index), ReferenceRandom(seed, range, index))
                    << "seed " << seed << " index " << index << " range " << range;
    }
}

TEST(GRandom, SameInputsSameValueWithinTheRange)
{
    GRandom random(7);
    const std::uint32_t first = random.Get(100, 5);
    // No state advances between calls: the value depends on seed, range and index alone.
    EXPECT_EQ(random.Get(100, 5), first);
    EXPECT_LT(first, 100u);
    for (int i = -50; i < 50; ++i)
    {
        EXPECT_EQ(random.Get(1, i), 0u);
        EXPECT_EQ(random.Get(0, i), 0u); // no division by zero
        EXPECT_LT(random.Get(10, i), 10u);
    }
    // A different seed gives a different sequence.
    GRandom other(8);
    int same = 0;
    for (int i = 0; i < 64; ++i)
        same += random.Get(1000000, i) == other.Get(1000000, i);
    // A few chance matches are tolerated, though with a million possible values even one in 64 is
    // rare.
    EXPECT_LT(same, 4);
}

TEST(GRandom, SeedZeroDrawsOneSetSeedKeepsIt)
{
    // Seeding the C generator twice with the same number makes the constructor draw the value
    // computed here. Another call to rand between the second srand and the constructor would break
    // the match.
    std::srand(4711);
    const std::int32_t expected = std::rand() % 0x7FFFFFFF;
    std::srand(4711);
    GRandom drawn(0);
    EXPECT_EQ(drawn.GetSeed(), expected);
    // Zero asks for a drawn seed only in the constructor; SetSeed stores it as it is.
    drawn.SetSeed(0);
    EXPECT_EQ(drawn.GetSeed(), 0);
    drawn.SetSeed(-9);
    EXPECT_EQ(drawn.GetSeed(), -9);
    EXPECT_EQ(drawn.Get(1000, 3), GRandom(-9).Get(1000, 3));
}

TEST(GMemoryStatus, SnapshotHoldsWholeValues)
{
    GMemoryStatus status;
    struct sysinfo si
    {
    };
    ASSERT_EQ(sysinfo(&si), 0);
    // 64-bit values read whole: on machines above 4 GiB they pass the 32-bit limit.
    EXPECT_EQ(status.GetTotalPhys(), std::uint64_t(si.totalram) * si.mem_unit);
    EXPECT_EQ(status.GetTotalPageFile(), status.GetTotalPhys() + std::uint64_t(si.totalswap) * si.mem_unit);
    EXPECT_LE(status.GetAvailPhys(), status.GetTotalPhys());
    EXPECT_GT(status.GetAvailPhys(), 0u);
    EXPECT_LE(status.GetAvailPageFile(), status.GetTotalPageFile());
    EXPECT_LE(status.GetMemoryLoad(), 100u);
    EXPECT_GT(status.GetTotalVirtual(), status.GetAvailVirtual());
    status.Update();
    EXPECT_EQ(status.GetTotalPhys(), std::uint64_t(si.totalram) * si.mem_unit);
}

TEST(GTmpWaitCursor, ShowsTheWaitCursorAndRestoresInReverseOrder)
{
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(wait, nullptr);
    SetCursor(arrow);
    {
        GTmpWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        {
            GTmpWaitCursor inner;
            EXPECT_EQ(GetCursor(), wait);
        }
        // The inner object found the wait cursor in place and put that back, so the arrow returns
        // only when the outer one ends.
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), arrow);
    // Having no cursor at all is a state to restore as well, and must not be mistaken for nothing
    // saved.
    SetCursor(nullptr);
    {
        GTmpWaitCursor alone;
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), nullptr);
    SetCursor(arrow);
}

// The product version that the test program's version block carries.
std::string FixtureProductVersion()
{
    const std::string text = testenv::ReadFile(std::string(BROVISTA_TEST_DATA) + "/resources/version.txt");
    // The leading newline ties the match to the start of a line, so a longer key ending in the
    // same word is not taken.
    const std::string key = "\nProductVersion=";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + key.size();
    // Without a closing newline the length becomes huge, and substr then takes the rest of the
    // text.
    return text.substr(start, text.find('\n', start) - start);
}

TEST(GModule, VersionTextOfTheProgramFile)
{
    // Guards the literals below: if the fixture's version changes, the test stops here instead of
    // failing on each part.
    ASSERT_EQ(FixtureProductVersion(), "5.1.0.27");
    InitModule(GetModuleHandleA(nullptr));
    EXPECT_EQ(GetModuleVersionText(1), "5");
    EXPECT_EQ(GetModuleVersionText(2), "5.1");
    EXPECT_EQ(GetModuleVersionText(3), "5.1.0");
    EXPECT_EQ(GetModuleVersionText(4), "5.1.0.27");
    // Only 1 to 4 parts can be asked for; other counts give an empty text.
    for (int parts : {0, 5, -1, INT_MAX})
        EXPECT_EQ(GetModuleVersionText(parts), "") << parts;
    ExitModule();
}

TEST(GModule, VersionTextIsEmptyWithoutAVersionBlock)
{
    // A handle of no module: its file cannot be told, so there is no block to read.
    int notAModule = 0;
    // The address of a local variable serves as a handle that belongs to no loaded module. It is
    // replaced by null before the variable goes out of scope.
    InitModule(reinterpret_cast<HINSTANCE>(&notAModule));
    EXPECT_EQ(GetModuleVersionText(2), "");
    InitModule(nullptr);
}

} // namespace
