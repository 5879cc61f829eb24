// The picture kinds other programs hand to us: their kind numbers and names, what each takes
// over from its source, the event a DVD layout picture signals when it goes, and the messages a
// template editor picture sends to the editor's window. The editor is played by this test
// program started again with a role (PictureKindsPeer.Run); it reports its window's handle and
// every message it gets over a pipe on fd 3.
#include "DVDLayoutAlphaPicture.h"
#include "DVDLayoutBackgroundPicture.h"
#include "DVDLayoutPicture.h"
#include "GEx.h"
#include "GImageLoaderHNI.h"
#include "GcEditorPicture.h"
#include "Layer.h"
#include "Object.h"
#include "PeerProcess.h"
#include "Picture.h"
#include "PictureHost.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RStr.h"
#include "Selection.h"
#include "TemplateEditorPicture.h"
#include "VantorPicture.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using BV::Layer;
using BV::Object;
using BV::Picture;

using testenv::UsePixelMemory;

namespace
{

// The role travels to the child process in this environment variable. In an ordinary test run it
// is unset, and PictureKindsPeer.Run then skips itself.
constexpr const char* kRoleVar = "BROVISTA_PICTURE_KINDS_PEER";
constexpr int kReportFd = testenv::kPeerReportFd;
constexpr const char* kPeerClass = "PictureKindsPeer";
// What the peer answers to a WM_COPYDATA: derived from the code, so the answer is seen to
// come back through SendClosed.
constexpr LRESULT kAnswerBase = 4200;

// Takes the length from the string instead of looking for a terminator, so a zero inside a name
// survives the comparison.
std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

void PaintLayer(Layer& layer, uint32_t seed)
{
    // Seed, column and row each get a byte of their own, so a swapped layer or a shifted row
    // changes the value. Seed 3 at (2, 2) gives 0x80030a06. Seeds must stay below 256 to keep out
    // of the alpha byte.
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
            *layer.GetPixels()->GetPixelPtr(x, y) =
                0x80000000u | seed << 16 | uint32_t(x * 5) << 8 | uint32_t(y * 3);
}

bool SamePixels(const Layer& a, const Layer& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    // Compares row by row, so the two pixel maps need not have their rows at the same distance in
    // memory. The sizes must be equal first, or the reads could run past the smaller layer.
    for (int y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetPixels()->GetPixelPtr(0, y), b.GetPixels()->GetPixelPtr(0, y),
                        a.GetWidth() * 4) != 0)
            return false;
    return true;
}

// A loaded picture as the loader service gives it: named, of a format, with an object and a
// selection that the layout kinds must leave behind.
std::unique_ptr<Picture> LoadedPicture(const GPoint& size, uint32_t seed, const char* fileName)
{
    auto picture = std::make_unique<Picture>(size);
    PaintLayer(*picture->GetLayer(0), seed);
    picture->SetFileName(fileName);
    picture->SetFormatId(ImageFormatHNI);
    Object* object = new Object(GPoint(1, 1), GPoint(2, 2), picture.get());
    // A different seed from the background's, so that copying the wrong layer cannot pass for
    // copying the background.
    PaintLayer(*object, seed + 1);
    EXPECT_TRUE(picture->InsertLayer(object, -1));
    picture->GetSelection()->SelectAll();
    return picture;
}

class PictureKinds : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

// ---- Kind numbers and names

