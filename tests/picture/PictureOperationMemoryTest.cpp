// A picture with nothing selected is scaled, turned and cut without its selection costing memory:
// the empty selection's bytes are neither copied nor written, only new zero storage is taken,
// whose pages stay untouched. Measured as the growth of the process's peak resident memory.
#include "MemSrv.h"
#include "PictureTestSupport.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace
{

// A field of /proc/self/status in bytes; -1 when it cannot be read.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size())) * 1024;
    return -1;
}

// Gives the memory service's cached blocks back, so that new maps take fresh pages, and starts
// the peak resident memory afresh at the current one; false where the system does not let it.
bool ResetPeak()
{
    if (MemSrv* memory = PixMapARGB32::GetMemSrv())
        memory->DropCache();
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return clear.good() && StatusBytes("VmHWM") - StatusBytes("VmRSS") < (1 << 20);
}

class PictureOperationMemory : public ::testing::Test
{
  protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the address sanitizer's shadow memory is in the figures";
#endif
        testenv::UsePixelMemory();
        picture = std::make_unique<BV::Picture>(GPoint(3000, 2000));
        // Every pixel written, as a decoded photo's are; the selection is left as made.
        BV::Layer& background = *picture->GetLayer(0);
        uint32_t* p = reinterpret_cast<uint32_t*>(background.GetPixels()->GetBits());
        for (size_t i = 0; i < 3000u * 2000u; ++i)
            p[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        ASSERT_TRUE(picture->GetSelection()->IsEmpty());
        if (!ResetPeak())
            GTEST_SKIP() << "the peak resident memory cannot be started afresh here";
    }

    // The growth of the peak while the operation ran, beyond the new background's pixels.
    long long GrowthBeyond(const std::function<bool(BV::Picture&)>& op)
    {
        const long long before = StatusBytes("VmRSS");
        EXPECT_TRUE(op(*picture));
        const GPoint size = picture->GetSize();
        return StatusBytes("VmHWM") - before - (long long)size.x * size.y * 4;
    }

    std::unique_ptr<BV::Picture> picture;
};

// The old selection's copy alone would be 6 MB, the new selection about as much.
constexpr long long kSlack = 3 << 20;

TEST_F(PictureOperationMemory, ScalingWithNothingSelected)
{
    EXPECT_LT(GrowthBeyond([](BV::Picture& p) { return p.Scale(GPoint(2700, 1800), 1); }), kSlack);
    EXPECT_EQ(picture->GetSelection()->GetSize(), GPoint(2700, 1800));
    EXPECT_TRUE(picture->GetSelection()->IsEmpty());
}

TEST_F(PictureOperationMemory, TurningByAnAngleWithNothingSelected)
{
    EXPECT_LT(GrowthBeyond([](BV::Picture& p) { return p.ApplyRotation(false, 5 * std::numbers::pi / 180); }),
              kSlack);
    EXPECT_EQ(picture->GetSelection()->GetSize(), picture->GetSize());
    EXPECT_TRUE(picture->GetSelection()->IsEmpty());
}

TEST_F(PictureOperationMemory, CroppingAndTurningByQuartersWithNothingSelected)
{
    EXPECT_LT(GrowthBeyond([](BV::Picture& p) { return p.Crop(GRect(300, 200, 2700, 1800)); }), kSlack);
    EXPECT_EQ(picture->GetSelection()->GetSize(), GPoint(2400, 1600));
    ASSERT_TRUE(ResetPeak());
    EXPECT_LT(GrowthBeyond([](BV::Picture& p) { return p.ApplyRotate90Left(); }), kSlack);
    EXPECT_EQ(picture->GetSelection()->GetSize(), GPoint(1600, 2400));
    EXPECT_TRUE(picture->GetSelection()->IsEmpty());
}

} // namespace
