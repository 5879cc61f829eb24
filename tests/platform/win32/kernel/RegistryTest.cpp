/*
 * Checks the registry calls against a store that keeps a hive as an ini file in a directory named
 * by an environment variable. The fixture points that variable at a scratch directory before a
 * test body runs and removes it afterwards, so it must be set before the first registry call. Most
 * tests write through one handle, close it and read back through another, which shows that the
 * data does not live in the handle. Others compare, prepare or alter the ini text itself, which
 * ties them to the exact file format as well as to the API results.
 */
#include "registry.h"
#include "BoundedChild.h"
#include "TestEnv.h"
#include "error.h"
#include "settingsfiles.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

class RegistryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testenv::MakeScratchDir("registry");
        // The variable belongs to the whole process, so tests that share a process cannot run in
        // parallel threads.
        setenv("BROVISTA_REGISTRY_DIR", dir.c_str(), 1);
    }
    void TearDown() override { unsetenv("BROVISTA_REGISTRY_DIR"); }

    // Uses EXPECT rather than ASSERT because a function that returns a value cannot hold a fatal
    // gtest assertion. A failed create is therefore recorded, but the test goes on with whatever
    // handle is in key, null if the call left it alone. The caller closes the returned key.
    HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // File names are appended without a separator, so the path has to end in a slash.
    std::string dir;
};

// The bytes of a literal, embedded zeros included, without the compiler's terminator.
template <size_t N> std::string Bytes(const char (&s)[N])
{
    // N counts the compiler's terminator: "hello\0" has N = 7 and gives 6 bytes, the last one the
    // written zero. Passing the length keeps the copy from stopping at an embedded zero.
    return std::string(s, N - 1);
}

TEST_F(RegistryTest, ValuesRoundTripWithTheirTypes)
{
    // Holds the byte values 0 to 255 once each, so zeros, line breaks and bytes above 127 must all
    // survive the text file.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    struct Case
    {
        const char* name;
        DWORD type;
        std::string data;
    };
    // The store has to keep bytes and type as given, without repairing them: a string without its
    // zero stays 3 bytes long, a REG_DWORD of 3 bytes is not padded, and the type 0x12345 comes
    // back unchanged. "Awkward" collects characters that have a meaning in ini text or would be
    // lost by trimming.
    const std::vector<Case> cases = {
        {"Text", REG_SZ, Bytes("hello\0")},
        {"Empty", REG_SZ, Bytes("\0")},
        {"Awkward", REG_SZ, Bytes(" a=b;%41[x] \t\r\nline ' \" end  \0")},
        {"Quoted", REG_SZ, Bytes("\"q\"\0")},
        {"Inner", REG_SZ, Bytes("a\0b\0")},
        {"Unterminated", REG_SZ, Bytes("abc")},
        {"Expand", REG_EXPAND_SZ, Bytes("%HOME%/x\0")},
        {"Number", REG_DWORD, Bytes("\x2a\x00\x00\x80")},
        {"ShortNumber", REG_DWORD, Bytes("\x01\x02\x03")},
        {"Wide", REG_QWORD, Bytes("\x01\x02\x03\x04\x05\x06\x07\x08")},
        {"Blob", REG_BINARY, all},
        {"NoBytes", REG_BINARY, std::string()},
        {"Odd", 0x12345, Bytes("\xff")},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Maker\\App");
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                 static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\App", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases)
    {
        // The type starts as a value found in none of the cases, so a query that leaves it
        // unwritten is noticed. With a null buffer the call reports only type and size.
        DWORD type = 0xdead, size = 0;
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(size, c.data.size()) << c.name;

        // Eight spare bytes of 0xEE follow the data, and they also keep the buffer non-empty for
        // "NoBytes".
        std::vector<BYTE> buf(c.data.size() + 8, 0xEE);
        // An empty value has no size that is one byte too small; size() - 1 would wrap around.
        if (!c.data.empty())
        {
            // One byte too few must give ERROR_MORE_DATA and put the needed size in place of the
            // offered one: for "Text" 5 goes in and 6 comes out.
            size = static_cast<DWORD>(c.data.size() - 1);
            EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, buf.data(), &size), ERROR_MORE_DATA)
                << c.name;
            EXPECT_EQ(size, c.data.size()) << c.name;
        }
        // A buffer of exactly the right size has to be enough.
        size = static_cast<DWORD>(c.data.size());
        ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, buf.data(), &size), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), size), c.data) << c.name;
        EXPECT_EQ(buf[c.data.size()], 0xEE) << "wrote past the data of " << c.name;
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, StoreIsAReadableIniFilePerHive)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Maker\\App");
    // 42 is 0x2a, which the file shows as eight hex digits in number order, not in the byte order
    // of memory.
    DWORD n = 42;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
    // The size 10 is nine characters and the terminating zero. The file shows the text without
    // that zero.
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("Bro vista\0"), 10),
              ERROR_SUCCESS);
    // The number in hex(3) is the value type, REG_BINARY, followed by two hex digits per byte.
    ASSERT_EQ(RegSetValueExA(key, "Raw", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x01\xab"), 2),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(testenv::ReadFile(dir + "HKEY_CURRENT_USER.ini"),
              "[Software\\Maker\\App]\nCount=dword:0000002a\nName=sz:Bro vista\nRaw=hex(3):01ab\n");
    // A hive that was not touched must not leave an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir + "HKEY_LOCAL_MACHINE.ini"));
}

