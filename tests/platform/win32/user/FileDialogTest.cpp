// The open and save file dialogs: the filter, the folder listing and the result record on their
// own, then the running dialog on the headless display driven by scripted input (multi-select,
// typed folders and patterns, the overwrite question, the hook's notifications and CDM_ messages,
// child templates placed by their stc32 control and moved with the dialog).
#include "dialogs/filedialog.h"
#include "OracleTools.h"
#include "PeerProcess.h"
#include "Png.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "WindowTestSupport.h"
#include "X11.h"
#include "XvfbServer.h"
#include "dialogs/filedialogfolder.h"
#include "dialogs/filedialoglayout.h"
#include "dialogs/filedialogresult.h"
#include "dialogs/filefilter.h"
#include "windows.h"

// Xlib's names (None and the rest) after the platform's headers.
#include "XvfbDriverSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using win32::dialogs::FileDialogFolder;
using win32::dialogs::FileDialogLayout;
using win32::dialogs::FileDialogResult;
using win32::dialogs::FileFilter;

namespace
{

// The explicit last \0 together with the literal's own terminator makes the double zero that ends
// the list. Counted from 1, the pictures are type 1, GIF is type 2 and all files are type 3, which
// the dialog tests rely on.
const char kPictureFilter[] = "Pictures (*.jpg;*.png)\0*.jpg;*.png\0GIF\0*.gif\0All files\0*.*\0";

// One name tried against one pattern string. The patterns are kept unsplit, as a filter would hold
// them, so each row exercises the splitting as well as the matching.
struct MatchCase
{
    const char* name;
    const char* patterns;
    bool matches;
};

// The rows cover letter case, blanks around the semicolons, *.* accepting a name without a dot, ?
// standing for exactly one character, and an empty pattern string accepting everything. The last
// two need a matcher that can go back and let an earlier star take more, and that still gives up
// when the final b is absent.
const MatchCase kMatches[] = {
    {"beach.JPG", "*.jpg;*.png", true},
    {"beach.png", " *.jpg ; *.png ", true},
    {"beach.jpeg", "*.jpg", false},
    {"jpg", "*.jpg", false},
    {"README", "*.*", true},
    {"a.b.c", "*.c", true},
    {"photo1.tif", "photo?.tif", true},
    {"photo12.tif", "photo?.tif", false},
    {"x", "", true},
    {"aaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*b", true},
    {"aaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*b", false},
};

} // namespace

// Parses a filter into description and pattern pairs, then checks how a caller's 1-based index is
// turned into a 0-based position in that list.
TEST(FileFilter, ParsesPairsAndBoundsTheIndex)
{
    const FileFilter f = FileFilter::Parse(kPictureFilter);
    ASSERT_EQ(f.Types().size(), 3u);
    EXPECT_EQ(f.Types()[0].description, "Pictures (*.jpg;*.png)");
    EXPECT_EQ(f.Types()[0].patterns, (std::vector<std::string>{"*.jpg", "*.png"}));
    EXPECT_EQ(FileFilter::ExtensionOf(f.Types()[0]), "jpg");
    EXPECT_EQ(FileFilter::ExtensionOf(f.Types()[2]), ""); // *.* stands for no extension
    // 1-based from outside; 0 and past the end fall back to the first entry.
    EXPECT_EQ(f.FromIndex(0), 0u);
    // Index 2 becomes position 1, while 4 is one past the three entries and so gives position 0.
    EXPECT_EQ(f.FromIndex(2), 1u);
    EXPECT_EQ(f.FromIndex(3), 2u);
    EXPECT_EQ(f.FromIndex(4), 0u);
    EXPECT_EQ(f.FromIndex(0xFFFFFFFFul), 0u);
    // A string cut short (no zero within the limit) and a description without its pattern end the list.
    const char cut[] = {'A', '\0', '*', '.', 'a', '\0', 'B', '\0', '*', '.', 'b'};
    // The array is 11 bytes long: the pair "A" and "*.a" takes the first 6, "B" the next 2, and
    // "*.b" the last 3 with no zero after it. The second pair is therefore dropped and one type
    // remains.
    EXPECT_EQ(FileFilter::Parse(cut, sizeof cut).Types().size(), 1u);
    EXPECT_TRUE(FileFilter::Parse(nullptr).Empty());
    // Here the second zero comes where the pattern should start, so the description has no partner
    // and is not kept.
    EXPECT_EQ(FileFilter::Parse("Only a description\0").Types().size(), 0u);
}

TEST(FileFilter, MatchesNamesAgainstPatterns)
{
    for (const MatchCase& c : kMatches)
    {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.patterns);
        // SplitPatterns has to trim the blanks and cut at the semicolons before Matches sees the
        // list; an empty string must come out as a list that lets every name through.
        EXPECT_EQ(FileFilter::Matches(c.name, FileFilter::SplitPatterns(c.patterns)), c.matches);
    }
}

// Text without quotes is a single name even when it has blanks inside; quotes are what allow
// several names in one line.
TEST(FileDialogResult, SplitsTypedNames)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(FileDialogResult::SplitNames("  beach.jpg "), V{"beach.jpg"});
    EXPECT_EQ(FileDialogResult::SplitNames("my photo.jpg"), V{"my photo.jpg"});
    EXPECT_EQ(FileDialogResult::SplitNames("\"a b.jpg\" \"c.png\""), (V{"a b.jpg", "c.png"}));
    // A closing quote directly followed by an opening one still separates two names, and a quote
    // left open runs to the end of the text.
    EXPECT_EQ(FileDialogResult::SplitNames("\"a.jpg\"\"b.png\" \"unclosed"),
              (V{"a.jpg", "b.png", "unclosed"}));
    // An empty pair of quotes adds no empty name to the result.
    EXPECT_EQ(FileDialogResult::SplitNames("\"\" "), V{});
}

