// The program's windows of these tests are drawn by the toolkit with the answers the start-up gives
// it: the program's skins folder, its product title and its user settings file.
#include "InstallHosts.h"

#include <gtest/gtest.h>

namespace
{

class GuiHostEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { InstallGuiHost(); }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new GuiHostEnvironment);

} // namespace
