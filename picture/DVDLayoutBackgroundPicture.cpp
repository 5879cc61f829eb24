#include "DVDLayoutBackgroundPicture.h"

#include "GEx.h"
#include "Layer.h"
#include "PixMapARGB32.h"

DVDLayoutBackgroundPicture::DVDLayoutBackgroundPicture(const BV::Picture& source,
                                                       const BV::Picture& overlaySource)
    : DVDLayoutPicture(source.GetSize())
{
    SetFileName(source.GetFileName());
    SetFormatId(source.GetFormatId());
    GetLayer(0)->GetPixels()->Copy(*source.GetLayer(0)->GetPixels());
    // The layer's copy throws GExNoMemory itself; a null clone means the same.
    m_overlay.reset(overlaySource.GetLayer(0)->Clone());
    if (!m_overlay)
        throw GExNoMemory();
}

// Here, where the layer's destructor is known.
DVDLayoutBackgroundPicture::~DVDLayoutBackgroundPicture() = default;
