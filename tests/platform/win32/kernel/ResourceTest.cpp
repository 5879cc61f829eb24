// Resources of the test program (tests/data/resources, compiled in by scripts/rescomp.py).
#include "resource.h"
#include "BoundedChild.h"
#include "TestEnv.h"
#include "error.h"
#include "module.h"
#include "winver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

const std::string kData = BROVISTA_TEST_DATA "/resources/";

// Takes the usual path of find, load, lock and size, and copies the bytes out. The two markers in
// angle brackets keep a failed lookup or load apart from a resource that exists and is empty.
std::string ResourceBytes(LPCSTR name, LPCSTR type, HMODULE module = nullptr)
{
    HRSRC info = FindResourceA(module, name, type);
    if (!info)
        return "<missing>";
    HGLOBAL loaded = LoadResource(module, info);
    auto* p = static_cast<const char*>(LockResource(loaded));
    DWORD size = SizeofResource(module, info);
    // A null pointer counts as a failure just when the size says there are bytes; with size 0 the
    // result is an empty string.
    if (!p && size)
        return "<unloadable>";
    return std::string(p ? p : "", size);
}

// Loads a string into a buffer filled with '#' instead of zeros, so the text ends where
// LoadStringA put its terminator and not at a zero that was there by chance. The buffer has one
// byte more than the call is told about.
std::string LoadText(UINT id, int bufferSize = 2048, int* count = nullptr)
{
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '#');
    int n = LoadStringA(nullptr, id, buffer.data(), bufferSize);
    if (count)
        *count = n;
    return std::string(buffer.data());
}

// Every line of the string table, as the source file states it.
std::string SourceText(int id)
{
    // The key is the id with the newline before it and the tab after it, so id 1 does not match
    // inside "101". An entry on the very first line has no newline before it and would give "<not
    // in file>".
    std::string all = testenv::ReadFile(kData + "strings.txt");
    std::string key = std::to_string(id) + "\t";
    size_t at = all.find("\n" + key);
    if (at == std::string::npos)
        return "<not in file>";
    // Steps over the newline and the key: for id 100 the key is "100" and a tab, so the text
    // begins 5 characters after the match. On a last line without a newline, find gives npos and
    // substr runs to the end.
    at += 1 + key.size();
    return all.substr(at, all.find('\n', at) - at);
}

} // namespace

TEST(Resources, FoundByNameWithoutRegardToCase)
{
    const std::string expected = testenv::ReadFile(kData + "RCDATA/MixedCase_Name.txt");
    ASSERT_FALSE(expected.empty());
    for (const char* name : {"MixedCase_Name", "MIXEDCASE_NAME", "mixedcase_name"})
        EXPECT_EQ(ResourceBytes(name, RT_RCDATA), expected) << name;
    EXPECT_EQ(ResourceBytes("TEMPLATE_ONE", RT_RCDATA), testenv::ReadFile(kData + "RCDATA/TEMPLATE_ONE.xml"));
}

TEST(Resources, FoundByIntegerIdAndHashForm)
{
    const std::string expected = testenv::ReadFile(kData + "RCDATA/42.bin");
    EXPECT_EQ(ResourceBytes(MAKEINTRESOURCEA(42), RT_RCDATA), expected);
    EXPECT_EQ(ResourceBytes("#42", RT_RCDATA), expected);
    // Name and type are swapped here: the number 42 exists as a name under RCDATA, not as a type,
    // so the lookup must keep the two apart.
    EXPECT_EQ(ResourceBytes("#10", "#42"), "<missing>");
    // A numeric type given as "#10" is RCDATA; a name "42" is a name, not the id.
    EXPECT_EQ(ResourceBytes(MAKEINTRESOURCEA(42), "#10"), expected);
    EXPECT_EQ(ResourceBytes("42", RT_RCDATA), "<missing>");
}

