// A small name space for the shell tests: a scratch tree with the home, desktop and pictures
// folders inside it, and helpers that turn wide names and STRRET records into plain text.
#pragma once
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "shell/shlobj.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace shelltest
{

// Each char becomes one UTF-16 unit with no UTF-8 decoding, so a name with an accented letter
// would come out as several wrong units.
inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end()); // the tests' names are ASCII
}

// Releases an interface at the end of a scope.
struct Releaser
{
    void operator()(IUnknown* p) const
    {
        if (p)
            p->Release();
    }
};
// Takes over the one reference the caller was given. Building a Ref adds none, so a borrowed
// pointer must get its own AddRef first.
template <class T> using Ref = std::unique_ptr<T, Releaser>;

struct ListFree
{
    void operator()(ITEMIDLIST* p) const { ILFree(p); }
};
using IdList = std::unique_ptr<ITEMIDLIST, ListFree>;

inline Ref<IShellFolder> Desktop()
{
    IShellFolder* desktop = nullptr;
    // EXPECT, not ASSERT, because ASSERT needs a function returning void. After a failure the Ref
    // comes back empty and the test goes on.
    EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    return Ref<IShellFolder>(desktop);
}

// A failed parse is not a test failure here, so tests can try bad names. They check the code
// through result, and the list stays null unless the folder sets it.
inline IdList Parse(IShellFolder* folder, const std::string& name, HRESULT* result = nullptr)
{
    // A local copy, since ParseDisplayName takes a writable buffer.
    std::u16string wide = Wide(name);
    PIDLIST_RELATIVE pidl = nullptr;
    const HRESULT hr = folder->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &pidl, nullptr);
    if (result)
        *result = hr;
    return IdList(pidl);
}

inline Ref<IShellFolder> Bind(IShellFolder* folder, PCUIDLIST_RELATIVE pidl)
{
    void* bound = nullptr;
    EXPECT_EQ(folder->BindToObject(pidl, nullptr, IID_IShellFolder, &bound), S_OK);
    return Ref<IShellFolder>(static_cast<IShellFolder*>(bound));
}

// Gives "<failed>" instead of raising a test failure, and then leaves form untouched.
inline std::string NameOf(IShellFolder* folder, PCUITEMID_CHILD pidl, SHGDNF flags, UINT* form = nullptr)
{
    STRRET name{};
    if (folder->GetDisplayNameOf(pidl, flags, &name) != S_OK)
        return "<failed>";
    // The form is noted before StrRetToBufA is handed the record to convert.
    if (form)
        *form = name.uType;
    char text[MAX_PATH * 2];
    EXPECT_EQ(StrRetToBufA(&name, pidl, text, sizeof text), S_OK);
    return text;
}

inline std::vector<std::string> Enumerate(IShellFolder* folder, SHCONTF flags)
{
    std::vector<std::string> names;
    IEnumIDList* raw = nullptr;
    EXPECT_EQ(folder->EnumObjects(nullptr, flags, &raw), S_OK);
    // Owns the enumerator from here on, so the early return and the normal end both release it.
    Ref<IEnumIDList> items(raw);
    if (!items)
        return names;
    PITEMID_CHILD item = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1)
    {
        names.push_back(NameOf(folder, item, SHGDN_INFOLDER));
        // The name is already a copy, so the item can go before the next one is fetched.
        ILFree(item);
    }
    return names;
}

inline std::string PathOf(PCIDLIST_ABSOLUTE pidl)
{
    char path[MAX_PATH];
    return SHGetPathFromIDListA(pidl, path) ? std::string(path) : std::string("<none>");
}

// The scratch tree: root/{home/{Desktop,Pictures},docs}, with the user's folders pointed there
// for the life of the object.
class ShellScratch
{
  public:
    // The ASSERT leaves only this function, but googletest skips the test body after a fatal
    // failure during SetUp.
    void MakeScratch()
    {
        m_root = testenv::MakeScratchDir("shell");
        m_root.pop_back(); // without its trailing "/"
        m_home = m_root + "/home";
        // mkdir makes one level at a time, so home must come before the folders inside it.
        for (const std::string& dir : {m_home, m_home + "/Desktop", m_home + "/Pictures", m_root + "/docs"})
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
        m_env.push_back(std::make_unique<testenv::ScopedEnv>("HOME", m_home.c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_CONFIG_HOME", (m_root + "/config").c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_DESKTOP_DIR", (m_home + "/Desktop").c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_PICTURES_DIR", (m_home + "/Pictures").c_str()));
        m_env.push_back(
            std::make_unique<testenv::ScopedEnv>("XDG_DOCUMENTS_DIR", (m_root + "/docs").c_str()));
    }

    std::string m_root;
    std::string m_home;

  private:
    // Each entry covers a different variable, so the order in which they are destroyed does not
    // matter.
    std::vector<std::unique_ptr<testenv::ScopedEnv>> m_env;
};

class ShellFixture : public ::testing::Test, protected ShellScratch
{
  protected:
    void SetUp() override { MakeScratch(); }
};

} // namespace shelltest
