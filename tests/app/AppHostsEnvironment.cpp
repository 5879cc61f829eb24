// The pictures and the core of these tests answer through the program, as at start-up: the
// core's answers to the picture, the main window, the console, the progress window, the message
// boxes and the tool service.
#include "InstallHosts.h"

#include <gtest/gtest.h>

namespace
{

class AppHostsEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { InstallHosts(); }
    void TearDown() override { RemoveHosts(); }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new AppHostsEnvironment);

} // namespace