TEST_F(PictureKinds, EveryKindAnswersItsNumberAndName)
{
    const std::unique_ptr<Picture> source = LoadedPicture(GPoint(6, 4), 1, "/pictures/layout.png");
    const std::unique_ptr<Picture> overlay = LoadedPicture(GPoint(6, 4), 9, "/pictures/front.png");
    const GString layoutName = LoadRStrGString(50340);
    // The table below spells the name out, so the loaded string is checked first; a different
    // resource text then fails here and not in several cases.
    ASSERT_EQ(S(layoutName), "DVD layout");

    struct Case
    {
        const char* what;
        // Each case makes its picture only when the loop calls it. The layout cases hold
        // references to source and overlay, which live until the test ends.
        std::function<Picture*()> make;
        unsigned char kind;
        std::string name; // empty: the file name
    } cases[] = {
        {"plain", [] { return new Picture(GPoint(6, 4)); }, 0, ""},
        {"DVD layout base", [] { return new DVDLayoutPicture(GPoint(6, 4)); }, 0, "DVD layout"},
        {"DVD layout alpha", [&] { return new DVDLayoutAlphaPicture(*source); }, 1, "DVD layout"},
        {"DVD layout background", [&] { return new DVDLayoutBackgroundPicture(*source, *overlay); }, 2,
         "DVD layout"},
        {"skin editor", [] { return new GcEditorPicture(GPoint(6, 4)); }, 3, ""},
        {"template editor", [] { return new TemplateEditorPicture(GPoint(6, 4)); }, 4, ""},
        {"sibling product", [] { return new BV::VantorPicture(GPoint(6, 4), "Quill Pro"); }, 5, "Quill Pro"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Picture> picture(c.make());
        // The file name is set after construction, so kinds without a name of their own must
        // follow the change, while the layout kinds and the sibling product must keep theirs.
        picture->SetFileName("/pictures/edited.png");
        EXPECT_EQ(picture->GetKind(), c.kind);
        EXPECT_EQ(S(picture->GetName()), c.name.empty() ? "/pictures/edited.png" : c.name);
        EXPECT_EQ(picture->GetSize(), GPoint(6, 4));
    }
    // Compared with plain numbers and not only with GetKind(), so renumbering a constant together
    // with its method still fails.
    EXPECT_EQ(DVDLayoutAlphaPicture::Kind, 1);
    EXPECT_EQ(DVDLayoutBackgroundPicture::Kind, 2);
    EXPECT_EQ(GcEditorPicture::Kind, 3);
    EXPECT_EQ(TemplateEditorPicture::Kind, 4);
    EXPECT_EQ(BV::VantorPicture::Kind, 5);
}

// ---- What the layout kinds take over

TEST_F(PictureKinds, LayoutAlphaTakesNameFormatAndBackgroundOnly)
{
    std::unique_ptr<Picture> source = LoadedPicture(GPoint(7, 5), 3, "/pictures/menu.png");
    DVDLayoutAlphaPicture layout(*source);
    EXPECT_EQ(layout.GetSize(), GPoint(7, 5));
    EXPECT_EQ(S(layout.GetFileName()), "/pictures/menu.png");
    EXPECT_EQ(layout.GetFormatId(), ImageFormatHNI);
    EXPECT_TRUE(SamePixels(*layout.GetLayer(0), *source->GetLayer(0)));
    // The source has two layers and a selection. One layer and no selection show that only the
    // background came across.
    EXPECT_EQ(layout.GetLayerCount(), 1);
    EXPECT_FALSE(layout.HasSelection());
    EXPECT_TRUE(layout.GetEventName().IsEmpty());

    // A copy: the source may go, and its pixels may change, without touching the layout.
    const uint32_t before = *layout.GetLayer(0)->GetPixels()->GetPixelPtr(2, 2);
    *source->GetLayer(0)->GetPixels()->GetPixelPtr(2, 2) = 0x12345678u;
    // Deleting the source after overwriting one of its pixels covers both ways of sharing: a
    // shared buffer would show 0x12345678, and a borrowed one would be read after its release.
    source.reset();
    EXPECT_EQ(*layout.GetLayer(0)->GetPixels()->GetPixelPtr(2, 2), before);
}

TEST_F(PictureKinds, LayoutBackgroundKeepsACopyOfTheOverlaySourcesBackground)
{
    std::unique_ptr<Picture> source = LoadedPicture(GPoint(8, 6), 4, "/pictures/back.jpg");
    // The overlay source may be of another size: its background is copied as it is.
    std::unique_ptr<Picture> overlaySource = LoadedPicture(GPoint(5, 3), 11, "/pictures/front.png");
    // Set before the layout is made, because the overlay is copied during construction and must
    // bring the mix mode along with the pixels.
    overlaySource->GetLayer(0)->SetMixOp(PixMapARGB32::MixMultiplication);

    auto layout = std::make_unique<DVDLayoutBackgroundPicture>(*source, *overlaySource);
    EXPECT_EQ(layout->GetSize(), GPoint(8, 6));
    EXPECT_EQ(S(layout->GetFileName()), "/pictures/back.jpg");
    EXPECT_EQ(layout->GetFormatId(), ImageFormatHNI);
    EXPECT_TRUE(SamePixels(*layout->GetLayer(0), *source->GetLayer(0)));
    EXPECT_EQ(layout->GetLayerCount(), 1);

    Layer* overlay = layout->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay, overlaySource->GetLayer(0));
    EXPECT_TRUE(SamePixels(*overlay, *overlaySource->GetLayer(0)));
    EXPECT_EQ(overlay->GetMixOp(), PixMapARGB32::MixMultiplication);
    // The copied layer is its source picture's background, yet the overlay made from it is an
    // object layer.
    EXPECT_EQ(overlay->GetKind(), Layer::KindObject);
    // Not one of the picture's layers.
    EXPECT_EQ(layout->IndexOfLayer(overlay), -1);

    // Both sources go before the layout, as the main window deletes them after making it.
    source.reset();
    // From here on the overlay may rely on nothing that belonged to the sources. Its size is still
    // 5 x 3, not the 8 x 6 of the layout.
    overlaySource.reset();
    EXPECT_EQ(overlay->GetSize(), GPoint(5, 3));
    layout.reset(); // deletes the overlay with it (the sanitizer build sees a leak or a double free)
}

