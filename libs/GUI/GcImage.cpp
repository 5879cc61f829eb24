/*
 * Draws a bitmap that is either borrowed from the caller or owned after a file load. Painting goes
 * through m_image in both cases, and m_ownedImage keeps a loaded bitmap alive.
 */
#include "GcImage.h"

#include "GBitmap.h"
#include "GCanvas.h"
#include "GImageSource.h"

#include <tinyxml.h>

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
    // A picture that cannot be loaded does not fail the element.
    if (const char* file = element->Attribute("file"))
        SetFile(GFileName(file));
    return true;
}

void GcImage::SetFile(const GFileName& fileName)
{
    // Kept even when the load fails, so GetFile may name a file that is not shown.
    m_fileName = fileName;
    GImageSource* source = GImageSource::GetInstance();
    std::unique_ptr<GBitmap> loaded = source ? source->LoadFile(fileName) : nullptr;
    if (!loaded || loaded->GetWidth() <= 0 || loaded->GetHeight() <= 0)
        return;
    // This destroys a bitmap loaded earlier, so m_image must be pointed at the new one at once.
    m_ownedImage = std::move(loaded);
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
