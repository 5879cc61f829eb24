// The shell's name space over a scratch tree: item id lists, parsing, binding, enumerating with
// and without hidden entries, attributes, display names in their STRRET forms, path round trips,
// the desktop's places and the special folder locations, and damaged lists refused.
#include "PeerProcess.h"
#include "ShellTestSupport.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>

#include <cstring>

using namespace shelltest;

namespace
{

// Exercises the shell's folder objects and item id lists against a real tree on disk. The usual
// path is Desktop, then Parse to get a list for m_tree, then Bind to get its folder, whose
// children are parsed, listed, named, compared or renamed. Lists made by Parse are relative to the
// folder that parsed them, so a child must be joined to its parent's list before the desktop can
// use it. The function here drops two capabilities for the process that calls it, so the
// unreadable-folder test runs it in a child.
bool DropPermissionOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the capability interface fills two records of 32 bits each, so a single one
    // would be overrun.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both capabilities have numbers below 32 and so sit in the first record. Only the effective
    // set changes, which is the one the kernel checks on file access.
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    return syscall(SYS_capset, &header, data) == 0;
}

// Builds one tree that covers each kind of entry: plain and hidden files and folders, a read-only
// file, a folder one test locks, and links to a folder, to a file and to nothing. Adding an entry
// changes the lists expected by the enumeration test.
class ShellNamespace : public ShellFixture
{
  protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_tree = m_root + "/tree";
        // Parents stand before their children, as mkdir makes one level at a time.
        for (const std::string& dir : {m_tree, m_tree + "/sub", m_tree + "/sub/deep", m_tree + "/empty",
                                       m_tree + "/.cache", m_tree + "/locked"})
            ASSERT_EQ(mkdir(dir.c_str(), 0755), 0) << dir;
        for (const char* name : {"a.jpg", "B.txt", ".hidden", "ro.png", "locked/inside.jpg"})
            ASSERT_TRUE(testenv::WriteFile(m_tree + "/" + name, "x"));
        ASSERT_EQ(chmod((m_tree + "/ro.png").c_str(), 0444), 0);
        // Link targets are relative to the folder that holds the link, so "sub" means the one in
        // this tree.
        ASSERT_EQ(symlink("sub", (m_tree + "/linkdir").c_str()), 0);
        ASSERT_EQ(symlink("a.jpg", (m_tree + "/linkfile").c_str()), 0);
        ASSERT_EQ(symlink("missing", (m_tree + "/dangling").c_str()), 0);
    }
    // One test takes all permissions from this folder; giving them back lets its contents be
    // removed afterwards.
    void TearDown() override { chmod((m_tree + "/locked").c_str(), 0755); }
    std::string m_tree;
};