// Write fills the caller's buffers from a folder and its names and returns 0 or the error code.
// The steps build on each other: the same record and buffer are used throughout, and the last
// check depends on bytes left by the one before it.
TEST(FileDialogResult, WritesOneNameSeveralNamesOrTheSizeNeeded)
{
    char buffer[64];
    // Five characters and the terminator, so "beach.jpg" cannot fit whole.
    char title[6];
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;

    ASSERT_EQ(FileDialogResult::Write(ofn, "/pics", {"/pics/beach.jpg"}), 0u);
    EXPECT_STREQ(buffer, "/pics/beach.jpg");
    // In "/pics/beach.jpg" the name begins at index 6, after "/pics/", and the extension at 12,
    // just after the dot at 11.
    EXPECT_EQ(ofn.nFileOffset, 6);
    EXPECT_EQ(ofn.nFileExtension, 12);
    EXPECT_STREQ(title, "beach"); // cut to the title buffer

    ofn.Flags = OFN_ALLOWMULTISELECT;
    ASSERT_EQ(FileDialogResult::Write(ofn, "/pics", {"a.jpg", "b.png"}), 0u);
    // With several names the buffer holds the folder, then each name, every one ended by a zero,
    // and one more zero to close the list: 6 + 6 + 6 + 1 = 19 characters. The explicit length
    // keeps the comparison from stopping at the first zero.
    EXPECT_EQ(std::string(buffer, 19), std::string("/pics\0a.jpg\0b.png\0\0", 19));
    // The offset now points past the folder's terminator, at the first name in the list.
    EXPECT_EQ(ofn.nFileOffset, 6);

    // Too small: the first two bytes say how many characters are needed; nothing else changes.
    std::memset(buffer, 'x', sizeof buffer);
    // One character fewer than the 19 the same two names took above.
    ofn.nMaxFile = 18;
    EXPECT_EQ(FileDialogResult::Write(ofn, "/pics", {"a.jpg", "b.png"}), DWORD(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    // The size is stored as a 16-bit number across the first two characters, so it is copied out
    // as bytes and not read as text.
    std::memcpy(&needed, buffer, 2);
    EXPECT_EQ(needed, 19);
    EXPECT_EQ(buffer[2], 'x');
    ofn.nMaxFile = 1; // no room even for the size
    EXPECT_EQ(FileDialogResult::Write(ofn, "/pics", {"/pics/a.jpg"}), DWORD(FNERR_BUFFERTOOSMALL));
    // 0x13 is 19, the low byte of the size written by the previous call. Finding it still there
    // shows that a buffer of one character was left alone.
    EXPECT_EQ(buffer[0], 0x13);
}

// Offsets finds where the name and the extension start in a full path. The extension offset is the
// path's length when there is no dot in the name, and 0 when the name ends in a dot.
TEST(FileDialogResult, OffsetsOfNameAndExtension)
{
    struct Case
    {
        const char* path;
        WORD name, ext;
    };
    // In "/a.d/readme" the dot belongs to the folder, so the extension offset is 11, the position
    // of the terminator. In "/a/b.tar.gz" the last dot, at 8, decides and gives 9.
    for (const Case& c : {Case{"/a/b.jpg", 3, 5}, Case{"/a.d/readme", 5, 11}, Case{"/a/b.", 3, 0},
                          Case{"/a/b.tar.gz", 3, 9}, Case{"/x", 1, 2}})
    {
        WORD name = 0, ext = 0;
        FileDialogResult::Offsets(c.path, name, ext);
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

// Paths are resolved as text alone: none of these folders has to exist.
TEST(FileDialogFolder, NormalisesWithinTheRoot)
{
    // The single dot and the doubled slash vanish, ".." takes back "c", and the trailing slash
    // goes.
    EXPECT_EQ(FileDialogFolder::Normalise("/a/./b//c/../d/"), "/a/b/d");
    // Steps above the root stay at the root, which is also why the parent of "/" is "/" again.
    EXPECT_EQ(FileDialogFolder::Normalise("/../../etc"), "/etc");
    // A relative name is resolved against the folder and then normalised; an absolute one replaces
    // the folder altogether.
    EXPECT_EQ(FileDialogFolder::Join("/pics", "sub/../x.jpg"), "/pics/x.jpg");
    EXPECT_EQ(FileDialogFolder::Join("/pics", "/tmp/y"), "/tmp/y");
    EXPECT_EQ(FileDialogFolder::Parent("/"), "/");
    EXPECT_EQ(FileDialogFolder::Parent("/pics"), "/");
}

namespace
{

// A folder of test pictures (empty files are enough: the dialog lists, it does not decode).
std::string MakePictureFolder()
{
    // The scratch path is used with names appended directly, so it has to end in a slash here;
    // that slash is cut off again on return.
    const std::string dir = testenv::MakeScratchDir("filedlg");
    // The names are chosen for the counts the tests expect: two .jpg files and one .png for the
    // picture filter, one .gif for the second type, a text file that no picture type matches, and
    // a hidden picture.
    for (const char* f : {"a.jpg", "b.png", "beach.jpg", "c.gif", "notes.txt", ".hidden.jpg"})
        testenv::WriteFile(dir + f, "x");
    mkdir((dir + "sub").c_str(), 0755);
    // Two bytes here against one in the files above.
    testenv::WriteFile(dir + "sub/e.jpg", "xy");
    // Returned without the trailing slash, so callers write dir + "/sub" and can compare the
    // result with the folder the dialog reports.
    return dir.substr(0, dir.size() - 1);
}

// Reduces a listing to its names in their order, so that sorting and filtering can be checked with
// one comparison.
std::vector<std::string> Names(const std::vector<win32::dialogs::FolderEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

} // namespace

TEST(FileDialogFolder, ListsFoldersFirstThenMatchingFilesHiddenOnlyWhenAsked)
{
    const std::string dir = MakePictureFolder();
    bool readable = false;
    const auto jpgPng = FileDialogFolder::List(dir, {"*.jpg", "*.png"}, false, &readable);
    EXPECT_TRUE(readable);
    // "sub" matches neither pattern and is listed all the same: patterns apply to files, and
    // folders stay so that the user can move through them.
    EXPECT_EQ(Names(jpgPng), (std::vector<std::string>{"sub", "a.jpg", "b.png", "beach.jpg"}));
    EXPECT_TRUE(jpgPng[0].folder);
    EXPECT_EQ(jpgPng[0].icon, win32::SystemIconIndex(win32::SystemIcon::Folder));
    EXPECT_EQ(jpgPng[1].icon, win32::SystemIconIndex(win32::SystemIcon::PictureFile));
    // The helper wrote the single character "x" into this file.
    EXPECT_EQ(jpgPng[1].size, 1u);
    EXPECT_GT(jpgPng[1].modified, 0);
    // An empty pattern list lets every file through, and the third argument now admits names that
    // begin with a dot.
    const auto all = FileDialogFolder::List(dir, {}, true);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"sub", ".hidden.jpg", "a.jpg", "b.png", "beach.jpg",
                                                    "c.gif", "notes.txt"}));
    EXPECT_EQ(all.back().icon, win32::SystemIconIndex(win32::SystemIcon::File));

    // A folder that cannot be read lists as empty.
    EXPECT_TRUE(FileDialogFolder::List(dir + "/missing", {}, false, &readable).empty());
    // The flag is what tells an unreadable folder from one that has no entries, since both give an
    // empty list.
    EXPECT_FALSE(readable);
    // The superuser can read a folder whatever its mode, so the refusal cannot be provoked when
    // running as root.
    if (geteuid() != 0)
    {
        const std::string locked = dir + "/locked";
        mkdir(locked.c_str(), 0755);
        // The file must be written before the mode is taken away, as afterwards the folder can no
        // longer be entered.
        testenv::WriteFile(locked + "/x.jpg", "x");
        chmod(locked.c_str(), 0);
        EXPECT_TRUE(FileDialogFolder::List(locked, {}, false, &readable).empty());
        EXPECT_FALSE(readable);
        // Without its permissions back, the folder could not be listed or emptied when the scratch
        // files are removed.
        chmod(locked.c_str(), 0755);
    }
}

// ---------------------------------------------------------------------------------------------
// The running dialog.

namespace
{

using namespace wndtest;

// What the test's hook saw.
struct HookLog
{
    // One short text for each message the hook recorded, in the order of arrival, with the folder,
    // selection or type index added where it applies.
    std::vector<std::string> events;
    // The lParam of WM_INITDIALOG, which the tests compare with the address of the caller's own
    // record.
    LPARAM initParam = 0;
    // The window the hook was called for: the child dialog that holds the template's controls, not
    // the file dialog itself.
    HWND child = nullptr;
    // How many CDN_FILEOK notifications are still to be refused; the hook counts it down to zero
    // and from then on accepts.
    int refuse = 0;
    // What the dialog answered from inside CDN_FILEOK, while it was still open and its choice not
    // yet final.
    std::string folderAtOk, specAtOk, pathAtOk;
    // The answer and the text got by asking for the folder with a buffer of only four bytes.
    LRESULT smallAnswer = 0;
    std::string smallText;
    // Run straight after a refusal with the file dialog's handle, so that a test can queue its
    // next input at that moment.
    std::function<void(HWND dlg)> onRefuse;
};
// Global because the hook is a plain function without a context of its own. SetUp replaces it
// before each test, and a test that runs several dialogs has to reset it between them.
HookLog g_hook;

std::string Cdm(HWND hook, UINT msg)
{
    char buf[512] = "";
    const LRESULT n = SendMessageA(GetParent(hook), msg, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return n < 0 ? "<none>" : buf;
}

// Records what it is told and leaves the dialog to its default handling by returning FALSE, except
// at the start and when it refuses a choice. It queries the dialog from within the notification,
// so the events also show that the dialog's state was already up to date when it notified.
UINT_PTR CALLBACK RecordingHook(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        g_hook.events.push_back("init");
        g_hook.initParam = lParam;
        g_hook.child = hook;
        return TRUE;
    }
    if (msg != WM_NOTIFY)
        return FALSE;
    // The notification header is the first member of OFNOTIFYA, so the same pointer serves for the
    // code and for the record.
    const auto* n = reinterpret_cast<const OFNOTIFYA*>(lParam);
    switch (n->hdr.code)
    {
    case CDN_INITDONE:
        g_hook.events.push_back("initdone");
        break;
    case CDN_FOLDERCHANGE:
        g_hook.events.push_back("folder " + Cdm(hook, CDM_GETFOLDERPATH));
        break;
    case CDN_SELCHANGE:
        g_hook.events.push_back("sel " + Cdm(hook, CDM_GETSPEC));
        break;
    case CDN_TYPECHANGE:
        // Read from the caller's record, so the new index must have been stored there before the
        // notification is sent.
        g_hook.events.push_back("type " + std::to_string(n->lpOFN->nFilterIndex));
        break;
    case CDN_FILEOK:
    {
        g_hook.events.push_back("fileok");
        g_hook.folderAtOk = Cdm(hook, CDM_GETFOLDERPATH);
        g_hook.specAtOk = Cdm(hook, CDM_GETSPEC);
        g_hook.pathAtOk = Cdm(hook, CDM_GETFILEPATH);
        char small[4] = "zzz";
        // Room for three characters and a zero. The text is expected to be cut to fit, while the
        // return value still gives the full size needed.
        g_hook.smallAnswer =
            SendMessageA(GetParent(hook), CDM_GETFOLDERPATH, sizeof small, reinterpret_cast<LPARAM>(small));
        g_hook.smallText = small;
        if (g_hook.refuse > 0)
        {
            --g_hook.refuse;
            // A dialog procedure returns only whether it handled the message; the actual answer
            // goes through DWLP_MSGRESULT. Both this value and the TRUE below are needed for the
            // choice to be refused and the dialog kept open.
            SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
            if (g_hook.onRefuse)
                g_hook.onRefuse(GetParent(hook));
            return TRUE;
        }
        break;
    }
    }
    return FALSE;
}

// A resource block as the resource compiler lays it out, holding dialog templates.
class DialogResources
{
  public:
    // The words are kept in insertion order, which is also the order of the entries in the block.
    void Add(const std::string& name, std::vector<WORD> words)
    {
        m_items.push_back({name, std::move(words)});
    }
    // Builds the block in one pass: 20 bytes of header, a 16-byte record for the dialog type, a
    // 16-byte entry for each item, then each item's name and data. The names and data are appended
    // while their offsets are filled into the entries reserved at the front. With two items the
    // fixed part is 20 + 16 + 32 = 68 bytes, so the first name starts at 68.
    std::vector<uint8_t> Block() const
    {
        std::vector<uint8_t> b(20 + 16 + 16 * m_items.size(), 0);
        // Takes the data pointer afresh on every call, because the appending below can move the
        // vector's storage. Copying bytes also avoids writing through a cast pointer.
        auto put = [&b](std::size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
        std::memcpy(b.data(), "BVRS", 4);
        put(4, 1);
        put(8, 1);
        put(12, 20);
        put(20, 0);
        put(24, 5); // RT_DIALOG
        put(28, static_cast<uint32_t>(m_items.size()));
        // The item entries start at 36, right after the header and the single type record.
        put(32, 36);
        for (std::size_t i = 0; i < m_items.size(); ++i)
        {
            const std::size_t at = 36 + 16 * i;
            const uint32_t nameAt = static_cast<uint32_t>(b.size());
            b.insert(b.end(), m_items[i].first.begin(), m_items[i].first.end());
            b.push_back(0);
            // Fills up to a multiple of 4 so that the template data starts aligned. "SIDEPANEL"
            // with its zero takes 10 bytes and, from an aligned start, gets 2 more.
            while (b.size() % 4)
                b.push_back(0);
            const uint32_t dataAt = static_cast<uint32_t>(b.size());
            const auto* bytes = reinterpret_cast<const uint8_t*>(m_items[i].second.data());
            // Sizes are in bytes and the template is in 16-bit words, hence the factor 2 here and
            // in the entry's length.
            b.insert(b.end(), bytes, bytes + m_items[i].second.size() * 2);
            put(at, 1);
            put(at + 4, nameAt);
            put(at + 8, dataAt);
            put(at + 12, static_cast<uint32_t>(m_items[i].second.size() * 2));
        }
        // The total length has to be written last, as it is known only when all names and data are
        // in.
        put(16, static_cast<uint32_t>(b.size()));
        return b;
    }

  private:
    std::vector<std::pair<std::string, std::vector<WORD>>> m_items;
};

// A child template in dialog units with the font the program's templates use.
class ChildTemplate
{
  public:
    // Writes the header of a DLGTEMPLATE as a run of 16-bit words: style, extended style, item
    // count, position and size, menu, class, title and font. Item then appends the controls, so
    // the header must be complete before the first of them.
    ChildTemplate(short cx, short cy)
    {
        // DS_SETFONT obliges the header to end with a point size and a face name; a reader of the
        // template would otherwise take the first control's words for them.
        Dword(WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | DS_SETFONT);
        Dword(0);
        // The position of the item count, here word 4, is remembered so that Item can raise the
        // number in place.
        m_countAt = m_words.size();
        m_words.push_back(0);
        for (short v : {short(0), short(0), cx, cy})
            m_words.push_back(static_cast<WORD>(v));
        // Two zero words: no menu, and the standard dialog class.
        m_words.push_back(0);
        m_words.push_back(0);
        String("");
        m_words.push_back(8);
        String("MS Sans Serif");
    }
    // Appends one control and returns the object, so that a template can be written as a chain of
    // calls. Position and size are in dialog units, not pixels.
    ChildTemplate& Item(const char* cls, const char* text, WORD id, DWORD style, short x, short y, short cx,
                        short cy)
    {
        // Each control record must start on a 4-byte boundary, which is an even index in a vector
        // of words. The texts before it vary in length, so the padding is decided anew each time.
        if (m_words.size() % 2)
            m_words.push_back(0);
        Dword(WS_CHILD | WS_VISIBLE | style);
        Dword(0);
        for (short v : {x, y, cx, cy})
            m_words.push_back(static_cast<WORD>(v));
        m_words.push_back(id);
        String(cls);
        String(text);
        // The length of the creation data, of which there is none.
        m_words.push_back(0);
        ++m_words[m_countAt];
        return *this;
    }
    // Returned by value, so the words outlive the temporary template that the chained calls work
    // on.
    std::vector<WORD> Words() const { return m_words; }

  private:
    void Dword(DWORD v)
    {
        m_words.push_back(LOWORD(v));
        m_words.push_back(HIWORD(v));
    }
    void String(const char* s)
    {
        // Widens each character to a 16-bit one. The step through unsigned char keeps characters
        // above 127 from being sign-extended.
        for (; *s; ++s)
            m_words.push_back(static_cast<WORD>(static_cast<unsigned char>(*s)));
        m_words.push_back(0);
    }
    // The template so far; its size also decides the alignment padding.
    std::vector<WORD> m_words;
    std::size_t m_countAt = 0;
};

// A made-up module handle. The tests use it as the key under which a resource block is registered
// and then named in the record's hInstance.
const HINSTANCE kTemplates = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x7e5701));

// Every test follows one path: Record prepares the caller's record, Script installs the input, and
// the call to GetOpenFileNameA or GetSaveFileNameA then runs the dialog and does not return until
// it closes. The script runs inside that call. What it sends takes effect at once; what it posts
// waits in the queue until the dialog's loop gets to it.
class FileDialogs : public WindowFixture
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_dir = MakePictureFolder();
        g_hook = HookLog{};
        // The dialog moves the process's current folder to that of the chosen file unless told not
        // to, so the starting one is noted here and restored in TearDown.
        char cwd[4096] = "";
        m_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
    }
    void TearDown() override
    {
        // Both handlers hold a pointer to this fixture and have to be gone before it is destroyed.
        win32::SetScriptedAnswers(nullptr);
        win32::SetMessageBoxHandler(nullptr);
        win32::UnregisterResourceBlock(kTemplates);
        if (chdir(m_cwd.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << m_cwd;
        WindowFixture::TearDown();
    }

    // Returns a record whose pointers lead into the fixture: m_file receives the result and m_dir
    // is the starting folder. It also empties m_file, so a test that passes in a name must write
    // it after this call.
    OPENFILENAMEA Record(DWORD flags, const char* filter = kPictureFilter)
    {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_500A;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = m_file;
        ofn.nMaxFile = sizeof m_file;
        ofn.lpstrInitialDir = m_dir.c_str();
        ofn.Flags = OFN_EXPLORER | flags;
        m_file[0] = '\0';
        return ofn;
    }

    // Runs `start` when the dialog's loop starts, and answers message boxes from `boxes` in turn
    // (Cancel when they run out), noting their texts.
    void Script(std::function<void(HWND)> start, std::vector<int> boxes = {})
    {
        // Replacing the answers and clearing the texts here lets a test call Script again for a
        // second dialog and count its message boxes from zero.
        m_boxes = std::move(boxes);
        m_boxTexts.clear();
        win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_boxTexts.push_back(text);
                if (m_boxes.empty())
                    return IDCANCEL;
                const int answer = m_boxes.front();
                m_boxes.erase(m_boxes.begin());
                return answer;
            });
        win32::SetScriptedAnswers(
            [this, start](HWND h, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                if (kind != win32::ModalKind::Dialog)
                    return IDCANCEL;
                // Stored before the script runs, so that tests can look at the handle later, even
                // if only to see that a dialog was opened.
                m_dlg = h;
                start(h);
                // No answer means that the dialog is not closed by the script and goes on into its
                // own loop, where the posted input is handled.
                return std::nullopt;
            });
    }
    // Posts the characters, so they are still in the queue when the script returns. A Press that
    // follows is queued behind them and finds the whole text typed; text needed at once has to be
    // set with SetDlgItemTextA instead.
    static void Type(HWND dlg, const std::string& text)
    {
        HWND edit = GetDlgItem(dlg, edt1);
        for (char c : text)
            PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // Posted for the same reason: a command sent directly would be handled before characters
    // posted earlier.
    static void Press(HWND dlg, int id) { PostMessageA(dlg, WM_COMMAND, id, 0); }
    // The row of a name in the list, as the test expects the dialog to list the folder.
    int Row(const std::string& name) const
    {
        // Searches m_listed, which a test fills by hand; a name that is not in it gives -1.
        for (std::size_t i = 0; i < m_listed.size(); ++i)
            if (m_listed[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    // Clicks by way of the display, so the mouse input takes the same route as a user's. The point
    // is worked out when this is called, from the list as it stands then.
    void ClickRow(HWND dlg, int row)
    {
        HWND list = GetDlgItem(dlg, lst1);
        RECT r{};
        // LVM_GETITEMRECT reads from the left field which part of the row is wanted and then
        // overwrites the structure with the answer.
        r.left = LVIR_LABEL;
        SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
        // Ten pixels into the label and half way down the row, so the click lands on the text and
        // not on a border.
        POINT p{r.left + 10, (r.top + r.bottom) / 2};
        ClientToScreen(list, &p);
        m_display->InjectButton(p.x, p.y, 1, true);
        m_display->InjectButton(p.x, p.y, 1, false);
    }
    void Enter()
    {
        m_display->InjectKey(VK_RETURN, true);
        m_display->InjectKey(VK_RETURN, false);
    }
    std::string Shot(HWND dlg, const std::string& name)
    {
        // Paints what is still pending, so that the pixels read next show the dialog's current
        // state.
        UpdateWindow(dlg);
        raster::OwnedSurface px = win32::ReadWindowPixels(dlg);
        const char* keep = std::getenv("BROVISTA_FILEDLG_SHOTS"); // a folder to keep them in
        const std::string folder =
            keep && *keep ? std::string(keep) + "/" : testenv::MakeScratchDir("filedlg-shot");
        const std::string file = folder + name;
        EXPECT_TRUE(display::SavePng(px, file, display::PngAlpha::Opaque));
        return file;
    }
    // Gives a control's rectangle in the dialog's client coordinates. Rectangles taken before and
    // after a resize can then be compared without regard to where the dialog or the control's own
    // parent lies.
    static RECT ClientRectOf(HWND dlg, HWND control)
    {
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    std::string m_dir;
    std::string m_cwd;
    char m_file[512] = "";
    HWND m_dlg = nullptr;
    std::vector<int> m_boxes;
    std::vector<std::string> m_boxTexts;
    // The rows a test expects, in listing order with folders first. Row works from this and not
    // from the list control, so it describes the folder shown when the test wrote it.
    std::vector<std::string> m_listed;
};

} // namespace

// A bad record must fail with its own error code before any dialog is needed: no script is
// installed until the loop at the end.
TEST_F(FileDialogs, RejectsBadRecordsWithTheirErrors)
{
    OPENFILENAMEA ofn = Record(0);
    // Equal to neither of the two record sizes that the loop below uses.
    ofn.lStructSize = 80;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    // The flag announces a hook but lpfnHook is still null.
    ofn = Record(OFN_ENABLEHOOK);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_NOHOOK));
    ofn = Record(OFN_ENABLETEMPLATE);
    ofn.hInstance = kTemplates;
    // Nothing is registered under kTemplates in this test, so the template cannot be found.
    ofn.lpTemplateName = "NOSUCHTEMPLATE";
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_FINDRESFAILURE));
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    // A cancel is no error; both record sizes are taken.
    for (DWORD size : {DWORD(OPENFILENAME_SIZE_VERSION_400A), DWORD(OPENFILENAME_SIZE_VERSION_500A)})
    {
        ofn = Record(0);
        ofn.lStructSize = size;
        Script([](HWND dlg) { Press(dlg, IDCANCEL); });
        EXPECT_FALSE(GetOpenFileNameA(&ofn));
        // The return value is FALSE for a cancel as for an error; the extended error of 0 is what
        // tells them apart.
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_NE(m_dlg, nullptr);
    }
}

