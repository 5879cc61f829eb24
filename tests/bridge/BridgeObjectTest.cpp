// The library as the program sees it: its exports and the listener rules of the bridge object.
#include "BridgeTestSupport.h"

#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace bridgetest;

namespace
{

// Runs nm on the dynamic symbol table and keeps the third word of each line, which is address,
// type, name. Lines with fewer words are skipped. A failing nm is reported with its output, and
// whatever could be read is still returned.
std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    int status = -1;
    std::string out = testenv::RunCommand("nm -D --defined-only '" + library + "'", &status);
    EXPECT_EQ(status, 0) << out;
    std::set<std::string> names;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string address, type, name;
        if (words >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

} // namespace

// The sets must be equal, so an extra export fails the test just as a missing one does.
TEST(BridgeExports, LibraryExportsExactlyItsTwoFunctions)
{
    REQUIRE_TOOLS("nm");
    EXPECT_EQ(DefinedDynamicSymbols(BridgePath()),
              (std::set<std::string>{"DeleteBridge", "InstantiateBridge"}));
    EXPECT_EQ(DefinedDynamicSymbols(BinDir() + "/libJpxCodec.so"),
              (std::set<std::string>{"CreateCodecEngine"}));
}

TEST(BridgeExports, DeleteAcceptsNullAndInstantiateRefusesNoPlace)
{
    ASSERT_NE(Delete(), nullptr);
    EXPECT_TRUE(Delete()(nullptr));
    EXPECT_FALSE(Instantiate()(nullptr));
}

TEST(BridgeObject, FirstListenerStaysAttachedAndOnlyItDetaches)
{
    // FakeControl clears the control block, so the output size has to be set after this call.
    fake::Control* control = FakeControl();
    ASSERT_NE(control, nullptr);
    testenv::ScopedEnv codec("BROVISTA_JPX_CODEC", FakeEnginePath().c_str());
    control->outWidth = 3;
    control->outHeight = 2;

    // Declared before the bridge, so both listeners outlive it.
    CountingListener first, second;
    // Given no listener, ScopedBridge attaches and detaches nothing, which leaves both to the
    // test.
    ScopedBridge bridge(nullptr);
    ASSERT_NE(bridge.Get(), nullptr);
    EXPECT_TRUE(bridge->AttachListener(&first));
    // Attaching a second listener answers true but changes nothing: the picture below takes its
    // memory from the first, and the second cannot detach.
    EXPECT_TRUE(bridge->AttachListener(&second));
    EXPECT_FALSE(bridge->DetachListener(&second));
    EXPECT_FALSE(bridge->DetachListener(nullptr));

    std::string pixels = PixelsOf(3, 2, 1), target(pixels.size(), '\0');
    EXPECT_TRUE(bridge->ApplyJpx("a.jpg", 0, 3, 2, pixels.data(), 3, 2, target.data()));
    EXPECT_GT(first.allocations, 0);
    EXPECT_EQ(first.live, 0);
    EXPECT_EQ(second.allocations, 0);

    // Without a listener there is no memory for the pictures: the question fails, untouched.
    EXPECT_TRUE(bridge->DetachListener(&first));
    EXPECT_FALSE(bridge->DetachListener(&first));
    std::string before = target;
    EXPECT_FALSE(bridge->ApplyJpx("a.jpg", 0, 3, 2, pixels.data(), 3, 2, target.data()));
    EXPECT_EQ(target, before);
    EXPECT_EQ(second.allocations, 0);
    // A question that fails for lack of memory must still close the session it opened.
    EXPECT_EQ(control->opens, control->closes);

    // Once free, the next attach takes.
    EXPECT_TRUE(bridge->AttachListener(&second));
    EXPECT_TRUE(bridge->ApplyJpx("a.jpg", 0, 3, 2, pixels.data(), 3, 2, target.data()));
    EXPECT_GT(second.allocations, 0);
    EXPECT_EQ(second.live, 0);
    // Detached by hand, since ScopedBridge knows no listener here.
    EXPECT_TRUE(bridge->DetachListener(&second));
}
