// SHGetFileInfo: icon indexes in the shared system lists, display and type names cut to their
// fields, attributes, item id lists and names that are not looked up on disk.
#include "ShellTestSupport.h"

#include "windows.h"

#include <cstring>

using namespace shelltest;

namespace
{

// Calls SHGetFileInfoA on a scratch tree and on invented names, and checks both the return value
// and the fields of the record. The fixture adds a folder and four files to the scratch root, and
// the tests name them through m_root and m_home. Most tests run a table of cases through one call,
// so a new rule is usually a new row. The return value has two meanings: the image list when a
// system icon index is asked for, otherwise 1 or 0 for success or failure.
class ShellFileInfo : public ShellFixture
{
  protected:
    void SetUp() override
    {
        // The base set-up goes first, because the folder and files below are made under m_root.
        ShellFixture::SetUp();
        ASSERT_EQ(mkdir((m_root + "/album").c_str(), 0755), 0);
        for (const char* name : {"photo.JPG", "notes.xyz", "README", ".profile"})
            ASSERT_TRUE(testenv::WriteFile(m_root + "/" + name, "x"));
    }
};

TEST_F(ShellFileInfo, IconsAndTypeNamesOfFilesAndFolders)
{
    using win32::SystemIcon;
    // The rows fix the type name rules: an extension is upper-cased before " File" unless it has a
    // name of its own, as JPG has, and the leading dot of .profile starts no extension, so its
    // type is plain "File".
    struct Case
    {
        std::string path;
        UINT flags;
        SystemIcon icon;
        const char* type;
        const char* name;
    } cases[] = {
        {m_root + "/photo.JPG", 0, SystemIcon::PictureFile, "JPEG image", "photo.JPG"},
        {m_root + "/notes.xyz", 0, SystemIcon::File, "XYZ File", "notes.xyz"},
        {m_root + "/README", 0, SystemIcon::File, "File", "README"},
        {m_root + "/.profile", 0, SystemIcon::File, "File", ".profile"},
        {m_root + "/album", 0, SystemIcon::Folder, "File folder", "album"},
        {m_root + "/album", SHGFI_OPENICON, SystemIcon::FolderOpen, "File folder", "album"},
        {m_home + "/Pictures", 0, SystemIcon::Pictures, "File folder", "Pictures"},
        {m_home, 0, SystemIcon::Home, "File folder", "home"},
        {"/", 0, SystemIcon::Drive, "File folder", "File System"},
        // Not looked up: the name and the attributes given decide.
        {"/nowhere/x.png", SHGFI_USEFILEATTRIBUTES, SystemIcon::PictureFile, "PNG image", "x.png"},
        {"/nowhere/box", SHGFI_USEFILEATTRIBUTES | 0x80000000u, SystemIcon::Folder, "File folder", "box"},
    };
    for (const Case& c : cases)
    {
        // The top bit is the table's own marker, not a flag for the call: it selects
        // FILE_ATTRIBUTE_DIRECTORY and is masked off on the next line before the flags are passed
        // on.
        const bool folderByAttributes = c.flags & 0x80000000u;
        const UINT flags = (c.flags & ~0x80000000u) | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME |
                           SHGFI_DISPLAYNAME;
        SHFILEINFOA info;
        // Filling the record with 0x55 makes a field the call leaves alone visible. The null hIcon
        // expected below therefore has to be written by the call, although no icon was asked for.
        std::memset(&info, 0x55, sizeof info);
        const DWORD_PTR list = SHGetFileInfoA(
            c.path.c_str(), folderByAttributes ? FILE_ATTRIBUTE_DIRECTORY : 0, &info, sizeof info, flags);
        EXPECT_EQ(list, reinterpret_cast<DWORD_PTR>(win32::SystemImageList(false))) << c.path;
        EXPECT_EQ(info.iIcon, win32::SystemIconIndex(c.icon)) << c.path;
        EXPECT_STREQ(info.szTypeName, c.type) << c.path;
        EXPECT_STREQ(info.szDisplayName, c.name) << c.path;
        EXPECT_EQ(info.hIcon, nullptr);
    }
}

TEST_F(ShellFileInfo, LargeListIconsAndAttributes)
{
    SHFILEINFOA info{};
    const std::string photo = m_root + "/photo.JPG";
    // Without SHGFI_SMALLICON the large list is the answer, and it must be a different list from
    // the small one.
    EXPECT_EQ(SHGetFileInfoA(photo.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX),
              reinterpret_cast<DWORD_PTR>(win32::SystemImageList(true)));
    EXPECT_NE(win32::SystemImageList(true), win32::SystemImageList(false));

    ASSERT_EQ(SHGetFileInfoA(photo.c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON), 1u);
    ASSERT_NE(info.hIcon, nullptr);
    ICONINFO iconInfo{};
    ASSERT_TRUE(GetIconInfo(info.hIcon, &iconInfo));
    BITMAP bitmap{};
    // An icon without a colour bitmap is measured by its mask. Such a mask can be twice as high as
    // the icon, but its width is the icon's, so only the width is compared.
    ASSERT_TRUE(GetObjectA(iconInfo.hbmColor ? iconInfo.hbmColor : iconInfo.hbmMask, sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, 16);
    // GetIconInfo hands out bitmaps that belong to the caller, so both are deleted here, apart
    // from the icon itself.
    if (iconInfo.hbmColor)
        DeleteObject(iconInfo.hbmColor);
    DeleteObject(iconInfo.hbmMask);
    EXPECT_TRUE(DestroyIcon(info.hIcon));

    const std::string album = m_root + "/album";
    ASSERT_EQ(SHGetFileInfoA(album.c_str(), 0, &info, sizeof info, SHGFI_ATTRIBUTES), 1u);
    // The album folder was made empty, so the subfolder bit must stay clear while the other two
    // are set.
    EXPECT_EQ(info.dwAttributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER),
              DWORD(SFGAO_FOLDER | SFGAO_FILESYSTEM));
    // With SHGFI_ATTR_SPECIFIED the field is also input, the mask of attributes wanted. Hidden and
    // folder are asked for, and .profile is a hidden file, so only hidden comes back.
    info.dwAttributes = SFGAO_HIDDEN | SFGAO_FOLDER;
    const std::string hidden = m_root + "/.profile";
    ASSERT_EQ(SHGetFileInfoA(hidden.c_str(), 0, &info, sizeof info, SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED),
              1u);
    EXPECT_EQ(info.dwAttributes, DWORD(SFGAO_HIDDEN));
}

TEST_F(ShellFileInfo, ItemIdListsOfTheDesktopAndItsPlaces)
{
    // The first two rows share icon and name and differ only in type: the root of the name space
    // is a "System Folder", the desktop directory on disk a "File folder".
    struct Case
    {
        int csidl;
        win32::SystemIcon icon;
        const char* name;
        const char* type;
    } cases[] = {
        {CSIDL_DESKTOP, win32::SystemIcon::Desktop, "Desktop", "System Folder"},
        {CSIDL_DESKTOPDIRECTORY, win32::SystemIcon::Desktop, "Desktop", "File folder"},
        {CSIDL_MYPICTURES, win32::SystemIcon::Pictures, "Pictures", "File folder"},
        {CSIDL_PROFILE, win32::SystemIcon::Home, "Home", "File folder"},
        {CSIDL_DRIVES, win32::SystemIcon::Drive, "File System", "File folder"},
        {CSIDL_PERSONAL, win32::SystemIcon::Folder, "docs", "File folder"},
    };
    for (const Case& c : cases)
    {
        PIDLIST_ABSOLUTE pidl = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, c.csidl, &pidl), S_OK);
        // The owner takes the list at once, so a failing assertion further down still releases it.
        IdList owned(pidl);
        SHFILEINFOA info{};
        // Under SHGFI_PIDL the first argument is read as an item id list, hence the cast to a
        // string pointer.
        ASSERT_NE(SHGetFileInfoA(reinterpret_cast<LPCSTR>(pidl), 0, &info, sizeof info,
                                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME |
                                     SHGFI_TYPENAME),
                  0u);
        EXPECT_EQ(info.iIcon, win32::SystemIconIndex(c.icon)) << c.csidl;
        EXPECT_STREQ(info.szDisplayName, c.name) << c.csidl;
        EXPECT_STREQ(info.szTypeName, c.type) << c.csidl;
    }
}

