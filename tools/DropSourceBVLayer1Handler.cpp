/*
 * Builds the layer block once in the constructor; GetData's handle is valid until the destructor
 * frees it.
 */
#include "DropSourceBVLayer1Handler.h"

#include "Clipboard.h"

DropSourceBVLayer1Handler::DropSourceBVLayer1Handler(BV::Picture* picture, bool& ok)
    : m_block(picture ? Clipboard::MakeLayerBlock(picture) : nullptr)
{
    ok = m_block != nullptr;
}

DropSourceBVLayer1Handler::~DropSourceBVLayer1Handler()
{
    if (m_block)
        GlobalFree(m_block);
}
