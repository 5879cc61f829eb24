// A libFuzzer target for the installer's unzipper: each input is an archive file (with anything
// before it, as the installer carries its package); the entries are measured, walked and written
// into a folder of their own, and every entry name goes through the name check.
//
// Beyond what the sanitizers catch, findings are: a name that the check lets through although,
// joined to the folder and resolved part by part, it leaves the folder; and a file or folder that
// appears anywhere outside the output folder.
#include "FuzzSupport.h"

#include "CUnzipper.h"

#include <dirent.h>
#include <ftw.h>
#include <set>
#include <string>
#include <vector>

namespace
{
// Entries larger than this are measured but not written, so that no input fills the disk.
constexpr ULONGLONG kMaxEntry = 1 << 20;
constexpr int kMaxEntries = 64;

// Resolves the parts of a relative name on their own: false when ".." climbs above the start or
// the name is absolute.
bool StaysBelow(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return false;
    int depth = 0;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
        {
            if (--depth < 0)
                return false;
        }
        else if (!part.empty() && part != ".")
            ++depth;
        start = end + 1;
    }
    return true;
}

std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
            names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

void RemoveTree(const std::string& path)
{
    nftw(
        path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void CheckName(const CString& name)
{
    if (CUnzipper::IsSafeEntryName(name) && !StaysBelow(name.str()))
        fuzz::Finding("the name check let %s through", name.GetString());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The name check alone, over the input's bytes as a name, "\" as a separator too.
    CString raw(reinterpret_cast<const char*>(data), static_cast<int>(size < 512 ? size : 512));
    raw.Replace('\\', '/');
    CheckName(raw);

    static const std::string box = fuzz::SubFolder("box");
    static const std::string archive = box + "/package.bin";
    const std::string out = box + "/out";
    fuzz::WriteFile(archive, data, size);
    std::set<std::string> before = Listing(box);
    before.erase("out");

    CUnzipper unzipper;
    if (unzipper.Open(archive.c_str()).Succeeded())
    {
        ULONGLONG total = 0;
        unzipper.GetTotalSize(total);
        if (unzipper.SetOutputFolder(out.c_str()).Succeeded())
        {
            UnzipResult r = unzipper.GoToFirstEntry();
            for (int n = 0; r.Succeeded() && n < kMaxEntries; ++n, r = unzipper.GoToNextEntry())
            {
                UnzipEntryInfo info;
                if (!unzipper.GetEntryInfo(info).Succeeded())
                    break;
                CheckName(info.name);
                if (info.uncompressedSize > kMaxEntry || info.compressedSize > kMaxEntry)
                    continue;
                if (!unzipper.ExtractCurrentEntry(info).Succeeded() || info.isDirectory)
                    continue;
                // A lying size cannot make it write more than the cap.
                ULONGLONG written = 0;
                DWORD moved = 0;
                while (unzipper.ReadChunk(moved).Succeeded() && moved > 0 &&
                       (written += moved) <= 4 * kMaxEntry)
                {
                }
            }
        }
    }
    unzipper.Close();

    std::set<std::string> after = Listing(box);
    after.erase("out");
    if (after != before)
        fuzz::Finding("the unzipper wrote outside its folder");
    RemoveTree(out);
    return 0;
}
