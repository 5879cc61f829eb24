// The news centre with a host library: what it hands the host when it starts, the item states in
// both directions, the one update of a run and when it is due, the status messages, the news
// items' links and help, the paths it answers and the order of taking the host down.
#include "GcNFC.h"

#include "GIniFile.h"
#include "GModule.h"
#include "GcNFCListener.h"
#include "GuiTestSupport.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ScopedEnv.h"
#include "ServiceLinks.h"
#include "TestEnv.h"
#include "TestNFCHostRecord.h"
#include "msgbox.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Runs GcNFC against a test host library that keeps a record of the calls and values it is given.
// A test sets the results the host is to return in that record, makes a client, starts it with
// Init and then reads the record back. The fixture keeps its own handle on the library, so the
// record can still be read once the client is gone. The clock and the message boxes are replaced,
// so due times and warnings are checked without waiting or a user. The links test alone starts a
// process, a script whose log it polls.
class HelpCounter : public GcNFCListener
{
  public:
    void OnShowHelp() override { ++calls; }
    int calls = 0;
};

// Init needs the library beside the program and the environment set, so SetUp does both before a
// test can make a client. The client itself is left to the tests, which first choose what the host
// answers.
class NewsClientTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        if (!GetModuleInstance())
            InitModule(GetModuleHandleA(nullptr));
        m_program = testenv::MakeScratchDir("nfcclient");
        // Without this copy no host is loaded and Init returns false.
        std::filesystem::copy_file(TEST_NFC_HOST, m_program + "libNVNFCHost.so");
        m_programEnv.emplace("BROVISTA_PROGRAM_DIR", m_program.c_str());
        m_dataEnv.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("nfcclientdata").c_str());
        // Held here too, so that the record outlives the client's unloading.
        m_library = LoadLibraryA((m_program + "libNVNFCHost.so").c_str());
        // A failed assertion here skips the test body but still runs TearDown, which therefore has
        // to cope with a null library.
        ASSERT_NE(m_library, nullptr);
        auto recordOf =
            reinterpret_cast<TestNFCHostRecordOfFn>(GetProcAddress(m_library, "TestNFCHostRecordOf"));
        ASSERT_NE(recordOf, nullptr);
        // The client loads the same file, which is mapped once per process, so its host writes
        // into this very record.
        m_record = recordOf();
        m_window = std::make_unique<TForm>(nullptr, 0);
        m_window->SetBounds(0, 0, 300, 100);
    }
    void TearDown() override
    {
        // The client goes first: taking its host down still needs the library, and its parent is
        // the window.
        m_client.reset();
        m_window.reset();
        // A handler may capture locals of its test and must not outlive them.
        win32::SetMessageBoxHandler(nullptr);
        if (m_library)
            FreeLibrary(m_library);
        m_dataEnv.reset();
        m_programEnv.reset();
        GuiFixture::TearDown();
    }

    // Returns a client that is not started yet. The new client is built before the assignment
    // deletes an old one, so loops reset m_client themselves to keep two clients from sharing the
    // record.
    GcNFC& MakeClient(const char* feed = "https://news.example/feed", const char* date = "2026-12-01")
    {
        m_client = std::make_unique<GcNFC>(nullptr, feed, date, &m_help);
        m_client->SetParentWindow(m_window.get());
        // Reads m_now at each call, so a test can still move the time after the client is made.
        m_client->SetClock([this] { return m_now; });
        return *m_client;
    }
    void WriteInstallCfg(const std::string& text)
    {
        ASSERT_TRUE(testenv::WriteFile(m_program + "Install.cfg", text));
    }
    // Plain pairs can be compared with == and are printed when a check fails.
    static std::vector<std::pair<unsigned, unsigned>> Pairs(const std::vector<NFCItemState>& states)
    {
        std::vector<std::pair<unsigned, unsigned>> pairs;
        for (const NFCItemState& s : states)
            pairs.emplace_back(s.itemId, s.state);
        return pairs;
    }

    std::string m_program;
    std::optional<testenv::ScopedEnv> m_programEnv;
    std::optional<testenv::ScopedEnv> m_dataEnv;
    HMODULE m_library = nullptr;
    TestNFCHostRecord* m_record = nullptr;
    std::unique_ptr<TForm> m_window;
    std::unique_ptr<GcNFC> m_client;
    // Declared after m_client and so destroyed before it; TearDown resets the client early, which
    // keeps its listener pointer valid.
    HelpCounter m_help;
    // In seconds: the update test counts a week as 604800.
    int64_t m_now = 1800000000;
};

