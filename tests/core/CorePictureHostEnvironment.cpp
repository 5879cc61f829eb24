// The pictures of these tests answer through the editing core, as in the program: the effect
// sessions of the session service and the core's effect service. The paint colour is the
// program's settings'; a test that paints sets its own (ScopedPaintColor).
#include "CorePictureHost.h"
#include "PictureHost.h"

#include <gtest/gtest.h>

namespace
{

class CorePictureHostEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { InstallCorePictureHost(); }
    void TearDown() override { g_pictureHost = PictureHost{}; }
};

const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new CorePictureHostEnvironment);

} // namespace