TEST_F(ShellNamespace, EnumeratesFoldersFilesAndHiddenEntriesAsAsked)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    ASSERT_TRUE(tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    ASSERT_TRUE(folder);

    // Links are listed by what they lead to: linkdir is among the folders and linkfile among the
    // files, and a link to nothing counts as a file. Names are ordered without regard to case,
    // which puts a.jpg before B.txt.
    struct Case
    {
        SHCONTF flags;
        std::vector<std::string> names;
    } cases[] = {
        {SHCONTF_FOLDERS, {"empty", "linkdir", "locked", "sub"}},
        {SHCONTF_NONFOLDERS, {"a.jpg", "B.txt", "dangling", "linkfile", "ro.png"}},
        {SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, {".cache", "empty", "linkdir", "locked", "sub"}},
        {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS,
         {"a.jpg", "B.txt", "dangling", "empty", "linkdir", "linkfile", "locked", "ro.png", "sub"}},
        {SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
         {".hidden", "a.jpg", "B.txt", "dangling", "linkfile", "ro.png"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enumerate(folder.get(), c.flags), c.names) << "flags " << c.flags;
}

TEST_F(ShellNamespace, EnumeratorSkipsResetsAndClones)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    IEnumIDList* raw = nullptr;
    ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &raw), S_OK);
    Ref<IEnumIDList> items(raw);
    PITEMID_CHILD got[8] = {};
    ULONG fetched = 0;
    // The folders are empty, linkdir, locked and sub, so skipping one leaves linkdir next.
    EXPECT_EQ(items->Skip(1), S_OK);
    IEnumIDList* cloneRaw = nullptr;
    // The clone is taken at this position and must keep it, whatever is done to the first
    // enumerator later.
    ASSERT_EQ(items->Clone(&cloneRaw), S_OK);
    Ref<IEnumIDList> clone(cloneRaw);
    // Eight are asked for and three are left: the call hands over the three and answers S_FALSE
    // because it fell short.
    EXPECT_EQ(items->Next(8, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    EXPECT_EQ(NameOf(folder.get(), got[0], SHGDN_NORMAL), "linkdir");
    // Each id handed out belongs to the caller and is freed one by one.
    for (ULONG i = 0; i < fetched; ++i)
        ILFree(got[i]);
    EXPECT_EQ(items->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(items->Skip(1), S_FALSE);
    // The first enumerator is used up by now, yet the clone still starts at linkdir.
    ASSERT_EQ(clone->Next(1, got, &fetched), S_OK);
    EXPECT_EQ(NameOf(folder.get(), got[0], SHGDN_NORMAL), "linkdir");
    ILFree(got[0]);
    ASSERT_EQ(items->Reset(), S_OK);
    // The count may be left out when a single item is asked for.
    ASSERT_EQ(items->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(NameOf(folder.get(), got[0], SHGDN_NORMAL), "empty");
    ILFree(got[0]);
}

TEST_F(ShellNamespace, FolderThatCannotBeReadEnumeratesEmpty)
{
    ASSERT_EQ(chmod((m_tree + "/locked").c_str(), 0), 0);
    // Root reads every folder: the child gives up the right to pass over permissions first.
    testenv::ForkedChild child(
        [&]
        {
            // The numbers from 10 to 14 become the child's result, so a failure in the parent's
            // check tells which step went wrong.
            if (!DropPermissionOverride())
                return 10;
            Ref<IShellFolder> desktop = Desktop();
            IdList locked = Parse(desktop.get(), m_tree + "/locked");
            if (!locked)
                return 11;
            Ref<IShellFolder> folder = Bind(desktop.get(), locked.get());
            if (!folder)
                return 12;
            // Parsing and binding work without read permission on the folder itself; only listing
            // needs it, and that must give an empty list.
            if (!Enumerate(folder.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN)
                     .empty())
                return 13;
            // Nothing inside can be seen, so it offers no expand button.
            IdList tree = Parse(desktop.get(), m_tree);
            Ref<IShellFolder> parent = Bind(desktop.get(), tree.get());
            IdList item = Parse(parent.get(), "locked");
            PCUITEMID_CHILD items[] = {item.get()};
            SFGAOF attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
            // The mask is input and output at once: folder and subfolder are asked for, and only
            // folder may remain.
            if (parent->GetAttributesOf(1, items, &attributes) != S_OK || attributes != SFGAO_FOLDER)
                return 14;
            return 0;
        },
        false);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Result(), 0);
}

TEST_F(ShellNamespace, AttributesOfEachKindOfEntry)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    constexpr SFGAOF asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER |
                             SFGAO_LINK | SFGAO_READONLY | SFGAO_HIDDEN;
    // Folder links take on the traits of their target: linkdir leads to sub, which holds deep, so
    // it reports a subfolder and adds the link bit. The folder named empty shows the same set
    // without the subfolder bit.
    struct Case
    {
        const char* name;
        SFGAOF expected;
    } cases[] = {
        {"sub", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER},
        {"empty", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR},
        {"a.jpg", SFGAO_FILESYSTEM},
        {"ro.png", SFGAO_FILESYSTEM | SFGAO_READONLY},
        {".hidden", SFGAO_FILESYSTEM | SFGAO_HIDDEN},
        {".cache", SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HIDDEN},
        {"linkdir",
         SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER | SFGAO_LINK},
        {"linkfile", SFGAO_FILESYSTEM | SFGAO_LINK},
        {"dangling", SFGAO_FILESYSTEM | SFGAO_LINK},
    };
    for (const Case& c : cases)
    {
        IdList item = Parse(folder.get(), c.name);
        ASSERT_TRUE(item) << c.name;
        PCUITEMID_CHILD items[] = {item.get()};
        // The call overwrites the mask with its answer, so it is set afresh for each entry.
        SFGAOF attributes = asked;
        ASSERT_EQ(folder->GetAttributesOf(1, items, &attributes), S_OK);
        EXPECT_EQ(attributes, c.expected) << c.name;
    }
    // Several items: what they all have.
    IdList sub = Parse(folder.get(), "sub");
    IdList file = Parse(folder.get(), "a.jpg");
    PCUITEMID_CHILD both[] = {sub.get(), file.get()};
    SFGAOF attributes = asked;
    // The folder has four of the bits asked for and the file one; file system is the only bit in
    // both.
    ASSERT_EQ(folder->GetAttributesOf(2, both, &attributes), S_OK);
    EXPECT_EQ(attributes, SFGAOF(SFGAO_FILESYSTEM));
    // Only what was asked comes back.
    attributes = SFGAO_FOLDER;
    // The folder has more attributes than this, but bits outside the mask must not be added.
    PCUITEMID_CHILD one[] = {sub.get()};
    ASSERT_EQ(folder->GetAttributesOf(1, one, &attributes), S_OK);
    EXPECT_EQ(attributes, SFGAOF(SFGAO_FOLDER));
}

TEST_F(ShellNamespace, DisplayNamesInTheirThreeForms)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    IdList item = Parse(folder.get(), "a.jpg");
    ASSERT_TRUE(item);
    // The start value is no STRRET type, so the check below proves that the helper wrote the form.
    UINT form = 99;
    EXPECT_EQ(NameOf(folder.get(), item.get(), SHGDN_NORMAL, &form), "a.jpg");
    // In this form the record holds only an offset to the name inside the item, so it can be read
    // only together with that item.
    EXPECT_EQ(form, UINT(STRRET_OFFSET));
    // Adding the in-folder flag keeps the parsing name relative; without it the next call gives
    // the full path.
    EXPECT_EQ(NameOf(folder.get(), item.get(), SHGDN_INFOLDER | SHGDN_FORPARSING, &form), "a.jpg");
    EXPECT_EQ(NameOf(folder.get(), item.get(), SHGDN_FORPARSING, &form), m_tree + "/a.jpg");
    EXPECT_EQ(form, UINT(STRRET_WSTR));
    // The absolute list from the desktop gives the same path and name.
    IdList absolute(ILCombine(tree.get(), item.get()));
    EXPECT_EQ(NameOf(desktop.get(), absolute.get(), SHGDN_FORPARSING), m_tree + "/a.jpg");
    EXPECT_EQ(NameOf(desktop.get(), absolute.get(), SHGDN_NORMAL), "a.jpg");

    // The places carry the names the user sees, in place in the record.
    IdList pictures;
    {
        PIDLIST_ABSOLUTE pidl = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_MYPICTURES, &pidl), S_OK);
        pictures.reset(pidl);
    }
    EXPECT_EQ(NameOf(desktop.get(), pictures.get(), SHGDN_NORMAL, &form), "Pictures");
    EXPECT_EQ(form, UINT(STRRET_CSTR));
    EXPECT_EQ(NameOf(desktop.get(), pictures.get(), SHGDN_FORPARSING), m_home + "/Pictures");

    // Every form is cut to the caller's buffer.
    for (SHGDNF flags : {SHGDN_NORMAL, SHGDN_FORPARSING})
    {
        // The record is fetched anew for each form, because converting it to a buffer also frees
        // any string it carries.
        STRRET name{};
        ASSERT_EQ(folder->GetDisplayNameOf(item.get(), flags, &name), S_OK);
        char small[4] = {'#', '#', '#', '#'};
        // Three bytes are offered of a four-byte buffer: two characters and the zero fit, and the
        // last '#' shows that nothing was written past the limit.
        ASSERT_EQ(StrRetToBufA(&name, item.get(), small, 3), S_OK);
        EXPECT_EQ(std::strlen(small), 2u);
        EXPECT_EQ(small[3], '#');
    }
    STRRET name{};
    ASSERT_EQ(desktop->GetDisplayNameOf(pictures.get(), SHGDN_NORMAL, &name), S_OK);
    WCHAR wide[4];
    // Here the size counts wide characters: four places hold "Pic" and its zero.
    ASSERT_EQ(StrRetToBufW(&name, pictures.get(), wide, 4), S_OK);
    EXPECT_EQ(std::u16string(wide), u"Pic");
}

