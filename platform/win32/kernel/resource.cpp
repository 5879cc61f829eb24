/*
 * Answers the Win32 resource calls from a process-wide table of parsed resource blocks.
 * Registration parses a module's block into types and entries that point into it without copying,
 * so the block must stay in place until it is unregistered. FindResourceA hands out the address of
 * an Entry as the HRSRC; LoadResource and SizeofResource look that address up again under the lock
 * before using it. ReadResourceBlockFromFile and FindResourceInBlock do the same work on a block
 * taken from an ELF file, without touching the table.
 */
#include "resource.h"

#include "error.h"
#include "module.h"
#include "regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// One resource or type key: an integer id or a name.
struct Key
{
    // Chooses which of the next two fields counts: name when true, id when false.
    bool named = false;
    WORD id = 0;
    std::string name;
};

// Once registered, an Entry must not move, since its address serves as the resource handle. The
// data pointer is borrowed from the block.
struct Entry
{
    Key key;
    const std::uint8_t* data = nullptr;
    DWORD size = 0;
};

struct Type
{
    Key key;
    std::vector<Entry> entries;
};

// The handle and the block address are the two keys by which a registration is removed.
struct ModuleResources
{
    HMODULE handle = nullptr;
    const std::uint8_t* block = nullptr;
    std::vector<Type> types;
};

// Only ASCII letters change, whatever the locale; other bytes compare as they are.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

// Reads the little-endian 32-bit number at an offset of the block; false past its end.
bool Read32(const std::uint8_t* p, std::size_t size, std::size_t offset, std::uint32_t& value)
{
    // Testing the offset first keeps the subtraction from wrapping. In a block of 20 bytes offset
    // 16 is the last that works; at 17 only 3 bytes remain.
    if (offset > size || size - offset < 4)
        return false;
    value = static_cast<std::uint32_t>(p[offset]) | static_cast<std::uint32_t>(p[offset + 1]) << 8 |
            static_cast<std::uint32_t>(p[offset + 2]) << 16 | static_cast<std::uint32_t>(p[offset + 3]) << 24;
    return true;
}

// A key takes 8 bytes: a kind, then a value. Kind 0 makes the value an integer id, kind 1 the
// offset of a zero-terminated name counted from the start of the block.
bool ReadKey(const std::uint8_t* p, std::size_t size, std::size_t offset, Key& key)
{
    std::uint32_t kind, value;
    if (!Read32(p, size, offset, kind) || !Read32(p, size, offset + 4, value))
        return false;
    if (kind == 0)
    {
        // A larger id is rejected, as the cast to WORD would cut it down to some other id.
        if (value > 0xFFFF)
            return false;
        key.named = false;
        key.id = static_cast<WORD>(value);
        return true;
    }
    if (kind != 1 || value >= size)
        return false;
    // The search stops at the end of the block, so a name without a terminator makes the key
    // invalid instead of being read past the end.
    const void* end = std::memchr(p + value, 0, size - value);
    if (!end)
        return false;
    key.named = true;
    key.name.assign(reinterpret_cast<const char*>(p + value),
                    static_cast<const std::uint8_t*>(end) - (p + value));
    return true;
}

// Checks and reads a block made by scripts/rescomp.py; every offset is checked against its size.
bool ParseBlock(const void* block, std::size_t size, std::vector<Type>& types)
{
    auto* p = static_cast<const std::uint8_t*>(block);
    std::uint32_t format, typeCount, typeTable, total;
    // The header is 20 bytes: the magic, then format, type count, offset of the type table and
    // total length, each 4 bytes.
    if (!p || size < 20 || std::memcmp(p, "BVRS", 4) != 0 || !Read32(p, size, 4, format) || format != 1 ||
        !Read32(p, size, 8, typeCount) || !Read32(p, size, 12, typeTable) || !Read32(p, size, 16, total) ||
        total > size)
        return false;
    // From here on the length stated in the header is the limit, so bytes after it cannot be
    // reached through an offset.
    size = total;
    // Dividing the room left avoids a product that could overflow. With a size of 100 and the
    // table at 20, (100 - 20) / 16 allows 5 types. Passing this test also bounds the reserve
    // below.
    if (typeTable > size || typeCount > (size - typeTable) / 16)
        return false;
    types.clear();
    types.reserve(typeCount);
    for (std::uint32_t t = 0; t < typeCount; ++t)
    {
        std::size_t at = typeTable + std::size_t(16) * t;
        Type type;
        std::uint32_t count, table;
        // A type row is 16 bytes: the key, the number of its entries and the offset of their
        // table.
        if (!ReadKey(p, size, at, type.key) || !Read32(p, size, at + 8, count) ||
            !Read32(p, size, at + 12, table))
            return false;
        if (table > size || count > (size - table) / 16)
            return false;
        type.entries.reserve(count);
        for (std::uint32_t r = 0; r < count; ++r)
        {
            std::size_t rat = table + std::size_t(16) * r;
            Entry entry;
            std::uint32_t offset, length;
            // An entry row is 16 bytes as well: the key, then offset and length of the data.
            if (!ReadKey(p, size, rat, entry.key) || !Read32(p, size, rat + 8, offset) ||
                !Read32(p, size, rat + 12, length))
                return false;
            // Empty data is accepted, even at the very end of the block.
            if (offset > size || length > size - offset)
                return false;
            entry.data = p + offset;
            entry.size = length;
            type.entries.push_back(std::move(entry));
        }
        types.push_back(std::move(type));
    }
    return true;
}

