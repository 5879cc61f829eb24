/*
 * Guards the stream pointer, which stays null for files given by name.
 */
#include "GLoaderFile.h"

#include "GEx.h"

GStream& GLoaderFile::Stream() const
{
    if (!m_stream)
        throw GExFileStreamError();
    return *m_stream;
}
