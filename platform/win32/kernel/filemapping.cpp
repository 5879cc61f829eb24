/*
 * Provides Windows file mappings backed by shared memory, either named or private to a handle;
 * files on disk are refused. Creating or opening gives a handle to a MappingObject, which shares
 * ownership of a Backing, the block of memory itself. MapViewOfFile maps part of that block and
 * records the address in a table under g_viewLock, where UnmapViewOfFile finds the length it
 * needs. Each recorded view also holds the Backing, so handles and views may be released in any
 * order.
 */
#include "filemapping.h"

#include "error.h"
#include "namedobject.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

constexpr std::uint64_t kGranularity = 65536; // view offsets, as on Windows

// The memory behind a mapping: a named object's attachment or an anonymous memory file.
class Backing
{
  public:
    // The size is read from m_section because the parameter has been moved from by then. This
    // relies on m_section being declared before m_size, as members are initialised in order of
    // declaration.
    Backing(std::shared_ptr<win32::SharedSection> section)
        : m_section(std::move(section)), m_size(m_section->PayloadSize())
    {
    }
    // Takes over the descriptor; the caller must not close it afterwards.
    Backing(int anonymousFd, std::uint64_t size) : m_anonymousFd(anonymousFd), m_size(size) {}
    // Closes only a descriptor of its own: with a section m_anonymousFd stays -1.
    ~Backing()
    {
        if (m_anonymousFd >= 0)
            ::close(m_anonymousFd);
    }
    // A copy would close the same descriptor a second time.
    Backing(const Backing&) = delete;
    Backing& operator=(const Backing&) = delete;

    int Fd() const { return m_section ? m_section->Fd() : m_anonymousFd; }
    // Where the block starts in the file.
    std::uint64_t Start() const { return m_section ? win32::SharedSection::kHeaderSize : 0; }
    // The bytes available to views, counted from Start().
    std::uint64_t Size() const { return m_size; }

  private:
    std::shared_ptr<win32::SharedSection> m_section;
    int m_anonymousFd = -1;
    std::uint64_t m_size;
};

// What a mapping handle refers to. The writable flag limits the views made through it: a read-only
// mapping refuses FILE_MAP_WRITE.
class MappingObject : public win32::KernelObject
{
  public:
    MappingObject(std::shared_ptr<Backing> backing, bool writable)
        : m_backing(std::move(backing)), m_writable(writable)
    {
    }
    win32::HandleKind Kind() const override { return win32::HandleKind::FileMapping; }
    const std::shared_ptr<Backing>& GetBacking() const { return m_backing; }
    bool Writable() const { return m_writable; }

  private:
    std::shared_ptr<Backing> m_backing;
    bool m_writable;
};

struct View
{
    std::shared_ptr<Backing> backing; // keeps the block alive while the view is mapped
    // Kept because munmap needs the length, while UnmapViewOfFile is given just the address.
    std::size_t length;
};

// Hold this for each use of Views().
std::mutex g_viewLock;
std::map<const void*, View>& Views()
{
    // Never deleted, so views can still be unmapped while static objects are being destroyed at
    // exit.
    static auto* views = new std::map<const void*, View>;
    return *views;
}

// Besides the protection in the low byte only SEC_COMMIT is accepted: PAGE_READWRITE | SEC_COMMIT
// passes, a further flag is refused. writable is set only when the result is true.
bool ProtectionWritable(DWORD flProtect, bool& writable)
{
    if ((flProtect & ~(0xFFu | SEC_COMMIT)) != 0)
        return false;
    switch (flProtect & 0xFFu)
    {
    case PAGE_READWRITE:
        writable = true;
        return true;
    case PAGE_READONLY:
        writable = false;
        return true;
    default:
        return false;
    }
}

// The last error is set on success too, as that is how a caller tells a new mapping from one that
// existed. It comes after AddHandle so that nothing done there can overwrite it.
HANDLE AddMapping(const std::shared_ptr<win32::KernelObject>& object, bool existed)
{
    HANDLE h = win32::AddHandle(object);
    if (h)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenNamedMapping(LPCSTR name, bool create, std::uint64_t size, bool writable)
{
    std::string path;
    if (!win32::SharedObjectPath(win32::NamedKind::Mapping, name, path))
        return nullptr;
    win32::NamedObjectTable& table = win32::ProcessNamedObjects();
    // Held from the search to Remember, so two threads asking for the same name can't both miss it
    // and make separate objects.
    std::lock_guard<std::mutex> guard(table.Lock());
    // The new handle shares the known object, which keeps the size and access it was made with;
    // those of this call are not used.
    if (std::shared_ptr<win32::KernelObject> known = table.Find(path))
        return AddMapping(known, true);
    bool existed = false;
    auto section =
        win32::OpenSharedSection(win32::NamedKind::Mapping, name, create, size, false, nullptr, existed);
    if (!section)
        return nullptr;
    auto object = std::make_shared<MappingObject>(std::make_shared<Backing>(std::move(section)), writable);
    table.Remember(path, object);
    return AddMapping(object, existed);
}

} // namespace