// A name or type as the caller gives it: a MAKEINTRESOURCE id, "#123", or a name.
bool Matches(const Key& key, LPCSTR wanted)
{
    // Must come first: an integer id travels in the pointer's value, and reading through it as
    // text would crash.
    if (IS_INTRESOURCE(wanted))
        return !key.named && key.id == LOWORD(wanted);
    // A lone "#" is not a number and is compared as a name further down.
    if (wanted[0] == '#' && wanted[1])
    {
        unsigned long id = 0;
        for (const char* c = wanted + 1; *c; ++c)
        {
            // The range test runs before each multiplication, so id never exceeds 655359 and
            // cannot overflow. "#65536" passes the loop but equals no WORD id; "#12a" matches
            // nothing, not even a name spelt that way.
            if (*c < '0' || *c > '9' || id > 0xFFFF)
                return false;
            id = id * 10 + static_cast<unsigned long>(*c - '0');
        }
        return !key.named && key.id == id;
    }
    return key.named && EqualNoCase(key.name, wanted);
}

const Type* FindType(const std::vector<Type>& types, LPCSTR type)
{
    // Without this test a null pointer would count as integer id 0.
    if (!type)
        return nullptr;
    for (const Type& t : types)
        if (Matches(t.key, type))
            return &t;
    return nullptr;
}

const Entry* FindEntry(const Type& type, LPCSTR name)
{
    if (!name)
        return nullptr;
    for (const Entry& e : type.entries)
        if (Matches(e.key, name))
            return &e;
    return nullptr;
}

// The lock guards the list and everything reached through it. Each module sits behind a
// unique_ptr, so its entries keep their addresses while the list grows or shrinks.
struct Registry
{
    std::mutex lock;
    std::vector<std::unique_ptr<ModuleResources>> modules;
};

Registry& TheRegistry()
{
    // Never destroyed: modules unregister from their own static destructors, in any order.
    static Registry* registry = new Registry;
    return *registry;
}

HMODULE ModuleOrProgram(HMODULE h)
{
    return h ? h : GetModuleHandleA(nullptr);
}

// The entry behind a resource handle, or null when no registered module holds it.
const Entry* CheckedEntry(HRSRC handle)
{
    // The handle is not dereferenced until it is known to lie within a live entry array. std::less
    // orders unrelated pointers reliably, which the plain operators do not promise. The caller
    // holds the registry's lock.
    auto* wanted = reinterpret_cast<const Entry*>(handle);
    for (const auto& module : TheRegistry().modules)
        for (const Type& type : module->types)
            if (!type.entries.empty() && std::less_equal<const Entry*>()(type.entries.data(), wanted) &&
                std::less<const Entry*>()(wanted, type.entries.data() + type.entries.size()))
                return &type.entries[static_cast<size_t>(wanted - type.entries.data())];
    return nullptr;
}

