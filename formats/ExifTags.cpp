/*
 * Finds the EXIF segment of a JPEG stream, copies it into one owned block and decodes its TIFF
 * directories into display texts. Read drives everything: it sets the byte order, then walks IFD0,
 * the thumbnail directory, the Exif directory and the interoperability directory, the last two
 * through offsets that DecodeEntry stores on the way. ReadDirectory steps through the 12-byte
 * entries, DecodeEntry bounds each value and picks its text through the tables, and Insert puts
 * the tag into whichever map m_currentMap points at. Directory offsets are relative to the TIFF
 * data, which begins TiffStart bytes into the block.
 */
#include "ExifTags.h"

#include "FindExifMarker.h"
#include "GStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// TIFF field type codes as they stand in an entry. Codes not listed here fall into the default
// branches of TypeSize, TypeBit and DecodeEntry, so a known tag with such a type is dropped and an
// unknown tag gets an empty value.
enum : uint16_t
{
    TypeByte = 1,
    TypeAscii = 2,
    TypeShort = 3,
    TypeLong = 4,
    TypeRational = 5,
    TypeUndefined = 7,
    TypeSLong = 9,
    TypeSRational = 10,
};

// Tag numbers that the code treats by itself. The first four are handled in DecodeEntry before the
// table lookup and have no row in TagTable; TagThumbnailOffset has a normal row and is looked up
// again by GetThumbnailOffset.
enum : uint16_t
{
    TagExifDirectory = 34665,
    TagInteropDirectory = 40965,
    TagGpsDirectory = 34853,
    TagPrimaryChromaticities = 319,
    TagThumbnailOffset = 513,
};

constexpr uint32_t TiffStart = 8;    // the TIFF header follows length, "Exif" and two zero bytes
constexpr uint32_t MaxEntries = 512; // a directory claiming more is taken as damaged
// For byte, ASCII and undefined entries the count is a number of bytes, so a comment or maker note
// longer than 4000 bytes is left out. The largest accepted size is 4000 * 8 = 32000 bytes.
constexpr uint32_t MaxCount = 4000;  // entries with more values are not decoded

// Bytes taken by one value. The default covers both rational types, which are two 4-byte numbers,
// and also every unlisted code, which is thereby measured at the largest size when DecodeEntry
// checks its bounds.
uint32_t TypeSize(uint16_t type)
{
    switch (type)
    {
    case TypeByte:
    case TypeAscii:
    case TypeUndefined:
        return 1;
    case TypeShort:
        return 2;
    case TypeLong:
    case TypeSLong:
        return 4;
    default:
        return 8;
    }
}

// Accepted field types of a table row.
enum : uint8_t
{
    // Each constant is a separate bit, so a row can accept several types: S | L is 3 and lets both
    // a SHORT and a LONG pass the test against TypeBit.
    S = 1,
    L = 2,
    R = 4,
    SR = 8,
    A = 16,
    U = 32,
};

// How a table row turns its values into text.
enum class Show : uint8_t
{
    Int,       // first value, "%d"
    UInt,      // first value, "%u"
    Rational0, // rational texts of the first value with that precision
    Rational2,
    Rational3,
    Enum,    // the enumeration of the tag
    Text,    // the text rule
    Defined, // present but not decoded
    Special, // formatted by tag number
};

// Cannot clash with a real count, since DecodeEntry drops entries above MaxCount before it looks
// at the row.
constexpr uint32_t AnyCount = 0xffffffff;

// One known tag: which types and counts are accepted and how the value is shown. An entry that
// fails the type or count test is dropped and does not fall back to the unknown-tag text.
struct TagRow
{
    uint16_t tag;
    const char* name;
    uint8_t types;
    // Only this field is compared with AnyCount; maxCount counts only when minCount is a real
    // number.
    uint32_t minCount; // AnyCount: every count is accepted
    uint32_t maxCount;
    Show show;
    // Appended to whatever text the show rule gives, so it carries its own leading space and must
    // not be null; use "" for none.
    const char* suffix;
};