TEST_F(FileDialogs, PicksTwoFilteredPicturesWithMultiSelect)
{
    OPENFILENAMEA ofn = Record(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR);
    m_listed = {"sub", "a.jpg", "b.png", "beach.jpg"};
    LRESULT listed = -1;
    Script(
        [&](HWND dlg)
        {
            listed = SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0);
            ClickRow(dlg, Row("a.jpg"));
            // Control is held only around the second click, which therefore adds to the selection
            // instead of replacing it.
            m_display->InjectKey(VK_CONTROL, true);
            ClickRow(dlg, Row("beach.jpg"));
            m_display->InjectKey(VK_CONTROL, false);
            Enter();
        });
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
    EXPECT_EQ(listed, 4); // the hidden picture, the GIF and the text are not shown
    // The zeros inside the literal require an explicit length: 1 + 5 + 1 + 9 + 2 = 18. The first
    // zero ends the folder, and the last two end the final name and the list.
    const std::string expected = m_dir + std::string("\0a.jpg\0beach.jpg\0\0", 18);
    EXPECT_EQ(std::string(m_file, expected.size()), expected);
    EXPECT_EQ(ofn.nFileOffset, m_dir.size() + 1);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    char cwd[4096] = "";
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), m_cwd); // OFN_NOCHANGEDIR
}