TEST_F(ShellFileInfo, BadRequestsAnswerZeroAndLongNamesAreCut)
{
    SHFILEINFOA info{};
    EXPECT_EQ(SHGetFileInfoA((m_root + "/gone.jpg").c_str(), 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
    EXPECT_EQ(SHGetFileInfoA(nullptr, 0, &info, sizeof info, SHGFI_TYPENAME), 0u);
    // A size one byte short of the record is refused outright, not filled in part.
    EXPECT_EQ(SHGetFileInfoA((m_root + "/README").c_str(), 0, &info, sizeof info - 1, SHGFI_TYPENAME), 0u);
    EXPECT_EQ(SHGetFileInfoA((m_root + "/README").c_str(), 0, nullptr, 0, SHGFI_TYPENAME), 0u);
    // Only the list asked for: no record needed.
    EXPECT_EQ(
        SHGetFileInfoA((m_root + "/README").c_str(), 0, nullptr, 0, SHGFI_SYSICONINDEX | SHGFI_SMALLICON),
        reinterpret_cast<DWORD_PTR>(win32::SystemImageList(false)));

    // The full type name would be 120 letters and " File", 125 characters; szTypeName has room for
    // 80, so 79 letters and the zero remain.
    const std::string longExtension = "/x." + std::string(120, 'q');
    ASSERT_NE(SHGetFileInfoA(longExtension.c_str(), 0, &info, sizeof info,
                             SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME | SHGFI_DISPLAYNAME),
              0u);
    EXPECT_EQ(std::strlen(info.szTypeName), sizeof info.szTypeName - 1);
    EXPECT_EQ(std::string(info.szTypeName, 4), "QQQQ");
    // The name is 304 characters long and is cut to 259, leaving the last of the MAX_PATH places
    // for the zero.
    const std::string longName = "/" + std::string(300, 'n') + ".png";
    ASSERT_NE(
        SHGetFileInfoA(longName.c_str(), 0, &info, sizeof info, SHGFI_USEFILEATTRIBUTES | SHGFI_DISPLAYNAME),
        0u);
    EXPECT_EQ(std::strlen(info.szDisplayName), size_t(MAX_PATH - 1));
}

} // namespace