TEST_F(NewsClientTest, InitHandsTheHostItsNineValuesAndArmsTheTimer)
{
    GcNFC& client = MakeClient("https://news.example/feed", "");
    EXPECT_EQ(client.GetSize(), GPoint(86, 17));
    ASSERT_TRUE(client.Init("5,1;7,0"));
    ASSERT_TRUE(m_record->initialized);
    EXPECT_EQ(m_record->words[0], reinterpret_cast<uintptr_t>(client.GetPeer()->GetHandle()));
    EXPECT_NE(m_record->words[0], 0u);
    EXPECT_EQ(m_record->texts[0], "https://news.example/feed");
    EXPECT_EQ(m_record->texts[1], "Bitmaps\\nvgui.4.0\\");
    EXPECT_EQ(m_record->texts[2], "NFCHostDlg_DLL.ini");
    EXPECT_EQ(m_record->texts[3], "NewsFeedControlDlg.ini");
    // An empty setting goes as an empty text, not as null.
    EXPECT_EQ(m_record->texts[4], "");
    // Word 0 is the window, words 1 to 5 are the five texts and 6 to 8 the rest, nine in all. This
    // is the word of the fifth text, so a null pointer would show here.
    EXPECT_NE(m_record->words[5], 0u);
    EXPECT_EQ(m_record->words[6], 0u);
    EXPECT_EQ(m_record->words[7], 0x3044u);
    EXPECT_EQ(m_record->words[8], 0u);
    // The cast gives the listener part of the client, whose address may differ from that of the
    // client itself.
    EXPECT_EQ(m_record->listener, static_cast<INFCHostListener*>(&client));
    // The listener is in place before the host is initialized, so nothing the host reports from
    // then on is missed.
    EXPECT_EQ(m_record->calls, (std::vector<std::string>{"AddListener", "Initialize"}));
    EXPECT_EQ(Pairs(m_record->statesSet), (std::vector<std::pair<unsigned, unsigned>>{{5, 1}, {7, 0}}));
    EXPECT_TRUE(client.GetUpdateTimer().IsRunning());
    EXPECT_EQ(client.GetUpdateTimer().GetInterval(), 300000);
}

TEST_F(NewsClientTest, AFailingStepLeavesTheTimerUnarmed)
{
    struct Case
    {
        int instantiate;
        bool addListener;
        int initialize;
        bool hostKept;
    };
    // Zero is success for both numbers. A host that could not be made is not kept; one that fails
    // later, at the listener or at Initialize, stays loaded until the client is deleted.
    for (const Case c : {Case{2, true, 0, false}, Case{0, false, 0, true}, Case{0, true, 5, true}})
    {
        m_record->instantiateResult = c.instantiate;
        m_record->addListenerResult = c.addListener;
        m_record->initializeResult = c.initialize;
        GcNFC& client = MakeClient();
        EXPECT_FALSE(client.Init(""));
        EXPECT_EQ(client.IsHostLoaded(), c.hostKept);
        EXPECT_FALSE(client.GetUpdateTimer().IsRunning());
        m_client.reset();
    }
}

TEST_F(NewsClientTest, ItemStatesTextsBothWays)
{
    GcNFC& client = MakeClient();
    ASSERT_TRUE(client.Init(""));
    // Nothing to hand over for an empty text.
    EXPECT_EQ(m_record->setStatesCalls, 0);
    struct Case
    {
        const char* text;
        bool result;
        bool handedOver;
    };
    // A text is taken whole or not at all: "5,1;" ends in an empty pair, so even its good first
    // pair is not handed over. 4294967295 is the largest 32-bit id.
    for (const Case c : {Case{"", true, false}, Case{"5,1;7,0", true, true}, Case{"5,1;", false, false},
                         Case{"5,1;x", false, false}, Case{"4294967295,3", true, true}})
    {
        // The host's counter runs on through the cases, so each case looks at the difference.
        const int before = m_record->setStatesCalls;
        EXPECT_EQ(client.SetItemStatesText(c.text), c.result) << c.text;
        EXPECT_EQ(m_record->setStatesCalls - before, c.handedOver ? 1 : 0) << c.text;
    }
    // Only the last case's pair is left: a new text replaces the earlier states and does not add
    // to them.
    EXPECT_EQ(Pairs(m_record->statesSet), (std::vector<std::pair<unsigned, unsigned>>{{4294967295u, 3}}));

    EXPECT_EQ(std::string(client.GetItemStatesText().GetData()), "");
    m_record->statesToReport = {{5, 1}, {7, 0}};
    const GString text = client.GetItemStatesText();
    EXPECT_EQ(std::string(text.GetData()), "5,1;7,0");
    // What is read back hands the same pairs over.
    EXPECT_TRUE(client.SetItemStatesText(text));
    EXPECT_EQ(Pairs(m_record->statesSet), (std::vector<std::pair<unsigned, unsigned>>{{5, 1}, {7, 0}}));
}