// ---- The DVD layout program's event

// A named event of the test, reset at first; closed with the test.
class NamedEvent
{
  public:
    // The TRUE asks for a manual-reset event: once signalled it stays so until Reset, and looking
    // at it with IsSet does not use the signal up. The FALSE makes it start unsignalled.
    explicit NamedEvent(const char* name) : m_handle(CreateEventA(nullptr, TRUE, FALSE, name)) {}
    ~NamedEvent()
    {
        if (m_handle)
            CloseHandle(m_handle);
    }
    bool Made() const { return m_handle != nullptr; }
    // A timeout of 0 makes this a mere look at the state; an event that is not set gives
    // WAIT_TIMEOUT and so false.
    bool IsSet() const { return WaitForSingleObject(m_handle, 0) == WAIT_OBJECT_0; }
    void Reset() { ResetEvent(m_handle); }

  private:
    HANDLE m_handle;
};

TEST_F(PictureKinds, LayoutPictureSignalsItsEventWhenItGoes)
{
    const std::unique_ptr<Picture> source = LoadedPicture(GPoint(4, 4), 2, "/pictures/a.png");
    const std::string name = std::string(DVDLayoutPicture::EventNamePrefix) + "4711-done";
    NamedEvent event(name.c_str());
    ASSERT_TRUE(event.Made());

    // Both derived kinds are held and deleted through a DVDLayoutPicture pointer, so the signal
    // has to come whichever of them is destroyed.
    for (int kind : {1, 2})
    {
        SCOPED_TRACE(kind);
        // The event is manual-reset, so without this the second round would still see the signal
        // of the first.
        event.Reset();
        std::unique_ptr<DVDLayoutPicture> layout;
        if (kind == 1)
            layout = std::make_unique<DVDLayoutAlphaPicture>(*source);
        else
            layout = std::make_unique<DVDLayoutBackgroundPicture>(*source, *source);
        EXPECT_TRUE(layout->SetEventName(name.c_str()));
        EXPECT_EQ(S(layout->GetEventName()), name);
        EXPECT_FALSE(event.IsSet()) << "only when the picture goes";
        layout.reset();
        EXPECT_TRUE(event.IsSet());
    }

    // An event that no longer exists is passed over.
    auto layout = std::make_unique<DVDLayoutAlphaPicture>(*source);
    // Setting a name checks its form, not whether such an event exists, so this succeeds.
    // Destroying the picture then finds no event to signal and must simply finish.
    EXPECT_TRUE(layout->SetEventName((std::string(DVDLayoutPicture::EventNamePrefix) + "gone").c_str()));
    layout.reset();
}

