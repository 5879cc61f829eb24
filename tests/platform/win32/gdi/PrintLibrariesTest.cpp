// The printing and PDF libraries are loaded when printing first needs them: a program of the
// platform does not start with them (nor with the libraries they bring), and when one cannot be
// loaded printing says so and fails cleanly, while the file printer stays listed.
#include "pdfwriter.h"
#include "printers.h"
#include "printlibs.h"

#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

TEST(PrintLibraries, AProgramStartsWithoutThePrintLibraries)
{
    // What the dynamic loader maps at the start of this program, which links the platform's
    // drawing library as every program does.
    int status = -1;
    const std::string libraries =
        testenv::RunCommand("ldd /proc/" + std::to_string(getpid()) + "/exe", &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(libraries.find("libc.so"), std::string::npos);
    for (const char* name : {"libcups.so", "libcairo.so", "libgnutls.so", "libkrb5.so", "libdbus-1.so"})
        EXPECT_EQ(libraries.find(name), std::string::npos) << name << " is loaded at start";
}

TEST(PrintLibraries, AMissingCairoFailsThePdfFileWithAClearReasonAndLeavesNoFile)
{
    const std::string dir = testenv::MakeScratchDir("nocairo");
    const std::string path = dir + "out.pdf";
    {
        testenv::ScopedEnv missing("BROVISTA_CAIRO_LIBRARY", "/nonexistent/libcairo.so.2");
        win32::PdfWriter writer;
        errno = 0;
        EXPECT_FALSE(writer.Open(path, "Letter"));
        EXPECT_EQ(errno, ELIBACC);
        const std::string reason = win32::PrintLibraryError();
        EXPECT_NE(reason.find("/nonexistent/libcairo.so.2"), std::string::npos) << reason;
        EXPECT_NE(reason.find("libcairo2"), std::string::npos) << reason;
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0);
    }
    // With the library there, the same writer makes the file.
    win32::PdfWriter writer;
    ASSERT_TRUE(writer.Open(path, "Letter"));
    raster::OwnedSurface page(40, 60, 0xFFFFFFFFu);
    EXPECT_TRUE(writer.AddPage(page, 200, 300));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(testenv::ReadFile(path).substr(0, 5), "%PDF-");
}

TEST(PrintLibraries, AMissingCupsLeavesTheFilePrinterAndRefusesJobs)
{
    testenv::ScopedEnv missing("BROVISTA_CUPS_LIBRARY", "/nonexistent/libcups.so.2");
    const std::vector<win32::PrinterInfo> list = win32::ListPrinters();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].isFile && list[0].isDefault);
    EXPECT_EQ(win32::SubmitToCups("Office", "/nonexistent/job.pdf", "Letter", 1), 0);
    const std::string reason = win32::PrintLibraryError();
    EXPECT_NE(reason.find("/nonexistent/libcups.so.2"), std::string::npos) << reason;
    EXPECT_NE(reason.find("libcups2"), std::string::npos) << reason;
}

} // namespace