// The first part uses sent messages, so every count reflects the step before it. The second part
// is posted and runs in order after the script returns: a missing name, the up button, then the
// name that is accepted.
TEST_F(FileDialogs, TypedFolderOpensTypedPatternFiltersAndTheCurrentFolderFollows)
{
    OPENFILENAMEA ofn = Record(OFN_FILEMUSTEXIST | OFN_FORCESHOWHIDDEN);
    std::vector<LRESULT> counts;
    Script(
        [&](HWND dlg)
        {
            counts.push_back(
                SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0)); // sub, a, b, beach, .hidden
            // Text with wildcards makes OK filter the list instead of closing the dialog.
            SetDlgItemTextA(dlg, edt1, "*.gif;*.txt");
            SendMessageA(dlg, WM_COMMAND, IDOK, 0);
            counts.push_back(SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0)); // sub, c.gif, notes.txt
            SetDlgItemTextA(dlg, edt1, "sub");
            SendMessageA(dlg, WM_COMMAND, IDOK, 0);
            char folder[512] = "";
            SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
            // Zero, because "sub" holds just e.jpg and the typed *.gif;*.txt still applies.
            counts.push_back(SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0));
            EXPECT_EQ(std::string(folder), m_dir + "/sub");
            char name[64] = "?";
            GetDlgItemTextA(dlg, edt1, name, sizeof name);
            // Opening a folder by name empties the box, so the characters typed next are not added
            // to "sub".
            EXPECT_STREQ(name, "");
            // A name that is not there is refused with a message; then one that is.
            Type(dlg, "missing.jpg");
            Press(dlg, IDOK);
            Press(dlg, pshUpFolder);
            Type(dlg, "sub/e.jpg");
            Press(dlg, IDOK);
        },
        {IDOK});
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
    // The typed pattern stays in force in the folder opened next.
    EXPECT_EQ(counts, (std::vector<LRESULT>{5, 3, 0}));
    ASSERT_EQ(m_boxTexts.size(), 1u);
    EXPECT_NE(m_boxTexts[0].find("File not found"), std::string::npos) << m_boxTexts[0];
    // The up button went back before "sub/e.jpg" was typed, so the name is taken from there.
    EXPECT_EQ(std::string(m_file), m_dir + "/sub/e.jpg");
    // Past the folder come the five characters of "/sub/", and two more for "e." lead to the
    // extension.
    EXPECT_EQ(ofn.nFileOffset, m_dir.size() + 5);
    EXPECT_EQ(ofn.nFileExtension, m_dir.size() + 7);
    char cwd[4096] = "";
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), m_dir + "/sub");
}

