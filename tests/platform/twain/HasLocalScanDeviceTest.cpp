// Scanning availability through SANE, with its "test" backend in a configuration folder of the
// test's own, so that no real scanner of the machine takes part.
#include "HasLocalScanDevice.h"

#include "OracleTools.h"
#include "SaneTestSupport.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace
{

class HasLocalScanDeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            if (testenv::OraclesRequired())
                GTEST_FAIL() << "libsane1 is not installed; CI needs it (make deps)";
            GTEST_SKIP() << "libsane1 is not installed";
        }
        dlclose(library);
    }

    // SANE reads only this folder: its dll.conf lists the backends to load. SANE takes the
    // folder once per process, so every test of the program writes into the same one.
    void UseBackends(const std::string& dllConf)
    {
        const std::string& folder = sanetest::ConfigDir();
        ASSERT_TRUE(testenv::WriteFile(folder + "dll.conf", dllConf));
        if (!m_configDir)
            m_configDir.emplace("SANE_CONFIG_DIR", folder.c_str());
    }

    std::optional<testenv::ScopedEnv> m_configDir;
};

} // namespace

TEST_F(HasLocalScanDeviceTest, TheTestBackendsDeviceCounts)
{
    UseBackends("test\n");
    EXPECT_TRUE(twain::HasLocalScanDevice());
}

TEST_F(HasLocalScanDeviceTest, NoBackendNoDevice)
{
    UseBackends("# no backend\n");
    EXPECT_FALSE(twain::QueryLocalScanDevice());
    // A backend that is not installed lists nothing either.
    UseBackends("no_such_backend\n");
    EXPECT_FALSE(twain::QueryLocalScanDevice());
    // And asking again after a found device starts SANE afresh.
    UseBackends("test\n");
    EXPECT_TRUE(twain::QueryLocalScanDevice());
}

TEST_F(HasLocalScanDeviceTest, TheProcessKeepsItsFirstAnswer)
{
    UseBackends("test\n");
    ASSERT_TRUE(twain::HasLocalScanDevice());
    UseBackends("# no backend\n");
    EXPECT_TRUE(twain::HasLocalScanDevice());
    EXPECT_FALSE(twain::QueryLocalScanDevice());
}

TEST_F(HasLocalScanDeviceTest, ThreadsAskOneAtATime)
{
    UseBackends("test\n");
    std::vector<std::future<bool>> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(std::async(std::launch::async, [] { return twain::QueryLocalScanDevice(); }));
    for (std::future<bool>& answer : answers)
        EXPECT_TRUE(answer.get());
}
