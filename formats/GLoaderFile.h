// The file a loader reads or writes, in the form the loader asked for (GImageLoader::IsStreamLoader):
// an open stream, or only the name for the codecs that open the file themselves.
#pragma once
#include "GString.h"

class GStream;

class GLoaderFile
{
  public:
    GLoaderFile(GStream& stream) : m_stream(&stream) {}
    GLoaderFile(const GString& name) : m_name(name) {}
    GLoaderFile(const char* name) : m_name(name) {}

    bool IsStream() const { return m_stream != nullptr; }
    // The stream; GExFileStreamError when the file came by name, as no stream was opened for it.
    GStream& Stream() const;
    // The name; empty when the file came as a stream.
    const GString& Name() const { return m_name; }

  private:
    GStream* m_stream = nullptr;
    GString m_name;
};