// Finds a resource of a module under the registry's lock; sets the last error when it fails.
const Entry* Find(HMODULE module, LPCSTR name, LPCSTR type)
{
    // Both flags record how far the search came, which picks the error at the end. One handle may
    // have several blocks registered, so a miss in one goes on to the next.
    bool anyResources = false, typeFound = false;
    for (const auto& m : TheRegistry().modules)
    {
        if (m->handle != module)
            continue;
        anyResources = true;
        if (const Type* t = FindType(m->types, type))
        {
            typeFound = true;
            if (const Entry* e = FindEntry(*t, name))
                return e;
        }
    }
    SetLastError(!anyResources ? ERROR_RESOURCE_DATA_NOT_FOUND
                 : typeFound   ? ERROR_RESOURCE_NAME_NOT_FOUND
                               : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// Loops because pread may return less than asked. End of file before n bytes counts as failure; n
// of zero succeeds without reading.
bool ReadAt(int fd, std::uint64_t offset, void* buf, std::size_t n)
{
    auto* p = static_cast<char*>(buf);
    while (n > 0)
    {
        ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

namespace win32
{

// The owning module is found from the block's own address, so the block has to lie inside that
// module. Failure is only printed, as there is no result to return.
void RegisterModuleResources(const void* block, std::size_t size)
{
    HMODULE handle = ModuleHandleOfAddress(block);
    if (!handle || !RegisterResourceBlock(handle, block, size))
        std::fprintf(stderr, "platform: a module's resource block is malformed and was not registered\n");
}

// Matches by block address, and an unknown block changes nothing. Handles already given out for
// its entries are no longer found by CheckedEntry.
void UnregisterModuleResources(const void* block)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto& m = r.modules;
    m.erase(std::remove_if(m.begin(), m.end(), [block](const auto& x) { return x->block == block; }),
            m.end());
}

// Parsing happens before the lock is taken, so a malformed block returns false with the table
// unchanged.
bool RegisterResourceBlock(HMODULE handle, const void* block, std::size_t size)
{
    auto module = std::make_unique<ModuleResources>();
    module->handle = handle;
    module->block = static_cast<const std::uint8_t*>(block);
    if (!ParseBlock(block, size, module->types))
        return false;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.modules.push_back(std::move(module));
    return true;
}

// Drops each block registered under the handle, including one that came in through
// RegisterModuleResources.
void UnregisterResourceBlock(HMODULE handle)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto& m = r.modules;
    m.erase(std::remove_if(m.begin(), m.end(), [handle](const auto& x) { return x->handle == handle; }),
            m.end());
}

// Walks the ELF section headers to the section named kSection, copies its bytes and checks them
// with ParseBlock. On failure the block is left empty.
bool ReadResourceBlockFromFile(const std::string& path, std::vector<std::uint8_t>& block)
{
    static const char kSection[] = ".brovista.rsrc";
    constexpr std::uint64_t kMaxBlock = std::uint64_t(1) << 30;
    block.clear();
    // Only sections are read, each bounded below; a pipe or a device in a module's place is refused.
    struct stat st;
    int fd = win32::OpenRegularFile(path, UINT64_MAX, nullptr, &st);
    if (fd < 0)
        return false;
    // Closes the descriptor on every return below.
    std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { close(*f); });
    Elf64_Ehdr eh;
    auto fail = []
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    };
    if (!ReadAt(fd, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB ||
        eh.e_shentsize < sizeof(Elf64_Shdr) || eh.e_shoff == 0)
        return fail();
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    auto sectionHeader = [&](std::uint64_t index, Elf64_Shdr& sh)
    {
        // The first comparison below catches a sum that wrapped. The product cannot overflow,
        // since indexes stay under 1000000 and the entry size is a 16-bit field.
        std::uint64_t at = eh.e_shoff + index * eh.e_shentsize;
        return at >= eh.e_shoff && at <= fileSize && fileSize - at >= sizeof sh &&
               ReadAt(fd, at, &sh, sizeof sh);
    };
    Elf64_Shdr first;
    if (!sectionHeader(0, first))
        return fail();
    // Files with very many sections keep the real counts in the first section header.
    std::uint64_t count = eh.e_shnum ? eh.e_shnum : first.sh_size;
    std::uint64_t namesIndex = eh.e_shstrndx == SHN_XINDEX ? first.sh_link : eh.e_shstrndx;
    Elf64_Shdr namesHeader;
    // The count and index limits come before the header is read, and the name table is capped at
    // 16 MiB before memory is allocated for it.
    if (count > 1000000 || namesIndex >= count || !sectionHeader(namesIndex, namesHeader) ||
        namesHeader.sh_type == SHT_NOBITS || namesHeader.sh_offset > fileSize ||
        namesHeader.sh_size > fileSize - namesHeader.sh_offset || namesHeader.sh_size > (16u << 20))
        return fail();
    std::vector<char> names(namesHeader.sh_size);
    if (!ReadAt(fd, namesHeader.sh_offset, names.data(), names.size()))
        return fail();
    // Section 0 is reserved by ELF and holds no content.
    for (std::uint64_t i = 1; i < count; ++i)
    {
        Elf64_Shdr sh;
        if (!sectionHeader(i, sh))
            return fail();
        // sizeof counts the terminating zero, so 15 bytes are compared and a longer name that
        // merely begins the same way does not match.
        if (sh.sh_name >= names.size() || names.size() - sh.sh_name < sizeof kSection ||
            std::memcmp(names.data() + sh.sh_name, kSection, sizeof kSection) != 0)
            continue;
        // A SHT_NOBITS section occupies no bytes in the file, so there would be nothing to copy.
        if (sh.sh_type == SHT_NOBITS || sh.sh_offset > fileSize || sh.sh_size > fileSize - sh.sh_offset ||
            sh.sh_size > kMaxBlock)
            return fail();
        block.resize(sh.sh_size);
        if (!ReadAt(fd, sh.sh_offset, block.data(), block.size()))
        {
            block.clear();
            return fail();
        }
        // Parsed only to validate; the result is thrown away and the caller gets the raw bytes.
        std::vector<Type> check;
        if (!ParseBlock(block.data(), block.size(), check))
        {
            block.clear();
            return fail();
        }
        return true;
    }
    return fail();
}

// Parses the block anew on each call, so neither the table nor its lock is involved. *data points
// into the caller's block and lives as long as it does. On failure the outputs stay unset, and the
// last error is not changed.
bool FindResourceInBlock(const void* block, std::size_t size, LPCSTR name, LPCSTR type, const void** data,
                         std::size_t* dataSize)
{
    std::vector<Type> types;
    if (!ParseBlock(block, size, types))
        return false;
    const Type* t = FindType(types, type);
    const Entry* e = t ? FindEntry(*t, name) : nullptr;
    if (!e)
        return false;
    *data = e->data;
    *dataSize = e->size;
    return true;
}

} // namespace win32

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    HMODULE module = ModuleOrProgram(hModule);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(Find(module, lpName, lpType)));
}

