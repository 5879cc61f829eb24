// Connects libjpeg to a GStream in both directions: one object serves as the library's source
// manager when decoding and as its destination manager when encoding.
//
// The callbacks run inside libjpeg (C frames) and end there with the library's error exit, which
// jumps back to the loader; so they hold no objects with destructors, and anything the stream
// throws is caught right at the stream call and turned into a library error.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

class GStream;

class CxFileJpg
{
  public:
    enum
    {
        BufferSize = 4096,
        // Written files go out in larger pieces: a whole picture's bytes in a few hundred writes.
        OutputBufferSize = 1 << 16
    };

    explicit CxFileJpg(GStream& stream);
    CxFileJpg(const CxFileJpg&) = delete;
    CxFileJpg& operator=(const CxFileJpg&) = delete;

    // Makes this object the decompressor's source (the decompressor must be created).
    void AttachSource(j_decompress_ptr cinfo);
    // Makes this object the compressor's destination (the compressor must be created).
    void AttachDestination(j_compress_ptr cinfo);

    // True once the stream ran dry and an end-of-image marker was handed over in place of data.
    bool EndWasInserted() const { return m_endInserted; }

  private:
    // The library's records, each first in a link that finds its way back to this object.
    struct SourceLink
    {
        jpeg_source_mgr pub;
        CxFileJpg* owner;
    };
    struct DestinationLink
    {
        jpeg_destination_mgr pub;
        CxFileJpg* owner;
    };

    static CxFileJpg& FromSource(j_decompress_ptr cinfo);
    static CxFileJpg& FromDestination(j_compress_ptr cinfo);

    static void InitSource(j_decompress_ptr cinfo);
    static boolean FillInputBuffer(j_decompress_ptr cinfo);
    static void SkipInputData(j_decompress_ptr cinfo, long count);
    static void TermSource(j_decompress_ptr cinfo);
    static void InitDestination(j_compress_ptr cinfo);
    static boolean EmptyOutputBuffer(j_compress_ptr cinfo);
    static void TermDestination(j_compress_ptr cinfo);

    // Stream access that never throws: the byte count, or -1 when the stream raised an error.
    int ReadStream(int count) noexcept;
    int WriteStream(const unsigned char* data, int count) noexcept;
    // Flushes; false when the stream then reports an error or raised one.
    bool FlushStream() noexcept;

    SourceLink m_source;
    DestinationLink m_destination;
    GStream& m_stream;
    unsigned char m_buffer[BufferSize];
    // The encoder's buffer, made when it is attached; m_buffer when there is no memory for it.
    std::unique_ptr<unsigned char[]> m_outputStorage;
    unsigned char* m_output = m_buffer;
    int m_outputSize = BufferSize;
    bool m_startOfFile = false;
    bool m_endInserted = false;
};
