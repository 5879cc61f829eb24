// The print run through a print server: a private cupsd the test starts with its own
// configuration, one queue whose backend writes each job to a file and one that refuses jobs. The
// layout's page reaches the file as the PDF the file printer would have written; a refused job is
// told to the user instead of passing for printed.
#include "Layer.h"
#include "LayoutPrinter.h"
#include "LayoutTestSupport.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

const char* const kCupsd = "/usr/sbin/cupsd";
const char* const kLpadmin = "/usr/sbin/lpadmin";
const char* const kReject = "/usr/sbin/cupsreject";

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// libcups keeps the server it first talked to; the tests point it at theirs and back.
void SetCupsServer(const char* server)
{
    if (void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL))
    {
        if (auto set = reinterpret_cast<void (*)(const char*)>(dlsym(cups, "cupsSetServer")))
            set(server);
        dlclose(cups);
    }
}

// A print server of the test's own: configuration, spool, logs and backends in a scratch folder,
// listening on a socket there; stopped (by its process id) when the object goes.
class PrivateCupsd
{
  public:
    PrivateCupsd() : m_dir(testenv::MakeScratchDir("cups"))
    {
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin", "bin/backend"})
            ::mkdir((m_dir + sub).c_str(), 0755);
        for (const char* sub : {"daemon", "filter", "notifier"})
            ::symlink((std::string("/usr/lib/cups/") + sub).c_str(), (m_dir + "bin/" + sub).c_str());
        testenv::WriteFile(
            m_dir + "bin/backend/tofile",
            "#!/bin/sh\n"
            "# Writes the job's file to the path of its device address.\n"
            "if [ $# -eq 0 ]; then echo 'direct tofile \"Unknown\" \"A file\"'; exit 0; fi\n"
            "out=\"${DEVICE_URI#tofile:}\"\n"
            "if [ $# -ge 6 ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi && "
            "mv \"$out.part\" \"$out\"\n");
        // Private to its owner, the backend runs as the server's user even when the server runs
        // as root (which would otherwise hand it to an unprivileged user that cannot reach here).
        ::chmod((m_dir + "bin/backend/tofile").c_str(), 0700);
        testenv::WriteFile(m_dir + "cupsd.conf",
                           "Listen " + Socket() +
                               "\nLogLevel info\nBrowsing No\nWebInterface No\n"
                               "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                               "  Allow all\n</Location>\n");
        testenv::WriteFile(m_dir + "cups-files.conf",
                           "ServerRoot " + m_dir + "\nRequestRoot " + m_dir + "spool\nTempDir " + m_dir +
                               "tmp\nCacheDir " + m_dir + "cache\nStateDir " + m_dir + "state\nErrorLog " +
                               m_dir + "log/error_log\nAccessLog " + m_dir + "log/access_log\nPageLog " +
                               m_dir + "log/page_log\nPrintcap " + m_dir + "printcap\nServerBin " + m_dir +
                               "bin\nDataDir /usr/share/cups\n");
        m_pid = fork();
        if (m_pid == 0)
        {
            const std::string conf = m_dir + "cupsd.conf";
            const std::string files = m_dir + "cups-files.conf";
            execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PrivateCupsd()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    std::string Socket() const { return m_dir + "cups.sock"; }
    std::string Out(const std::string& name) const { return m_dir + "out/" + name; }
    std::string Log() const { return testenv::ReadFile(m_dir + "log/error_log"); }
    bool Running() const
    {
        int status = 0;
        testenv::RunCommand("lpstat -h '" + Socket() + "' -r 2>/dev/null", &status);
        return Exists(Socket()) && status == 0;
    }
    // A raw queue (the PDF goes through as it is) writing to the file of that name.
    bool AddQueue(const std::string& name, const std::string& file, bool accepting)
    {
        int status = 0;
        const std::string out =
            testenv::RunCommand(std::string(kLpadmin) + " -h '" + Socket() + "' -p " + name +
                                    " -E -v 'tofile:" + Out(file) + "' -m raw 2>&1",
                                &status);
        if (status != 0)
        {
            ADD_FAILURE() << out;
            return false;
        }
        if (!accepting)
            testenv::RunCommand(std::string(kReject) + " -h '" + Socket() + "' " + name, &status);
        return status == 0;
    }

  private:
    std::string m_dir;
    pid_t m_pid = -1;
};

class LayoutCupsTest : public layouttest::PrinterFixture
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        REQUIRE_TOOLS("pdfinfo", "pdftoppm", "lpstat");
        if (!Exists(kCupsd) || !Exists(kLpadmin))
        {
            if (testenv::OraclesRequired())
                GTEST_FAIL() << "cupsd is not installed; CI runs every oracle (make deps)";
            GTEST_SKIP() << "cupsd is not installed";
        }
    }
    void TearDown() override { SetCupsServer(nullptr); }

    // A layout on the queue's page at 150 dpi with one picture and a header.
    PrintLayout& QueueLayout(const std::string& queue)
    {
        const DEVMODEA dm = layouttest::PageMode(150);
        m_printer = CreateDCA("winspool", queue.c_str(), nullptr, &dm);
        EXPECT_NE(m_printer, nullptr) << queue;
        m_layout = std::make_unique<PrintLayout>();
        m_layout->SetPrinterDC(m_printer);
        m_layout->ReadPageSize();
        m_picture = std::make_unique<BV::Picture>(GPoint(60, 40));
        PixMapARGB32* pixels = m_picture->GetLayer(0)->GetPixels(false);
        for (int y = 0; y < 40; ++y)
            std::fill_n(pixels->GetPixelPtr(0, y), 60, 0xFF30A050u);
        PrintImgDef* item = m_layout->AddSinglePicture(m_picture.get());
        item->rect = RECT{150, 300, 449, 499};
        m_layout->headerText = "Through the print server";
        return *m_layout;
    }

    std::unique_ptr<BV::Picture> m_picture;
};

TEST_F(LayoutCupsTest, TheJobReachesTheQueuesFile)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Running()) << cupsd.Log();
    ASSERT_TRUE(cupsd.AddQueue("LayoutQueue", "arrived.pdf", true));
    testenv::ScopedEnv server("CUPS_SERVER", cupsd.Socket().c_str());
    SetCupsServer(cupsd.Socket().c_str());
    ASSERT_TRUE(win32::FindPrinter("LayoutQueue").has_value());

    PrintLayout& layout = QueueLayout("LayoutQueue");
    std::vector<std::string> warnings;
    LayoutPrinter::Hooks hooks;
    hooks.warn = [&](const GString& text) { warnings.emplace_back(text.GetData()); };
    LayoutPrinter printer(layout, hooks);
    EXPECT_EQ(printer.Print(), LayoutPrinter::Printed);
    EXPECT_TRUE(warnings.empty());
    const std::string arrived = cupsd.Out("arrived.pdf");
    for (int i = 0; i < 200 && !Exists(arrived); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(Exists(arrived)) << cupsd.Log();

    int status = 0;
    const std::string info = testenv::RunCommand("pdfinfo '" + arrived + "'", &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    // The picture's green where the layout put it.
    const std::string page = cupsd.Out("page");
    testenv::RunCommand(
        "pdftoppm -r 150 -x 200 -y 350 -W 1 -H 1 -singlefile '" + arrived + "' '" + page + "'", &status);
    ASSERT_EQ(status, 0);
    const std::string ppm = testenv::ReadFile(page + ".ppm");
    ASSERT_GE(ppm.size(), 3u);
    EXPECT_EQ(uint8_t(ppm[ppm.size() - 3]), 0x30);
    EXPECT_EQ(uint8_t(ppm[ppm.size() - 2]), 0xA0);
    EXPECT_EQ(uint8_t(ppm[ppm.size() - 1]), 0x50);
    // Nothing is left in the documents folder: the page went to the server only.
    EXPECT_TRUE(testenv::RunCommand("ls '" + m_docs + "'").empty());
}

TEST_F(LayoutCupsTest, AJobTheServerRefusesIsTold)
{
    PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.Running()) << cupsd.Log();
    ASSERT_TRUE(cupsd.AddQueue("Refusing", "refused.pdf", false));
    testenv::ScopedEnv server("CUPS_SERVER", cupsd.Socket().c_str());
    SetCupsServer(cupsd.Socket().c_str());

    PrintLayout& layout = QueueLayout("Refusing");
    std::vector<std::string> warnings;
    LayoutPrinter::Hooks hooks;
    hooks.warn = [&](const GString& text) { warnings.emplace_back(text.GetData()); };
    LayoutPrinter printer(layout, hooks);
    EXPECT_EQ(printer.Print(), LayoutPrinter::EndDocFailed);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "failed EndDoc");
    EXPECT_FALSE(Exists(cupsd.Out("refused.pdf")));
}

} // namespace
