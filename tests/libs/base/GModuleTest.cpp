/*
 * Checks that InitModule keeps the instance handle for GetModuleInstance, and that GetModulePath
 * gives the running program's full path or, with false, only its file name.
 */
#include "GModule.h"

#include "windows.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unistd.h>

TEST(GModule, StoresTheInstanceAndReportsItsPath)
{
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const std::string path(self, static_cast<size_t>(n));

    HINSTANCE program = GetModuleHandleA(nullptr);
    InitModule(program);
    EXPECT_EQ(GetModuleInstance(), program);
    EXPECT_EQ(GetModulePath(true), path.c_str());
    EXPECT_EQ(GetModulePath(false), path.substr(path.rfind('/') + 1).c_str());
    ExitModule();
}
