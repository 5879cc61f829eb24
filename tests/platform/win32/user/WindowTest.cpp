// Windows as objects: classes and subclassing, window data and properties, the tree (parents,
// owners, finding and enumerating), destruction and its message order, coordinates, enabling
// and changing parents.
#include "WindowTestSupport.h"

#include <thread>

using namespace wndtest;

namespace
{

// Exercises windows as objects through the Win32 calls, with a headless display behind them. A
// test makes windows, mostly with the fixture's Make, acts on them, and then checks return values,
// the last error and the messages recorded for the fixture's window class. Creation leaves records
// of its own, so tests that compare messages call ClearRecords just before the step they examine,
// then read back with Numbers, Of or Records. The subclassing test also relies on two file-wide
// variables, because a window procedure is a plain function that can capture nothing; both have to
// be set up before its messages are sent.
class Windows : public WindowFixture
{
};

// Outlives a single test, so the test that uses it clears it first.
std::vector<Record> g_subclassed;
// Filled from the return value of the call that installs Subclass, so it is still null while that
// call runs.
WNDPROC g_previous = nullptr;

// Records before deciding, so a message it keeps for itself is listed here as well as those it
// passes on. The gap between this list and the class procedure's records is what the test
// measures.
LRESULT CALLBACK Subclass(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_subclassed.push_back({h, m, w, l});
    if (m == WM_APP)
        return 1234; // taken here, the class procedure never sees it
    return CallWindowProcA(g_previous, h, m, w, l);
}

// The LPARAM has to be the address of a vector of HWND that outlives the enumeration. Returning
// TRUE keeps the enumeration going to the end.
BOOL CALLBACK Collect(HWND h, LPARAM p)
{
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
}

} // namespace

TEST_F(Windows, ClassesAreRegisteredOncePerModuleAndFoundByNameOrAtom)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.cbClsExtra = 8;
    wc.cbWndExtra = 16;
    wc.hInstance = GetModuleHandleA(nullptr);
    // A class brush may be a system colour index plus one; the one added keeps colour 0 apart from
    // a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "WndTestClassA";
    const ATOM atom = RegisterClassExA(&wc);
    // Atoms for names start at 0xC000; smaller values are integer atoms.
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // Invalid records are refused.
    WNDCLASSEXA bad = wc;
    bad.lpszClassName = "WndTestBad";
    // Each bad record has one fault only: the field broken before is put right before the next one
    // is broken. The fresh class name keeps a refusal from being a mere duplicate.
    bad.cbWndExtra = 41;
    EXPECT_EQ(RegisterClassExA(&bad), 0);
    bad.cbWndExtra = 0;
    bad.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClassExA(&bad), 0);
    bad.lpfnWndProc = DefWindowProcA;
    bad.cbSize = 0;
    EXPECT_EQ(RegisterClassExA(&bad), 0);

    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "wndtestclassa", &info)); // ASCII case ignored
    EXPECT_EQ(info.style, wc.style);
    EXPECT_EQ(info.cbWndExtra, 16);
    // The atom travels in the low word of the name pointer, so the same parameter takes either
    // form.
    EXPECT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), MAKEINTATOM(atom), &info));

    HWND h = CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(h, nullptr);
    char name[64];
    // The length leaves out the terminating null: "WndTestClassA" has 13 characters.
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 13);
    EXPECT_STREQ(name, "WndTestClassA");
    EXPECT_EQ(GetClassLongA(h, GCL_STYLE), static_cast<ULONG_PTR>(wc.style));
    EXPECT_EQ(GetClassLongPtrA(h, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetClassWord(h, GCW_ATOM), atom);
    // The class's extra bytes.
    EXPECT_EQ(SetClassLongPtrA(h, 0, 77), 0u);
    EXPECT_EQ(GetClassLongPtrA(h, 0), 77u);
    // cbClsExtra is 8, so one pointer-sized value at offset 0 fills the space and offset 8 starts
    // past its end. A stored 0 would read the same, so the last error tells the two apart.
    EXPECT_EQ(GetClassLongPtrA(h, 8), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    // Not while windows of it live.
    EXPECT_FALSE(UnregisterClassA("WndTestClassA", GetModuleHandleA(nullptr)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    // The last window of the class has to go before the class can be unregistered.
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassA("WndTestClassA", GetModuleHandleA(nullptr)));
    EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), "WndTestClassA", &info));

    // A local class of another module is not found from this one; a global class is.
    wc.hInstance = reinterpret_cast<HINSTANCE>(0x1000);
    wc.lpszClassName = "WndTestLocal";
    // The made-up module handle serves only as part of the class's key; the other fields of wc
    // carry over from the first registration.
    ASSERT_NE(RegisterClassExA(&wc), 0);
    WNDCLASSA plain{};
    EXPECT_TRUE(GetClassInfoA(reinterpret_cast<HINSTANCE>(0x1000), "WndTestLocal", &plain));
    wc.style |= CS_GLOBALCLASS;
    wc.lpszClassName = "WndTestGlobal";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    EXPECT_TRUE(GetClassInfoA(GetModuleHandleA(nullptr), "WndTestGlobal", &plain));
    // Another module may register the same local name for itself.
    wc.style &= ~CS_GLOBALCLASS;
    wc.hInstance = reinterpret_cast<HINSTANCE>(0x2000);
    wc.lpszClassName = "WndTestLocal";
    EXPECT_NE(RegisterClassExA(&wc), 0);
    // Two classes now share this name, told apart by module, so each needs its own call.
    EXPECT_TRUE(UnregisterClassA("WndTestLocal", reinterpret_cast<HINSTANCE>(0x1000)));
    EXPECT_TRUE(UnregisterClassA("WndTestLocal", reinterpret_cast<HINSTANCE>(0x2000)));
    EXPECT_TRUE(UnregisterClassA("WndTestGlobal", nullptr)); // a global class, whoever asks
}