TEST_F(NewsClientTest, TheUpdateIsDueAfterMoreThanAWeek)
{
    struct Case
    {
        const char* install; // null: no "Install.cfg"
        int64_t now;
        bool due;
    };
    // The limit itself is not yet due: 604800 seconds after the last update gives false, 604801
    // gives true. A missing key counts as time 0, so 604801 is due there too. With no file at all
    // nothing is due, however late it is.
    const Case cases[] = {
        {"[NFC]\nLastOnlineUpdate=1000000\n", 1000000 + 604800, false},
        {"[NFC]\nLastOnlineUpdate=1000000\n", 1000000 + 604801, true},
        {"[Web]\n", 604801, true},
        {nullptr, 1800000000, false},
    };
    for (const Case& c : cases)
    {
        // Clears the file of the case before, so that the null case really has none.
        std::filesystem::remove(m_program + "Install.cfg");
        if (c.install)
            WriteInstallCfg(c.install);
        m_now = c.now;
        m_record->updateRequests.clear();
        GcNFC& client = MakeClient();
        ASSERT_TRUE(client.Init(""));
        client.GetUpdateTimer().Fire();
        // The host is asked in both cases; the flag passed along says whether the update is due.
        EXPECT_EQ(m_record->updateRequests, std::vector<bool>{c.due}) << (c.install ? c.install : "none");
        // Once per run.
        EXPECT_FALSE(client.GetUpdateTimer().IsRunning());
        m_client.reset();
    }
}

TEST_F(NewsClientTest, StatusFlagsShowTheirMessageAndStoreTheTime)
{
    WriteInstallCfg("[NFC]\nLastOnlineUpdate=5\n");
    GcNFC& client = MakeClient();
    ASSERT_TRUE(client.Init(""));
    struct Case
    {
        uint8_t flags;
        int text; // 0: no box
        bool stored;
    };
    // Bit 4 brings the box, and bit 2 beside it changes the text from 50396 to 50395. Each case
    // with bit 1 stores the time, with or without a box: 3 stores silently, 4 alone warns and
    // stores nothing.
    for (const Case c : {Case{4, 50396, false}, Case{4 | 1 | 2, 50395, true}, Case{1 | 2, 0, true},
                         Case{4 | 1, 50396, true}})
    {
        // Back to 5 for each case, or the time stored by one case could pass for that of the next.
        ASSERT_TRUE(testenv::WriteFile(m_program + "Install.cfg", "[NFC]\nLastOnlineUpdate=5\n"));
        std::vector<std::string> shown;
        UINT type = 0;
        win32::SetMessageBoxHandler(
            [&](HWND, const char* text, const char*, UINT t)
            {
                shown.push_back(text);
                type = t;
                return IDOK;
            });
        // A different time for each case, such as 1700000007 for flags 7.
        m_now = 1700000000 + c.flags;
        uint8_t flags = c.flags;
        client.OnStatusChanged(&flags);
        win32::SetMessageBoxHandler(nullptr);
        if (c.text)
        {
            ASSERT_EQ(shown.size(), 1u) << int(c.flags);
            EXPECT_EQ(shown[0], LoadRStrGString(c.text).GetData());
            // The type also carries the buttons, so only the icon bits are compared.
            EXPECT_EQ(type & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        }
        else
            EXPECT_TRUE(shown.empty()) << int(c.flags);
        GIniFile install(GFileName((m_program + "Install.cfg").c_str()));
        EXPECT_EQ(install.ReadInt("NFC", "LastOnlineUpdate", 0), c.stored ? m_now : 5) << int(c.flags);
    }
}

TEST_F(NewsClientTest, MessagesOpenOnlyWebAddressesAskForHelpAndUpdates)
{
    const std::string dir = testenv::MakeScratchDir("nfcopener");
    const std::string log = dir + "opened.txt";
    const std::string script = dir + "opener.sh";
    ASSERT_TRUE(testenv::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + log + "'\n"));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    testenv::ScopedEnv opener("BROVISTA_OPENER", script.c_str());
    GcNFC& client = MakeClient();
    ASSERT_TRUE(client.Init(""));

    // Builds a message by hand: the kind at byte 4, the zero-ended text from byte 16, all else
    // zero.
    const auto send = [&client](uint32_t kind, const std::string& text)
    {
        std::vector<char> record(16 + text.size() + 1, 0);
        std::memcpy(record.data() + 4, &kind, 4);
        std::memcpy(record.data() + 16, text.c_str(), text.size() + 1);
        client.OnMessage(reinterpret_cast<NFCHostMessage*>(record.data()));
    };
    // A feed's program paths, local files and other schemes are not opened; the web address is.
    for (const char* refused :
         {"/usr/bin/xterm", "file:///etc/passwd", "javascript:alert(1)", "http://", "xdg-open"})
        send(1, refused);
    // A web address opens only from a message of kind 1.
    send(2, "https://not.a.link/");
    // Sent last, so its line in the log also marks the end of the refused ones.
    send(1, "https://news.example/item?id=7");
    std::string text;
    // The script runs as its own process; wait up to 500 times 10 ms, five seconds, for its line.
    for (int i = 0; i < 500 && text.find('\n') == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = testenv::ReadFile(log);
    }
    // Time for an unwanted second line to turn up before the log is compared whole.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testenv::ReadFile(log), "https://news.example/item?id=7\n");

    client.OnMessage(nullptr);
    send(3, "");
    EXPECT_EQ(m_help.calls, 1);
    // Asked for from the news centre while the timer still runs: at once, as due.
    send(4, "");
    EXPECT_EQ(m_record->updateRequests, std::vector<bool>{true});
    // Asking by hand does not use up the run's own timed update.
    EXPECT_TRUE(client.GetUpdateTimer().IsRunning());
    send(5, "");
    EXPECT_EQ(m_record->updateRequests.size(), 1u);
}