TEST(Resources, CustomTypeNamesMatchWithoutRegardToCase)
{
    const std::string named = testenv::ReadFile(kData + "PIPL/Filter.bin");
    EXPECT_EQ(ResourceBytes("FILTER", "pipl"), named);
    // Integer ids work under a type that has a name as well: the file 1.bin is found as id 1, and
    // the type is again spelled in another case.
    EXPECT_EQ(ResourceBytes(MAKEINTRESOURCEA(1), "PiPL"), testenv::ReadFile(kData + "PIPL/1.bin"));
}

TEST(Resources, EmbeddedBinaryBytesAreExact)
{
    const std::string file = testenv::ReadFile(kData + "RCDATA/BIG_BLOB.bin");
    // These two checks keep the test meaningful: the file must be larger than 4096 bytes and
    // contain a zero byte, so that code treating it as a C string would cut it short.
    ASSERT_GT(file.size(), 4096u);
    ASSERT_NE(file.find('\0'), std::string::npos);
    // The comparison is made inside EXPECT_TRUE so that a failure does not print the whole binary.
    EXPECT_TRUE(ResourceBytes("BIG_BLOB", RT_RCDATA) == file);
    // An empty resource is found and has size 0. Were it treated as absent, the helper would
    // return "<missing>".
    EXPECT_EQ(ResourceBytes("EMPTY", RT_RCDATA), "");
}

TEST(Resources, BitmapsAreStoredWithoutTheFileHeader)
{
    const std::string file = testenv::ReadFile(kData + "BITMAP/SMALL_BMP.bmp");
    ASSERT_EQ(file.substr(0, 2), "BM");
    const std::string bytes = ResourceBytes("SMALL_BMP", RT_BITMAP);
    // The bitmap file header is 14 bytes long. A bitmap resource begins right behind it, with the
    // info header.
    EXPECT_EQ(bytes, file.substr(14));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 40u); // BITMAPINFOHEADER size
}

