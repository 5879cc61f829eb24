#include "BrowserHost.h"

#include "Picture.h"

BrowserHost g_browserHost;

void BrowserHost::OpenPictureWindow(BV::Picture* picture) const
{
    if (openPictureWindow)
        openPictureWindow(picture);
    else
        delete picture;
}