TEST_F(PictureKinds, EventNamesOfOtherProgramsAreRefused)
{
    // The length cases subtract the prefix's size, so the whole name is exactly 255 characters,
    // the longest accepted, or 256, the first refused.
    const std::string prefix = DVDLayoutPicture::EventNamePrefix;
    const std::string accepted = prefix + "42";
    struct Case
    {
        std::string name;
        bool accepted;
    } cases[] = {
        {accepted, true},
        {prefix + "Layout_7.done-A", true},
        {prefix + std::string(255 - prefix.size(), 'x'), true},
        {prefix + std::string(256 - prefix.size(), 'x'), false}, // longer than the request's field holds
        {prefix, false},                                         // nothing after the prefix
        {"OtherProgram.Done", false},
        {"Brovista.DVDLayout", false},
        {"brovista.dvdlayout.42", false}, // the prefix is exact
        {"Local\\" + accepted, false},    // a namespace in front names another object
        {"Global\\" + accepted, false},
        {prefix + "a\\b", false},
        {prefix + "a/b", false},
        {prefix + "a b", false},
        {prefix + "\xC3\xA4", false},
        {std::string("Brovista.DVDLayout.42\0x", 23), false}, // a zero inside
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GString name;
        // Added one character at a time because a conversion from a C string would stop at the
        // embedded zero. The last case has 21 visible characters, the zero and an x, hence its
        // length of 23; cut at the zero it would look like an accepted name.
        for (char ch : c.name)
            name += ch;
        EXPECT_EQ(DVDLayoutPicture::IsAcceptedEventName(name), c.accepted);
        DVDLayoutPicture picture(GPoint(2, 2));
        // A good name is in place before the tested one is set, so a refusal that cleared or half
        // replaced it would be noticed.
        ASSERT_TRUE(picture.SetEventName(accepted.c_str()));
        EXPECT_EQ(picture.SetEventName(name), c.accepted);
        EXPECT_EQ(S(picture.GetEventName()), c.accepted ? c.name : accepted)
            << "a refused name changes nothing";
    }
    DVDLayoutPicture picture(GPoint(2, 2));
    ASSERT_TRUE(picture.SetEventName(accepted.c_str()));
    // The empty string is no acceptable event name, but setting it succeeds: it is the way to take
    // a name away again.
    EXPECT_TRUE(picture.SetEventName(""));
    EXPECT_TRUE(picture.GetEventName().IsEmpty());
}

TEST_F(PictureKinds, ARefusedNameIsNeverSignalled)
{
    // The event really exists here. If the refused name were kept, destroying the picture at the
    // end of the inner block would set it, so the check has to follow that block.
    NamedEvent foreign("OtherProgram.ShutdownNow");
    ASSERT_TRUE(foreign.Made());
    {
        DVDLayoutPicture picture(GPoint(2, 2));
        EXPECT_FALSE(picture.SetEventName("OtherProgram.ShutdownNow"));
    }
    EXPECT_FALSE(foreign.IsSet());
}

// ---- The template editor's window

