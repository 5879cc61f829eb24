#include "FindExifMarker.h"

#include "GStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{
// Reads the file through a small window, so that walking segments and fill bytes costs few calls
// to the stream.
class ByteWindow
{
  public:
    explicit ByteWindow(GStream& stream) : m_stream(stream) {}

    // The byte at the file offset, or -1 beyond the end of the file or on a read failure.
    int At(int64_t offset)
    {
        if (offset < 0 || offset > INT_MAX)
            return -1;
        if (offset < m_start || offset >= m_start + m_length)
        {
            m_start = offset;
            m_length = 0;
            if (!m_stream.Seek(static_cast<int>(offset), GStream::SeekStart))
                return -1;
            const int got = m_stream.Read(m_bytes, int(sizeof m_bytes));
            m_length = got > 0 ? got : 0;
            if (m_length == 0)
                return -1;
        }
        return m_bytes[offset - m_start];
    }

  private:
    GStream& m_stream;
    unsigned char m_bytes[512];
    int64_t m_start = 0;
    int m_length = 0;
};

constexpr int kSoiSearch = 32; // the start of image may follow a few bytes of something else
constexpr int kApp1 = 0xe1;
constexpr int kSos = 0xda;
constexpr int kEoi = 0xd9;

// Markers that stand alone, with no length field: TEM and the restart markers (and a repeated
// start of image, which some writers leave).
bool IsStandalone(int marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8);
}
} // namespace

int FindExifMarker(GStream& stream)
{
    ByteWindow file(stream);
    int64_t at = -1;
    for (int i = 0; i + 1 < kSoiSearch; ++i)
    {
        const int b = file.At(i);
        if (b < 0)
            return -1;
        if (b == 0xff && file.At(i + 1) == 0xd8)
        {
            at = i + 2;
            break;
        }
    }
    if (at < 0)
        return -1;

    // Every step moves forward by at least one byte, and the walk ends at the end of the file.
    while (true)
    {
        if (file.At(at) != 0xff)
            return -1; // not a marker: the headers are damaged
        int marker = file.At(at + 1);
        // Fill bytes may stand before a marker.
        while (marker == 0xff)
        {
            ++at;
            marker = file.At(at + 1);
        }
        if (marker < 0 || marker == 0x00 || marker == kSos || marker == kEoi)
            return -1;
        if (IsStandalone(marker))
        {
            at += 2;
            continue;
        }
        const int high = file.At(at + 2), low = file.At(at + 3);
        if (high < 0 || low < 0)
            return -1;
        const int length = high << 8 | low; // counts itself
        if (length < 2)
            return -1;
        if (marker == kApp1 && length >= 8)
        {
            static const unsigned char kId[6] = {'E', 'x', 'i', 'f', 0, 0};
            bool exif = true;
            for (int i = 0; i < 6 && exif; ++i)
                exif = file.At(at + 4 + i) == kId[i];
            if (exif)
                return at <= INT_MAX ? static_cast<int>(at) : -1;
        }
        at += 2 + length;
    }
}