// Each tag number has a single row, because FindRow stops at the first match. A row with
// Show::Enum needs its texts in EnumTable, or its values come out as "Unknown (n)"; a row with
// Show::Special needs a case in SpecialText, or its text stays empty. For example, ExposureTime
// 1/125 goes through Rational0 and its suffix to "1/125 s".
constexpr TagRow TagTable[] = {
    {254, "NewSubFileType", L, 1, 1, Show::Enum, ""},
    {255, "SubFileType", S, 1, 1, Show::Int, ""},
    {256, "ImageWidth", S | L, 1, 1, Show::UInt, " pixels"},
    {257, "ImageLength", S | L, 1, 1, Show::UInt, " pixels"},
    {258, "BitsPerSample", S, 3, 3, Show::Special, ""},
    {259, "Compression", S, 1, 1, Show::Enum, ""},
    {262, "PhotometricInterpretation", S, 1, 1, Show::Enum, ""},
    {263, "Thresholding", S, 1, 1, Show::Int, ""},
    {264, "CellWidth", S, 1, 1, Show::Int, ""},
    {265, "CellLength", S, 1, 1, Show::Int, ""},
    {266, "FillOrder", S, 1, 1, Show::Int, ""},
    {269, "DocumentName", A, AnyCount, AnyCount, Show::Text, ""},
    {270, "ImageDescription", A, AnyCount, AnyCount, Show::Text, ""},
    {271, "Make", A, AnyCount, AnyCount, Show::Text, ""},
    {272, "Model", A, AnyCount, AnyCount, Show::Text, ""},
    {273, "StripOffsets", S | L, 1, 2, Show::UInt, ""},
    {274, "Orientation", S, 1, 1, Show::Enum, ""},
    {277, "SamplesPerPixel", S, 1, 1, Show::Int, ""},
    {278, "RowsPerStrip", S | L, 1, 1, Show::UInt, ""},
    {279, "StripByteCounts", S | L, AnyCount, AnyCount, Show::UInt, ""},
    {280, "MinSampleValue", S, AnyCount, AnyCount, Show::Defined, ""},
    {281, "MaxSampleValue", S, AnyCount, AnyCount, Show::Defined, ""},
    {282, "XResolution", R, 1, 1, Show::Rational2, ""},
    {283, "YResolution", R, 1, 1, Show::Rational2, ""},
    {284, "PlanarConfiguration", S, 1, 1, Show::Enum, ""},
    {285, "PageName", A, AnyCount, AnyCount, Show::Text, ""},
    {286, "XPosition", R, 1, 1, Show::Rational2, ""},
    {287, "YPosition", R, 1, 1, Show::Rational2, ""},
    {288, "FreeOffsets", L, AnyCount, AnyCount, Show::Defined, ""},
    {289, "FreeByteCounts", L, AnyCount, AnyCount, Show::Defined, ""},
    {290, "GrayResponseUnit", S, 1, 1, Show::Int, ""},
    {291, "GrayResponseCurve", S, AnyCount, AnyCount, Show::Defined, ""},
    {292, "Group3Options", L, AnyCount, AnyCount, Show::UInt, ""},
    {293, "Group4Options", L, AnyCount, AnyCount, Show::UInt, ""},
    {296, "ResolutionUnit", S, 1, 1, Show::Enum, ""},
    {297, "PageNumber", S, 2, 2, Show::Defined, ""},
    {300, "ColorResponseUnit", S, 1, 1, Show::Int, ""},
    {301, "TransferFunction", S, AnyCount, AnyCount, Show::Special, ""},
    {305, "Software/Firmware", A, AnyCount, AnyCount, Show::Text, ""},
    {306, "Date/Time Taken", A, 20, 20, Show::Text, ""},
    {315, "Artist", A, AnyCount, AnyCount, Show::Text, ""},
    {316, "HostComputer", A, AnyCount, AnyCount, Show::Text, ""},
    {317, "Predictor", S, 1, 1, Show::Int, ""},
    {318, "WhitePoint", R, 2, 2, Show::Special, ""},
    {513, "JpegIFOffset", L, 1, 1, Show::UInt, ""},
    {514, "JpegIFByteCount", L, 1, 1, Show::UInt, " bytes"},
    {529, "YCbCrCoefficients", R, 3, 3, Show::Defined, ""},
    {530, "YCbCrSubSampling", S, 2, 2, Show::Special, ""},
    {531, "YCbCrPositioning", S, 1, 1, Show::Enum, ""},
    {532, "ReferenceBlackWhite", R, 6, 6, Show::Defined, ""},
    {33432, "Copyright", A, AnyCount, AnyCount, Show::Text, ""},
    {33434, "ExposureTime", R, 1, 1, Show::Rational0, " s"},
    {33437, "FNumber", R, 1, 1, Show::Rational3, ""},
    {34850, "ExposureProgram", S, 1, 1, Show::Enum, ""},
    {34852, "SpectralSensitivity", A, AnyCount, AnyCount, Show::Text, ""},
    {34855, "ISOSpeedRatings", S, AnyCount, AnyCount, Show::Defined, ""},
    {34856, "OECF", U, AnyCount, AnyCount, Show::Defined, ""},
    {36864, "ExifVersion", U, 4, 4, Show::Special, ""},
    {36867, "Date/Time Original", A, 20, 20, Show::Text, ""},
    {36868, "Date/Time Digitized", A, 20, 20, Show::Text, ""},
    {37121, "ComponentConfiguration", U, 4, 4, Show::Special, ""},
    {37122, "CompressedBitsPerPixel", R, 1, 1, Show::Rational2, ""},
    {37377, "ShutterSpeedValue", SR, 1, 1, Show::Rational2, ""},
    {37378, "ApertureValue", R, 1, 1, Show::Rational2, ""},
    {37379, "BrightnessValue", SR, 1, 1, Show::Rational2, ""},
    {37380, "ExposureBiasValue", SR, 1, 1, Show::Rational2, ""},
    {37381, "MaxApertureValue", R, 1, 1, Show::Rational2, ""},
    {37382, "SubjectDistance", R, 1, 1, Show::Rational3, " m"},
    {37383, "MeteringMode", S, 1, 1, Show::Enum, ""},
    {37384, "LightSource", S, 1, 1, Show::Enum, ""},
    {37385, "Flash", S, 1, 1, Show::Enum, ""},
    {37386, "FocalLength", R, 1, 1, Show::Rational3, " mm"},
    {37396, "SubjectArea", S, 2, 4, Show::Special, ""},
    {37500, "MakerNote", U, AnyCount, AnyCount, Show::Text, ""},
    {37510, "UserComment", U, AnyCount, AnyCount, Show::Special, ""},
    {37520, "SubsecTime", A, AnyCount, AnyCount, Show::Text, ""},
    {37521, "SubsecTimeOriginal", A, AnyCount, AnyCount, Show::Text, ""},
    {37522, "SubsecTimeDigitized", A, AnyCount, AnyCount, Show::Text, ""},
    {40960, "FlashPixVersion", U, 4, 4, Show::Special, ""},
    {40961, "ColorSpace", S, 1, 1, Show::Enum, ""},
    {40962, "ExifImageWidth", S | L, 1, 1, Show::UInt, " pixels"},
    {40963, "ExifImageHeight", S | L, 1, 1, Show::UInt, " pixels"},
    {40964, "Related Sound File", A, 13, 13, Show::Text, ""},
    {41483, "FlashEnergy", R, 1, 1, Show::Rational0, " BCPS"},
    {41484, "SpatialFrequencyResponse", U, AnyCount, AnyCount, Show::Defined, ""},
    {41486, "FocalPlaneXResolution", R, 1, 1, Show::Rational2, ""},
    {41487, "FocalPlaneYResolution", R, 1, 1, Show::Rational2, ""},
    {41488, "FocalPlaneResolutionUnit", S, 1, 1, Show::Enum, ""},
    {41492, "SubjectLocation", S, 2, 2, Show::Special, ""},
    {41493, "ExposureIndex", R, 1, 1, Show::Rational2, ""},
    {41495, "SensingMethod", S, 1, 1, Show::Enum, ""},
    {41728, "FileSource", U, 1, 1, Show::Special, ""},
    {41729, "SceneType", U, 1, 1, Show::Special, ""},
    {41730, "CFAPattern", U, 1, 1, Show::Defined, ""},
    {41985, "CustomRendered", S, 1, 1, Show::Enum, ""},
    {41986, "ExposureMode", S, 1, 1, Show::Enum, ""},
    {41987, "WhiteBalance", S, 1, 1, Show::Enum, ""},
    {41988, "DigitalZoomRatio", R, 1, 1, Show::Rational2, ""},
    {41989, "FocalLengthIn35mmFilm", S, 1, 1, Show::Int, ""},
    {41990, "SceneCaptureType", S, 1, 1, Show::Enum, ""},
    {41991, "GainControl", S, 1, 1, Show::Enum, ""},
    {41992, "Contrast", S, 1, 1, Show::Enum, ""},
    {41993, "Saturation", S, 1, 1, Show::Enum, ""},
    {41994, "Sharpness", S, 1, 1, Show::Enum, ""},
    {41995, "DeviceSettingDesciption", U, AnyCount, AnyCount, Show::Defined, ""},
    {41996, "SubjectDistanceRange", S, 1, 1, Show::Enum, ""},
    {42016, "ImageUniqueID", A, 33, 33, Show::Text, ""},
};