TEST_F(RegistryTest, ValueNamesAreEscapedAndMatchedWithoutCase)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software/Maker");
    // These names would break a plain "name=value" line: they are empty, look like a section or a
    // comment, hold '=' or '%', or have spaces at the ends. The empty name and "@" must stay two
    // different values.
    const char* names[] = {"", "@", "=x", "a=b", "[sec]", ";c", " lead", "trail ", "per%cent", "Mixed"};
    for (size_t i = 0; i < std::size(names); ++i)
    {
        // The index goes into the data, so two names that fall together in the store show up as a
        // wrong number.
        std::string v = "value" + std::to_string(i);
        ASSERT_EQ(RegSetValueExA(key, names[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                 static_cast<DWORD>(v.size() + 1)),
                  ERROR_SUCCESS)
            << names[i];
    }
    for (size_t i = 0; i < std::size(names); ++i)
    {
        char buf[32] = {};
        DWORD size = sizeof buf;
        ASSERT_EQ(RegQueryValueExA(key, names[i], nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
                  ERROR_SUCCESS)
            << names[i];
        EXPECT_EQ(std::string(buf), "value" + std::to_string(i)) << names[i];
    }
    char buf[32] = {};
    DWORD size = sizeof buf;
    // "Mixed" has index 9, so a match without case must return "value9".
    ASSERT_EQ(RegQueryValueExA(key, "MIXED", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf), "value9");
    // The unnamed value may be asked for with NULL as well.
    size = sizeof buf;
    // The size is set again because the query before left the length of its result there, 7 for
    // "value9" and its zero.
    ASSERT_EQ(RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buf), "value0");
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysAreCreatedOpenedAndMatchedWithoutCase)
{
    DWORD disposition = 0;
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Maker\\App", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // Differs from the first path in case only, so it has to find the existing key instead of
    // adding a second one.
    key = Create(HKEY_CURRENT_USER, "SOFTWARE\\maker\\app", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    struct Case
    {
        HKEY root;
        const char* path;
        LONG expected;
    };
    // "Software" and "Software\Maker" were never created by name; they exist as parents of App. An
    // empty or null path opens the root itself. "Soft" guards against matching a mere prefix, and
    // the last three rows against one hive's keys showing in another.
    const Case cases[] = {
        {HKEY_CURRENT_USER, "software/MAKER\\App", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Maker", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, nullptr, ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Other", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "Soft", ERROR_FILE_NOT_FOUND},
        {HKEY_CURRENT_USER, "Software\\Maker\\App\\Deeper", ERROR_FILE_NOT_FOUND},
        {HKEY_LOCAL_MACHINE, "Software\\Maker\\App", ERROR_FILE_NOT_FOUND},
        {HKEY_USERS, "Software", ERROR_FILE_NOT_FOUND},
        {HKEY_CLASSES_ROOT, "Software", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        HKEY k = nullptr;
        EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &k), c.expected) << (c.path ? c.path : "(null)");
        // A failed open gives no handle to close.
        if (c.expected == ERROR_SUCCESS)
        {
            EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
        }
    }

    // A sub-key opened below an opened key.
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(parent, "Maker\\App", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
    DWORD n = 7;
    ASSERT_EQ(RegSetValueExA(child, "N", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(parent);
    // The value was written through a handle opened relative to another one. Reading it by the
    // full path proves that both ways lead to the same key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\App", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD got = 0, size = 4, type = 0;
    ASSERT_EQ(RegQueryValueExA(key, "N", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(got, 7u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeyNamesWithAwkwardCharactersRoundTrip)
{
    // Holds a ']' inside a section name, a ';', spaces at both ends of a part and a literal "%41",
    // which has to be escaped so that reading does not turn it into another character.
    const char* path = "Soft]ware\\[odd] ; key\\ spaced \\per%41cent";
    HKEY key = Create(HKEY_CURRENT_USER, path);
    ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("ok"), 3), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    char buf[8] = {};
    DWORD size = sizeof buf;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, "ok");
    RegCloseKey(key);
    // The escaped "%41" is not the letter A.
    EXPECT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Soft]ware\\[odd] ; key\\ spaced \\perAcent", 0, KEY_READ, &key),
        ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeletesValues)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Maker");
    DWORD n = 1;
    ASSERT_EQ(RegSetValueExA(key, "A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "B", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
    // The lower-case name must remove "A", so the later delete of "A" finds nothing, while "B"
    // stays.
    EXPECT_EQ(RegDeleteValueA(key, "a"), ERROR_SUCCESS);
    // With null for type, data and size, the query just tells whether the value exists.
    EXPECT_EQ(RegQueryValueExA(key, "A", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "B", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "A"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAndAccessRights)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Maker");
    RegCloseKey(key);
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    DWORD n = 1;
    // Rights come from the access asked for when the handle was opened, so two handles to the same
    // key can differ in what they allow.
    EXPECT_EQ(RegSetValueExA(readOnly, "A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(readOnly, "A"), ERROR_ACCESS_DENIED);
    HKEY writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_SET_VALUE, &writeOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(writeOnly, "A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(writeOnly, "A", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    // This handle was opened before the value was written through the other one, and still has to
    // see it.
    EXPECT_EQ(RegQueryValueExA(readOnly, "A", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);

    EXPECT_EQ(RegCloseKey(readOnly), ERROR_SUCCESS);
    // A closed handle must be refused by a second close and by a query.
    EXPECT_EQ(RegCloseKey(readOnly), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(readOnly, "A", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(writeOnly), ERROR_SUCCESS);
    // Closing a predefined root succeeds and has no lasting effect: the same root is used again
    // below.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

    HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x7777));
    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExA(bogus, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);

    // Data without a size is refused; a size query without a buffer is not.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Maker", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    BYTE buf[4];
    EXPECT_EQ(RegQueryValueExA(key, "A", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "A", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DamagedStoreLinesReadAsMissing)
{
    // Written before the first registry call. The bad lines are, in order, a value without a type,
    // an escape cut short, a digit that is not hex, an odd number of hex digits and a dword with
    // two digits instead of eight.
    ASSERT_TRUE(testenv::WriteFile(dir + "HKEY_CURRENT_USER.ini", "[Software]\n"
                                                                  "NoType=hello\n"
                                                                  "BadEscape=sz:abc%4\n"
                                                                  "BadHex=hex(3):0g\n"
                                                                  "OddHex=hex(3):012\n"
                                                                  "BadDword=dword:12\n"
                                                                  "Good=sz:fine%21\n"));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const char* name : {"NoType", "BadEscape", "BadHex", "OddHex", "BadDword"})
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND)
            << name;
    char buf[16] = {};
    DWORD size = sizeof buf;
    // One damaged line must not spoil its neighbours: "Good" is still found, and its "%21" is
    // decoded to '!'.
    EXPECT_EQ(RegQueryValueExA(key, "Good", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, "fine!");
    RegCloseKey(key);
}

TEST_F(RegistryTest, StoreDefaultsBelowXdgConfig)
{
    // Takes away what SetUp set, so that the store falls back to its default place. TearDown may
    // unset the variable again without harm.
    unsetenv("BROVISTA_REGISTRY_DIR");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(xdg, nullptr);
    std::string expected = std::string(xdg) + "/brovista/registry/HKEY_USERS.ini";
    // This path lies outside the scratch directory, so keys left there earlier would spoil the
    // exact comparison below.
    std::filesystem::remove(expected);
    HKEY key = Create(HKEY_USERS, "Probe");
    RegCloseKey(key);
    // A key without values still gets its section line, which is how it is remembered.
    EXPECT_EQ(testenv::ReadFile(expected), "[Probe]\n");
}

} // namespace

// A named pipe in a hive's place: the store answers at once that it cannot be read, never replaces
// it, and the check of the store names it.
TEST_F(RegistryTest, APipeInAHivesPlaceIsRefusedAndKept)
{
    const std::string hive = dir + "HKEY_CURRENT_USER.ini";
    ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so the calls go through
    // RunBounded instead of being made directly in the test. The number returned tells which step
    // failed; 0 means that every step passed.
    const int result = testenv::RunBounded(
        [&]
        {
            HKEY key = nullptr;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key) != ERROR_BAD_FILE_TYPE)
                return 1;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != ERROR_BAD_FILE_TYPE)
                return 2;
            // The other hives work as before.
            if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr) != ERROR_SUCCESS)
                return 3;
            RegCloseKey(key);
            return 0;
        });
    EXPECT_EQ(result, 0);
    struct stat st;
    // lstat neither opens the pipe nor follows a link, so it reports what really stands at that
    // path.
    ASSERT_EQ(lstat(hive.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::string why;
    EXPECT_EQ(win32::CheckRegistryStore(&why), win32::RegularFileCheck::Refused);
    EXPECT_EQ(why, "\"" + hive + "\" is a named pipe, not a regular file");
    ASSERT_EQ(unlink(hive.c_str()), 0);
    // With the pipe gone the hive has no file at all, and the check accepts that.
    EXPECT_EQ(win32::CheckRegistryStore(&why), win32::RegularFileCheck::Ok);
}

// Values are read from the hive as it was last read or written, and again when another program
// changed it.
TEST_F(RegistryTest, AHiveChangedByAnotherProgramIsReadAgain)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Test");
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    const std::string hive = dir + "HKEY_CURRENT_USER.ini";
    // The key is still open here, so the value must reach the file when it is set, not when the
    // handle is closed.
    std::string text = testenv::ReadFile(hive);
    const size_t at = text.find("dword:00000001");
    ASSERT_NE(at, std::string::npos) << text;
    // The 14 characters are "dword:" and eight digits. The new text is just as long, so the file's
    // size alone cannot show the change.
    text.replace(at, 14, "dword:00000002");
    ASSERT_TRUE(testenv::WriteFile(hive, text));
    DWORD value = 0, size = sizeof value;
    // Asks through the handle opened before the edit; no reopening is needed to get 2 instead of
    // 1.
    ASSERT_EQ(RegQueryValueExA(key, "Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
    RegCloseKey(key);
}