TEST_F(FileDialogs, NameEditCompletesWhileTyping)
{
    OPENFILENAMEA ofn = Record(0);
    std::string afterB, afterBe;
    Script(
        [&](HWND dlg)
        {
            HWND edit = GetDlgItem(dlg, edt1);
            // Sent and not posted, so that the completed text can be read back on the very next
            // line.
            SendMessageA(edit, WM_CHAR, 'b', 0);
            char text[64] = "";
            GetWindowTextA(edit, text, sizeof text);
            afterB = text;
            SendMessageA(edit, WM_CHAR, 'e', 0);
            GetWindowTextA(edit, text, sizeof text);
            afterBe = text;
            DWORD from = 0, to = 0;
            SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            // The completion leaves the added part, characters 2 to 9 of "beach.jpg", selected, so
            // the next character typed replaces it.
            EXPECT_EQ(from, 2u);
            EXPECT_EQ(to, 9u);
            // Deleting does not complete again.
            SendMessageA(edit, WM_CHAR, VK_BACK, 0);
            GetWindowTextA(edit, text, sizeof text);
            EXPECT_STREQ(text, "be");
            Press(dlg, IDCANCEL);
        });
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // "b" fits both b.png and beach.jpg and takes the one listed first; "be" leaves only the
    // second.
    EXPECT_EQ(afterB, "b.png");
    EXPECT_EQ(afterBe, "beach.jpg");
}

