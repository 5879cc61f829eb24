// The bridge against an engine module that shares none of its headers: a plain C engine whose
// tables are numbered as the codec numbers them. Every call must land in the slot that takes it,
// and the bridge's own objects must answer at their slots when the engine calls them.
#include "BridgeTestSupport.h"
#include "SlotEngineRecord.h"

#include "ScopedEnv.h"

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vector>

using namespace bridgetest;

namespace
{

std::string SlotEnginePath()
{
    return BinDir() + "/libSlotCheckEngine.so";
}

// The engine's record, on the module the bridge will load (loaded here first, so it stays).
SlotEngineRecord* Record()
{
    static void* handle = dlopen(SlotEnginePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    auto block = reinterpret_cast<SlotEngineRecordBlockProc>(dlsym(handle, "SlotEngineRecordBlock"));
    if (!block)
        return nullptr;
    SlotEngineRecord* record = block();
    std::memset(record, 0, sizeof *record);
    return record;
}

std::vector<int32_t> Calls(const SlotEngineRecord& r)
{
    return std::vector<int32_t>(r.calls, r.calls + std::min(r.callCount, int32_t(SLOT_ENGINE_MAX_CALLS)));
}

class CodecSlots : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        record = Record();
        ASSERT_NE(record, nullptr) << "the slot-checking engine is missing: " << dlerror();
    }
    void TearDown() override
    {
        EXPECT_EQ(record->badCalls, 0) << record->firstComplaint;
        EXPECT_EQ(record->enginesLive, 0);
        EXPECT_EQ(listener.live, 0);
    }

    SlotEngineRecord* record = nullptr;
    testenv::ScopedEnv codec{"BROVISTA_JPX_CODEC", SlotEnginePath().c_str()};
    CountingListener listener;
};

} // namespace

TEST_F(CodecSlots, QuestionsOpenSendFetchAndClose)
{
    record->infoAnswer = 5;
    record->sizeAnswer[0] = 321;
    record->sizeAnswer[1] = 123;
    {
        ScopedBridge bridge(&listener);
        int32_t flag = 0;
        ASSERT_TRUE(bridge->HasJpxInfo("/pics/a.jpg", &flag)) << record->firstComplaint;
        EXPECT_EQ(flag, 5);
        int32_t width = 10, height = 20;
        ASSERT_TRUE(bridge->GetJpxSize("/pics/a.jpg", &width, &height)) << record->firstComplaint;
        EXPECT_EQ(width, 321);
        EXPECT_EQ(height, 123);
    }
    // OpenSession 3, Transfer 9 (name, then the answer), CloseSession 4, twice; Release 2 at the end.
    EXPECT_EQ(Calls(*record), (std::vector<int32_t>{3, 9, 9, 4, 3, 9, 9, 4, 2}));
}

TEST_F(CodecSlots, ApplyingCallsEverySlotInOrderAndTheImagesAnswerAtTheirs)
{
    const int32_t width = 5, height = 3, newWidth = 7, newHeight = 4;
    record->outWidth = newWidth;
    record->outHeight = newHeight;
    const std::string source = PixelsOf(width, height, 3);
    std::vector<unsigned char> target(size_t(newWidth) * newHeight * 4, 0);
    {
        ScopedBridge bridge(&listener);
        ASSERT_TRUE(
            bridge->ApplyJpx("b.jpg", 1, width, height, source.data(), newWidth, newHeight, target.data()))
            << record->firstComplaint;
    }
    // OpenSession 3, Configure 6, SetAllocator 10, Transfer 9, SetInput 8, Run 11, GetOutput 12,
    // CloseSession 4; the engine's Release 2 when the bridge goes.
    EXPECT_EQ(Calls(*record), (std::vector<int32_t>{3, 6, 10, 9, 8, 11, 12, 4, 2}));
    EXPECT_EQ(record->option, 1);
    // The input image's header (slot 3) and block (slot 4): the picture's bottom row comes first.
    EXPECT_EQ(record->inputWidth, width);
    EXPECT_EQ(record->inputHeight, height);
    const unsigned char* bottomLeft =
        reinterpret_cast<const unsigned char*>(source.data()) + (height - 1) * width * 4;
    EXPECT_EQ(std::memcmp(record->inputBottomLeft, bottomLeft, 3), 0);
    // A fresh image carries the caller's one reference (slots 1 and 2).
    EXPECT_EQ(record->createdAddRef, 2u);
    EXPECT_EQ(record->createdRelease, 1u);
    // Allocate at slot 16: refused without a format, done for the output size.
    EXPECT_EQ(uint32_t(record->nullFormatStatus), 0x80004005u);
    EXPECT_EQ(record->reallocateStatus, 0);
    // The engine's picture arrived: blue the column, green the row, red 0x40, opaque.
    for (int32_t y = 0; y < newHeight; ++y)
        for (int32_t x = 0; x < newWidth; ++x)
        {
            const unsigned char* p = target.data() + (size_t(y) * newWidth + x) * 4;
            ASSERT_EQ(p[0], x);
            ASSERT_EQ(p[1], y);
            ASSERT_EQ(p[2], 0x40);
            ASSERT_EQ(p[3], 255);
        }
}