// One text for one value of one tag. The pair of tag and value is the key, so the same number can
// mean different things under different tags.
struct EnumText
{
    uint16_t tag;
    uint16_t value;
    const char* text;
};

// The fluorescent light texts carry the en dash of Windows-1252 (0x96).
constexpr EnumText EnumTable[] = {
    {254, 0, "Indicates main image"},
    {254, 1, "Indicates thumbnail"},
    {259, 1, "No Compression"},
    {259, 6, "JPEG compression"},
    {259, 7, "TIFF/JPEG compression"},
    {262, 1, "BlackIsZero"},
    {262, 2, "RGB"},
    {262, 6, "YCbCr"},
    {262, 32803, "CFA"},
    {274, 1, "Top-Left"},
    {274, 2, "Top-Right"},
    {274, 3, "Bottom-Right"},
    {274, 4, "Bottom-Left"},
    {274, 5, "Left-Top"},
    {274, 6, "Right-Top"},
    {274, 7, "Right-Bottom"},
    {274, 8, "Left-Bottom"},
    {284, 1, "Chunky format"},
    {284, 2, "Planar format"},
    {296, 1, "No unit"},
    {296, 2, "Inches (in)"},
    {296, 3, "Centimeters (cm)"},
    {531, 1, "Centered"},
    {531, 2, "Co-sited"},
    {34850, 0, "Not defined"},
    {34850, 1, "Manual"},
    {34850, 2, "Normal program"},
    {34850, 3, "Aperture priority"},
    {34850, 4, "Shutter priority"},
    {34850, 5, "Creative program"},
    {34850, 6, "Action program"},
    {34850, 7, "Portrait mode"},
    {34850, 8, "Landscape mode"},
    {37383, 0, "Unknown"},
    {37383, 1, "Average"},
    {37383, 2, "Center weighted average"},
    {37383, 3, "Spot"},
    {37383, 4, "Multi-spot"},
    {37383, 5, "Pattern"},
    {37383, 6, "Partial"},
    {37384, 0, "Unknown"},
    {37384, 1, "Daylight"},
    {37384, 2, "Fluorescent"},
    {37384, 3, "Tungsten (incandescent light)"},
    {37384, 4, "Flash"},
    {37384, 9, "Fine weather"},
    {37384, 10, "Cloudy weather"},
    {37384, 11, "Shade"},
    {37384, 12, "Daylight fluorescent (D 5700 \x96 7100K)"},
    {37384, 13, "Day white fluorescent (N 4600 \x96 5400K)"},
    {37384, 14, "Cool white fluorescent (W 3900 \x96 4500K)"},
    {37384, 15, "White fluorescent (WW 3200 \x96 3700K)"},
    {37384, 17, "Standard light A"},
    {37384, 18, "Standard light B"},
    {37384, 19, "Standard light C"},
    {37384, 20, "D55"},
    {37384, 21, "D65"},
    {37384, 22, "D75"},
    {37384, 24, "ISO studio tungsten"},
    {37384, 255, "other light source"},
    {37385, 0, "Flash did not fire"},
    {37385, 1, "Flash fired"},
    {37385, 5, "Strobe return light not detected"},
    {37385, 7, "Strobe return light detected"},
    {37385, 9, "Flash fired, compulsory flash mode"},
    {37385, 13, "Flash fired, compulsory flash mode, return light not detected"},
    {37385, 15, "Flash fired, compulsory flash mode, return light detected"},
    {37385, 16, "Flash did not fire, compulsory flash mode"},
    {37385, 24, "Flash did not fire, auto mode"},
    {37385, 25, "Flash fired, auto mode"},
    {37385, 29, "Flash fired, auto mode, return light not detected"},
    {37385, 31, "Flash fired, auto mode, return light detected"},
    {37385, 32, "No flash function"},
    {37385, 65, "Flash fired, red-eye reduction mode"},
    {37385, 69, "Flash fired, red-eye reduction mode, return light not detected"},
    {37385, 71, "Flash fired, red-eye reduction mode, return light detected"},
    {37385, 73, "Flash fired, compulsory flash mode, red-eye reduction mode"},
    {37385, 77, "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
    {37385, 79, "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
    {37385, 89, "Flash fired, auto mode, red-eye reduction mode"},
    {37385, 93, "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
    {37385, 95, "Flash fired, auto mode, return light detected, red-eye reduction mode"},
    {40961, 1, "sRGB"},
    {40961, 65535, "Uncalibrated"},
    {41488, 1, "No unit"},
    {41488, 2, "Inch"},
    {41488, 3, "Centimeter"},
    {41495, 1, "Not defined"},
    {41495, 2, "One-chip color area sensor"},
    {41495, 3, "Two-chip color area sensor"},
    {41495, 4, "Three-chip color area sensor"},
    {41495, 5, "Color sequential area sensor"},
    {41495, 7, "Trilinear sensor"},
    {41495, 8, "Color sequential linear sensor"},
    {41985, 0, "Normal process"},
    {41985, 1, "Custom process"},
    {41986, 0, "Auto exposure"},
    {41986, 1, "Manual exposure"},
    {41986, 2, "Auto bracket"},
    {41987, 0, "Auto white balance"},
    {41987, 1, "Manual white balance"},
    {41990, 0, "Standard"},
    {41990, 1, "Landscape"},
    {41990, 2, "Portrait"},
    {41990, 3, "Night scene"},
    {41991, 0, "None"},
    {41991, 1, "Low gain up"},
    {41991, 2, "High gain up"},
    {41991, 3, "Low gain down"},
    {41991, 4, "High gain down"},
    {41992, 0, "Normal"},
    {41992, 1, "Soft"},
    {41992, 2, "Hard"},
    {41993, 0, "Normal"},
    {41993, 1, "Low saturation"},
    {41993, 2, "High saturation"},
    {41994, 0, "Normal"},
    {41994, 1, "Soft"},
    {41994, 2, "Hard"},
    {41996, 0, "Unknown"},
    {41996, 1, "Makro"},
    {41996, 2, "Close view"},
    {41996, 3, "Distant view"},
};

// Linear search; null means the tag is unknown, and DecodeEntry then builds a generic name from
// the number.
const TagRow* FindRow(uint16_t tag)
{
    for (const TagRow& row : TagTable)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

// Looks up the pair of tag and value. Orientation (274) with value 6 gives "Right-Top", while
// value 9 has no row and gives "Unknown (9)".
GString EnumValueText(uint16_t tag, int value)
{
    for (const EnumText& e : EnumTable)
        if (e.tag == tag && e.value == value)
            return e.text;
    // Flash values without a text show no number.
    if (tag == 37385)
        return "Unknown";
    GString text;
    text.Format("Unknown (%d)", value);
    return text;
}

// Maps a file type code to the bit used in TagRow::types. BYTE and SLONG give 0, which matches no
// row, so entries of those types are shown only when their tag is unknown.
uint8_t TypeBit(uint16_t type)
{
    switch (type)
    {
    case TypeShort:
        return S;
    case TypeLong:
        return L;
    case TypeRational:
        return R;
    case TypeSRational:
        return SR;
    case TypeAscii:
        return A;
    case TypeUndefined:
        return U;
    default:
        return 0;
    }
}

// The values of one entry: either the value field itself or a range checked to lie inside the
// TIFF data. Every read is bounded by the bytes the values occupy (the value field is padded to 8
// bytes so that a first value can always be read).
class EntryValues
{
  public:
    // Keeps the pointer without copying, so the bytes must outlive this object. In this code they
    // are the raw block, a part of it, or the local buffer in DecodeEntry.
    EntryValues(const unsigned char* data, uint32_t size, bool bigEndian)
        : m_data(data), m_size(size), m_bigEndian(bigEndian)
    {
    }

    // An index past the end reads as 0 here and in the other readers, so callers need not check
    // the count before asking for a value.
    uint32_t Byte(uint32_t i) const { return i < m_size ? m_data[i] : 0; }
    uint32_t Short(uint32_t i) const
    {
        // Computed in 64 bits so that a large index cannot wrap round and pass the bounds test
        // below.
        const uint64_t at = uint64_t(i) * 2;
        if (at + 2 > m_size)
            return 0;
        const unsigned char* p = m_data + at;
        // The bytes 01 02 give 0x0102 = 258 in big-endian order and 0x0201 = 513 in little-endian
        // order.
        return m_bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
    }
    uint32_t Long(uint32_t i) const { return LongAt(uint64_t(i) * 4); }
    // Each rational takes 8 bytes, numerator first. Rational 1 thus has its numerator at byte 8
    // and its denominator at byte 12.
    uint32_t Numerator(uint32_t i) const { return LongAt(uint64_t(i) * 8); }
    uint32_t Denominator(uint32_t i) const { return LongAt(uint64_t(i) * 8 + 4); }
    const unsigned char* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

  private:
    // Takes a byte offset, not an index, so that Long, Numerator and Denominator can share one
    // bounds check and one byte-order switch.
    uint32_t LongAt(uint64_t at) const
    {
        if (at + 4 > m_size)
            return 0;
        const unsigned char* p = m_data + at;
        if (m_bigEndian)
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }

    const unsigned char* m_data;
    uint32_t m_size;
    bool m_bigEndian;
};

// The format must hold exactly one int conversion, such as "%d" or "Unknown (%d)".
GString FormatInt(const char* format, int value)
{
    GString text;
    text.Format(format, value);
    return text;
}

GString FormatUInt(uint32_t value)
{
    GString text;
    text.Format("%u", value);
    return text;
}

// Texts of ASCII entries (and of the maker note): entries of 4 bytes or less are not shown; a text
// is shown when it ends exactly at the end of the entry.
GString TextRule(const EntryValues& values, uint32_t count)
{
    if (count <= 4)
        return "Unknown";
    const char* text = reinterpret_cast<const char*>(values.Data());
    // strnlen stops at count, so text without a terminator is not read past its entry.
    const size_t length = strnlen(text, count);
    // With count 5, "ABCD" and a zero gives length 4 and is shown. "ABC" and two zeros gives
    // length 3 and yields an empty text. Without any zero the length equals count, which also
    // fails here, so the conversion below sees only terminated text.
    if (length + 1 != count)
        return "";
    return GString(text);
}

// Formats the first rational only. For signed entries the raw 32-bit numbers are reinterpreted as
// two's complement: 0xFFFFFFFE over 3 is -2/3 and shows as "-0.67" with precision 2.
GString RationalText(const EntryValues& values, bool isSigned, int precision)
{
    if (isSigned)
        return FormatSignedRational(static_cast<int32_t>(values.Numerator(0)),
                                    static_cast<int32_t>(values.Denominator(0)), precision);
    return FormatRational(values.Numerator(0), values.Denominator(0), precision);
}

// Formats the tags whose rows say Show::Special. DecodeEntry has already checked type and count
// against the row, so a case may rely on the count range given there. Tags without a case, and
// values that a case does not recognise and gives no word for, return an empty text.
GString SpecialText(uint16_t tag, const EntryValues& v, uint32_t count)
{
    GString text;
    switch (tag)
    {
    case 258:
        text.Format("%d:%d:%d", int(v.Short(0)), int(v.Short(1)), int(v.Short(2)));
        break;
    case 301:
        // Any other count leaves the text empty, but the tag is still inserted.
        if (count == 768)
            text = "defined";
        break;
    case 318:
        // The two rationals are joined by a space: 313/1000 and 329/1000 become "0.31 0.33".
        text = FormatRational(v.Numerator(0), v.Denominator(0), 2) + " " +
               FormatRational(v.Numerator(1), v.Denominator(1), 2);
        break;
    case 530:
        if (v.Short(0) == 2 && v.Short(1) == 1)
            text = "YCbCr4:2:2";
        else if (v.Short(0) == 2 && v.Short(1) == 2)
            text = "YCbCr4:2:0";
        else
            text = "Unknown";
        break;
    case 36864:
    {
        // The four version bytes are characters without a terminator of their own, so the fifth
        // element supplies it. The bytes '0', '2', '2', '0' show as "0220".
        char chars[5] = {char(v.Byte(0)), char(v.Byte(1)), char(v.Byte(2)), char(v.Byte(3)), 0};
        text = chars;
        break;
    }
    case 37121:
    {
        static const char* const parts[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
        // Each byte names one component, and 0 or anything above 6 adds nothing, which also keeps
        // the index inside parts. The bytes 1, 2, 3, 0 give "YCbCr".
        for (uint32_t i = 0; i < 4; ++i)
            if (v.Byte(i) >= 1 && v.Byte(i) <= 6)
                text += parts[v.Byte(i)];
        break;
    }
    case 37396:
        if (count == 2)
            text.Format("x:%d, y:%d)", int(v.Short(0)), int(v.Short(1)));
        else if (count == 3)
            text.Format("(circle) x:%d, y:%d, diameter:%d)", int(v.Short(0)), int(v.Short(1)),
                        int(v.Short(2)));
        else
            text.Format("(rectangle) x:%d, y:%d, width:%d, height:%d)", int(v.Short(0)), int(v.Short(1)),
                        int(v.Short(2)), int(v.Short(3)));
        break;
    case 37510:
        // "ASCII" and a zero byte, padded to 8 bytes, then the text.
        if (count >= 6 && std::memcmp(v.Data(), "ASCII\0", 6) == 0 && count > 8)
        {
            const char* comment = reinterpret_cast<const char*>(v.Data()) + 8;
            const size_t length = strnlen(comment, count - 8);
            // Copied character by character because the comment need not end in a zero; length
            // already stops at the first zero or at the end of the entry.
            for (size_t i = 0; i < length; ++i)
                text += comment[i];
        }
        break;
    case 40960:
        // The row fixes the count at 4, so these bytes come from the padded value field and the
        // comparison stays inside it.
        text = (std::memcmp(v.Data(), "0100", 4) == 0) ? "Flashpix Format Version 1.0" : "Unknown";
        break;
    case 41492:
        text.Format("x:%d, y:%d", int(v.Short(0)), int(v.Short(1)));
        break;
    case 41728:
        text = v.Byte(0) == 3 ? GString("DSC") : FormatInt("Unknown (%d)", int(v.Byte(0)));
        break;
    case 41729:
        text = v.Byte(0) == 1 ? GString("A directly photographed image")
                              : FormatInt("Unknown (%d)", int(v.Byte(0)));
        break;
    default:
        break;
    }
    return text;
}

// The first value of an entry of the given type, for enumerations and numbers.
uint32_t FirstValue(uint16_t type, const EntryValues& v)
{
    switch (type)
    {
    case TypeShort:
        return v.Short(0);
    case TypeLong:
    case TypeSLong:
        return v.Long(0);
    default:
        return v.Byte(0);
    }
}
} // namespace

GString FormatRational(uint32_t numerator, uint32_t denominator, int precision)
{
    // Tested before the numerator, so 0/0 is "Invalid" and not "0".
    if (denominator == 0)
        return "Invalid";
    if (numerator == 0)
        return "0";
    GString text;
    // With a precision the quotient is computed as float, so 1/3 with precision 2 gives "0.33",
    // but numbers above 2^24 may be rounded: 16777217/1 shows as "16777216.00". With precision 0
    // the fraction is printed as stored and not reduced, so 10/1250 stays "10/1250".
    if (precision > 0)
        text.Format("%.*f", precision,
                    static_cast<double>(static_cast<float>(numerator) / static_cast<float>(denominator)));
    else
        text.Format("%u/%u", numerator, denominator);
    return text;
}

// Same rules as FormatRational with signed numbers. The sign is not normalised for precision 0, so
// 1 over -3 shows as "1/-3".
GString FormatSignedRational(int32_t numerator, int32_t denominator, int precision)
{
    if (denominator == 0)
        return "Invalid";
    if (numerator == 0)
        return "0";
    GString text;
    if (precision > 0)
        text.Format("%.*f", precision,
                    static_cast<double>(static_cast<float>(numerator) / static_cast<float>(denominator)));
    else
        text.Format("%d/%d", numerator, denominator);
    return text;
}

ExifTags::ExifTags() = default;

ExifTags::~ExifTags()
{
    Clear();
}

// Deletes the tags of both maps and frees the block, leaving the object ready for another Read.
// Byte order, marker position and directory offsets are not touched here; Read resets them itself.
void ExifTags::Clear()
{
    for (auto& entry : m_mainMap)
        delete entry.second;
    m_mainMap.clear();
    for (auto& entry : m_thumbnailMap)
        delete entry.second;
    m_thumbnailMap.clear();
    // The block comes from malloc, so it must go back through free and not delete; free accepts
    // null.
    std::free(m_rawBlock);
    m_rawBlock = nullptr;
    m_rawLength = 0;
}

// Reads the length from the block's first two bytes instead of m_rawLength, because a caller may
// have swapped the block through RawBlock() without that member being updated. The bytes 13 88
// give 0x1388 = 5000.
uint32_t ExifTags::GetRawLength() const
{
    if (!m_rawBlock)
        return 0;
    return uint32_t(m_rawBlock[0]) << 8 | m_rawBlock[1];
}

void ExifTags::SetRawBlock(unsigned char* block)
{
    // Handing in the block already held must not free it, since it stays in use.
    if (block != m_rawBlock)
        std::free(m_rawBlock);
    m_rawBlock = block;
    // Must follow the assignment, as GetRawLength reads the new block. A block that is not null
    // therefore needs at least its two length bytes, and they must be right.
    m_rawLength = GetRawLength();
}

// Here the latest value wins, unlike in Insert, where the first entry from the file wins. The
// stored name stays as it was and the raw block is not changed.
void ExifTags::AddTag(unsigned short tag, const GString& name, const GString& value)
{
    auto found = m_mainMap.find(tag);
    if (found != m_mainMap.end())
    {
        found->second->SetValue(value);
        return;
    }
    m_mainMap[tag] = new ExifTag(tag, name, value);
}

int ExifTags::GetThumbnailOffset() const
{
    // The offset is taken back from the display text, so the row for tag 513 has to keep writing a
    // bare decimal number without a suffix.
    auto found = m_thumbnailMap.find(TagThumbnailOffset);
    if (found == m_thumbnailMap.end())
        return 0;
    unsigned int offset = 0;
    found->second->GetValue().ToUInt(offset);
    // The thumbnail lies inside the block; a place beyond it is not a thumbnail of this file.
    const uint32_t rawLength = GetRawLength();
    if (rawLength <= TiffStart || offset >= rawLength - TiffStart)
        return 0;
    // The stored offset counts from the TIFF header, which lies 10 bytes after the marker: 2
    // marker bytes, 2 length bytes and 6 bytes of "Exif" and zeros. A marker at 20 and an offset
    // of 100 give file position 130.
    return m_markerPosition + 10 + static_cast<int>(offset);
}

// Takes ownership of the tag, so the caller must not use it afterwards. m_currentMap must be set,
// which Read does before the first directory. IFD0, Exif and interoperability entries share the
// main map, so a number seen in IFD0 hides the same number in the later ones.
void ExifTags::Insert(ExifTag* tag)
{
    if (!m_currentMap->emplace(tag->GetTag(), tag).second)
        delete tag; // the first entry of a number wins
}

bool ExifTags::Read(GStream& stream)
{
    Clear();
    m_bigEndian = 0;
    m_exifDirectory = 0;
    m_interopDirectory = 0;
    m_markerPosition = 0;

    const int marker = FindExifMarker(stream);
    // Marker FF E1, the 2-byte length and the 6 identifying bytes, checked again here before the
    // position is used.
    unsigned char header[10];
    if (marker < 0 || !stream.Seek(marker, GStream::SeekStart) ||
        stream.Read(header, sizeof header) != int(sizeof header) || header[0] != 0xff || header[1] != 0xe1 ||
        std::memcmp(header + 4, "Exif\0\0", 6) != 0)
    {
        stream.Seek(0, GStream::SeekStart);
        return false;
    }
    m_markerPosition = marker;
    const uint32_t segmentLength = uint32_t(header[2]) << 8 | header[3];
    // A segment too short for its own "Exif" header is not an EXIF block.
    if (segmentLength < TiffStart)
    {
        stream.Seek(0, GStream::SeekStart);
        return false;
    }

    m_rawBlock = static_cast<unsigned char*>(std::malloc(segmentLength));
    int read = 0;
    // Skips the marker bytes so that the block begins with its length field, the layout on which
    // TiffStart and GetRawLength depend.
    if (m_rawBlock && stream.Seek(marker + 2, GStream::SeekStart))
        read = stream.Read(m_rawBlock, int(segmentLength));
    stream.Seek(0, GStream::SeekStart);
    // A failed allocation or seek leaves read at 0 and also ends here. At least the 8 bytes before
    // the TIFF data must have arrived, or the later subtraction of TiffStart would wrap.
    if (read <= 0 || uint32_t(read) < TiffStart)
    {
        std::free(m_rawBlock);
        m_rawBlock = nullptr;
        return false;
    }
    // A block cut short by the end of the file is kept as far as it came; its length field says so.
    m_rawLength = uint32_t(read);
    // The length came from a 16-bit field and can only have shrunk, so it fits in two bytes. If
    // the field claimed 8192 bytes and 5000 arrived, it is rewritten as 13 88.
    m_rawBlock[0] = static_cast<unsigned char>(m_rawLength >> 8);
    m_rawBlock[1] = static_cast<unsigned char>(m_rawLength);

    const uint32_t tiffLength = m_rawLength - TiffStart;
    // Too short for a TIFF header: the block is kept and the read counts as a success, but there
    // are no tags.
    if (tiffLength < 8)
        return true;
    const unsigned char* tiff = m_rawBlock + TiffStart;
    // Every byte-order mark other than "MM" is taken as little-endian.
    m_bigEndian = (tiff[0] == 'M' && tiff[1] == 'M') ? 1 : 0;
    const EntryValues header4(tiff + 4, 4, m_bigEndian != 0);

    m_currentMap = &m_mainMap;
    uint32_t next = 0;
    // From here on a damaged directory ends the decoding without failing the read; tags inserted
    // so far and the raw block remain.
    if (!ReadDirectory(header4.Long(0), &next))
        return true;
    // A next offset of 0 means there is no further directory. An offset beyond the block merely
    // skips the thumbnail, while one that passes here but leads to a bad directory stops the
    // reading before the Exif directory. The exact bounds check is made in ReadDirectory.
    if (next >= 1 && next <= m_rawLength - 1)
    {
        m_currentMap = &m_thumbnailMap;
        const bool ok = ReadDirectory(next, nullptr);
        // Restored before the result is tested, so the main map is current again on both paths and
        // receives the Exif and interoperability entries.
        m_currentMap = &m_mainMap;
        if (!ok)
            return true;
    }
    if (m_exifDirectory != 0 && !ReadDirectory(uint32_t(m_exifDirectory), nullptr))
        return true;
    // Read last because its offset is normally found while the Exif directory is being decoded.
    if (m_interopDirectory != 0)
        ReadDirectory(uint32_t(m_interopDirectory), nullptr);
    return true;
}

// Decodes the directory at an offset from the TIFF header: a 2-byte count, 12 bytes for each
// entry, then the 4-byte offset of the next directory. False means it does not fit the data or
// claims too many entries; entries decoded before that was noticed stay in the map. nextOffset may
// be null and is written only on success.
bool ExifTags::ReadDirectory(uint32_t offset, uint32_t* nextOffset)
{
    const uint32_t tiffLength = m_rawLength - TiffStart;
    const unsigned char* tiff = m_rawBlock + TiffStart;
    // The sum is made in 64 bits; in 32 bits an offset of 0xFFFFFFFF plus 2 would wrap to 1 and
    // pass.
    if (uint64_t(offset) + 2 > tiffLength)
        return false;
    const uint32_t count = EntryValues(tiff + offset, 2, m_bigEndian != 0).Short(0);
    if (count > MaxEntries)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint64_t entry = uint64_t(offset) + 2 + uint64_t(i) * 12;
        if (entry + 12 > tiffLength)
            break; // this entry and every later one lie outside the data
        DecodeEntry(tiff + entry);
    }
    const uint64_t nextAt = uint64_t(offset) + 2 + uint64_t(count) * 12;
    // Also catches a directory whose loop above broke off early, since its end then lies outside
    // the data too. With 3 entries at offset 8 the next offset is expected at 8 + 2 + 36 = 46, so
    // at least 50 bytes are needed.
    if (nextAt + 4 > tiffLength)
        return false;
    if (nextOffset)
        *nextOffset = EntryValues(tiff + nextAt, 4, m_bigEndian != 0).Long(0);
    return true;
}

// Turns one 12-byte entry into a tag in the current map, or into a stored directory offset, or
// drops it. The caller guarantees that all 12 bytes lie inside the block.
void ExifTags::DecodeEntry(const unsigned char* entry)
{
    const bool big = m_bigEndian != 0;
    // Tag and type are the 16-bit values 0 and 1; count and value field are the 32-bit values 1
    // and 2, at bytes 4 and 8. One view therefore reads them all in the file's byte order.
    const EntryValues fields(entry, 12, big);
    const uint16_t tag = static_cast<uint16_t>(fields.Short(0));
    const uint16_t type = static_cast<uint16_t>(fields.Short(1));
    const uint32_t count = fields.Long(1);
    const uint32_t valueField = fields.Long(2);
    if (count > MaxCount)
        return;

    // Values of 4 bytes or less sit in the value field; the copy is padded so that reading a
    // first value never leaves it.
    const uint64_t size = uint64_t(count) * TypeSize(type);
    unsigned char inlineValues[8] = {};
    const unsigned char* data;
    uint32_t dataSize;
    // Two SHORTs take 4 bytes and sit in the entry itself, while three take 6 and are found
    // through the offset. A count of 0 also lands here and reads the value field as it stands.
    if (size <= 4)
    {
        // Copied in file order and not taken from valueField, which has already been byte-swapped
        // as a LONG and would misplace shorter values.
        std::memcpy(inlineValues, entry + 8, 4);
        data = inlineValues;
        dataSize = sizeof inlineValues;
    }
    else
    {
        const uint32_t tiffLength = m_rawLength - TiffStart;
        // The whole range must fit, not just its start; an entry reaching past the end is dropped
        // without stopping the directory.
        if (uint64_t(valueField) + size > tiffLength)
            return;
        data = m_rawBlock + TiffStart + valueField;
        dataSize = static_cast<uint32_t>(size);
    }
    const EntryValues values(data, dataSize, big);

    if (tag == TagExifDirectory || tag == TagInteropDirectory)
    {
        // Only remembered, not followed here, so directories are not nested and Read keeps control
        // of the order. An entry of another type or count leaves the earlier offset in place.
        if (type == TypeLong && count == 1)
            (tag == TagExifDirectory ? m_exifDirectory : m_interopDirectory) =
                static_cast<int32_t>(values.Long(0));
        return;
    }
    if (tag == TagGpsDirectory || tag == TagPrimaryChromaticities)
        return;

    const TagRow* row = FindRow(tag);
    // Unknown tags are kept with their number in the name and only the first value shown, chosen
    // by type alone. Rationals get three decimals.
    if (!row)
    {
        GString name;
        name.Format("Unknown Exif tag(%d)", int(tag));
        GString value;
        switch (type)
        {
        case TypeByte:
        case TypeUndefined:
            value = FormatInt("%d", int(values.Byte(0)));
            break;
        case TypeAscii:
            value = TextRule(values, count);
            break;
        case TypeShort:
            value = FormatInt("%d", int(values.Short(0)));
            break;
        case TypeLong:
            value = FormatUInt(values.Long(0));
            break;
        case TypeSLong:
            value = FormatInt("%d", static_cast<int32_t>(values.Long(0)));
            break;
        case TypeRational:
            value = RationalText(values, false, 3);
            break;
        case TypeSRational:
            value = RationalText(values, true, 3);
            break;
        default:
            break;
        }
        Insert(new ExifTag(tag, name, value));
        return;
    }

    // A row that does not list the entry's type drops it here, which is what lets the formatting
    // below choose its reader from the type.
    if (!(row->types & TypeBit(type)))
        return;
    if (row->minCount != AnyCount && (count < row->minCount || count > row->maxCount))
        return;

    GString value;
    switch (row->show)
    {
    case Show::Int:
        value = FormatInt("%d", static_cast<int>(FirstValue(type, values)));
        break;
    case Show::UInt:
        value = FormatUInt(FirstValue(type, values));
        break;
    case Show::Rational0:
        // The sign comes from the entry's type and not from the row, so the same rule serves both
        // R and SR rows.
        value = RationalText(values, type == TypeSRational, 0);
        break;
    case Show::Rational2:
        value = RationalText(values, type == TypeSRational, 2);
        break;
    case Show::Rational3:
        value = RationalText(values, type == TypeSRational, 3);
        break;
    case Show::Enum:
        value = EnumValueText(tag, static_cast<int>(FirstValue(type, values)));
        break;
    case Show::Text:
        value = TextRule(values, count);
        break;
    case Show::Defined:
        value = "defined";
        break;
    case Show::Special:
        value = SpecialText(tag, values, count);
        break;
    }
    value += row->suffix;
    Insert(new ExifTag(tag, row->name, value));
}