TEST(ServiceLinks, WebAddresses)
{
    struct Case
    {
        const char* text;
        bool web;
    };
    for (const Case c :
         {Case{"http://a.example", true}, Case{"HTTPS://a.example/x", true}, Case{"https://", false},
          Case{"https:///etc/passwd", false}, Case{"ftp://a.example", false}, Case{"/home/u/doc.pdf", false},
          Case{" http://a.example", false}, Case{"", false}})
        EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
}

TEST_F(NewsClientTest, PathsAreTheUserDataFolderCutOnAWholeCharacter)
{
    GcNFC& client = MakeClient();
    NFCHostPaths paths;
    // Filled with x, so a field the client leaves alone cannot pass for an empty one.
    std::memset(&paths, 'x', sizeof paths);
    // Four bytes of size and four fields of 260: 4 + 4 * 260 = 1044.
    paths.size = 1044;
    client.OnQueryPaths(&paths);
    client.OnQueryPaths(nullptr);
    EXPECT_EQ(paths.size, 1044u);
    EXPECT_STREQ(paths.paths[0], "");
    EXPECT_STREQ(paths.paths[1], "");
    EXPECT_STREQ(paths.paths[2], GetUserDataFolder().GetData());
    EXPECT_STREQ(paths.paths[3], GetUserDataFolder().GetData());

    // 258 ASCII bytes then a two-byte character: the character does not fit into 259 bytes.
    char field[260];
    // The "b" after the character stands in a literal of its own; written as "\xA9b" it would be
    // read as one more hex digit.
    const std::string ascii(258, 'a');
    GcNFC::CopyPath(field, 260, GString((ascii + "\xC3\xA9" + "b").c_str()));
    EXPECT_EQ(std::string(field), ascii);
    // 257 bytes and the character fit exactly.
    GcNFC::CopyPath(field, 260, GString((ascii.substr(1) + "\xC3\xA9" + "bb").c_str()));
    EXPECT_EQ(std::string(field), ascii.substr(1) + "\xC3\xA9");
    // A long plain path is cut at 259 bytes and zero-ended.
    GcNFC::CopyPath(field, 260, GString(std::string(400, 'p').c_str()));
    EXPECT_EQ(std::string(field), std::string(259, 'p'));
}

TEST_F(NewsClientTest, PendingNewsAndTheOrderOfTakingTheHostDown)
{
    GcNFC& client = MakeClient();
    client.ShowPendingNews();
    EXPECT_EQ(m_record->popUps, 0);
    ASSERT_TRUE(client.Init(""));
    client.ShowPendingNews();
    EXPECT_EQ(m_record->popUps, 1);
    m_client.reset();
    // RemoveListener comes first, so the host no longer holds the client while it shuts down, and
    // Delete ends the sequence.
    EXPECT_EQ(m_record->calls, (std::vector<std::string>{"AddListener", "Initialize", "RemoveListener",
                                                         "Shutdown", "Delete"}));
    EXPECT_EQ(m_record->host, nullptr);
}

} // namespace