TEST_F(ShellNamespace, PathsGoThereAndBack)
{
    Ref<IShellFolder> desktop = Desktop();
    // The links in this list must come back under their own paths, not those of their targets,
    // even the one whose target does not exist.
    for (const std::string& path : {m_tree, m_tree + "/a.jpg", m_tree + "/sub/deep", m_tree + "/linkdir",
                                    m_tree + "/dangling", std::string("/")})
    {
        IdList pidl = Parse(desktop.get(), path);
        ASSERT_TRUE(pidl) << path;
        EXPECT_EQ(PathOf(pidl.get()), path);
    }
    // A trailing "/" and "." parts name the same folder.
    IdList withSlash = Parse(desktop.get(), m_tree + "/sub/");
    IdList plain = Parse(desktop.get(), m_tree + "/./sub");
    ASSERT_TRUE(withSlash && plain);
    // The lists themselves are equal, so the slash and the "." part leave no trace in them.
    EXPECT_TRUE(ILIsEqual(withSlash.get(), plain.get()));
    EXPECT_EQ(desktop->CompareIDs(0, withSlash.get(), plain.get()), S_OK);
}

TEST_F(ShellNamespace, ParsingNeverLeavesWhatWasAsked)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    // The two parsers accept different input. The desktop takes absolute paths without ".." whose
    // every part exists; a folder takes the name of one direct entry, so paths such as sub/deep
    // are refused although they exist.
    struct Case
    {
        IShellFolder* folder;
        std::string name;
    } refused[] = {
        {desktop.get(), m_tree + "/sub/../a.jpg"},
        {desktop.get(), "tree/a.jpg"},
        {desktop.get(), m_tree + "/nothing"},
        {desktop.get(), m_tree + "/a.jpg/x"},
        {desktop.get(), ""},
        {folder.get(), ".."},
        {folder.get(), "../tree"},
        {folder.get(), "sub/deep"},
        {folder.get(), m_tree + "/a.jpg"},
        {folder.get(), "nothing"},
        {folder.get(), ""},
    };
    for (const Case& c : refused)
    {
        HRESULT hr = S_OK;
        // The helper passes back the HRESULT, so each refusal is checked twice: an error code and
        // no list.
        IdList pidl = Parse(c.folder, c.name, &hr);
        EXPECT_TRUE(FAILED(hr)) << c.name;
        EXPECT_FALSE(pidl) << c.name;
    }
    // One entry of the folder parses, with the characters taken and the attributes asked for.
    std::u16string name = u"sub/";
    PIDLIST_RELATIVE pidl = nullptr;
    ULONG eaten = 0;
    ULONG attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
    // The text is writable because the parameter is not const. All four characters of "sub/" are
    // used, the slash included, and the attributes come back because sub contains deep.
    ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &pidl, &attributes), S_OK);
    IdList sub(pidl);
    EXPECT_EQ(eaten, 4u);
    EXPECT_EQ(attributes, ULONG(SFGAO_FOLDER | SFGAO_HASSUBFOLDER));
    // The parsed list is relative to the folder, so the tree's list goes in front before a path
    // can be made of it.
    IdList absolute(ILCombine(tree.get(), sub.get()));
    EXPECT_EQ(PathOf(absolute.get()), m_tree + "/sub");
    // A file cannot be bound to as a folder.
    IdList file = Parse(folder.get(), "a.jpg");
    // A failed bind has to replace this made-up pointer with null.
    void* bound = reinterpret_cast<void*>(1);
    EXPECT_TRUE(FAILED(folder->BindToObject(file.get(), nullptr, IID_IShellFolder, &bound)));
    EXPECT_EQ(bound, nullptr);
}

