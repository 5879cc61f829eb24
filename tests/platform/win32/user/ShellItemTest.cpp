// Shell items: made from native paths (also through the shell module's export), their paths and
// names, parents, attributes and comparisons, and the folder they bind to.
#include "ShellTestSupport.h"

#include "exports.h"
#include "module.h"

using namespace shelltest;

namespace
{

// Creates shell items from paths and from an item id list, then checks what they report about
// themselves. Item and Name wrap the two calls nearly every test needs: one turns a path into an
// owned item, the other turns an item into plain text in a chosen form. Both can pass back the
// HRESULT, so failing calls are tested through the same helpers. The last test makes its item
// through the function pointer exported by shell32.dll instead of a direct call.
class ShellItemTest : public ShellFixture
{
  protected:
    Ref<IShellItem> Item(const std::string& path, HRESULT* result = nullptr)
    {
        const std::u16string wide = Wide(path);
        // Starting from a pointer that is not null proves that a failed call clears the output;
        // the check below relies on it.
        void* item = reinterpret_cast<void*>(1);
        const HRESULT hr = SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem, &item);
        if (result)
            *result = hr;
        if (FAILED(hr))
        {
            EXPECT_EQ(item, nullptr);
        }
        return Ref<IShellItem>(static_cast<IShellItem*>(item));
    }
    static std::string Name(IShellItem* item, SIGDN form, HRESULT* result = nullptr)
    {
        LPWSTR name = nullptr;
        const HRESULT hr = item->GetDisplayName(form, &name);
        if (result)
            *result = hr;
        // The placeholder matches no expected name, so a failure shows up in a plain text
        // comparison too.
        if (FAILED(hr))
            return "<failed>";
        std::string text;
        for (LPWSTR c = name; *c; ++c)
            text += static_cast<char>(*c);
        CoTaskMemFree(name);
        return text;
    }
};

TEST_F(ShellItemTest, ItemsFromPathsGiveTheirPathsNamesAndParents)
{
    const std::string pictures = m_home + "/Pictures";
    Ref<IShellItem> item = Item(pictures);
    ASSERT_TRUE(item);
    EXPECT_EQ(Name(item.get(), SIGDN_FILESYSPATH), pictures);
    EXPECT_EQ(Name(item.get(), SIGDN_DESKTOPABSOLUTEPARSING), pictures);
    EXPECT_EQ(Name(item.get(), SIGDN_NORMALDISPLAY), "Pictures");
    EXPECT_EQ(Name(item.get(), SIGDN_PARENTRELATIVEPARSING), "Pictures");

    IShellItem* parentRaw = nullptr;
    ASSERT_EQ(item->GetParent(&parentRaw), S_OK);
    // GetParent hands over a reference, which the Ref releases at the end of the test.
    Ref<IShellItem> parent(parentRaw);
    EXPECT_EQ(Name(parent.get(), SIGDN_FILESYSPATH), m_home);

    SFGAOF attributes = 0;
    EXPECT_EQ(item->GetAttributes(SFGAO_FOLDER | SFGAO_FILESYSTEM, &attributes), S_OK);
    EXPECT_EQ(attributes, SFGAOF(SFGAO_FOLDER | SFGAO_FILESYSTEM));
    Ref<IShellItem> file = Item(m_root + "/docs");
    // The item is the docs folder. It is a folder but no link, so the call answers S_FALSE and
    // returns just the bit that holds; S_OK is for items that have everything asked.
    EXPECT_EQ(file->GetAttributes(SFGAO_FOLDER | SFGAO_LINK, &attributes), S_FALSE);
    EXPECT_EQ(attributes, SFGAOF(SFGAO_FOLDER));

    int order = 99;
    // A trailing slash makes no different item, so the comparison must give 0.
    Ref<IShellItem> same = Item(pictures + "/");
    EXPECT_EQ(item->Compare(same.get(), SICHINT_CANONICAL, &order), S_OK);
    EXPECT_EQ(order, 0);
    // Different items answer S_FALSE, and the sign gives the order: a child comes after its
    // parent.
    EXPECT_EQ(item->Compare(parent.get(), SICHINT_CANONICAL, &order), S_FALSE);
    EXPECT_GT(order, 0);

    // The item binds to its folder, which lists what is in it.
    ASSERT_TRUE(testenv::WriteFile(pictures + "/one.jpg", "x"));
    void* folder = nullptr;
    ASSERT_EQ(item->BindToHandler(nullptr, BHID_SFObject, IID_IShellFolder, &folder), S_OK);
    Ref<IShellFolder> bound(static_cast<IShellFolder*>(folder));
    // Only files are asked for, and the one just written is the sole entry expected.
    EXPECT_EQ(Enumerate(bound.get(), SHCONTF_NONFOLDERS), std::vector<std::string>{"one.jpg"});
}

TEST_F(ShellItemTest, ItemsWithoutAPathOrThatDoNotExist)
{
    HRESULT hr = S_OK;
    EXPECT_FALSE(Item(m_root + "/missing", &hr));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(Item("relative/path", &hr));
    EXPECT_EQ(hr, E_INVALIDARG);
    // A ".." part is refused even though this path leads to a folder that exists.
    EXPECT_FALSE(Item(m_root + "/docs/../docs", &hr));
    EXPECT_TRUE(FAILED(hr));

    // The desktop itself: a name, no parent.
    PIDLIST_ABSOLUTE empty = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &empty), S_OK);
    void* raw = nullptr;
    ASSERT_EQ(SHCreateItemFromIDList(empty, IID_IShellItem, &raw), S_OK);
    // The list is freed while the item lives on and is still asked for its name and its own list,
    // so the item cannot lean on the caller's memory.
    ILFree(empty);
    Ref<IShellItem> desktop(static_cast<IShellItem*>(raw));
    EXPECT_EQ(Name(desktop.get(), SIGDN_NORMALDISPLAY), "Desktop");
    IShellItem* parent = reinterpret_cast<IShellItem*>(1);
    EXPECT_EQ(desktop->GetParent(&parent), MK_E_NOOBJECT);
    EXPECT_EQ(parent, nullptr);
    PIDLIST_ABSOLUTE back = nullptr;
    ASSERT_EQ(SHGetIDListFromObject(desktop.get(), &back), S_OK);
    // The desktop is the root of the name space, so its absolute list has no items at all.
    EXPECT_TRUE(ILIsEmpty(back));
    ILFree(back);
}

TEST_F(ShellItemTest, TheShellModuleExportsTheParsingFunction)
{
    // The exports are registered before the module and the function are looked up.
    win32::RegisterUserExports();
    HMODULE shell = GetModuleHandleA("shell32.dll");
    if (!shell)
        shell = LoadLibraryA("shell32.dll");
    ASSERT_NE(shell, nullptr);
    using Create = HRESULT (*)(LPCWSTR, IBindCtx*, REFIID, void**);
    // The pointer type has to match the real signature exactly, as the cast turns off the
    // compiler's check.
    auto create = reinterpret_cast<Create>(GetProcAddress(shell, "SHCreateItemFromParsingName"));
    ASSERT_NE(create, nullptr);
    const std::u16string path = Wide(m_root + "/docs");
    void* raw = nullptr;
    ASSERT_EQ(create(path.c_str(), nullptr, IID_IShellItem, &raw), S_OK);
    Ref<IShellItem> item(static_cast<IShellItem*>(raw));
    EXPECT_EQ(Name(item.get(), SIGDN_FILESYSPATH), m_root + "/docs");
}

} // namespace