TEST_F(FileDialogs, SaveAsksBeforeReplacingAndAddsTheExtension)
{
    OPENFILENAMEA ofn = Record(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    ofn.lpstrDefExt = "jpg";
    ofn.nFilterIndex = 1;
    Script(
        [&](HWND dlg)
        {
            Type(dlg, "beach");
            Press(dlg, IDOK); // "beach.jpg" exists: No keeps the dialog
            // The refusal leaves the typed name in the box, so the same command alone raises the
            // question again, and the second scripted answer accepts it.
            Press(dlg, IDOK); // Yes replaces it
        },
        {IDNO, IDYES});
    ASSERT_TRUE(GetSaveFileNameA(&ofn)) << CommDlgExtendedError();
    EXPECT_EQ(std::string(m_file), m_dir + "/beach.jpg");
    ASSERT_EQ(m_boxTexts.size(), 2u);
    EXPECT_NE(m_boxTexts[0].find("beach.jpg already exists."), std::string::npos) << m_boxTexts[0];

    // A new name asks nothing; the type chosen gives the extension and comes back as the index.
    ofn = Record(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
    ofn.lpstrDefExt = "jpg";
    Script(
        [&](HWND dlg)
        {
            // CB_SETCURSEL changes the combo without notifying its parent, so the selection change
            // has to be sent by hand for the dialog to act on it.
            SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, 1, 0);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
            Type(dlg, "new");
            Press(dlg, IDOK);
        });
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    // The chosen type's own extension wins over the "jpg" given as the default.
    EXPECT_EQ(std::string(m_file), m_dir + "/new.gif");
    // Position 1 in the combo is type 2 in the record, which counts from 1.
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(m_boxTexts.size(), 0u);
}

TEST_F(FileDialogs, HookSeesInitSelectionAndMayRefuseTheChoiceOnce)
{
    OPENFILENAMEA ofn = Record(OFN_ENABLEHOOK | OFN_HIDEREADONLY);
    ofn.lpfnHook = RecordingHook;
    ofn.lCustData = 4711;
    g_hook.refuse = 1;
    m_listed = {"sub", "a.jpg", "b.png", "beach.jpg"};
    Script(
        [&](HWND dlg)
        {
            ClickRow(dlg, Row("b.png"));
            Enter(); // refused
        });
    // Once refused: the type "All files", and OK again: taken.
    g_hook.onRefuse = [](HWND dlg)
    {
        HWND types = GetDlgItem(dlg, cmb1);
        // Posted, as this runs inside the CDN_FILEOK notification: the dialog first finishes
        // refusing, then changes the type, then gets the second OK.
        PostMessageA(types, CB_SETCURSEL, 2, 0);
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
        Press(dlg, IDOK);
    };
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
    // The hook is handed the caller's own record, not a copy.
    EXPECT_EQ(g_hook.initParam, reinterpret_cast<LPARAM>(&ofn));
    // The exact sequence matters: the first folder is announced after CDN_INITDONE, and changing
    // the type brings neither another folder nor another selection event.
    EXPECT_EQ(g_hook.events, (std::vector<std::string>{"init", "initdone", "folder " + m_dir, "sel b.png",
                                                       "fileok", "type 3", "fileok"}));
    EXPECT_EQ(ofn.nFilterIndex, 3u);
    EXPECT_EQ(g_hook.folderAtOk, m_dir);
    EXPECT_EQ(g_hook.specAtOk, "b.png");
    EXPECT_EQ(g_hook.pathAtOk, m_dir + "/b.png");
    // The size needed counts the terminator, although only three characters of the path fitted.
    EXPECT_EQ(g_hook.smallAnswer, static_cast<LRESULT>(m_dir.size() + 1));
    EXPECT_EQ(g_hook.smallText, m_dir.substr(0, 3));
    EXPECT_EQ(std::string(m_file), m_dir + "/b.png");
}

TEST_F(FileDialogs, TooSmallABufferForSeveralNamesSaysTheSizeNeeded)
{
    OPENFILENAMEA ofn = Record(OFN_ALLOWMULTISELECT);
    // The full answer needs 14 characters beyond the folder's length, so 8 are too few, yet there
    // is ample room for the two bytes that report the size.
    ofn.nMaxFile = static_cast<DWORD>(m_dir.size() + 8);
    Script(
        [&](HWND dlg)
        {
            SetDlgItemTextA(dlg, edt1, "\"a.jpg\" \"b.png\"");
            Press(dlg, IDOK);
        });
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    std::memcpy(&needed, m_file, 2);
    // The folder and its zero, two names of five characters with a zero each, and the closing
    // zero.
    EXPECT_EQ(needed, m_dir.size() + 1 + 6 + 6 + 1);
}

namespace
{

// Two ways of placing a child template. The open one has no stc32 control, so all its controls go
// below the standard ones. The save one has an stc32 that is 31 units high and marks the standard
// controls' area; its button at 34 lies under it.
void AddTemplates(DialogResources& res)
{
    res.Add("MYOPENDIALOGEX", ChildTemplate(378, 120)
                                  .Item("Button", "Image information", 112, BS_GROUPBOX, 4, 0, 136, 47)
                                  .Item("Static", "Width: 640", 115, SS_LEFT, 12, 11, 124, 9)
                                  .Item("Button", "Show preview", 116, BS_AUTOCHECKBOX, 55, 52, 88, 9)
                                  .Item("Static", "", 114, SS_WHITEFRAME, 150, 5, 120, 110)
                                  .Item("Button", "Browser", 120, BS_PUSHBUTTON, 222, 4, 50, 14)
                                  .Words());
    res.Add("MYSAVEDIALOGEX", ChildTemplate(278, 57)
                                  .Item("Static", "", stc32, SS_LEFT, 0, 0, 280, 31)
                                  .Item("Button", "Options", 111, BS_PUSHBUTTON, 222, 34, 50, 14)
                                  .Words());
}

} // namespace

TEST_F(FileDialogs, ChildTemplateControlsAppearBesideTheStandardOnesAndMoveWithTheDialog)
{
    DialogResources res;
    AddTemplates(res);
    // A side panel: the standard controls at the left, a button right of them.
    res.Add("SIDEPANEL", ChildTemplate(300, 100)
                             .Item("Static", "", stc32, SS_LEFT, 0, 0, 200, 100)
                             .Item("Button", "Side", 130, BS_PUSHBUTTON, 210, 10, 50, 14)
                             .Words());
    // Kept in a local that lasts to the end of the test, so the bytes remain readable during every
    // dialog run below.
    const std::vector<uint8_t> block = res.Block();
    ASSERT_TRUE(win32::RegisterResourceBlock(kTemplates, block.data(), block.size()));

    struct Case
    {
        const char* name;
        bool save;
        int id;
        bool below; // else right of the standard controls
    };
    // Rectangles taken inside the script, before and after the resize, and checked once the dialog
    // has closed.
    struct Seen
    {
        RECT ok{}, list{}, mine{}, okAfter{}, listAfter{}, mineAfter{};
        HWND hookParent = nullptr;
        std::string shot;
    };
    for (const Case& c : {Case{"MYOPENDIALOGEX", false, 120, true}, Case{"MYSAVEDIALOGEX", true, 111, true},
                          Case{"SIDEPANEL", false, 130, false}})
    {
        SCOPED_TRACE(c.name);
        Seen seen;
        OPENFILENAMEA ofn = Record(OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_HIDEREADONLY);
        ofn.hInstance = kTemplates;
        ofn.lpTemplateName = c.name;
        ofn.lpfnHook = RecordingHook;
        // A fresh log for each case, so that the child handle read in the script belongs to this
        // dialog and not to the one before.
        g_hook = HookLog{};
        Script(
            [&](HWND dlg)
            {
                // The template's controls are looked up in the child dialog, as they are not
                // direct children of the file dialog.
                HWND mine = GetDlgItem(g_hook.child, c.id);
                ASSERT_NE(mine, nullptr);
                seen.hookParent = GetParent(g_hook.child);
                seen.ok = ClientRectOf(dlg, GetDlgItem(dlg, IDOK));
                seen.list = ClientRectOf(dlg, GetDlgItem(dlg, lst1));
                seen.mine = ClientRectOf(dlg, mine);
                seen.shot = Shot(dlg, std::string(c.name) + ".png");
                RECT w{};
                GetWindowRect(dlg, &w);
                // Grows the window by 100 across and 60 down; the differences checked later are
                // these same two numbers.
                SetWindowPos(dlg, nullptr, 0, 0, w.right - w.left + 100, w.bottom - w.top + 60,
                             SWP_NOMOVE | SWP_NOZORDER);
                seen.okAfter = ClientRectOf(dlg, GetDlgItem(dlg, IDOK));
                seen.listAfter = ClientRectOf(dlg, GetDlgItem(dlg, lst1));
                seen.mineAfter = ClientRectOf(dlg, mine);
                Press(dlg, IDCANCEL);
            });
        EXPECT_FALSE(c.save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(seen.hookParent, m_dlg);
        EXPECT_GT(seen.mine.right - seen.mine.left, 50);
        // Sizing: the standard controls follow the corner; the template's ones move with the side
        // of the standard area they lie on.
        EXPECT_EQ(seen.okAfter.left - seen.ok.left, 100);
        EXPECT_EQ(seen.okAfter.top - seen.ok.top, 60);
        EXPECT_EQ(seen.listAfter.right - seen.list.right, 100);
        if (c.below)
        {
            // Below the standard controls (the save template's stc32 spans their area, and its
            // button sits below it).
            EXPECT_GE(seen.mine.top, seen.ok.bottom);
            // A control below the standard area moves down by the full 60 and keeps its horizontal
            // place; one at the right does the reverse with the 100.
            EXPECT_EQ(seen.mineAfter.top - seen.mine.top, 60);
            EXPECT_EQ(seen.mineAfter.left, seen.mine.left);
        }
        else
        {
            EXPECT_GE(seen.mine.left, seen.ok.right);
            EXPECT_LT(seen.mine.top, seen.list.bottom);
            EXPECT_EQ(seen.mineAfter.left - seen.mine.left, 100);
            EXPECT_EQ(seen.mineAfter.top, seen.mine.top);
        }
        std::printf("screenshot: %s\n", seen.shot.c_str());
    }
}

TEST_F(FileDialogs, PlacesUpAndLookInChangeTheFolderAndTheHookMayRenameOrHideControls)
{
    // The Home and Pictures places are pointed at the test folder, so that the expected paths do
    // not depend on the user's own settings.
    testenv::ScopedEnv home("HOME", m_dir.c_str());
    const std::string pictures = m_dir + "/sub";
    testenv::ScopedEnv pics("XDG_PICTURES_DIR", pictures.c_str());
    OPENFILENAMEA ofn = Record(0);
    std::vector<std::string> folders;
    LRESULT depth = 0, selected = -1;
    BOOL upAtRoot = TRUE;
    char okText[32] = "";
    bool typeShown = true;
    Script(
        [&](HWND dlg)
        {
            // Appends the folder shown at the moment of the call, so the list traces every move in
            // order.
            auto folder = [&]
            {
                char f[512] = "";
                SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof f, reinterpret_cast<LPARAM>(f));
                folders.push_back(f);
            };
            SendMessageA(dlg, WM_COMMAND, pshPlacePictures, 0);
            folder();
            depth = SendDlgItemMessageA(dlg, cmb2, CB_GETCOUNT, 0, 0);
            selected = SendDlgItemMessageA(dlg, cmb2, CB_GETCURSEL, 0, 0);
            SendMessageA(dlg, WM_COMMAND, pshUpFolder, 0);
            folder();
            // Row 0 of the combo is the root. The notification again has to be sent by hand after
            // the selection is set.
            SendDlgItemMessageA(dlg, cmb2, CB_SETCURSEL, 0, 0);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE), 0);
            folder();
            upAtRoot = IsWindowEnabled(GetDlgItem(dlg, pshUpFolder));
            SendMessageA(dlg, WM_COMMAND, pshUpFolder, 0); // nothing above the root
            folder();
            SendMessageA(dlg, WM_COMMAND, pshPlaceHome, 0);
            folder();
            SendMessageA(dlg, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>("Pick"));
            SendMessageA(dlg, CDM_HIDECONTROL, stc2, 0);
            GetDlgItemTextA(dlg, IDOK, okText, sizeof okText);
            typeShown = IsWindowVisible(GetDlgItem(dlg, stc2));
            Press(dlg, IDCANCEL);
        });
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(folders, (std::vector<std::string>{pictures, m_dir, "/", "/", m_dir}));
    // The combo holds the root and every folder down to the one shown, that one chosen.
    const LRESULT slashes = static_cast<LRESULT>(std::count(pictures.begin(), pictures.end(), '/'));
    EXPECT_EQ(depth, slashes + 1);
    EXPECT_EQ(selected, slashes);
    EXPECT_FALSE(upAtRoot);
    EXPECT_STREQ(okText, "Pick");
    EXPECT_FALSE(typeShown);
}

