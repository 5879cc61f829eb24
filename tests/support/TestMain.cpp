/*
 * Runs all tests between making and removing the sandbox, and returns their result.
 */
#include <cstdlib>
#include <gtest/gtest.h>

namespace testenv
{
void InitSandbox();
void RemoveSandbox();
} // namespace testenv

int main(int argc, char** argv)
{
    testenv::InitSandbox();
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    testenv::RemoveSandbox();
    return rc;
}
