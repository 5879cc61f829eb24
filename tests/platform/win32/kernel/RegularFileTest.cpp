// The one way the program opens the files it expects to be ordinary: settings, hives, skins,
// presets, bitmaps. Pipes, devices and folders are refused without blocking, larger files than
// the caller's bound too, each with a sentence that names the file.
#include "regularfile.h"
#include "BoundedChild.h"
#include "TestEnv.h"
#include "error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using win32::RegularFileCheck;

// What the error output receives while the body runs.
std::string CaptureStderr(const std::function<void()>& body)
{
    std::fflush(stderr);
    const std::string file = testenv::MakeScratchDir("stderr") + "said.txt";
    const int saved = dup(2);
    const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(target, 2);
    close(target);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return testenv::ReadFile(file);
}

TEST(RegularFile, JudgesEachKindOfFileWithoutBlocking)
{
    const std::string dir = testenv::MakeScratchDir("regular");
    ASSERT_TRUE(testenv::WriteFile(dir + "plain.ini", "[A]\nb=1\n"));
    ASSERT_TRUE(testenv::WriteFile(dir + "sixteen", std::string(16, 'x')));
    ASSERT_TRUE(testenv::WriteFile(dir + "seventeen", std::string(17, 'x')));
    ASSERT_EQ(mkfifo((dir + "pipe.ini").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "zero.ini").c_str()), 0);
    ASSERT_EQ(symlink((dir + "plain.ini").c_str(), (dir + "link.ini").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "folder.ini").c_str(), 0700), 0);
    struct Case
    {
        const char* name;
        RegularFileCheck check;
        DWORD error;
        const char* said; // a part of the sentence; null when there is none
        const char* data;
    } const cases[] = {
        {"plain.ini", RegularFileCheck::Ok, ERROR_SUCCESS, nullptr, "[A]\nb=1\n"},
        {"link.ini", RegularFileCheck::Ok, ERROR_SUCCESS, nullptr, "[A]\nb=1\n"},
        {"sixteen", RegularFileCheck::Ok, ERROR_SUCCESS, nullptr, "xxxxxxxxxxxxxxxx"},
        {"seventeen", RegularFileCheck::Refused, ERROR_FILE_TOO_LARGE, "is larger than 16 bytes", nullptr},
        {"pipe.ini", RegularFileCheck::Refused, ERROR_BAD_FILE_TYPE, "is a named pipe, not a regular file",
         nullptr},
        {"zero.ini", RegularFileCheck::Refused, ERROR_BAD_FILE_TYPE,
         "is a character device, not a regular file", nullptr},
        {"folder.ini", RegularFileCheck::Refused, ERROR_BAD_FILE_TYPE, "is a folder, not a regular file",
         nullptr},
        {"missing.ini", RegularFileCheck::Missing, ERROR_FILE_NOT_FOUND, nullptr, nullptr},
        {"missing/below.ini", RegularFileCheck::Missing, ERROR_FILE_NOT_FOUND, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        std::string why;
        EXPECT_EQ(win32::CheckRegularFile(path, 16, &why), c.check);
        if (c.said)
        {
            EXPECT_NE(why.find("\"" + path + "\" " + c.said), std::string::npos) << why;
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
        }
        // Reading happens in a child: a reader that blocked on the pipe or read the device without
        // end would fail the test instead of hanging it.
        const int read = testenv::RunBounded(
            [&]
            {
                std::string data, readWhy;
                const bool ok = win32::ReadRegularFile(path, 16, data, &readWhy);
                if (ok != (c.check == RegularFileCheck::Ok) || GetLastError() != static_cast<DWORD>(c.error))
                    return 1;
                if (c.data && data != c.data)
                    return 2;
                if (c.said && readWhy != why)
                    return 3;
                std::FILE* stream = win32::OpenRegularFileStream(path, 16, &readWhy);
                if ((stream != nullptr) != (c.check == RegularFileCheck::Ok))
                    return 4;
                if (stream)
                    std::fclose(stream);
                return 0;
            });
        EXPECT_EQ(read, 0);
    }
}

TEST(RegularFile, ARefusalNobodyElseSaysIsWrittenOnceToTheErrorOutput)
{
    const std::string dir = testenv::MakeScratchDir("said");
    const std::string pipe = dir + "Version.cfg";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string said = CaptureStderr(
        [&]
        {
            std::string data;
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(win32::ReadRegularFile(pipe, 1024, data));
        });
    EXPECT_EQ(said, "\"" + pipe + "\" is a named pipe, not a regular file; it is not read.\n");
    // A caller that takes the sentence says it itself.
    std::string why;
    EXPECT_EQ(CaptureStderr([&] { win32::CheckRegularFile(dir + "other", 0, &why); }), "");
}

TEST(RegularFile, SizesAreSaidInTheirLargestWholeUnit)
{
    EXPECT_EQ(win32::DescribeFileSize(32u << 20), "32 MiB");
    EXPECT_EQ(win32::DescribeFileSize(64u << 10), "64 KiB");
    EXPECT_EQ(win32::DescribeFileSize(1000), "1000 bytes");
    EXPECT_EQ(win32::DescribeFileSize(1), "1 byte");
}

} // namespace