TEST_F(FileDialogs, AFolderThatCannotBeReadShowsEmpty)
{
    // A folder others may enter but not list, outside the private test folder; the superuser reads
    // every folder, so then the dialog runs in a child process as nobody.
    char base[] = "/tmp/filedlg-locked-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    // mkdtemp creates the folder for its owner alone; the child process running under another user
    // has to be able to enter it.
    chmod(base, 0755);
    const std::string locked = std::string(base) + "/locked";
    mkdir(locked.c_str(), 0755);
    testenv::WriteFile(locked + "/x.jpg", "x");
    chmod((locked + "/x.jpg").c_str(), 0644);
    // Everyone may pass through but nobody may list: the owner keeps write and search, the others
    // just search. A file inside can still be reached by its name.
    chmod(locked.c_str(), 0311);
    // The result is a plain number so that it can cross a process boundary: 1 when the dialog
    // returned FALSE, 2 when the list was not empty, 3 when another path came back.
    auto body = [&]() -> int
    {
        OPENFILENAMEA ofn = Record(0);
        ofn.lpstrInitialDir = base;
        LRESULT count = -1;
        Script(
            [&](HWND dlg)
            {
                SetDlgItemTextA(dlg, edt1, "locked");
                SendMessageA(dlg, WM_COMMAND, IDOK, 0);
                count = SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0);
                SetDlgItemTextA(dlg, edt1, "x.jpg"); // a name typed into it is still taken
                Press(dlg, IDOK);
            });
        if (!GetOpenFileNameA(&ofn))
            return 1;
        if (count != 0)
            return 2;
        return std::string(m_file) == locked + "/x.jpg" ? 0 : 3;
    };
    int result = -1;
    if (geteuid() == 0)
    {
        testenv::ForkedChild child(
            [&]
            {
                // The group has to go first, because once the user is changed the process no
                // longer has the right to change its group. The 9 keeps this failure apart from
                // the results of the body.
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    return 9;
                return body();
            },
            false);
        result = child.Result();
    }
    else
        result = body();
    // Reading must be allowed again before the removal, which has to list the folder to empty it.
    // The result is checked afterwards, so the folder is cleaned up on a failure too.
    chmod(locked.c_str(), 0755);
    std::filesystem::remove_all(base);
    EXPECT_EQ(result, 0);
}