// The other process: a window that records the WM_COPYDATA messages it gets.
LRESULT CALLBACK PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Reports one line per message: "copy", the sending window from wParam, the code, the byte
    // count and the bytes in hex. The data belongs to the sender and is valid only while the
    // message is handled, so it is written out before the answer goes back.
    if (msg == WM_COPYDATA)
    {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string line = "copy " + std::to_string(static_cast<unsigned long long>(wParam)) + " " +
                           std::to_string(static_cast<unsigned long long>(data->dwData)) + " " +
                           std::to_string(data->cbData) + " ";
        const auto* bytes = static_cast<const unsigned char*>(data->lpData);
        for (DWORD i = 0; i < data->cbData; ++i)
        {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
            line += hex;
        }
        line += "\n";
        if (write(kReportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            _exit(4);
        // The sender's call returns this value. For code 4 it is 4204, which a default answer of 0
        // cannot be mistaken for.
        return kAnswerBase + static_cast<LRESULT>(data->dwData);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

[[noreturn]] void RunPeer(const std::string& role)
{
    // Done before the window exists and its handle is reported, so no message can arrive while the
    // real user id is still in force.
    if (role == "other-user")
        win32::ipc::test::SetPeerUidOverride(static_cast<long>(geteuid()) + 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PeerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kPeerClass;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, kPeerClass, "template editor", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    // Messages to the window go through this process's listener, which must be up before the
    // handle is known to the other side.
    const std::string line = "hwnd " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)) + "\n";
    // The parent waits for this line before it sends anything. Without a window, or if the line
    // cannot be written whole, the process ends, as the parent could do nothing with it.
    if (!hwnd || write(kReportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        _exit(3);
    // No message loop runs in this role, so PeerProc gets no chance to reply. pause() returns
    // after a handled signal, hence the loop around it.
    if (role == "hang")
    {
        // Takes the messages in but never answers them.
        for (;;)
            pause();
    }
    MSG m;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessageA(&m, nullptr, 0, 0) > 0)
        DispatchMessageA(&m);
    _exit(0);
}

TEST(PictureKindsPeer, Run)
{
    const char* role = std::getenv(kRoleVar);
    if (!role)
        GTEST_SKIP() << "the template editor of the other tests";
    // Does not return, so the child process leaves through _exit and never goes on to other tests.
    RunPeer(role);
}

// The peer process with its window; killed when the test ends.
class Peer
{
  public:
    // One runtime folder for both, so each finds the other's windows.
    explicit Peer(const char* role)
        : m_process("PictureKindsPeer.Run", kRoleVar, role,
                    {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()}})
    {
    }

    // The next line the peer reported, or none within the time.
    std::optional<std::string> ReadLine(int timeoutMs) { return m_process.ReadLine(timeoutMs); }

    // Has to be the first read from a peer, because the handle is the first line it writes. Gives
    // null if nothing comes within ten seconds or the line is of another sort.
    HWND Window()
    {
        const std::optional<std::string> line = ReadLine(10000);
        if (!line || line->rfind("hwnd ", 0) != 0)
            return nullptr;
        // The 5 skips "hwnd " and leaves the decimal handle. The number means the same window in
        // both processes because they share one runtime folder.
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(line->c_str() + 5, nullptr, 10)));
    }

  private:
    testenv::PeerProcess m_process;
};

struct Received
{
    unsigned long long sender = 0;
    unsigned long long code = 0;
    // The byte count as the peer's message stated it, kept apart from the decoded bytes so that
    // the tests can check one against the other.
    size_t size = 0;
    std::vector<unsigned char> bytes;
};

std::optional<Received> ParseCopy(const std::optional<std::string>& line)
{
    if (!line)
        return std::nullopt;
    Received r;
    char hex[2 * 4096 + 1] = {};
    // Three fields are enough, since a message without data has no hex part. The width of 8192
    // leaves room for the terminator in hex and covers 4096 bytes; the 276 of the longest message
    // here need 552 digits.
    if (std::sscanf(line->c_str(), "copy %llu %llu %zu %8192s", &r.sender, &r.code, &r.size, hex) < 3)
        return std::nullopt;
    // Takes two digits per byte; a single digit left over at the end is dropped.
    for (size_t i = 0; 2 * i + 1 < std::strlen(hex); ++i)
        r.bytes.push_back(static_cast<unsigned char>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16)));
    return r;
}

int32_t Int32LE(const std::vector<unsigned char>& b, size_t at)
{
    // Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more would
    // not fit a signed int. The bytes fd ff ff ff give -3. The caller makes sure that four bytes
    // are there from the given place.
    return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                uint32_t(b[at + 3]) << 24);
}

// The file name field: the name, then zeros to the end.
void ExpectNameField(const std::vector<unsigned char>& b, size_t at, const std::string& name)
{
    // A failed ASSERT leaves only this helper, which is enough to keep the reads below inside the
    // vector.
    ASSERT_GE(b.size(), at + 260);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + name.size())),
              name);
    // A name of 259 characters still leaves one byte to check, the terminating zero.
    for (size_t i = at + name.size(); i < at + 260; ++i)
        ASSERT_EQ(b[i], 0) << "byte " << i - at << " of the name field";
}