TEST_F(ShellNamespace, DamagedListsAreRefusedEverywhere)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    // Each list: one damaged item and the terminator, with room to spare after it.
    auto item = [](std::vector<BYTE> body)
    {
        // The size at the front counts its own two bytes, low byte first. For the body {2, 0, 'a',
        // 'b'} it is 6, giving 6, 0, 2, 0, 'a', 'b' and then the zeros.
        const auto cb = static_cast<BYTE>(body.size() + 2);
        std::vector<BYTE> bytes{cb, 0};
        for (BYTE b : body)
            bytes.push_back(b);
        // Two of the eight zeros are the terminator and six are spare, so a reader that goes a
        // little too far stays inside the vector.
        for (int i = 0; i < 8; ++i)
            bytes.push_back(0);
        return bytes;
    };
    // Each row breaks one rule and keeps the rest valid, so a refusal can be put down to that
    // rule. The last is written out by hand, since the helper would work out a matching size.
    std::vector<std::vector<BYTE>> damaged = {
        item({2, 0, 'a', 'b'}),              // the name runs on without its zero
        item({2, 0, '.', '.', 0}),           // the way up
        item({2, 0, 'a', '/', 'b', 0}),      // a path in one item
        item({9, 0, 'a', 0}),                // an unknown kind
        item({2, 0, 0}),                     // an empty name
        item({1, 1, 'n', 'o', 'p', 'e', 0}), // a place that does not exist
        {3, 0, 0, 0, 0, 0},                  // a size too small for an item
    };
    for (std::vector<BYTE>& bytes : damaged)
    {
        auto* pidl = reinterpret_cast<PIDLIST_RELATIVE>(bytes.data());
        // The text is there to be wiped: a refusal must leave an empty string, not what the buffer
        // held before.
        char path[MAX_PATH] = "untouched";
        EXPECT_FALSE(SHGetPathFromIDListA(pidl, path));
        EXPECT_STREQ(path, "");
        void* bound = nullptr;
        EXPECT_TRUE(FAILED(folder->BindToObject(pidl, nullptr, IID_IShellFolder, &bound)));
        STRRET name{};
        EXPECT_TRUE(FAILED(folder->GetDisplayNameOf(pidl, SHGDN_NORMAL, &name)));
        // The same damaged bytes go through every entry point that reads a list, as each has to
        // refuse them for itself.
        PCUITEMID_CHILD items[] = {pidl};
        SFGAOF attributes = SFGAO_FOLDER;
        EXPECT_TRUE(FAILED(folder->GetAttributesOf(1, items, &attributes)));
        SHFILEINFOA info{};
        EXPECT_EQ(SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &info, sizeof info,
                                 SHGFI_PIDL | SHGFI_TYPENAME),
                  0u);
    }
    // An offset pointing outside the item is refused, not followed.
    IdList file = Parse(folder.get(), "a.jpg");
    STRRET outside{};
    outside.uType = STRRET_OFFSET;
    // The item for a.jpg is far shorter than 200 bytes, so the offset lies beyond its end.
    outside.uOffset = 200;
    char text[16];
    EXPECT_EQ(StrRetToBufA(&outside, file.get(), text, sizeof text), E_INVALIDARG);
    EXPECT_STREQ(text, "");
}