TEST_F(Windows, SubclassingReplacesTheProcedureAndCallsOnThroughIt)
{
    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    g_subclassed.clear();
    // The old procedure that comes back is needed twice: Subclass calls on through it, and the
    // test puts it back at the end.
    g_previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    ASSERT_NE(g_previous, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC)), &Subclass);
    ClearRecords();
    EXPECT_EQ(SendMessageA(h, WM_APP, 0, 0), 1234);
    SendMessageA(h, WM_USER, 5, 6);
    // Subclass saw both WM_APP and WM_USER.
    ASSERT_EQ(g_subclassed.size(), 2u);
    // The class procedure saw only what the subclass passed on.
    EXPECT_EQ(Numbers(h), (std::vector<UINT>{WM_USER}));
    // Put back, the class procedure gets everything again.
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    SendMessageA(h, WM_APP, 0, 0);
    // The subclass list stays at 2 because Subclass is no longer called, while the class
    // procedure's records grow from WM_USER alone to WM_USER and WM_APP.
    EXPECT_EQ(g_subclassed.size(), 2u);
    EXPECT_EQ(Numbers(h).size(), 2u);
    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_WNDPROC, 0), 0); // no null procedure
    EXPECT_EQ(CallWindowProcA(nullptr, h, WM_USER, 0, 0), 0);
}

TEST_F(Windows, WindowDataAndStyles)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // Twelve bytes hold one 8-byte value at offset 0 and one 4-byte LONG at offset 8, which leaves
    // the offsets near the end to test the bounds.
    wc.cbWndExtra = 12;
    wc.lpszClassName = "WndTestExtra";
    // Static, so a repeated run in the same process keeps the first atom instead of registering
    // the name twice.
    static const ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    HWND h =
        CreateWindowExA(0, "WndTestExtra", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // This window was not made with Make, so it is added to the fixture's list by hand.
    m_windows.push_back(h);
    // Pointer-sized values fit where 8 bytes are left; the last 4 bytes take a LONG.
    EXPECT_EQ(SetWindowLongPtrA(h, 0, 0x1122334455667788), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, 0), 0x1122334455667788);
    EXPECT_EQ(SetWindowLongA(h, 8, -5), 0);
    EXPECT_EQ(GetWindowLongA(h, 8), -5);
    // Zero is also a valid stored value, so the last error is cleared first to show that the next
    // call set it. Offset 10 plus 4 bytes would end at 14, past the 12 available.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongA(h, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(GetWindowLongA(h, 1000), 0);
    // -5 is 0xFFFFFFFB, stored low byte first from offset 8, so the word at offset 10 is 0xFFFF.
    // It ends exactly at 12 and fits; a word at 11 would end at 13 and is refused.
    EXPECT_EQ(SetWindowWord(h, 10, 0xABCD), 0xFFFF); // the high half of the -5 above
    EXPECT_EQ(GetWindowWord(h, 10), 0xABCD);
    EXPECT_EQ(GetWindowWord(h, 11), 0);

    EXPECT_EQ(SetWindowLongPtrA(h, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 42);
    // A style with the high bit reads back as the LONG Windows gives.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & WS_POPUP, static_cast<DWORD>(WS_POPUP));

    // Styles change with WM_STYLECHANGING / WM_STYLECHANGED; the window may change the new value.
    HWND r = Make(0, 0, 10, 10, WS_POPUP);
    // The new style is changed through the STYLESTRUCT pointer, and nullopt lets the message go on
    // to its usual handling. The check of wParam matters because extended styles announce their
    // changes with the same message.
    SetHandler(r,
               [](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m == WM_STYLECHANGING && w == static_cast<WPARAM>(GWL_STYLE))
                       reinterpret_cast<STYLESTRUCT*>(l)->styleNew |= WS_BORDER;
                   return std::nullopt;
               });
    ClearRecords();
    const LONG_PTR old = SetWindowLongA(r, GWL_STYLE, WS_POPUP | WS_THICKFRAME);
    // WS_CLIPSIBLINGS is masked out because the system may add it to a top-level window at
    // creation. The later read needs no mask, since setting the style replaces all of it.
    EXPECT_EQ(static_cast<DWORD>(old) & ~WS_CLIPSIBLINGS, static_cast<DWORD>(WS_POPUP));
    EXPECT_EQ(Numbers(r, {WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(r, GWL_STYLE)),
              static_cast<DWORD>(WS_POPUP | WS_THICKFRAME | WS_BORDER));
    // A control's id.
    HWND child = CreateWindowExA(0, kRecordClass, "", WS_CHILD, 0, 0, 5, 5, r, reinterpret_cast<HMENU>(1001),
                                 nullptr, nullptr);
    // For a child window the menu parameter of CreateWindowExA carries the control id.
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_ID), 1001);
    EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtrA(child, GWLP_HWNDPARENT)), r);
}