TEST(Resources, MissingResourcesSetTheirErrors)
{
    // TEMPLATE_ONE exists under RCDATA, so in the rows that use it just the type is at fault, and
    // the error has to name the type. A null name or null type is reported like one that is not
    // there.
    struct Case
    {
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    } cases[] = {
        {"NO_SUCH_NAME", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"TEMPLATE_ONE", RT_DIALOG, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"TEMPLATE_ONE", "NOSUCHTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {MAKEINTRESOURCEA(43), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {"TEMPLATE_ONE", nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        // Clears the error first, so that a code left by the row before cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(FindResourceA(nullptr, c.name, c.type), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A module without resources at all.
    int local = 0;
    // The address of a local variable is not null, so it does not stand for the program, and no
    // module is loaded there.
    HMODULE unknown = reinterpret_cast<HMODULE>(&local);
    SetLastError(0);
    EXPECT_EQ(FindResourceA(unknown, "TEMPLATE_ONE", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(Resources, ForgedResourceHandlesAreRefused)
{
    // Real, readable memory that is no resource entry. The calls have to answer with null and 0
    // instead of taking its bytes for an entry.
    char fake[64] = {};
    HRSRC forged = reinterpret_cast<HRSRC>(fake);
    EXPECT_EQ(LoadResource(nullptr, forged), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, forged), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(FreeResource(nullptr), FALSE);
}

TEST(Resources, NullModuleIsTheProgram)
{
    HRSRC viaNull = FindResourceA(nullptr, "TEMPLATE_ONE", RT_RCDATA);
    HRSRC viaHandle = FindResourceA(GetModuleHandleA(nullptr), "TEMPLATE_ONE", RT_RCDATA);
    ASSERT_NE(viaNull, nullptr);
    EXPECT_EQ(viaNull, viaHandle);
}

namespace
{

// State of one enumeration, handed to the callback through its LONG_PTR parameter. It must live
// until the enumeration returns. A negative stopAfter means the callback never asks to stop.
struct Enumerated
{
    std::vector<std::string> names;
    int stopAfter = -1;
};

// Records one name and decides whether to go on. An integer id arrives as a small number in place
// of a pointer, so it has to be tested before a string is built from it. With stopAfter 2, the
// first call sees 1 < 2 and continues; the second sees 2 < 2 and stops.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    auto* e = reinterpret_cast<Enumerated*>(param);
    e->names.push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(LOWORD(name)) : std::string(name));
    return e->stopAfter < 0 || static_cast<int>(e->names.size()) < e->stopAfter;
}

} // namespace

TEST(Resources, EnumerationGivesNamesThenIdsAscending)
{
    Enumerated e;
    ASSERT_TRUE(EnumResourceNamesA(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&e)));
    // The order ignores case: "nvxSecond" stands between "NVXFirst" and "TEMPLATE_ONE", while a
    // plain byte order would put it behind both. The names keep the spelling of their files, and
    // the id comes last.
    const std::vector<std::string> expected = {
        "BIG_BLOB", "EMPTY", "MixedCase_Name", "NVXFirst", "nvxSecond", "TEMPLATE_ONE", "#42"};
    EXPECT_EQ(e.names, expected);

    Enumerated stopped;
    stopped.stopAfter = 2;
    SetLastError(0);
    EXPECT_FALSE(EnumResourceNamesA(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&stopped)));
    // Stopping from the callback makes the call return FALSE, so this code is what tells a wanted
    // stop from a failure. The name that caused the stop has been recorded too.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
    EXPECT_EQ(stopped.names.size(), 2u);

    Enumerated none;
    SetLastError(0);
    // No resource has this type, so the call fails before the callback is run, and the list stays
    // empty.
    EXPECT_FALSE(EnumResourceNamesA(nullptr, RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&none)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_TRUE(none.names.empty());
}

TEST(LoadString, GivesTheTableTextsAsWritten)
{
    // The ids include edges of the table. Strings are stored in blocks of 16, the block being id /
    // 16 + 1: id 15 is the last slot of block 1, id 16 the first of block 2, and 65535 the last
    // slot of block 4096.
    for (int id : {1, 15, 16, 100, 101, 104, 105, 110, 111, 65535})
    {
        int count = -1;
        const std::string text = LoadText(static_cast<UINT>(id), 2048, &count);
        EXPECT_EQ(text, SourceText(id)) << id;
        // The returned count leaves out the terminator.
        EXPECT_EQ(count, static_cast<int>(text.size())) << id;
    }
    // No escapes: the backslash and the n stay two characters; a tab inside stays a tab.
    EXPECT_NE(LoadText(104).find("\\n"), std::string::npos);
    EXPECT_NE(LoadText(111).find('\t'), std::string::npos);
}

TEST(LoadString, CutsToTheBufferAndTerminates)
{
    // The cases below are worked out from this length, so the test stops here if the data file
    // changes.
    const std::string full = SourceText(109);
    ASSERT_EQ(full.size(), 1500u);
    struct Case
    {
        int buffer;
        size_t kept;
    } cases[] = {{1024, 1023}, {1501, 1500}, {1500, 1499}, {2, 1}, {1, 0}};
    for (const Case& c : cases)
    {
        int count = -1;
        const std::string text = LoadText(109, c.buffer, &count);
        EXPECT_EQ(text, full.substr(0, c.kept)) << c.buffer;
        EXPECT_EQ(count, static_cast<int>(c.kept)) << c.buffer;
    }
}

TEST(LoadString, MissingIdsAndBadBuffers)
{
    // Ids 14, 17, 99 and 65534 share a block with an existing string, so the block is found but
    // the slot is empty. The last two do not fit in 16 bits: cut down, 0xFFFFFFFF would become
    // 65535, which does have a text.
    for (UINT id : {0u, 2u, 14u, 17u, 99u, 114u, 65534u, 65536u, 0xFFFFFFFFu})
    {
        int count = -1;
        EXPECT_EQ(LoadText(id, 64, &count), "") << id;
        EXPECT_EQ(count, 0) << id;
    }
    char buffer[8] = "keep";
    // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
    EXPECT_EQ(LoadStringA(nullptr, 100, buffer, 0), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(LoadStringA(nullptr, 100, nullptr, 64), 0);
}

TEST(VersionInfo, ReadsTheProgramsVersionBlock)
{
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    // Starts at a value other than 0, so the check below shows that the call writes to it.
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));

    // The queries return pointers into the block and copy nothing, so the block has to outlive
    // them and they are not freed.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    // version.txt: FileVersion=1.2.3.4, ProductVersion=5.1.0.27
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 2u);
    EXPECT_EQ(fixed->dwFileVersionLS, (3u << 16) | 4u);
    // Each DWORD packs two parts of the version, the earlier one in the high 16 bits: 5.1 becomes
    // 0x00050001.
    EXPECT_EQ(fixed->dwProductVersionMS, (5u << 16) | 1u);
    EXPECT_EQ(fixed->dwProductVersionLS, (0u << 16) | 27u);
    EXPECT_EQ(fixed->dwFileType, VFT_APP);

    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<LPVOID*>(&translation), &length));
    ASSERT_EQ(length, 4u);
    // The low word is the language and the high word the code page. Written as hex digits one
    // after the other, they form the "040904E4" in the string paths below.
    EXPECT_EQ(LOWORD(*translation), 0x0409);
    EXPECT_EQ(HIWORD(*translation), 0x04E4);

    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\CompanyName",
                               reinterpret_cast<LPVOID*>(&text), &length));
    EXPECT_STREQ(text, "Brovista Test Makers");
    // For strings the length includes the terminator: 20 characters give 21.
    EXPECT_EQ(length, std::strlen("Brovista Test Makers") + 1);
    // Forward slashes and another case lead to the same node.
    ASSERT_TRUE(VerQueryValueA(block.data(), "/stringfileinfo/040904e4/productversion",
                               reinterpret_cast<LPVOID*>(&text), &length));
    EXPECT_STREQ(text, "5.1.0.27");

    // These paths fail at different depths: an unknown value, a language that is not there, a node
    // that has children but no value, and an unknown name at the top.
    for (const char* missing : {"\\StringFileInfo\\040904E4\\NoSuchValue",
                                "\\StringFileInfo\\04070000\\CompanyName", "\\StringFileInfo", "\\Nothing"})
    {
        EXPECT_FALSE(VerQueryValueA(block.data(), missing, reinterpret_cast<LPVOID*>(&text), &length))
            << missing;
        // The pointer still held the product version before the loop, so null shows that a failed
        // query resets it.
        EXPECT_EQ(text, nullptr);
    }

    // A buffer one byte too small is refused instead of being filled with a shortened block.
    EXPECT_FALSE(GetFileVersionInfoA(path, 0, size - 1, block.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// A string value marked binary and not terminated is still read as text by its callers: it is
// not handed out.
TEST(VersionInfo, StringsThatDoNotEndWithinTheirValueAreRefusedWhateverTheirType)
{
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    const std::string bytes(block.begin(), block.end());
    // sizeof counts the terminator, so the key is found with its closing zero and a longer name
    // beginning the same way does not match.
    const std::string key("CompanyName", sizeof "CompanyName");
    const size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos);
    const std::string value("Brovista Test Makers", sizeof "Brovista Test Makers");
    // The search starts at the key, so that the value found is the one belonging to it.
    const size_t valueAt = bytes.find(value, at);
    ASSERT_NE(valueAt, std::string::npos);
    // A node begins with three 16-bit words: its length, the length of its value and its type. The
    // key follows, so the type is the two bytes right before it.
    block[at - 2] = 0; // the node's type: binary
    block[at - 1] = 0;
    // Replaces the closing zero of the value: its 21 bytes end at index 20, so no terminator is
    // left within the stated length.
    block[valueAt + value.size() - 1] = 'X';

    char* text = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\CompanyName",
                                reinterpret_cast<LPVOID*>(&text), &length));
    EXPECT_EQ(text, nullptr);
    // The rest of the block is read as before.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion",
                               reinterpret_cast<LPVOID*>(&text), &length));
    EXPECT_STREQ(text, "5.1.0.27");
}

