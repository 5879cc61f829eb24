// Message boxes before the window system: the replaceable handler and its default.
#include "windows.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageBox, DefaultHandlerWritesToStderrAndAnswersTheDefaultButton)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Disk full", "Brovista", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Save?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, "Ask", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Brovista: Disk full\nError: Save?\nAsk: \n");
}

TEST(MessageBox, HandlerSeesTheResolvedCaptionAndIsRestored)
{
    std::string seen;
    auto previous = win32::SetMessageBoxHandler(
        [&seen](HWND, const char* text, const char* caption, UINT type)
        {
            seen = std::string(caption) + "|" + text + "|" + std::to_string(type);
            return IDRETRY;
        });
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
    EXPECT_EQ(seen, "Error||" + std::to_string(MB_RETRYCANCEL | MB_ICONWARNING));
    auto mine = win32::SetMessageBoxHandler(previous);
    EXPECT_TRUE(static_cast<bool>(mine));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "c: t\n");
}
