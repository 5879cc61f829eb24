// The EXIF tags of a JPEG file: the entries of its APP1 "Exif" block turned into display names and
// texts, and the raw block itself, which a picture keeps and the JPEG saver writes back updated.
// A loaded picture keeps the tags of its file.
#pragma once
#include "ExifTag.h"
#include "GMap.h"

#include <cstdint>

class GStream;

// Tags ordered by number. The ExifTags that filled a map deletes its tags.
using ExifTagMap = GMap<unsigned short, ExifTag*>;

class ExifTags
{
  public:
    // No tags, no raw block, little-endian.
    ExifTags();
    ExifTags(const ExifTags&) = delete;
    ExifTags& operator=(const ExifTags&) = delete;
    virtual ~ExifTags();

    // Reads the EXIF block of the JPEG file on the stream (the first APP1 "Exif" segment before the
    // image data, after whichever segments precede it) and fills the maps. False when the file has
    // no EXIF block or it cannot be read. The stream is left at position 0 in every case.
    bool Read(GStream& stream);
    bool ReadFromJpeg(GStream& stream) { return Read(stream); }

    // Adds a tag to the main map, or replaces only the value text when the number is present.
    void AddTag(unsigned short tag, const GString& name, const GString& value);
    void SetTag(unsigned short tag, const GString& name, const GString& value) { AddTag(tag, name, value); }

    bool IsEmpty() const { return m_mainMap.empty() && m_thumbnailMap.empty(); }

    // The file offset of the JPEG thumbnail inside the EXIF block: 0 when the thumbnail directory
    // names none or names a place outside the block.
    int GetThumbnailOffset() const;

    // Entries of IFD0, of the Exif and of the interoperability directory.
    const ExifTagMap& GetMainMap() const { return m_mainMap; }
    // Entries of IFD1, the thumbnail's directory.
    const ExifTagMap& GetThumbnailMap() const { return m_thumbnailMap; }

    // The APP1 segment from its 2-byte big-endian length field to its end: the length (which
    // counts itself), "Exif", two zero bytes, then the TIFF data. Allocated with malloc; none
    // when no block was read.
    const unsigned char* GetRawBlock() const { return m_rawBlock; }
    // The number of bytes in the raw block (its length field), 0 without a block.
    uint32_t GetRawLength() const;
    // The owned block as a slot for the block rewrites (UpdateExifBlock), which replace and free
    // it in place; the length follows the block's own length field.
    unsigned char*& RawBlock() { return m_rawBlock; }
    // Takes over a malloc'ed block (or none) in place of the current one, which is freed.
    void SetRawBlock(unsigned char* block);

    bool IsBigEndian() const { return m_bigEndian != 0; }
    // File offset of the APP1 marker bytes FF E1 of the block that was read.
    int32_t GetMarkerPosition() const { return m_markerPosition; }

  private:
    void Clear();
    bool ReadDirectory(uint32_t offset, uint32_t* nextOffset);
    void DecodeEntry(const unsigned char* entry);
    void Insert(ExifTag* tag);

    ExifTagMap m_mainMap;
    ExifTagMap m_thumbnailMap;
    unsigned char* m_rawBlock = nullptr;
    uint32_t m_rawLength = 0;
    ExifTagMap* m_currentMap = nullptr;
    unsigned char m_bigEndian = 0;
    int32_t m_markerPosition = 0;
    int32_t m_exifDirectory = 0;
    int32_t m_interopDirectory = 0;
};

// Display text of a rational: "Invalid" for a zero denominator, "0" for a zero numerator, else
// with precision digits after the point (computed in single precision), or "n/d" for precision 0.
GString FormatRational(uint32_t numerator, uint32_t denominator, int precision);
GString FormatSignedRational(int32_t numerator, int32_t denominator, int precision);
