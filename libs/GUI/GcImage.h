// Shows one bitmap at its top left: one the program hands over, or one loaded from a picture file
// that a template names.
#pragma once
#include "GFileName.h"
#include "GcComponent.h"

#include <memory>

class GcImage : public GcComponent
{
  public:
    // The image stays the caller's; with one, the component takes its size.
    GcImage(GcComponent* owner, GBitmap* image);
    ~GcImage() override;

    bool Accept(void* arg) override { return GcComponent::Accept(arg); }
    // The common attributes, then "file".
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    void Paint(GCanvas* canvas) override;

    // Loads the picture file through the toolkit's image source; on success its picture becomes the
    // (owned) image and fixes the component's size. On failure the image and size stay.
    void SetFile(const GFileName& fileName);
    GBitmap* GetImage() const { return m_image; }
    const GFileName& GetFile() const { return m_fileName; }

  private:
    GBitmap* m_image;
    std::unique_ptr<GBitmap> m_ownedImage;
    GFileName m_fileName;
};