TEST_F(ShellNamespace, ListsCloneCombineAndShrink)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList deep = Parse(desktop.get(), m_tree + "/sub/deep");
    ASSERT_TRUE(deep);
    const std::string treePath = m_tree;
    // One item stands for the root place and one for each part of the path, so counting slashes
    // gives the rest: /t/tree/sub/deep has four, which makes five items.
    size_t parts = 1; // the root place
    for (char c : treePath + "/sub/deep")
        parts += c == '/';
    size_t count = 0;
    // ILGetNext answers null at the terminator, which ends the walk.
    for (PCUIDLIST_RELATIVE at = deep.get(); at; at = ILGetNext(at))
        ++count;
    EXPECT_EQ(count, parts);

    IdList copy(ILClone(deep.get()));
    EXPECT_TRUE(ILIsEqual(copy.get(), deep.get()));
    EXPECT_EQ(ILGetSize(copy.get()), ILGetSize(deep.get()));
    // This shortens the copy in place; the list it was cloned from stays whole and is compared
    // with again below.
    ASSERT_TRUE(ILRemoveLastID(copy.get()));
    EXPECT_EQ(PathOf(copy.get()), m_tree + "/sub");
    IdList last(ILClone(ILFindLastID(deep.get())));
    IdList joined(ILCombine(copy.get(), last.get()));
    EXPECT_TRUE(ILIsEqual(joined.get(), deep.get()));
    // Each size includes a two-byte terminator, and the joined list keeps only one of them.
    EXPECT_EQ(ILGetSize(joined.get()), ILGetSize(copy.get()) + ILGetSize(last.get()) - 2);
    IdList first(ILCloneFirst(deep.get()));
    // A list of a single item has no next one, so the clone of the first item must end right
    // there.
    EXPECT_EQ(ILGetNext(first.get()), nullptr);
    EXPECT_EQ(PathOf(first.get()), "/");
    EXPECT_EQ(ILGetSize(nullptr), 0u);
    // With nothing on either side there is no list to make, so the answer is null.
    EXPECT_EQ(ILCombine(nullptr, nullptr), nullptr);

    // Everything comes from the task allocator.
    IMalloc* malloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
    EXPECT_EQ(malloc->DidAlloc(deep.get()), 1);
    EXPECT_EQ(malloc->GetSize(deep.get()), SIZE_T(ILGetSize(deep.get())));
    // Realloc takes over the three-byte block, so only the grown one is freed below.
    void* grown = malloc->Realloc(malloc->Alloc(3), 300);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(malloc->GetSize(grown), SIZE_T(300));
    malloc->Free(grown);
    malloc->Release();
}

