/*
 * Turns panorama inputs into a list of file names and later removes the temporary ones.
 * WriteMergeTempFiles takes the inputs in order: an existing source file can go as it is, a
 * picture is saved into a newly created temporary file, and raw pixels are copied into a plain
 * picture first. DeleteMergeTempFiles gets the same list and tells the temporary files by folder
 * and name prefix.
 */
#include "MergeTempFiles.h"

#include "Core.h"
#include "GFileName.h"
#include "GImageLoaderBMP.h"
#include "GTmpFileStream.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "MergeElem.h"
#include "Picture.h"
#include "PixMapARGB32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace
{

// How often a name is made again when another process took it between naming and creating.
constexpr int kNameTries = 20;

// A fresh temporary name whose file this call created (empty, mode 0600); empty when none.
GFileName CreateTempFile()
{
    for (int i = 0; i < kNameTries; ++i)
    {
        const GFileName name = MakeTempFileName(kMergeTempPrefix, "bmp", 0, 10);
        if (name.IsEmpty())
            return GFileName();
        // O_EXCL makes the call fail when the name exists, so the file is new and no other process
        // can take the name before Save writes to it.
        const int fd = open(name.GetData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            close(fd);
            return name;
        }
        // Only a name clash is worth another name; other errors end the search at once.
        if (errno != EEXIST)
            return GFileName();
    }
    return GFileName();
}

// A plain picture holding a copy of a file input's pixels; none when it cannot be made.
std::unique_ptr<BV::Picture> CopyOfPixels(const MergeElem& element)
{
    if (element.width <= 0 || element.height <= 0 || !element.pixels)
        return nullptr;
    std::unique_ptr<BV::Picture> picture;
    try
    {
        picture = std::make_unique<BV::Picture>(GPoint(element.width, element.height));
    }
    catch (...)
    {
        return nullptr;
    }
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    if (!pixels || pixels->GetWidth() != element.width || pixels->GetHeight() != element.height)
        return nullptr;
    // One block copy works because the sizes were compared above and neither side has row padding:
    // 100 x 50 pixels are 20000 bytes.
    std::memcpy(pixels->GetBits(), element.pixels, size_t(element.width) * size_t(element.height) * 4);
    return picture;
}

bool IsTempPanoramaFile(const GString& name)
{
    if (!IsInTempDir(name))
        return false;
    const GString file = GFileName(name).GetFileName(true);
    return std::strncmp(file.GetData(), kMergeTempPrefix, std::strlen(kMergeTempPrefix)) == 0;
}

} // namespace

void WriteMergeTempFiles(MergeElemVector& elements, std::vector<GString>& names, bool useSourceFiles)
{
    auto* loader = dynamic_cast<LoaderSrv*>(Core::GetLoaderSrv());
    for (MergeElem* element : elements)
    {
        if (!element)
            continue;
        if (useSourceFiles && !element->fileName.IsEmpty() && element->fileName.FileExists())
        {
            names.push_back(element->fileName);
            continue;
        }
        std::unique_ptr<BV::Picture> copy;
        BV::Picture* picture = element->isPicture ? element->picture : nullptr;
        if (!element->isPicture)
        {
            copy = CopyOfPixels(*element);
            picture = copy.get();
        }
        // Without a picture or a loader no file is created, so none is left behind.
        const GFileName name = picture && loader ? CreateTempFile() : GFileName();
        // A copy only: the picture keeps its own file name and modified flag.
        if (name.IsEmpty() ||
            loader->Save(name, picture, ImageFormatBMP, nullptr, true, false) != LoaderSrv::ResultOk)
        {
            if (!name.IsEmpty())
                unlink(name.GetData());
            // The names gathered so far stay in the list, so DeleteMergeTempFiles can still remove
            // their files.
            break;
        }
        names.push_back(name);
    }
}

void DeleteMergeTempFiles(const std::vector<GString>& names)
{
    for (const GString& name : names)
    {
        struct stat st;
        if (IsTempPanoramaFile(name) && lstat(name.GetData(), &st) == 0)
            unlink(name.GetData());
    }
}
