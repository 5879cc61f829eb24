#include "GcImage.h"

#include "Core.h"
#include "GBitmap.h"
#include "GCanvas.h"
#include "Layer.h"
#include "LoaderService.h"
#include "Picture.h"
#include "PixMapARGB32.h"

#include <tinyxml.h>

namespace
{
// A bitmap is made from the first layer's pixels, which must cover the whole picture.
bool HasFullFirstLayer(const BV::Picture& picture)
{
    if (picture.GetLayerCount() < 1 || picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return false;
    const BV::Layer* layer = picture.GetLayer(0);
    const PixMapARGB32* pixels = layer ? layer->GetPixels() : nullptr;
    return pixels && pixels->GetBits() && pixels->GetWidth() == picture.GetWidth() &&
           pixels->GetHeight() == picture.GetHeight();
}
} // namespace

GcImage::GcImage(GcComponent* owner, GBitmap* image) : GcComponent(owner, 0), m_image(image)
{
    if (m_image)
        SetSize(m_image->GetWidth(), m_image->GetHeight());
}

GcImage::~GcImage() = default;

bool GcImage::LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcComponent::LoadFromXml(element, names))
        return false;
    if (const char* file = element->Attribute("file"))
        SetFile(GFileName(file));
    return true;
}

void GcImage::SetFile(const GFileName& fileName)
{
    m_fileName = fileName;
    LoaderService* loader = Core::GetLoaderSrv();
    if (!loader)
        return;
    BV::Picture* loaded = nullptr;
    const unsigned char result = loader->Load(fileName, loaded, 0, false, false, nullptr);
    std::unique_ptr<BV::Picture> picture(loaded);
    if (result != 0 || !picture || !HasFullFirstLayer(*picture))
        return;
    m_ownedImage = std::make_unique<GBitmap>(*picture);
    m_image = m_ownedImage.get();
    SetFixedSize(GPoint(m_image->GetWidth(), m_image->GetHeight()));
    Invalidate();
}

void GcImage::Paint(GCanvas* canvas)
{
    // Outside the image nothing is painted: the parent's background shows.
    if (m_image)
        canvas->DrawBitmap(GPoint(0, 0), *m_image);
}