TEST_F(ShellNamespace, CompareOrdersFoldersFirstThenNamesThenParents)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    // The order is a signed 16-bit number in the low half of the HRESULT. A low half of 0xFFFF
    // becomes -1 through the cast to short; without the casts it would read as 65535.
    auto order = [&](PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b)
    { return static_cast<short>(static_cast<USHORT>(folder->CompareIDs(0, a, b) & 0xFFFF)); };
    IdList sub = Parse(folder.get(), "sub");
    IdList a = Parse(folder.get(), "a.jpg");
    IdList b = Parse(folder.get(), "B.txt");
    // The list for deep starts at this folder, made from sub and its child. The temporary folder
    // and list live until the end of the statement, long enough for ILCombine to copy them.
    IdList deep(ILCombine(sub.get(), IdList(Parse(Bind(folder.get(), sub.get()).get(), "deep")).get()));
    // By name alone a.jpg would come first, so this shows that folders go before files.
    EXPECT_LT(order(sub.get(), a.get()), 0);
    EXPECT_GT(order(a.get(), sub.get()), 0);
    EXPECT_LT(order(a.get(), b.get()), 0); // without regard to case
    EXPECT_EQ(order(b.get(), b.get()), 0);
    // One list is the start of the other, and the shorter, the parent, comes first.
    EXPECT_LT(order(sub.get(), deep.get()), 0);
}

TEST_F(ShellNamespace, RenamesWithinTheFolderButNeverOverAnotherEntry)
{
    Ref<IShellFolder> desktop = Desktop();
    IdList tree = Parse(desktop.get(), m_tree);
    Ref<IShellFolder> folder = Bind(desktop.get(), tree.get());
    IdList a = Parse(folder.get(), "a.jpg");
    PITEMID_CHILD renamed = nullptr;
    // B.txt exists, so the rename is refused; the next name is refused because it would lead out
    // of the folder.
    EXPECT_TRUE(FAILED(folder->SetNameOf(nullptr, a.get(), u"B.txt", SHGDN_NORMAL, &renamed)));
    EXPECT_TRUE(FAILED(folder->SetNameOf(nullptr, a.get(), u"../out.jpg", SHGDN_NORMAL, &renamed)));
    EXPECT_EQ(testenv::ReadFile(m_tree + "/B.txt"), "x");
    ASSERT_EQ(folder->SetNameOf(nullptr, a.get(), u"c.jpg", SHGDN_NORMAL, &renamed), S_OK);
    // The call returns a new id for the new name; the old one still spells a.jpg, which is gone
    // from the disk.
    IdList c(renamed);
    EXPECT_EQ(NameOf(folder.get(), c.get(), SHGDN_NORMAL), "c.jpg");
    EXPECT_EQ(access((m_tree + "/c.jpg").c_str(), F_OK), 0);
    EXPECT_NE(access((m_tree + "/a.jpg").c_str(), F_OK), 0);
}

TEST_F(ShellNamespace, DesktopListsThePlacesThatExist)
{
    Ref<IShellFolder> desktop = Desktop();
    // The places come in a fixed order, not sorted by name.
    EXPECT_EQ(Enumerate(desktop.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS),
              (std::vector<std::string>{"Home", "Desktop", "Pictures", "File System"}));
    std::vector<std::string> shown;
    IEnumIDList* raw = nullptr;
    ASSERT_EQ(desktop->EnumObjects(nullptr, SHCONTF_FOLDERS, &raw), S_OK);
    Ref<IEnumIDList> items(raw);
    PITEMID_CHILD item = nullptr;
    // Asked for one item, Next answers S_OK until none is left, then S_FALSE, which ends the loop.
    // The item is freed at the end of each round.
    while (items->Next(1, &item, nullptr) == S_OK)
    {
        shown.push_back(NameOf(desktop.get(), item, SHGDN_NORMAL) + "=" + PathOf(item));
        SFGAOF attributes = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
        PCUITEMID_CHILD one[] = {item};
        EXPECT_EQ(desktop->GetAttributesOf(1, one, &attributes), S_OK);
        // Each place must have all three attributes, the root of the file system included.
        EXPECT_EQ(attributes, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
        ILFree(item);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Home=" + m_home, "Desktop=" + m_home + "/Desktop",
                                               "Pictures=" + m_home + "/Pictures", "File System=/"}));

    // A missing pictures folder is left out, and a desktop that is the home folder is listed once.
    testenv::ScopedEnv noPictures("XDG_PICTURES_DIR", (m_root + "/gone").c_str());
    testenv::ScopedEnv desktopAtHome("XDG_DESKTOP_DIR", m_home.c_str());
    // The same desktop object gives a new answer once the variables change, so the places must be
    // looked up at each enumeration and not kept from the first.
    EXPECT_EQ(Enumerate(desktop.get(), SHCONTF_FOLDERS), (std::vector<std::string>{"Home", "File System"}));
    EXPECT_TRUE(Enumerate(desktop.get(), SHCONTF_NONFOLDERS).empty());
}

