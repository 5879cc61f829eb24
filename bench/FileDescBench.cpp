// Reading the headers of a folder of 2000 JPEGs through the file descriptions, as a file list does
// when it lists the folder: every shell item made into a description that reads its attributes,
// size, date, picture header and description (goal: under 1 s warm), beside
// `exiftool -fast2 -ImageSize` on the same folder.
#include "BenchScratch.h"
#include "Core.h"
#include "DescriptION.h"
#include "FileDesc.h"
#include "LoaderSrv.h"
#include "shell/shlobj.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

constexpr int kPictures = 2000;

// Made on the first call and shared by both benchmarks. A failure is remembered as an empty
// string, so it is not tried again and each benchmark skips itself.
const std::string& Folder()
{
    static const std::string folder = []
    {
        const std::string& dir = benchscratch::ScratchFolder("filedesc-bench");
        const std::string first = dir + "p0000.jpg";
        // The test for an empty dir comes first and stops the chain, so no command runs on a bare
        // "p0000.jpg" in the current folder. One picture is made and tagged, then copied, which is
        // much quicker than rendering 2000; every file therefore has the same header.
        if (dir.empty() ||
            !benchscratch::Run(
                "convert-im6.q16 -size 1024x768 plasma:fractal -seed 7 -quality 85 '" + first +
                "' && exiftool -q -overwrite_original -Make=Bench -Model=One '-ModifyDate=2022:01:02 "
                "03:04:05' -ExposureTime=1/125 -FNumber=4 '" +
                first + "'"))
            return std::string();
        for (int i = 1; i < kPictures; ++i)
        {
            char name[32];
            std::snprintf(name, sizeof name, "p%04d.jpg", i);
            // The result is not looked at here; a missing copy shows up later as a wrong count in
            // BM_FileDescHeaders2000.
            benchscratch::Run("cp '" + first + "' '" + dir + name + "'");
        }
        // The doubled backslashes reach the shell's printf as \r\n, which turns them into line
        // ends. Two pictures get a description this way.
        benchscratch::Run("printf 'p0001.jpg First\\r\\np0002.jpg Second\\r\\n' > '" + dir + "descript.ion'");
        return dir;
    }();
    return folder;
}

// Lists the folder through the shell into descriptions; the number that are pictures.
int ReadFolder(const std::string& folder)
{
    IShellFolder* desktop = nullptr;
    SHGetDesktopFolder(&desktop);
    // Each byte becomes one UTF-16 unit, which is right for an ASCII path only.
    std::u16string wide(folder.begin(), folder.end());
    PIDLIST_RELATIVE folderList = nullptr;
    void* bound = nullptr;
    IEnumIDList* items = nullptr;
    int pictures = 0;
    // The order matters: BindToObject needs the folderList that ParseDisplayName fills. If either
    // fails, the count stays 0 and control falls through to the cleanup.
    if (desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &folderList, nullptr) == S_OK &&
        desktop->BindToObject(folderList, nullptr, IID_IShellFolder, &bound) == S_OK)
    {
        auto* shellFolder = static_cast<IShellFolder*>(bound);
        if (shellFolder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                                     &items) == S_OK)
        {
            PITEMID_CHILD item = nullptr;
            // One item is asked for at a time, so the fetched count may be null; anything but S_OK
            // ends the loop.
            while (items->Next(1, &item, nullptr) == S_OK)
            {
                STRRET name{};
                char text[MAX_PATH * 2] = {};
                // A STRRET can hold its string in several forms; StrRetToBufA brings them all to
                // plain text. Without a name, text stays empty and the description is still made.
                if (shellFolder->GetDisplayNameOf(item, SHGDN_NORMAL, &name) == S_OK)
                    StrRetToBufA(&name, item, text, sizeof text);
                std::unique_ptr<FileDescBase> desc(NewFileDesc(nullptr, folderList, item));
                desc->SetName(text);
                desc->ReadInfo();
                // Adds 1 for a picture and 0 for anything else.
                pictures += desc->IsPicture();
                ILFree(item);
            }
            items->Release();
        }
        shellFolder->Release();
    }
    ILFree(folderList);
    desktop->Release();
    return pictures;
}

void BM_FileDescHeaders2000(benchmark::State& state)
{
    const std::string& folder = Folder();
    if (folder.empty())
    {
        state.SkipWithError("the pictures could not be made (ImageMagick and exiftool are needed)");
        return;
    }
    // The loader and the store are locals installed by pointer, so both pointers are set back to
    // null below before the objects go out of scope.
    LoaderSrv loader(GFileName((folder + "ImportExport.ini").c_str()));
    Core::SetLoaderSrv(&loader);
    DescriptION store;
    DescriptION::SetInstance(&store);
    ReadFolder(folder); // warm: the files in the page cache, the store loaded once
    int pictures = 0;
    for (auto _ : state)
        pictures = ReadFolder(folder);
    // Only the last pass is checked, as each pass overwrites the count.
    if (pictures != kPictures)
        state.SkipWithError("not every picture was read as one");
    DescriptION::SetInstance(nullptr);
    Core::SetLoaderSrv(nullptr);
    state.counters["pictures"] = pictures;
}

void BM_ExiftoolImageSize2000(benchmark::State& state)
{
    const std::string& folder = Folder();
    if (folder.empty())
    {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    const std::string command = "exiftool -fast2 -ImageSize '" + folder + "' > /dev/null 2>&1";
    benchscratch::Run(command);
    for (auto _ : state)
        benchmark::DoNotOptimize(benchscratch::Run(command));
}

} // namespace

BENCHMARK(BM_FileDescHeaders2000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExiftoolImageSize2000)->Unit(benchmark::kMillisecond)->Iterations(3);