TEST_F(Windows, PropertiesByNameAndAtom)
{
    HWND h = Make(0, 0, 10, 10, WS_POPUP);
    // Only the addresses matter: they are two distinct values to store as handles.
    int a = 0, b = 0;
    EXPECT_TRUE(SetPropA(h, "Brovista.Data", &a));
    EXPECT_TRUE(SetPropA(h, MAKEINTATOM(0xC123), &b));
    // Property names are matched without regard to case.
    EXPECT_EQ(GetPropA(h, "brovista.DATA"), &a);
    EXPECT_EQ(GetPropA(h, MAKEINTATOM(0xC123)), &b);
    EXPECT_EQ(GetPropA(h, "other"), nullptr);
    EXPECT_TRUE(SetPropA(h, "Brovista.Data", &b)); // replaces
    EXPECT_EQ(GetPropA(h, "Brovista.Data"), &b);
    int count = 0;
    // EnumPropsExA returns -1 when it finds no property, otherwise the callback's last answer. The
    // count is 2 and not 3 because setting an existing name replaced its entry.
    EXPECT_NE(EnumPropsExA(
                  h,
                  [](HWND, LPSTR, HANDLE, ULONG_PTR p) -> BOOL
                  {
                      ++*reinterpret_cast<int*>(p);
                      return TRUE;
                  },
                  reinterpret_cast<LPARAM>(&count)),
              -1);
    EXPECT_EQ(count, 2);
    // Removal hands back the stored value, here the replacement, and a second removal finds
    // nothing.
    EXPECT_EQ(RemovePropA(h, "Brovista.Data"), &b);
    EXPECT_EQ(GetPropA(h, "Brovista.Data"), nullptr);
    EXPECT_EQ(RemovePropA(h, "Brovista.Data"), nullptr);
    EXPECT_FALSE(SetPropA(reinterpret_cast<HWND>(0x5555555), "x", &a));
}