TEST(VersionInfo, FilesWithoutVersionGiveZero)
{
    const std::string dir = testenv::MakeScratchDir("version");
    testenv::WriteFile(dir + "plain.txt", "no module at all");
    // An ELF header that announces sections beyond the end of the file.
    std::string elf(64, '\0');
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The bytes are the ELF magic, then 64-bit, little-endian and version 1.
    std::memcpy(elf.data(),
                "\x7f"
                "ELF\x02\x01\x01",
                7);
    // In a 64-bit ELF header these fields give the section table: offset 64, entry size 64, 9
    // entries. It would end at 64 + 9 * 64 = 640, but the file has just 64 bytes.
    elf[0x28] = '\x40';
    elf[0x3A] = '\x40';
    elf[0x3C] = '\x09';
    testenv::WriteFile(dir + "broken.so", elf);
    for (std::string name :
         {dir + "plain.txt", dir + "broken.so", dir + "missing.so", std::string("/bin/sh")})
    {
        DWORD handle = 0;
        EXPECT_EQ(GetFileVersionInfoSizeA(name.c_str(), &handle), 0u) << name;
        EXPECT_NE(GetLastError(), 0u) << name;
    }
}

// A module whose version block claims to be longer than its resource: the block is walked no
// further than the resource reaches, whatever lies in the caller's buffer after it.
TEST(VersionInfo, ABlockIsWalkedNoFurtherThanItsResource)
{
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    const DWORD size = GetFileVersionInfoSizeA(path, nullptr);
    ASSERT_GT(size, 6u);
    std::vector<char> original(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, original.data()));
    // Nodes are aligned to 4 bytes. With such a size, the forged node can stand directly behind
    // the block, where a walk would look for it.
    ASSERT_EQ(size % 4, 0u);

    // A copy of this program whose version root claims 20 bytes more than the resource holds.
    std::string program = testenv::ReadFile(path);
    // Finds the block inside the executable by its bytes. The patch below keeps the length of the
    // file, so nothing else in it moves.
    const auto found = std::search(program.begin(), program.end(), original.begin(), original.end());
    ASSERT_NE(found, program.end());
    const DWORD claimed = size + 20;
    ASSERT_LE(claimed, 0xFFFFu);
    // The root's length is its first 16-bit word, low byte first. A size of 700 would be claimed
    // as 720, which is 0x02D0 and stored as D0 02.
    found[0] = static_cast<char>(claimed & 0xFF);
    found[1] = static_cast<char>(claimed >> 8);
    const std::string copy = testenv::MakeScratchDir("version") + "forged";
    ASSERT_TRUE(testenv::WriteFile(copy, program));

    ASSERT_EQ(GetFileVersionInfoSizeA(copy.c_str(), nullptr), size);
    // The caller's buffer is larger, and behind the block stands a node "Forged" with a text value.
    std::vector<char> block(size + 64, 0);
    // The call is told of the larger buffer, so the buffer's size cannot be what keeps the walk
    // from reaching the forged node.
    ASSERT_TRUE(GetFileVersionInfoA(copy.c_str(), 0, size + 64, block.data()));
    // A well-formed node that fills exactly the 20 claimed bytes: 6 for the header, 7 for "Forged"
    // with its zero, 3 of padding, and 4 for the text value "bad" with its zero.
    const unsigned char forged[20] = {20,  0,   4, 0, 1, 0, 'F', 'o', 'r', 'g',
                                      'e', 'd', 0, 0, 0, 0, 'b', 'a', 'd', 0};
    std::memcpy(block.data() + size, forged, sizeof forged);
    char* text = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\Forged", reinterpret_cast<LPVOID*>(&text), &length));
    EXPECT_EQ(text, nullptr);
    // What lies within the resource is still found.
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\CompanyName",
                               reinterpret_cast<LPVOID*>(&text), &length));
    EXPECT_STREQ(text, "Brovista Test Makers");
}

// A named pipe named as a module gives no version at once.
TEST(VersionInfo, APipeNamedAsAModuleGivesNoVersion)
{
    const std::string pipe = testenv::MakeScratchDir("version") + "plugin.so";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, and there is none here. The child is
    // bounded, so such a wait fails the test instead of hanging it.
    EXPECT_EQ(
        testenv::RunBounded([&] { return GetFileVersionInfoSizeA(pipe.c_str(), nullptr) == 0 ? 0 : 1; }), 0);
}
