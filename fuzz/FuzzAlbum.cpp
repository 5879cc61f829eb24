// A libFuzzer target for album files (".plb"): each input is an album in the private folder,
// beside a few pictures that its lines may name by relative path. The album is read, written to
// another album file and read again.
//
// Beyond what the sanitizers catch, findings are: a path read that a line cannot hold, paths that
// do not come back from their own lines, an album whose entries are not sorted and unique, and one
// that does not read back as it was written.
#include "Album.h"
#include "EStreamError.h"
#include "FuzzSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        const std::string dir = fuzz::SubFolder("albums");
        // The lines of the seeds name these relative to the folder, which is the current one.
        for (const char* name : {"a.jpg", "b.jpg", "pic one.png", "PIC.JPG"})
            fuzz::WriteFile(dir + "/" + name, "x", 1);
        fuzz::SubFolder("albums/sub");
        if (chdir(dir.c_str()) != 0)
            fuzz::Fail("chdir", dir);
        return dir + "/";
    }();
    return folder;
}

std::vector<std::string> Entries(const Album& album)
{
    std::vector<std::string> entries;
    for (int i = 0; i < album.GetCount(); ++i)
        entries.emplace_back(album.GetPath(i).GetData());
    return entries;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> paths = Album::ParsePaths(bytes);
    for (const std::string& path : paths)
        if (!Album::IsStorablePath(path.c_str()) || path.size() != std::strlen(path.c_str()))
            fuzz::Finding("a path read that a line cannot hold");
    if (Album::ParsePaths(Album::Format(paths)) != paths)
        fuzz::Finding("%zu paths do not come back from their own lines", paths.size());

    try
    {
        fuzz::WriteFile(folder + "in.plb", data, size);
        Album album;
        album.SetFileName((folder + "in.plb").c_str());
        album.Load();
        const std::vector<std::string> read = Entries(album);
        for (size_t i = 1; i < read.size(); ++i)
            if (!(read[i - 1] < read[i]))
                fuzz::Finding("entries %zu and %zu are not sorted and unique", i - 1, i);
        album.SetFileName((folder + "out.plb").c_str());
        album.Save();
        Album again;
        again.SetFileName((folder + "out.plb").c_str());
        again.Load();
        if (Entries(again) != read)
            fuzz::Finding("%zu entries written, %d read back", read.size(), again.GetCount());
        album.SetFileName("");
        again.SetFileName("");
    }
    catch (const EStreamError&)
    {
        // The browser shows these as file errors.
    }
    return 0;
}