TEST_F(Windows, TheTreeParentsOwnersAndFinding)
{
    // The tree: a and b are children of top, and grandchild is a child of a. The last two windows
    // lack WS_CHILD, so for them the parent argument names an owner and they stay top-level.
    HWND top = Make(0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
    SetWindowTextA(top, "Main Window");
    HWND a = Make(0, 0, 10, 10, WS_CHILD, top);
    HWND b = Make(0, 0, 10, 10, WS_CHILD, top);
    HWND grandchild = Make(0, 0, 5, 5, WS_CHILD, a);
    HWND popup = Make(0, 0, 10, 10, WS_POPUP, top);
    HWND overlappedOwned = Make(0, 0, 120, 30, WS_OVERLAPPED, top);

    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetParent(grandchild), a);
    EXPECT_EQ(GetParent(popup), top); // a popup's parent is its owner
    // GetParent reports an owner only for WS_POPUP windows, so an owned overlapped window has to
    // be asked through GW_OWNER.
    EXPECT_EQ(GetParent(overlappedOwned), nullptr);
    EXPECT_EQ(GetWindow(overlappedOwned, GW_OWNER), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetAncestor(grandchild, GA_ROOT), top);
    // GA_ROOTOWNER follows owners as well as parents, which GA_ROOT does not.
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_TRUE(IsChild(top, grandchild));
    EXPECT_FALSE(IsChild(top, popup));
    EXPECT_FALSE(IsChild(grandchild, top));

    EXPECT_EQ(FindWindowA(kRecordClass, "main window"), top); // no case in names
    EXPECT_EQ(FindWindowA(nullptr, "Main Window"), top);
    EXPECT_EQ(FindWindowA("NoSuchClass", nullptr), nullptr);
    // The search covers direct children only and starts after the window given as second argument,
    // so it yields a, then b, then nothing. The grandchild is never returned, though its class is
    // the same.
    EXPECT_EQ(FindWindowExA(top, nullptr, kRecordClass, nullptr), a);
    EXPECT_EQ(FindWindowExA(top, a, kRecordClass, nullptr), b);
    EXPECT_EQ(FindWindowExA(top, b, kRecordClass, nullptr), nullptr);

    std::vector<HWND> all;
    EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&all));
    // Each child is followed at once by its own descendants.
    EXPECT_EQ(all, (std::vector<HWND>{a, grandchild, b}));
    std::vector<HWND> mine;
    EnumThreadWindows(GetCurrentThreadId(), Collect, reinterpret_cast<LPARAM>(&mine));
    EXPECT_EQ(mine.size(), 3u); // the three top-level windows
    // Enumerations stop when the callback says so.
    int calls = 0;
    // The callback answers TRUE at count 1 and FALSE at count 2, so the third descendant is never
    // visited.
    EnumChildWindows(
        top, [](HWND, LPARAM p) -> BOOL { return ++*reinterpret_cast<int*>(p) < 2; },
        reinterpret_cast<LPARAM>(&calls));
    EXPECT_EQ(calls, 2);
}

TEST_F(Windows, DestructionOrderAndOwnedWindows)
{
    HWND top = Make(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND child = Make(0, 0, 10, 10, WS_CHILD | WS_VISIBLE, top);
    HWND grandchild = Make(0, 0, 5, 5, WS_CHILD | WS_VISIBLE, child);
    HWND owned = Make(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, top);
    ClearRecords();
    // Another thread may not destroy the window.
    BOOL fromOther = TRUE;
    // This thread is blocked in join and answers no messages, so the refusal has to come without
    // waiting for the window's own thread.
    std::thread([&] { fromOther = DestroyWindow(top); }).join();
    EXPECT_FALSE(fromOther);
    EXPECT_TRUE(IsWindow(top));

    ASSERT_TRUE(DestroyWindow(top));
    for (HWND h : {top, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(h));
    std::vector<std::pair<HWND, UINT>> order;
    // Destruction sends other messages too; only these two kinds carry the order compared here.
    for (const Record& r : Records())
        if (r.msg == WM_DESTROY || r.msg == WM_NCDESTROY)
            order.emplace_back(r.hwnd, r.msg);
    // Owned windows go first; then WM_DESTROY parents first and WM_NCDESTROY children first.
    const std::vector<std::pair<HWND, UINT>> want{
        {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {top, WM_DESTROY},     {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, want);
    // The child told its parent it was made and goes away.
    HWND parent = Make(0, 0, 100, 100, WS_POPUP);
    ClearRecords();
    HWND c = Make(0, 0, 10, 10, WS_CHILD, parent);
    DestroyWindow(c);
    // The low word of wParam names the event and lParam holds the child's handle. That handle is
    // dead by now and is only compared as a value.
    auto notes = Of(parent, {WM_PARENTNOTIFY});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(LOWORD(notes[0].wParam), WM_CREATE);
    EXPECT_EQ(LOWORD(notes[1].wParam), WM_DESTROY);
    EXPECT_EQ(reinterpret_cast<HWND>(notes[1].lParam), c);
    // The display's window went with the top-level window.
    EXPECT_EQ(win32::WindowFromNativeId(win32::NativeIdOfWindow(parent)), parent);
}

TEST_F(Windows, CoordinatesThroughFramesAndParents)
{
    // The border is one pixel wide, so the client origin lies at 100 + 1 and 50 + 1 on the screen.
    HWND top = Make(100, 50, 300, 200, WS_POPUP | WS_BORDER | WS_VISIBLE);
    HWND child = Make(20, 30, 50, 50, WS_CHILD | WS_VISIBLE | WS_BORDER, top);
    POINT p{0, 0};
    ClientToScreen(top, &p);
    EXPECT_EQ(p.x, 101);
    EXPECT_EQ(p.y, 51);
    p = POINT{0, 0};
    ClientToScreen(child, &p);
    // The parent's client origin, plus the child's position, plus the child's own border: 122 and
    // 82. Taking 101 and 51 off again gives the 21 and 31 below.
    EXPECT_EQ(p.x, 101 + 20 + 1);
    EXPECT_EQ(p.y, 51 + 30 + 1);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 21);
    EXPECT_EQ(p.y, 31);
    POINT pts[2] = {{0, 0}, {5, 5}};
    // The return value packs the shift applied to the points, x in the low word and y in the high
    // word. The points become (21, 31) and (26, 36).
    const int packed = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[0].x, 21);
    EXPECT_EQ(pts[1].y, 36);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(packed)), 21);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(packed)), 31);
    // The first point, now (21, 31), is read as a screen position, so the child's client origin at
    // 122 is taken off its x.
    MapWindowPoints(nullptr, child, pts, 1); // from the screen
    EXPECT_EQ(pts[0].x, 21 - 122);
    RECT r;
    GetWindowRect(child, &r);
    // The window rectangle includes the border: 101 + 20 = 121, and 50 more is 171. The client
    // loses a pixel on each side, hence 48.
    EXPECT_EQ(r.left, 121);
    EXPECT_EQ(r.right, 171);
    GetClientRect(child, &r);
    EXPECT_EQ(r.right, 48);
}