TEST_F(ShellNamespace, SpecialFolderLocations)
{
    // The first two rows expect one path from two lists: the empty list of the desktop root also
    // resolves to the desktop directory.
    struct Case
    {
        int csidl;
        std::string path;
    } cases[] = {
        {CSIDL_DESKTOP, m_home + "/Desktop"},
        {CSIDL_DESKTOPDIRECTORY, m_home + "/Desktop"},
        {CSIDL_PROFILE, m_home},
        {CSIDL_MYPICTURES, m_home + "/Pictures"},
        {CSIDL_DRIVES, "/"},
        {CSIDL_PERSONAL, m_root + "/docs"},
    };
    for (const Case& c : cases)
    {
        PIDLIST_ABSOLUTE pidl = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, c.csidl, &pidl), S_OK) << c.csidl;
        IdList owned(pidl);
        EXPECT_EQ(PathOf(pidl), c.path) << c.csidl;
    }
    PIDLIST_ABSOLUTE desktopList = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktopList), S_OK);
    EXPECT_TRUE(ILIsEmpty(desktopList));
    ILFree(desktopList);

    // The unknown folder number below must turn this made-up pointer into null.
    PIDLIST_ABSOLUTE pidl = reinterpret_cast<PIDLIST_ABSOLUTE>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7e, &pidl), E_INVALIDARG);
    EXPECT_EQ(pidl, nullptr);
    testenv::ScopedEnv music("XDG_MUSIC_DIR", (m_root + "/music").c_str());
    // The music folder is configured but not there, so the plain request fails. The flag joined to
    // the folder number in the next call has it created first.
    EXPECT_TRUE(FAILED(SHGetFolderLocation(nullptr, CSIDL_MYMUSIC, nullptr, 0, &pidl)));
    ASSERT_EQ(SHGetFolderLocation(nullptr, CSIDL_MYMUSIC | CSIDL_FLAG_CREATE, nullptr, 0, &pidl), S_OK);
    EXPECT_EQ(PathOf(pidl), m_root + "/music");
    ILFree(pidl);
}

TEST_F(ShellNamespace, PathsTooLongForTheCallersBufferAreRefused)
{
    std::string path = m_tree;
    const std::string part(100, 'x');
    // Each round adds a slash and 100 characters, until the path has at least MAX_PATH + 20, or
    // 280. Splitting it into parts keeps each name within the file system's limit for one entry.
    while (path.size() < MAX_PATH + 20)
    {
        path += "/" + part;
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    Ref<IShellFolder> desktop = Desktop();
    IdList pidl = Parse(desktop.get(), path);
    // The list itself has no such limit: the long path must parse, and only the conversion into a
    // fixed buffer is refused.
    ASSERT_TRUE(pidl);
    char buffer[MAX_PATH + 64];
    // The filler shows what was written: the first byte must become zero, and the one just past
    // MAX_PATH must stay '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_FALSE(SHGetPathFromIDListA(pidl.get(), buffer));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[MAX_PATH], '#');
    WCHAR wide[MAX_PATH + 1];
    // The array has one place more than the call may use, and this mark guards it.
    wide[MAX_PATH] = u'#';
    EXPECT_FALSE(SHGetPathFromIDListW(pidl.get(), wide));
    EXPECT_EQ(wide[MAX_PATH], u'#');
    // The full path still comes from the folder, in a string of its own.
    EXPECT_EQ(NameOf(desktop.get(), pidl.get(), SHGDN_FORPARSING).size(), std::min<size_t>(path.size(), 519));
}

} // namespace
