/*
 * Has the loader service put the mask into the picture; the file is read when the operation runs,
 * not when it is made.
 */
#include "PicOpLoadSelection.h"

#include "Core.h"
#include "LoaderService.h"
#include "Picture.h"

ClipRect PicOpLoadSelection::GetChangedRect() const
{
    return m_picture->GetRect();
}

bool PicOpLoadSelection::Execute()
{
    LoaderService* loader = Core::GetLoaderSrv();
    return loader && loader->LoadMask(m_fileName, m_picture);
}