class TemplateEditorLink : public PictureKinds
{
  protected:
    // A window of this process, standing for the main window that sends.
    HWND OwnWindow()
    {
        // A window class can be registered only once per process, while several tests ask for a
        // window. The flag is set only on success, so a failed registration is tried again at the
        // next call. The caller destroys the window.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "PictureKindsMain";
            registered = RegisterClassA(&wc) != 0;
        }
        return CreateWindowExA(0, "PictureKindsMain", "main", WS_POPUP, 0, 0, 30, 30, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
};

TEST_F(TemplateEditorLink, WithoutOwnerNothingIsSent)
{
    TemplateEditorPicture picture(GPoint(10, 10));
    EXPECT_EQ(picture.GetOwnerWindow(), nullptr);
    EXPECT_FALSE(picture.SendSelection(GRect(1, 2, 3, 4)));
    // SendClosed passes on the editor's answer, so 0 also stands for a message that was not sent.
    EXPECT_EQ(picture.SendClosed(), 0);
}

TEST_F(TemplateEditorLink, OnlyWindowsOfTheUsersOtherProcessesBecomeOwners)
{
    // RunPeer has no special case for this role, so the peer answers messages in the ordinary
    // loop.
    Peer peer("owner");
    const HWND editor = peer.Window();
    ASSERT_NE(editor, nullptr);
    const HWND own = OwnWindow();
    ASSERT_NE(own, nullptr);

    struct Case
    {
        const char* what;
        HWND window;
        bool accepted;
    } cases[] = {
        {"the editor's window", editor, true},
        {"a window of this process", own, false},
        {"a value that is no window", reinterpret_cast<HWND>(uintptr_t{0x7ffffff1}), false},
        {"the broadcast value", HWND_BROADCAST, false},
        {"the desktop", GetDesktopWindow(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TemplateEditorPicture::IsAcceptedOwnerWindow(c.window), c.accepted);
        TemplateEditorPicture picture(GPoint(10, 10));
        // The editor is the owner before each candidate is tried, so the expected owner is the
        // same whether the candidate is accepted or refused.
        ASSERT_TRUE(picture.SetOwnerWindow(editor));
        EXPECT_EQ(picture.SetOwnerWindow(c.window), c.accepted);
        EXPECT_EQ(picture.GetOwnerWindow(), editor) << "a refused window leaves the owner as it was";
    }
    TemplateEditorPicture picture(GPoint(10, 10));
    ASSERT_TRUE(picture.SetOwnerWindow(editor));
    // Null is no refusal: it succeeds and takes the owner away.
    EXPECT_TRUE(picture.SetOwnerWindow(nullptr));
    EXPECT_EQ(picture.GetOwnerWindow(), nullptr);
    // The pictures of the loop were destroyed with the editor still as their owner, so the silence
    // also shows that a picture's end alone sends no closing message.
    EXPECT_EQ(std::nullopt, peer.ReadLine(200)) << "checking a window sends it nothing";
    DestroyWindow(own);
}

TEST_F(TemplateEditorLink, SelectionAndClosingReachTheEditorByteForByte)
{
    Peer peer("owner");
    const HWND editor = peer.Window();
    ASSERT_NE(editor, nullptr);
    const HWND main = OwnWindow();
    ASSERT_NE(main, nullptr);
    // The link takes the sending window from this hook, and it arrives at the peer as wParam. It
    // is set back at the end, because the window is destroyed there and later tests must not name
    // it as sender.
    g_pictureHost.mainWindow = [main] { return main; };

    // The path is 11 + 300 + 4 = 315 characters long. The field has 260 bytes, so 259 characters
    // and a zero are what arrives.
    const std::string longName = "/templates/" + std::string(300, 'n') + ".png";
    struct Case
    {
        std::string fileName;
        std::string sent; // what the name field holds
    } cases[] = {
        {"/templates/button.png", "/templates/button.png"},
        {"", ""},
        {longName, longName.substr(0, 259)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fileName.size());
        TemplateEditorPicture picture(GPoint(40, 30));
        picture.SetFileName(c.fileName.c_str());
        ASSERT_TRUE(picture.SetOwnerWindow(editor));

        // The values are chosen to betray a wrong layout: -3 needs its sign kept, and 0x01020304
        // has four different bytes, so a swapped order shows.
        ASSERT_TRUE(picture.SendSelection(GRect(-3, 5, 40, 0x01020304)));
        std::optional<Received> got = ParseCopy(peer.ReadLine(5000));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->code, 1u);
        // Four 32-bit numbers of the rectangle, 16 bytes, followed by the name field of 260.
        EXPECT_EQ(got->size, 276u);
        ASSERT_EQ(got->bytes.size(), 276u);
        EXPECT_EQ(got->sender, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(main)));
        EXPECT_EQ(Int32LE(got->bytes, 0), -3);
        EXPECT_EQ(Int32LE(got->bytes, 4), 5);
        EXPECT_EQ(Int32LE(got->bytes, 8), 40);
        EXPECT_EQ(got->bytes[12], 0x04); // little-endian
        EXPECT_EQ(Int32LE(got->bytes, 12), 0x01020304);
        ExpectNameField(got->bytes, 16, c.sent);

        // The peer writes its line before it answers, so when this returns the report is already
        // in the pipe for the next read.
        EXPECT_EQ(picture.SendClosed(), kAnswerBase + 4);
        got = ParseCopy(peer.ReadLine(5000));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->code, 4u);
        // The closing message has no rectangle, so its name field starts at byte 0.
        EXPECT_EQ(got->size, 260u);
        ASSERT_EQ(got->bytes.size(), 260u);
        ExpectNameField(got->bytes, 0, c.sent);
    }
    g_pictureHost = PictureHost{};
    DestroyWindow(main);
}