HANDLE CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    (void)lpFileMappingAttributes;
    if (hFile != INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool writable = false;
    // High 1 and low 0 make 4 GiB. A size of 0 is refused below, as there is no file to take a
    // size from.
    const std::uint64_t size = (std::uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    if (!ProtectionWritable(flProtect, writable) || size == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The limit is 64 TiB, which also keeps the size well within a signed 64-bit off_t.
    if (size > (std::uint64_t(1) << 46))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpName && *lpName)
        return OpenNamedMapping(lpName, true, size, writable);

    // The name is just a label and need not be unique. The memory goes once the descriptor is
    // closed and the last view unmapped.
    const int fd = ::memfd_create("brovista-mapping", MFD_CLOEXEC);
    if (fd < 0)
    {
        SetLastError(ErrnoToWin32(errno));
        return nullptr;
    }
    // A new memory file is empty; this gives it its size, with zeros as content.
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
    {
        ::close(fd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return AddMapping(std::make_shared<MappingObject>(std::make_shared<Backing>(fd, size), writable), false);
}

HANDLE OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName)
{
    (void)bInheritHandle;
    if (!lpName || !*lpName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // With create false, the size of 0 is a placeholder: the mapping takes its size from the
    // section that is found.
    return OpenNamedMapping(lpName, false, 0, (dwDesiredAccess & FILE_MAP_WRITE) != 0);
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    auto object = win32::LookupHandle(hFileMappingObject, win32::HandleKind::FileMapping);
    if (!object)
        return nullptr;
    auto* mapping = static_cast<MappingObject*>(object.get());
    // Write access includes reading, so FILE_MAP_WRITE alone is enough; a request with neither
    // flag is refused.
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (!write && (dwDesiredAccess & FILE_MAP_READ) == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (write && !mapping->Writable())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::shared_ptr<Backing>& backing = mapping->GetBacking();
    const std::uint64_t offset = (std::uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % kGranularity != 0)
    {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // Written as a subtraction because offset plus length could overflow; the first test keeps the
    // subtraction from wrapping. With a size of 100000 and offset 65536, at most 34464 bytes can
    // be mapped, and a length of 0 maps just those.
    if (offset >= backing->Size() || dwNumberOfBytesToMap > backing->Size() - offset)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::uint64_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : backing->Size() - offset;
    // MAP_SHARED makes writes visible in other views of the same block. mmap needs a file offset
    // on a page boundary, so kHeaderSize must be a multiple of the page size.
    void* p = ::mmap(nullptr, static_cast<std::size_t>(length), write ? PROT_READ | PROT_WRITE : PROT_READ,
                     MAP_SHARED, backing->Fd(), static_cast<off_t>(backing->Start() + offset));
    if (p == MAP_FAILED)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Locking after mmap is enough, since no caller knows the address before this returns.
    std::lock_guard<std::mutex> guard(g_viewLock);
    Views()[p] = View{backing, static_cast<std::size_t>(length)};
    return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    View view;
    {
        std::lock_guard<std::mutex> guard(g_viewLock);
        auto it = Views().find(lpBaseAddress);
        if (it == Views().end())
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // The entry must go before munmap: once the range is free, another thread's MapViewOfFile
        // may get the same address, and a later erase would remove its entry.
        view = std::move(it->second);
        Views().erase(it);
    }
    ::munmap(const_cast<void*>(lpBaseAddress), view.length);
    return TRUE; // the block goes with view.backing when nothing else holds it
}

// Only checks that a view starts at this address. There is nothing to copy, because shared views
// use the same memory.
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush)
{
    (void)dwNumberOfBytesToFlush;
    std::lock_guard<std::mutex> guard(g_viewLock);
    if (Views().find(lpBaseAddress) == Views().end())
    {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    return TRUE;
}
