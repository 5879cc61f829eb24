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

template <class Skin> Skin* Load(const GString& descriptorFileName)
{
    const GFileName descriptorFile(descriptorFileName);
    // The descriptor class reads a missing file as an empty document; a skin must not.
    if (!descriptorFile.FileExists())
        throw GExSkinFile("The skin file \"" + descriptorFile + "\" is missing.", descriptorFile);
    std::unique_ptr<GSkinDescriptor> descriptor;
    try
    {
        descriptor = std::make_unique<GSkinDescriptor>(descriptorFile);
    }
    catch (const ExPathAccessXmlDoc& e)
    {
        if (e.GetReason().IsEmpty())
            throw GExSkinFile("The skin file \"" + descriptorFile + "\" cannot be read.", descriptorFile);
        throw GExSkinFile("The skin file " + e.GetReason() + ".", descriptorFile);
    }

    const GString imageName = descriptor->GetString("General:SkinImage", "");
    if (imageName.GetLength() == 0)
        throw GExSkinFile("The skin file \"" + descriptorFile + "\" names no skin image.", descriptorFile);
    const GFileName imageFile(descriptorFile.GetDirectory() + imageName);
    // Read whole through the regular-file reader: a pipe or a device named as the image would
    // otherwise hold the start-up for ever.
    std::string bytes, why;
    if (!win32::ReadRegularFile(imageFile.GetData(), kMaxSkinImageBytes, bytes, &why))
    {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            throw GExSkinFile("The skin image \"" + imageFile + "\" is missing.", imageFile);
        throw GExSkinFile(GString("The skin image ") + why.c_str() + ".", imageFile);
    }
    GMemStream image(bytes.data(), static_cast<int>(bytes.size()), GStream::AccessRead);
    return new Skin(*descriptor, image, GImageSource::GetInstance());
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
