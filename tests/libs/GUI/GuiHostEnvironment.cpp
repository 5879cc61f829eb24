// The toolkit's tests run with the answers the program gives it at start-up: the generated skin
// set as the skins folder and the product title. No user settings file: a test that keeps
// answers gives the toolkit one of its own.
#include "ScopedGuiHost.h"
#include "SkinsFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class GuiHostEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        m_host = std::make_unique<guitest::ScopedGuiHost>();
        m_host->SkinsFolder(testenv::SkinsFolder()).ProductTitle("Brovista");
    }
    void TearDown() override { m_host.reset(); }

  private:
    std::unique_ptr<guitest::ScopedGuiHost> m_host;
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new GuiHostEnvironment);

} // namespace