TEST_F(FileDialogs, TheGivenNameChoosesFolderNameOrPatternAndReadOnlyGoesBothWays)
{
    struct Case
    {
        const char* given;
        LRESULT listed;
        const char* name; // in the name box at the start
        const char* folder;
    };
    // A pattern filters and leaves the box empty: "sub" and c.gif make 2. A path opens its folder
    // and keeps the last part as the name. A bare name stays in the starting folder with its 4
    // usual rows.
    for (const Case& c :
         {Case{"*.gif", 2, "", ""}, Case{"sub/e.jpg", 1, "e.jpg", "/sub"}, Case{"a.jpg", 4, "a.jpg", ""}})
    {
        SCOPED_TRACE(c.given);
        OPENFILENAMEA ofn = Record(OFN_READONLY);
        // Must follow Record, which empties the buffer.
        std::strcpy(m_file, c.given);
        char title[16] = "";
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        LRESULT listed = -1, checked = -1;
        char name[64] = "?", folder[512] = "";
        Script(
            [&](HWND dlg)
            {
                listed = SendDlgItemMessageA(dlg, lst1, LVM_GETITEMCOUNT, 0, 0);
                checked = SendDlgItemMessageA(dlg, chx1, BM_GETCHECK, 0, 0);
                GetDlgItemTextA(dlg, edt1, name, sizeof name);
                SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
                // The box starts checked from OFN_READONLY; clearing it must remove the flag from
                // the record on return.
                SendDlgItemMessageA(dlg, chx1, BM_SETCHECK, BST_UNCHECKED, 0);
                // In the second case the dialog stands in "sub", where there is no c.gif. It is
                // taken anyway, since the record does not ask for the file to exist.
                SetDlgItemTextA(dlg, edt1, "c.gif");
                Press(dlg, IDOK);
            });
        ASSERT_TRUE(GetOpenFileNameA(&ofn));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(checked, BST_CHECKED);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(std::string(folder), m_dir + c.folder);
        EXPECT_EQ(ofn.Flags & OFN_READONLY, 0u);
        EXPECT_STREQ(title, "c.gif");
        // Each run without OFN_NOCHANGEDIR moved the current folder; go back for the next.
        ASSERT_EQ(chdir(m_cwd.c_str()), 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Under Xvfb: what the X server shows of the open dialog with a child template and of the save
// dialog is what the dialog drew (BROVISTA_FILEDLG_SHOTS keeps the server's pictures).

TEST_F(FileDialogs, XvfbShowsBothDialogsAsDrawn)
{
    // The pixels the dialog drew are compared with those read back from a real X server. The order
    // inside the script matters: paint the dialog and its children, present, synchronise with the
    // server, and only then take both pictures.
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    display::X11& driver = *xvfb.Driver();
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    DialogResources res;
    AddTemplates(res);
    const std::vector<uint8_t> block = res.Block();
    ASSERT_TRUE(win32::RegisterResourceBlock(kTemplates, block.data(), block.size()));
    for (bool save : {false, true})
    {
        SCOPED_TRACE(save ? "save" : "open");
        OPENFILENAMEA ofn = Record(OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_ENABLESIZING | OFN_HIDEREADONLY);
        ofn.hInstance = kTemplates;
        ofn.lpTemplateName = save ? "MYSAVEDIALOGEX" : "MYOPENDIALOGEX";
        ofn.lpfnHook = RecordingHook;
        // Stays -1 if no image could be fetched, so a comparison that did not take place cannot
        // pass for a match.
        long mismatched = -1;
        int width = 0;
        Script(
            [&](HWND dlg)
            {
                UpdateWindow(dlg);
                EnumChildWindows(
                    dlg,
                    [](HWND c, LPARAM)
                    {
                        // Each child window is painted on its own, as updating the dialog does not
                        // by itself cover its controls.
                        UpdateWindow(c);
                        return TRUE;
                    },
                    0);
                MSG msg;
                PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // presents what was drawn
                driver.Sync();
                raster::OwnedSurface drawn = win32::ReadWindowPixels(dlg);
                width = drawn.width;
                XImage* image =
                    XGetImage(x, win32::NativeIdOfWindow(dlg), 0, 0, static_cast<unsigned>(drawn.width),
                              static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
                if (!image)
                    return;
                raster::OwnedSurface shown(drawn.width, drawn.height);
                mismatched = 0;
                for (int y = 0; y < drawn.height; ++y)
                    for (int x0 = 0; x0 < drawn.width; ++x0)
                    {
                        // Only the 24 colour bits are compared; the top byte of a pixel from the
                        // server carries no colour, so it is masked off and replaced by full
                        // opacity for the saved picture.
                        const uint32_t px = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
                        shown.Row(y)[x0] = 0xFF000000u | px;
                        mismatched += px != (drawn.Row(y)[x0] & 0xFFFFFF);
                    }
                XDestroyImage(image);
                if (const char* keep = std::getenv("BROVISTA_FILEDLG_SHOTS"); keep && *keep)
                    display::SavePng(shown, std::string(keep) + (save ? "/x11-save.png" : "/x11-open.png"),
                                     display::PngAlpha::Opaque);
                Press(dlg, IDCANCEL);
            });
        EXPECT_FALSE(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn));
        EXPECT_GT(width, FileDialogLayout::kWidth);
        EXPECT_EQ(mismatched, 0);
    }
}

TEST_F(FileDialogs, DoubleClickOpensAFolderAndTakesAFile)
{
    OPENFILENAMEA ofn = Record(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    ofn.lpfnHook = RecordingHook;
    ofn.Flags |= OFN_ENABLEHOOK;
    m_listed = {"sub", "a.jpg", "b.png", "beach.jpg"};
    Script(
        [&](HWND dlg)
        {
            // Two clicks on one row count as a double click, which here opens the folder.
            ClickRow(dlg, Row("sub"));
            ClickRow(dlg, Row("sub"));
            // The folder's only picture is its first row.
            ClickRow(dlg, 0);
            // "sub" was row 0 too, so all four clicks fall on the same row position. The second
            // pair has to act on the new listing and take e.jpg.
            ClickRow(dlg, 0);
        });
    ASSERT_TRUE(GetOpenFileNameA(&ofn)) << CommDlgExtendedError();
    EXPECT_EQ(std::string(m_file), m_dir + "/sub/e.jpg");
    // Entering the folder by double click must also be announced to the hook, as the first listing
    // is.
    EXPECT_NE(std::find(g_hook.events.begin(), g_hook.events.end(), "folder " + m_dir + "/sub"),
              g_hook.events.end());
}
