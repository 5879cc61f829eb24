/*
 * Holds one layer's DIB block from construction to destruction; a null layer leaves ok false.
 */
#include "DropSourceDIBHandler.h"

#include "Clipboard.h"

DropSourceDIBHandler::DropSourceDIBHandler(const BV::Layer* layer, bool& ok)
    : m_block(layer ? Clipboard::MakeDib(layer) : nullptr)
{
    ok = m_block != nullptr;
}

DropSourceDIBHandler::~DropSourceDIBHandler()
{
    if (m_block)
        GlobalFree(m_block);
}
