// Functions looked up at run time in the system modules: found without any set-up call, and
// working through the pointer; modules the platform does not provide fail to load.
#include "WindowTestSupport.h"

#include "bitblt.h"
#include "brush.h"
#include "module.h"

namespace
{
// Loads system modules by name, fetches functions with GetProcAddress and compares or calls the
// pointers. The first test checks a table of module and function names, the second sets a menu
// background purely through fetched pointers, and the third expects a failed load to leave an
// error code. The function types here give the untyped pointers their signatures back before the
// call.
typedef BOOL(WINAPI* SetMenuInfoProc)(HMENU, LPCMENUINFO);
typedef BOOL(WINAPI* GetMenuInfoProc)(HMENU, LPMENUINFO);

TEST(BuiltinExport, TheSystemModulesOfferTheFunctionsLookedUpAtRunTime)
{
    struct Case
    {
        const char* module;
        const char* name;
        FARPROC expected;
    };
    // The module names differ in case, and one has no extension; each spelling must still load.
    const Case cases[] = {
        {"USER32.DLL", "SetMenuInfo", reinterpret_cast<FARPROC>(SetMenuInfo)},
        {"User32.DLL", "GetMenuInfo", reinterpret_cast<FARPROC>(GetMenuInfo)},
        {"User32.DLL", "SetLayeredWindowAttributes", reinterpret_cast<FARPROC>(SetLayeredWindowAttributes)},
        {"user32", "UpdateLayeredWindow", reinterpret_cast<FARPROC>(UpdateLayeredWindow)},
        {"Msimg32.dll", "AlphaBlend", reinterpret_cast<FARPROC>(AlphaBlend)},
        {"Msimg32.dll", "TransparentBlt", reinterpret_cast<FARPROC>(TransparentBlt)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.module) + " " + c.name);
        HMODULE module = LoadLibraryA(c.module);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(GetProcAddress(module, c.name), c.expected);
        // Names are exact, as the exports of a module are.
        std::string lower = c.name;
        // Lowers the first letter, a capital in each row: SetMenuInfo becomes setMenuInfo, which
        // must not be found.
        lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
        EXPECT_EQ(GetProcAddress(module, lower.c_str()), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
    // Each function belongs to its own module only.
    EXPECT_EQ(GetProcAddress(LoadLibraryA("gdi32.dll"), "SetMenuInfo"), nullptr);
    EXPECT_EQ(GetProcAddress(LoadLibraryA("user32.dll"), "AlphaBlend"), nullptr);
}

TEST(BuiltinExport, TheMenuBackgroundIsSetThroughTheLookedUpFunction)
{
    HMODULE user = LoadLibraryA("USER32.DLL");
    ASSERT_NE(user, nullptr);
    auto set = reinterpret_cast<SetMenuInfoProc>(GetProcAddress(user, "SetMenuInfo"));
    auto get = reinterpret_cast<GetMenuInfoProc>(GetProcAddress(user, "GetMenuInfo"));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(get, nullptr);

    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Sub");
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    MENUINFO mi{};
    mi.cbSize = MENUINFO_LEGACY_SIZE;
    // MIM_APPLYTOSUBMENUS carries the brush down to the submenu, which is why the test reads it
    // back from sub and not from menu.
    mi.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    mi.hbrBack = brush;
    EXPECT_TRUE(set(menu, &mi));

    MENUINFO got{};
    got.cbSize = MENUINFO_LEGACY_SIZE;
    got.fMask = MIM_BACKGROUND;
    ASSERT_TRUE(get(sub, &got));
    EXPECT_EQ(got.hbrBack, brush);
    // Destroying the menu takes the attached submenu with it. The brush goes last, once no menu
    // uses it.
    DestroyMenu(menu);
    DeleteObject(brush);
}

TEST(BuiltinExport, ModulesWeDoNotProvideFailToLoadWithAClearError)
{
    for (const char* name : {"msi.dll", "TWAIN_32.DLL"})
    {
        SCOPED_TRACE(name);
        // Clears the error first, so that the code read below must come from this load.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(GetModuleHandleA(name), nullptr);
    }
}
} // namespace
