#include "PicBrowserDropBVLayer1Handler.h"

#include "BrowserHost.h"

bool PicBrowserDropBVLayer1Handler::Drop(void* data, size_t length, const POINTL*)
{
    if (!m_picture || !g_browserHost.dropObjectOnPicture)
        return false;
    // Nothing added tells a moving source to keep its original.
    return g_browserHost.dropObjectOnPicture(m_picture, kFormat, data, length);
}
