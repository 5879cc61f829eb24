#include "GTmpFileStream.h"

#include "GDirScan.h"
#include "GEx.h"
#include "error.h"

#include <cstdio>
#include <random>

namespace
{

const char kTempPrefix[] = "~brovista";
const char kTempExtension[] = "tmp";
constexpr int kTempDigits = 10;
// Another process may take a name between our test and our creation; try again a few times.
constexpr int kCreateAttempts = 100;

int RandomValue()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 32767)(engine);
}

} // namespace

GTmpFileStream::GTmpFileStream() : GFileStream(AccessReadWrite)
{
    m_createMode = 0600;
    // Created exclusively: a name that turned up meanwhile (a file, or a link someone planted)
    // is never opened, only replaced by a fresh name.
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt)
    {
        const GFileName name = MakeTempFileName(kTempPrefix, kTempExtension, kTempDigits, kTempDigits);
        if (name.IsEmpty())
            break;
        SetName(name);
        if (Open(CreateNew, AccessReadWrite))
            return;
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    SetName(GFileName());
    throw GExFileStreamError();
}

GTmpFileStream::~GTmpFileStream()
{
    CloseAndDelete();
}

GFileName MakeTempFileName(const GString& prefix, const GString& extension, int fewestDigits, int mostDigits)
{
    const GFileName folder = GetTempDir();
    // Without the private folder the name would land in the current folder: no name at all.
    if (folder.IsEmpty())
        return GFileName();
    const GString base = folder + prefix;
    const GString suffix = "." + extension;
    if (fewestDigits < 0)
        fewestDigits = 0;
    for (int n = fewestDigits; n <= mostDigits; ++n)
    {
        // 10^n, capped: above five digits every value of 0 to 32767 fits anyway.
        long long modulus = 1;
        for (int i = 0; i < n && modulus <= 100000; ++i)
            modulus *= 10;
        const long long tries = modulus < 10000 ? modulus : 10000;
        for (long long t = 0; t < tries; ++t)
        {
            GFileName candidate = base;
            if (n > 0)
            {
                char digits[64];
                std::snprintf(digits, sizeof digits, "%0*lld", n < 40 ? n : 40, RandomValue() % modulus);
                candidate += digits;
            }
            candidate += suffix;
            if (GetFileAttributesA(candidate.GetData()) == INVALID_FILE_ATTRIBUTES)
                return candidate;
        }
    }
    return GFileName();
}

void DeleteTempFiles(const GString& prefix, const GString& extension)
{
    (void)extension;
    const GFileName folder = GetTempDir();
    // An empty prefix would match everything, and no folder would mean the current one.
    if (folder.IsEmpty() || prefix.IsEmpty())
        return;
    for (GDirScan scan(folder + prefix + "*", true); scan.IsValid(); scan.Next())
    {
        // The wildcard ignores case; only our own prefix, exactly, counts.
        const GFileName name = scan.GetFileName();
        if (scan.IsDirectory() || name.Left(prefix.GetLength()) != prefix)
            continue;
        GFileName(folder + name).Delete();
    }
}

bool IsInTempDir(const GString& path)
{
    const GFileName folder = GetTempDir();
    return !folder.IsEmpty() && path.Find(folder) >= 0;
}

std::unique_ptr<GTmpFileStream> NewTmpFileStream()
{
    try
    {
        std::unique_ptr<GTmpFileStream> stream(new GTmpFileStream());
        if (stream->IsOk())
            return stream;
    }
    catch (...)
    {
    }
    return nullptr;
}
