// Outside programs that tests compare against (ImageMagick, netpbm, the libjpeg tools, vips,
// exiftool, ...). On a developer's machine a missing one skips the test; under CI (CI=true) it
// fails the test, so a green CI run always means every oracle ran.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace testenv
{

// True when the program is found on PATH.
bool HaveTool(const std::string& name);

// The first of the names that is not on PATH; empty when all are there.
std::string MissingTool(std::initializer_list<const char*> names);

// True when missing oracles must fail the run (CI=true).
bool OraclesRequired();

} // namespace testenv

// Use in a test body or SetUp: skips the test (fails it under CI) unless every program is on PATH.
#define REQUIRE_TOOLS(...)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        const std::string missing_tool_ = ::testenv::MissingTool({__VA_ARGS__});                             \
        if (!missing_tool_.empty())                                                                          \
        {                                                                                                    \
            if (::testenv::OraclesRequired())                                                                \
                GTEST_FAIL() << missing_tool_ << " is not installed; CI runs every oracle (make deps)";      \
            else                                                                                             \
                GTEST_SKIP() << missing_tool_ << " is not installed";                                        \
        }                                                                                                    \
    } while (0)

// Use in a test body or SetUp when an outside program is there but cannot do its part here (a locale it
// cannot build, a server that does not come up): skips the test, fails it under CI.
#define ORACLE_UNAVAILABLE(why)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (::testenv::OraclesRequired())                                                                    \
            GTEST_FAIL() << why << "; CI runs every oracle";                                                 \
        else                                                                                                 \
            GTEST_SKIP() << why;                                                                             \
    } while (0)
