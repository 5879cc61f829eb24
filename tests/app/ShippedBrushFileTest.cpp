// The brush library delivered beside the program: whole records up to the end of the file, at
// least the brushes the tools start with (0) and the pen's (23), every parameter inside the range
// the brush editor allows, and the file reaches the user's folder on the first start.
#include "Core.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace
{

const size_t kNameField = 64;
const size_t kParams = 35;

int32_t Field(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

struct Range
{
    size_t index;
    const char* name;
    int lo;
    int hi;
};

// The fields the editor limits; the reserved ones and tipSize are not checked.
const Range kRanges[] = {
    {1, "pressure", 1, 100},       {3, "spray", 0, 100},         {4, "step", 1, 5000},
    {5, "soft", 0, 100},           {6, "flat", 0, 100},          {7, "rotate", 0, 359},
    {9, "hold", 0, 100},           {10, "change", 0, 100},       {11, "userBrush", 0, 0},
    {12, "size", 1, 200},          {13, "dots", 1, 100},         {15, "dotRadius", 0, 100},
    {16, "dotHue", 0, 100},        {17, "dotSat", 0, 100},       {18, "dotBright", 0, 100},
    {19, "dotLinear", 0, 1},       {21, "fader", 0, 100},        {22, "smear", 0, 100},
    {23, "dotHueMax", 0, 255},     {24, "dotSatMax", 0, 255},    {25, "dotBrightMax", 0, 255},
    {27, "orbitsActive", 0, 1},    {28, "orbitNum", 1, 100},     {29, "orbitRadius", 0, 100},
    {30, "orbitRotSpeed", 0, 100}, {31, "centreExcluded", 0, 1}, {32, "orbitSpeedGrow", 0, 100},
    {33, "orbitGrowAm", 0, 100},
};

TEST(ShippedBrushFile, HoldsWholeRecordsOfValidBrushes)
{
    const std::string path = std::string(GetDefaultContentFolder().GetData()) + "brushes/brshs.dat";
    const std::string bytes = testenv::ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;

    std::set<std::string> names;
    size_t at = 0;
    int count = 0;
    while (at < bytes.size())
    {
        SCOPED_TRACE("brush " + std::to_string(count));
        ASSERT_LE(at + kNameField + kParams * 4, bytes.size()) << "record cut short";
        const std::string field = bytes.substr(at, kNameField);
        const std::string name = field.substr(0, field.find('\0'));
        EXPECT_FALSE(name.empty());
        // A dot would cut the name when it is read.
        EXPECT_EQ(name.find('.'), std::string::npos) << name;
        EXPECT_TRUE(names.insert(name).second) << "name given twice: " << name;
        const size_t params = at + kNameField;
        for (const Range& r : kRanges)
        {
            const int v = Field(bytes, params + r.index * 4);
            EXPECT_GE(v, r.lo) << name << " " << r.name;
            EXPECT_LE(v, r.hi) << name << " " << r.name;
        }
        const int maskSize = Field(bytes, params + 34 * 4);
        ASSERT_GE(maskSize, 1) << name;
        ASSERT_LE(maskSize, 512) << name;
        const size_t maskBytes = static_cast<size_t>(maskSize) * static_cast<size_t>(maskSize);
        const size_t mask = params + kParams * 4;
        ASSERT_LE(mask + maskBytes, bytes.size()) << "tip mask cut short";
        EXPECT_NE(bytes.substr(mask, maskBytes).find_first_not_of('\0'), std::string::npos)
            << name << ": empty tip";
        at = mask + maskBytes;
        ++count;
    }
    EXPECT_EQ(at, bytes.size());
    // The tools take brush 0 and the pen brush 23 when they are made.
    EXPECT_GE(count, 24);
}

TEST(ShippedBrushFile, ReachesTheUsersFolderOnTheFirstStart)
{
    testenv::ScopedEnv data("XDG_DATA_HOME", testenv::MakeScratchDir("brushdata").c_str());
    const std::string shipped =
        testenv::ReadFile(std::string(GetDefaultContentFolder().GetData()) + "brushes/brshs.dat");
    ASSERT_FALSE(shipped.empty());
    ASSERT_TRUE(Core::CreateUserFolders());
    EXPECT_EQ(testenv::ReadFile(std::string(GetUserDataFolder().GetData()) + "brushes/brshs.dat"), shipped);
}

} // namespace