// Nothing is copied: the result points at the bytes inside the registered block, and the module
// argument is ignored.
HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    const Entry* e = CheckedEntry(hResInfo);
    if (!e)
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<std::uint8_t*>(e->data);
}

// The handle from LoadResource already is the data pointer.
LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    const Entry* e = CheckedEntry(hResInfo);
    if (!e)
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return e->size;
}

// There is nothing to release, and zero is what Win32 defines as success for this call.
BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}

BOOL EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam)
{
    if (!lpEnumFunc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HMODULE module = ModuleOrProgram(hModule);
    // Keys are copied, names included, so the procedure may even unregister the module while the
    // loop below runs.
    std::vector<Key> keys;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> guard(r.lock);
        bool anyResources = false, typeFound = false;
        for (const auto& m : r.modules)
        {
            if (m->handle != module)
                continue;
            anyResources = true;
            if (const Type* t = FindType(m->types, lpType))
            {
                typeFound = true;
                for (const Entry& e : t->entries)
                    keys.push_back(e.key);
            }
        }
        // A type that exists but has no entries is no error: the result is TRUE without a single
        // call.
        if (!typeFound)
        {
            SetLastError(anyResources ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND);
            return FALSE;
        }
    }
    // The procedure runs without the lock, so it may look resources up itself.
    for (Key& key : keys)
    {
        // The name belongs to the local copy, so a procedure that wants to keep it must copy it.
        LPSTR name = key.named ? key.name.data() : MAKEINTRESOURCEA(key.id);
        if (!lpEnumFunc(hModule, lpType, name, lParam))
        {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    return TRUE;
}

// Returns the number of characters copied, without the terminator, or 0 with the last error set. A
// string too long for the buffer is cut: with room for 8, one of 10 characters gives 7 and a zero.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer || cchBufferMax < 1)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Leaves an empty string behind for each failure below.
    lpBuffer[0] = '\0';
    if (uID > 0xFFFF)
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    HMODULE module = ModuleOrProgram(hInstance);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Strings are stored in blocks of 16: block (id / 16) + 1, each entry a 16-bit length and its bytes.
    const Entry* e = Find(module, MAKEINTRESOURCEA((uID >> 4) + 1), RT_STRING);
    if (!e)
        return 0;
    std::size_t at = 0;
    for (UINT i = 0; i < 16; ++i)
    {
        // `at` never passes the entry's size, so the subtraction cannot wrap; a block that ends
        // early counts as not having the string.
        if (e->size - at < 2)
            break;
        std::size_t length = e->data[at] | static_cast<std::size_t>(e->data[at + 1]) << 8;
        at += 2;
        if (length > e->size - at)
            break;
        if (i == (uID & 15))
        {
            // A length of zero marks an unused id, reported as not found and not as an empty
            // string.
            if (length == 0)
                break;
            std::size_t n = std::min(length, static_cast<std::size_t>(cchBufferMax - 1));
            std::memcpy(lpBuffer, e->data + at, n);
            lpBuffer[n] = '\0';
            return static_cast<int>(n);
        }
        at += length;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
}
