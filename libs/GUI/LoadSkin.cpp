#include "LoadSkin.h"

#include "Core.h"
#include "ExPathAccessXmlDoc.h"
#include "GExSkinFile.h"
#include "GFileName.h"
#include "GFileStream.h"
#include "GFormSkin.h"
#include "GSkinDescriptor.h"

#include <memory>

namespace
{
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
    catch (const ExPathAccessXmlDoc&)
    {
        throw GExSkinFile("The skin file \"" + descriptorFile + "\" cannot be read.", descriptorFile);
    }

    const GString imageName = descriptor->GetString("General:SkinImage", "");
    if (imageName.GetLength() == 0)
        throw GExSkinFile("The skin file \"" + descriptorFile + "\" names no skin image.", descriptorFile);
    const GFileName imageFile(descriptorFile.GetDirectory() + imageName);
    // A folder opens as a stream too, but is no image.
    if (!imageFile.FileExists())
        throw GExSkinFile("The skin image \"" + imageFile + "\" is missing.", imageFile);
    std::unique_ptr<GFileStream> image;
    try
    {
        image = std::make_unique<GFileStream>(imageFile, GFileStream::OpenExisting, GStream::AccessRead);
    }
    catch (const GExFileStreamError&)
    {
        throw GExSkinFile("The skin image \"" + imageFile + "\" cannot be opened.", imageFile);
    }
    return new Skin(*descriptor, *image, Core::GetLoaderSrv());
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
