#include "LoadSkin.h"

#include "ExPathAccessXmlDoc.h"
#include "GExSkinFile.h"
#include "GFileName.h"
#include "GFormSkin.h"
#include "GImageSource.h"
#include "GMemStream.h"
#include "GSkinDescriptor.h"
#include "error.h"
#include "regularfile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace
{
// Skin images are small pictures; anything larger is no skin image.
constexpr std::uint64_t kMaxSkinImageBytes = std::uint64_t(64) << 20;

// The descriptor and the bytes of the image it names, read and checked; what a skin is made from.
struct SkinFiles
{
    std::unique_ptr<GSkinDescriptor> descriptor;
    std::string image;
};

SkinFiles Read(const GString& descriptorFileName)
{
    const GFileName descriptorFile(descriptorFileName);
    // The descriptor class reads a missing file as an empty document; a skin must not.
    if (!descriptorFile.FileExists())
        throw GExSkinFile("The skin file \"" + descriptorFile + "\" is missing.", descriptorFile);
    SkinFiles files;
    try
    {
        files.descriptor = std::make_unique<GSkinDescriptor>(descriptorFile);
    }
    catch (const ExPathAccessXmlDoc& e)
    {
        if (e.GetReason().IsEmpty())
            throw GExSkinFile("The skin file \"" + descriptorFile + "\" cannot be read.", descriptorFile);
        throw GExSkinFile("The skin file " + e.GetReason() + ".", descriptorFile);
    }

    const GString imageName = files.descriptor->GetString("General:SkinImage", "");
    if (imageName.GetLength() == 0)
        throw GExSkinFile("The skin file \"" + descriptorFile + "\" names no skin image.", descriptorFile);
    const GFileName imageFile(descriptorFile.GetDirectory() + imageName);
    // Read whole through the regular-file reader: a pipe or a device named as the image would
    // otherwise hold the start-up for ever.
    std::string why;
    if (!win32::ReadRegularFile(imageFile.GetData(), kMaxSkinImageBytes, files.image, &why))
    {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            throw GExSkinFile("The skin image \"" + imageFile + "\" is missing.", imageFile);
        throw GExSkinFile(GString("The skin image ") + why.c_str() + ".", imageFile);
    }
    return files;
}

template <class Skin> Skin* Make(SkinFiles& files, GImageSource* source)
{
    GMemStream image(files.image.data(), static_cast<int>(files.image.size()), GStream::AccessRead);
    return new Skin(*files.descriptor, image, source);
}

template <class Skin> Skin* Load(const GString& descriptorFileName)
{
    SkinFiles files = Read(descriptorFileName);
    return Make<Skin>(files, GImageSource::GetInstance());
}
} // namespace

GSkin* LoadSkin(const GString& descriptorFileName)
{
    return Load<GSkin>(descriptorFileName);
}

GFormSkin* LoadFormSkin(const GString& descriptorFileName)
{
    return Load<GFormSkin>(descriptorFileName);
}

std::function<GSkin*()> PrepareSkin(const GString& descriptorFileName)
{
    auto files = std::make_shared<SkinFiles>(Read(descriptorFileName));
    GImageSource* const source = GImageSource::GetInstance();
    return [files, source] { return Make<GSkin>(*files, source); };
}
