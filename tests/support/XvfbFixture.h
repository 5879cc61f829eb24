// A test on the test program's shared private Xvfb: skipped when Xvfb is missing or does not come up
// (failed where CI runs every oracle).
#pragma once
#include "OracleTools.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <string>

namespace testenv
{

class XvfbFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        REQUIRE_TOOLS("Xvfb");
        m_server = SharedXvfb();
        if (!m_server)
            ORACLE_UNAVAILABLE("Xvfb did not come up");
    }

    // The server's display name, ":N".
    const std::string& DisplayName() const { return m_server->Name(); }

  private:
    XvfbServer* m_server = nullptr;
};

} // namespace testenv
