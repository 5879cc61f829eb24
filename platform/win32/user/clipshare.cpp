// The clipboard between programs: our content written for our other processes (a shared file,
// without a display) or offered through the display's selection, and other programs' content read.
#include "clipboardimpl.h"

#include "error.h"
#include "ipc.h"
#include "window.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32::clipboard::detail;

namespace
{
// Decides between the two ways of exchange: the shared file on the headless display, the driver's
// selection elsewhere.
bool IsHeadless()
{
    return std::strcmp(display::GetDriver().Name(), "headless") == 0;
}

void Put32(std::string& out, uint32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// Moves `at` forward only on success. The length is tested before 4 is subtracted, so a short
// input cannot make the unsigned difference wrap.
bool Get32(const std::string& in, size_t& at, uint32_t& v)
{
    if (in.size() < 4 || at > in.size() - 4)
        return false;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return true;
}

constexpr char kFileMagic[8] = {'B', 'V', 'C', 'L', 'I', 'P', '0', '1'};

// Layout: 8 bytes of magic, 8 of token, 4 of owner, 4 of count, then for each entry the length and
// bytes of its type and of its value. One entry "text/plain" holding "hi" makes 24 + 4 + 10 + 4 +
// 2 = 44 bytes. ReadSharedFile must change together with it.
bool WriteSharedFile(const Snapshot& data, uint64_t token, HWND owner)
{
    const std::string path = win32::clipboard::SharedFilePath();
    if (path.empty())
        return false;
    std::string bytes(kFileMagic, sizeof kFileMagic);
    bytes.append(reinterpret_cast<const char*>(&token), 8);
    // The window handle is stored in 32 bits and widened again on reading.
    Put32(bytes, uint32_t(reinterpret_cast<uintptr_t>(owner)));
    Put32(bytes, uint32_t(data.size()));
    for (const auto& [type, value] : data)
    {
        Put32(bytes, uint32_t(type.size()));
        bytes += type;
        Put32(bytes, uint32_t(value.size()));
        bytes += value;
    }
    // The data goes to a temporary file first and is renamed into place, so a reader finds the old
    // content or the new one, not half of it. The process id keeps writers in different processes
    // apart, and the unlink removes a leftover that would make O_EXCL fail.
    const std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
    unlink(temp.c_str());
    // Mode 0600 matters to the other side: ReadSharedFile refuses a file with any permission for
    // group or others.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size())
    {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    const bool ok = done == bytes.size() && close(fd) == 0;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0)
    {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Reads the shared file; false when there is none or it is not ours to trust or it is damaged.
bool ReadSharedFile(uint64_t& token, HWND& owner, Snapshot& data)
{
    const std::string path = win32::clipboard::SharedFilePath();
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    std::string bytes;
    // The checks use the open descriptor, so they describe the same file that is read below, even
    // if another process renames a new one into place meanwhile.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
              (st.st_mode & 077) == 0 && uint64_t(st.st_size) <= win32::clipboard::kMaxForeignBytes;
    if (ok)
    {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        // If the file ended early, only the bytes really read are kept; the length checks below
        // then decide whether they suffice.
        bytes.resize(done);
    }
    close(fd);
    // At least 24 bytes are present after this, which is why the token, owner and count are read
    // without looking at the results.
    if (!ok || bytes.size() < sizeof kFileMagic + 16 ||
        std::memcmp(bytes.data(), kFileMagic, sizeof kFileMagic))
        return false;
    size_t at = sizeof kFileMagic;
    std::memcpy(&token, bytes.data() + at, 8);
    at += 8;
    uint32_t ownerValue = 0, count = 0;
    Get32(bytes, at, ownerValue);
    Get32(bytes, at, count);
    owner = reinterpret_cast<HWND>(uintptr_t(ownerValue));
    // Entries gather in a local map, and `data` changes only when all of them were read. The token
    // and owner are already set by then, so a caller must ignore them when the result is false.
    Snapshot out;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t n = 0;
        // Get32 leaves `at` within the data, so the subtraction cannot wrap and the length is
        // compared with what is really left.
        if (!Get32(bytes, at, n) || n > bytes.size() - at)
            return false;
        std::string type = bytes.substr(at, n);
        at += n;
        if (!Get32(bytes, at, n) || n > bytes.size() - at)
            return false;
        out[type] = bytes.substr(at, n);
        at += n;
    }
    data = std::move(out);
    return true;
}
} // namespace

namespace win32::clipboard::detail
{
// Needs the state's lock, since it renders through RenderLocked and updates the tokens.
void Publish(State& s)
{
    // Rendered once and shared: the offer's callback keeps its own reference, so it can answer
    // after this call returns and after the clipboard's handles are freed.
    auto snapshot = std::make_shared<const Snapshot>(RenderLocked(s));
    display::Driver& driver = display::GetDriver();
    if (IsHeadless())
    {
        std::random_device rd;
        uint64_t token = (uint64_t(rd()) << 32) ^ rd() ^ uint64_t(getpid());
        // Zero is the starting value of seenToken, so a file with that token would look as if it
        // had been read already.
        if (token == 0)
            token = 1;
        // Recording the token as both own and seen keeps SyncLocked from taking this process's
        // file for another program's and dropping the local content.
        s.ownToken = token;
        s.seenToken = token;
        WriteSharedFile(*snapshot, token, s.owner);
        return;
    }
    std::vector<std::string> types;
    for (const auto& [type, value] : *snapshot)
        types.push_back(type);
    driver.SetClipboardOffer(types,
                             [snapshot](const std::string& type, std::string& data)
                             {
                                 auto it = snapshot->find(type);
                                 if (it == snapshot->end())
                                     return false;
                                 data = it->second;
                                 return true;
                             });
    driver.ClaimClipboard();
    // Clears a loss reported before this claim; left set, it would make the next SyncLocked
    // discard the content just offered.
    s.lost = false;
}

// Brings the view of who holds the clipboard up to date.
void SyncLocked(State& s)
{
    if (IsHeadless())
    {
        uint64_t token = 0;
        HWND owner = nullptr;
        Snapshot data;
        if (!ReadSharedFile(token, owner, data))
            return; // nothing shared: what this process has stays
        // The token alone tells whether the file is new; the content is not compared.
        if (token == s.seenToken)
            return;
        s.seenToken = token;
        if (s.local && token == s.ownToken)
            return;
        // The content goes before the view is switched over, so handles placed here do not mix
        // with what another program offers.
        ClearContentLocked(s);
        s.local = false;
        s.owner = nullptr;
        s.foreignOwner = owner;
        s.foreignData = std::move(data);
        s.foreignTypes.clear();
        for (const auto& [type, value] : s.foreignData)
            s.foreignTypes.push_back(type);
        ++s.sequence;
        return;
    }
    display::Driver& driver = display::GetDriver();
    // Either sign is enough: the flag set by HandleDisplayEvent or the driver's own answer.
    if (s.local && (s.lost || !driver.OwnsClipboard()))
    {
        ClearContentLocked(s);
        s.local = false;
        s.owner = nullptr;
        ++s.sequence;
    }
    if (!s.local)
    {
        std::vector<std::string> types = driver.ClipboardTypes();
        if (types != s.foreignTypes)
        {
            ClearCacheLocked(s);
            s.foreignTypes = std::move(types);
        }
        // Here the data stays with the display and ForeignRead fetches it on demand; the map and
        // the foreign owner serve the headless display only.
        s.foreignData.clear();
        s.foreignOwner = nullptr;
    }
}

bool ForeignHas(const State& s, const std::string& type)
{
    return std::find(s.foreignTypes.begin(), s.foreignTypes.end(), type) != s.foreignTypes.end();
}

// Headless data comes from the copy SyncLocked took, so that has to run first. Otherwise the
// driver is asked on each call, and the size limit is applied to what it delivered.
bool ForeignRead(State& s, const std::string& type, std::string& out)
{
    if (!ForeignHas(s, type))
        return false;
    if (IsHeadless())
    {
        auto it = s.foreignData.find(type);
        if (it == s.foreignData.end())
            return false;
        out = it->second;
        return true;
    }
    return display::GetDriver().ReadClipboard(type, out) && out.size() <= win32::clipboard::kMaxForeignBytes;
}

bool ForeignHasText(const State& s)
{
    for (const char* type : kTextTypes)
        if (ForeignHas(s, type))
            return true;
    return ForeignHas(s, "STRING") || ForeignHas(s, "TEXT");
}

// Tries the UTF-8 types first and moves on when a type is absent or its read fails. The bytes are
// not converted, only cut at the first zero byte.
std::string ForeignText(State& s)
{
    std::string text;
    for (const char* type : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT", "STRING"})
        if (ForeignRead(s, type, text))
            break;
    const size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}
} // namespace win32::clipboard::detail

namespace win32::clipboard
{
void HandleDisplayEvent(const display::Event& e)
{
    if (e.kind != display::Event::Kind::ClipboardChanged)
        return;
    State& s = S();
    if (!IsHeadless())
    {
        // Only atomics are touched, without the lock; the content itself is dropped by the next
        // SyncLocked.
        s.lost = true;
        ++s.sequence;
        return;
    }
    // On the headless display another program's content is what the display now holds; it
    // replaces the shared file, as that program would have.
    display::Driver& driver = display::GetDriver();
    Snapshot data;
    for (const std::string& type : driver.ClipboardTypes())
    {
        std::string value;
        if (driver.ReadClipboard(type, value) && value.size() <= kMaxForeignBytes)
            data[type] = std::move(value);
    }
    std::random_device rd;
    // Setting the lowest bit keeps the token from being zero, as in Publish.
    const uint64_t token = ((uint64_t(rd()) << 32) ^ rd()) | 1;
    // The tokens in the state stay as they were, so the next SyncLocked sees a new one and takes
    // this content in, replacing anything local. The owner is null because no window is known for
    // it.
    WriteSharedFile(data, token, nullptr);
    ++s.sequence;
}

// An empty path makes both reading and writing the shared file fail early.
std::string SharedFilePath()
{
    const std::string folder = win32::ipc::RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/clipboard";
}
} // namespace win32::clipboard