TEST_F(Windows, EnableWindowTellsTheWindowAndReturnsTheOldState)
{
    HWND h = Make(0, 0, 10, 10, WS_POPUP | WS_VISIBLE);
    ClearRecords();
    // The result says whether the window was disabled before, so FALSE here means it had been
    // enabled.
    EXPECT_FALSE(EnableWindow(h, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, FALSE)); // was disabled; nothing sent again
    EXPECT_TRUE(EnableWindow(h, TRUE));
    EXPECT_TRUE(IsWindowEnabled(h));
    auto enables = Of(h, {WM_ENABLE});
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(enables[1].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(Windows, SetParentMovesWindowsBetweenParentsAndTheDesktop)
{
    HWND p1 = Make(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND p2 = Make(200, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    HWND child = Make(10, 10, 20, 20, WS_CHILD | WS_VISIBLE, p1);
    EXPECT_EQ(SetParent(child, p2), p1);
    EXPECT_EQ(GetParent(child), p2);
    RECT r;
    GetWindowRect(child, &r);
    // The new parent has no border, so its client starts at 200 and the child's own 10 is added.
    EXPECT_EQ(r.left, 210); // the same place within the new parent
    EXPECT_EQ(GetWindow(p1, GW_CHILD), nullptr);
    // Cycles are refused.
    EXPECT_EQ(SetParent(p2, child), nullptr);
    // A top-level window made a child leaves the display, and comes back when freed again.
    HWND loose = Make(0, 0, 30, 30, WS_POPUP | WS_VISIBLE);
    EXPECT_NE(win32::NativeIdOfWindow(loose), 0u);
    // SetParent leaves the style bits alone, so WS_CHILD is set first, and WS_POPUP is put back
    // before the window returns to the desktop.
    SetWindowLongA(loose, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetParent(loose, p1);
    // An id of 0 means that the window has no native window on the display.
    EXPECT_EQ(win32::NativeIdOfWindow(loose), 0u);
    EXPECT_TRUE(IsChild(p1, loose));
    SetWindowLongA(loose, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    // A null parent stands for the desktop.
    SetParent(loose, nullptr);
    EXPECT_NE(win32::NativeIdOfWindow(loose), 0u);
    EXPECT_EQ(GetAncestor(loose, GA_PARENT), GetDesktopWindow());
}

TEST_F(Windows, ALayeredWindowShowsOnlyOnceItsLayeringIsSet)
{
    HWND h = Make(0, 0, 40, 40, WS_POPUP | WS_VISIBLE, nullptr, kRecordClass, WS_EX_LAYERED);
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_FALSE(info.visible);
    EXPECT_TRUE(IsWindowVisible(h)); // the window itself is visible
    // The starting values differ from those set below, so the later checks pass only if the call
    // fills them in.
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_FALSE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
    ASSERT_TRUE(SetLayeredWindowAttributes(h, RGB(1, 2, 3), 128, LWA_ALPHA | LWA_COLORKEY));
    // The info is a copy taken at the time of the call, so it has to be fetched again after the
    // change.
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_TRUE(info.visible);
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
    EXPECT_EQ(key, RGB(1, 2, 3));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY));
    // Only layered windows take the attributes.
    HWND plain = Make(0, 0, 40, 40, WS_POPUP | WS_VISIBLE);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 255, LWA_ALPHA));
}