TEST_F(TemplateEditorLink, AnEditorOfAnotherUserGetsNothing)
{
    // The peer takes us for another user, as a process of another account would be taken.
    Peer peer("other-user");
    const HWND editor = peer.Window();
    ASSERT_NE(editor, nullptr);
    TemplateEditorPicture picture(GPoint(10, 10));
    picture.SetFileName("/templates/x.png");
    // Both outcomes are allowed: the window may be refused as owner at once, or be accepted and
    // then every send has to fail. Either way the peer must report nothing.
    if (picture.SetOwnerWindow(editor))
    {
        EXPECT_FALSE(picture.SendSelection(GRect(0, 0, 5, 5)));
        EXPECT_EQ(picture.SendClosed(), 0);
    }
    EXPECT_EQ(std::nullopt, peer.ReadLine(300)) << "nothing reached the editor";
}

TEST_F(TemplateEditorLink, AnEditorThatDoesNotAnswerDoesNotHoldUsUp)
{
    using namespace std::chrono;
    Peer peer("hang");
    const HWND editor = peer.Window();
    ASSERT_NE(editor, nullptr);
    TemplateEditorPicture picture(GPoint(10, 10));
    ASSERT_TRUE(picture.SetOwnerWindow(editor));

    const milliseconds limit(TemplateEditorPicture::ReplyTimeoutMs);
    auto start = steady_clock::now();
    EXPECT_EQ(picture.SendClosed(), 0);
    auto took = steady_clock::now() - start;
    // The two seconds on top allow for a slow machine. Each send has its own time limit, so the
    // clock is started afresh for the second one.
    EXPECT_LT(took, limit + seconds(2));

    start = steady_clock::now();
    EXPECT_FALSE(picture.SendSelection(GRect(0, 0, 1, 1)));
    took = steady_clock::now() - start;
    EXPECT_LT(took, limit + seconds(2));
}

TEST_F(TemplateEditorLink, AnEditorThatWentAwayIsNotWaitedFor)
{
    using namespace std::chrono;
    auto peer = std::make_unique<Peer>("owner");
    const HWND editor = peer->Window();
    ASSERT_NE(editor, nullptr);
    TemplateEditorPicture picture(GPoint(10, 10));
    ASSERT_TRUE(picture.SetOwnerWindow(editor));
    // Kills the process after its window was accepted, so the picture is left with the handle of a
    // window that is gone.
    peer.reset();

    const auto start = steady_clock::now();
    EXPECT_EQ(picture.SendClosed(), 0);
    EXPECT_FALSE(picture.SendSelection(GRect(0, 0, 1, 1)));
    // Both sends together must take less than a single reply timeout, so neither of them can have
    // waited its time out.
    EXPECT_LT(steady_clock::now() - start, milliseconds(TemplateEditorPicture::ReplyTimeoutMs));
}

} // namespace
