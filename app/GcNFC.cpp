#include "GcNFC.h"

#include "module.h"

GcNFC::GcNFC(GcComponent* owner, const GString& feedUrl, const GString& installDate, const GString& feedPath,
             GcNFCListener* listener)
    : GcComponent(owner, 0), m_feedUrl(feedUrl), m_installDate(installDate), m_feedPath(feedPath),
      m_listener(listener)
{
    SetFixedSize(GPoint(kWidth, kHeight));
    SetSize(kWidth, kHeight);
    SetParentColor(true);
}

GcNFC::~GcNFC()
{
    if (m_library)
        FreeLibrary(m_library);
}

bool GcNFC::Start(const GString& itemStates)
{
    if (m_started)
        return IsHostLoaded();
    m_started = true;
    m_itemStates = itemStates;
    HMODULE library = LoadLibraryA(kHostLibrary);
    if (!library)
        return false;
    // A library without the host's entry points is not the host: it is let go again.
    if (!GetProcAddress(library, "InstantiateNFCHost") || !GetProcAddress(library, "DeleteNFCHost"))
    {
        FreeLibrary(library);
        return false;
    }
    m_library = library;
    return true;
}
