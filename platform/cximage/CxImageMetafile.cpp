// Windows metafiles (with or without the placeable header) and enhanced metafiles: the picture
// size comes from the header (the placeable box, the first window extent, or the EMF frame),
// the records are played through GDI into a white 32-bit surface, and the result is kept as a
// 24-bit picture. Every record is checked against its own length and the file's before any of
// its fields is read; object indices against the table; counts against the record.
#include "CxImage.h"
#include "CxImageCodecs.h"
#include "MetafilePlayer.h"
#include "windows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace cximage
{
namespace
{
// Pictures of metafiles are made at most this large on their longer side.
constexpr double kMaxMetafileSide = 4096;
// Opens the 22-byte placeable header that may stand before the ordinary header of a Windows
// metafile. PlayWmf uses it to decide where the picture size comes from and where the records
// start.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"

// Reads at most n bytes and stops early at a zero byte, so fixed-size name fields and counted
// strings can both be passed. Bytes from 0x80 up become two: 0xE9 gives 0xC3 0xA9.
std::string Latin1ToUtf8(const uint8_t* p, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n && p[i]; ++i)
    {
        const uint8_t c = p[i];
        if (c < 0x80)
            out += char(c);
        else
        {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The count is in 16-bit units, not bytes, and the caller must have checked that twice as many
// bytes are there. Conversion ends at a zero unit or at the count, whichever comes first.
std::string Utf16ToUtf8(const uint8_t* p, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t c = Le16(p + i * 2);
        if (c == 0)
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count)
        {
            const uint32_t low = Le16(p + (i + 1) * 2);
            if (low >= 0xDC00 && low < 0xE000)
            {
                // Joins a surrogate pair: 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200
                // = 0x1F600. The extra step of i skips the second half, which would otherwise be
                // read again as a lone one.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Only an unpaired surrogate can still be in this range. It has no valid UTF-8 form, so
        // the replacement character takes its place.
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
        {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        else
        {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A record's bytes with checked little-endian reads at offsets from its start.
struct Rec
{
    const uint8_t* p;
    size_t n;
    // Takes 64 bits so that callers can add offsets and multiplied counts from the file without
    // the sum wrapping to a small number.
    bool Has(uint64_t bytes) const { return bytes <= n; }
    // This and the other readers do not check the length themselves. A caller asks Has for the end
    // of the last field it needs, then reads.
    int32_t I(size_t at) const { return LeS32(p + at); }
    uint32_t U(size_t at) const { return Le32(p + at); }
    int16_t S(size_t at) const { return LeS16(p + at); }
    uint16_t W(size_t at) const { return Le16(p + at); }
    // The bits are copied rather than reached through a cast pointer, which would break the
    // aliasing rules of the language.
    float F(size_t at) const
    {
        const uint32_t v = U(at);
        float f;
        memcpy(&f, &v, 4);
        return f;
    }
};

// Builds one block of header, colour table and pixel bits, in that order, as a packed bitmap is
// laid out. A null result tells the brush records to keep the grey solid brush they have already
// prepared.
std::shared_ptr<const std::vector<uint8_t>> PackPattern(const MetaDib& dib)
{
    // Larger tiles are drawn as a plain colour: they are rare and costly.
    if (dib.width > 256 || dib.height > 256)
        return nullptr;
    auto packed = std::make_shared<std::vector<uint8_t>>();
    const uint8_t* info = reinterpret_cast<const uint8_t*>(dib.info.data());
    packed->assign(info, info + win32::DibBitsOffset(dib.Info()->bmiHeader));
    packed->insert(packed->end(), dib.bits.begin(), dib.bits.end());
    return packed;
}

// --- Windows metafiles ---

class WmfReader
{
  public:
    // Keeps a reference only, so the player must outlive the reader. The drawing state and the
    // object table live in the player; the reader holds nothing between records.
    WmfReader(MetafilePlayer& player) : m_player(player) {}

    void Play(uint16_t function, const Rec& r);

  private:
    // Points in arrays are stored x first, unlike the single coordinates of most records, which
    // come y first.
    MetaPoint Pt(const Rec& r, size_t at) const { return {double(r.S(at)), double(r.S(at + 2))}; }
    std::vector<MetaPoint> Points(const Rec& r, size_t at, size_t count) const
    {
        std::vector<MetaPoint> out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i)
            out.push_back(Pt(r, at + i * 4));
        return out;
    }
    // topBased: the source row counts from the bitmap's top (blits from a DC), not as
    // StretchDIBits counts it.
    void Bitmap(const Rec& r, DWORD rop, int ySrc, int xSrc, int hSrc, int wSrc, int hDst, int wDst, int yDst,
                int xDst, size_t dibAt, bool topBased);

    MetafilePlayer& m_player;
};

// The common end of the four bitmap records, whose fields are picked out by Play. The bitmap runs
// from dibAt to the end of the record, header and pixels together, which is why no separate pixel
// block is passed on. If it cannot be read, the record draws nothing and play goes on.
void WmfReader::Bitmap(const Rec& r, DWORD rop, int ySrc, int xSrc, int hSrc, int wSrc, int hDst, int wDst,
                       int yDst, int xDst, size_t dibAt, bool topBased)
{
    MetaDib dib;
    if (!r.Has(dibAt) || !MetaDib::Read(r.p + dibAt, r.n - dibAt, nullptr, 0, dib))
        return;
    // Turns a row counted from the top into one counted from the bottom. For a bitmap 100 rows
    // high, 20 rows from row 10 start at 100 - 10 - 20 = 70. Top-down bitmaps have a negative
    // height and are left alone.
    if (topBased && dib.Info()->bmiHeader.biHeight > 0)
        ySrc = dib.height - ySrc - hSrc;
    m_player.StretchDib(xDst, yDst, wDst, hDst, xSrc, ySrc, wSrc, hSrc, dib, rop);
}

// Carries out one record. PlayWmf has already checked that the record lies inside the file; here
// each case checks that the record is long enough for its own fields. One that is too short is
// skipped without failing the picture, except that the records creating objects still add a
// default, so that the numbers of later objects do not shift.
void WmfReader::Play(uint16_t function, const Rec& r)
{
    // Parameters start at byte 6; most come in the reverse order of the call's arguments.
    constexpr size_t P = 6;
    switch (function)
    {
    case 0x0201: // SETBKCOLOR
        if (r.Has(P + 4))
            m_player.SetBkColor(r.U(P));
        break;
    case 0x0209: // SETTEXTCOLOR
        if (r.Has(P + 4))
            m_player.SetTextColor(r.U(P));
        break;
    case 0x0102: // SETBKMODE
        if (r.Has(P + 2))
            m_player.SetBkMode(r.W(P));
        break;
    case 0x0103: // SETMAPMODE
        if (r.Has(P + 2))
            m_player.SetMapMode(r.W(P));
        break;
    case 0x0104: // SETROP2
        if (r.Has(P + 2))
            m_player.SetROP2(r.W(P));
        break;
    case 0x0106: // SETPOLYFILLMODE
        if (r.Has(P + 2))
            m_player.SetPolyFillMode(r.W(P));
        break;
    case 0x0107: // SETSTRETCHBLTMODE
        if (r.Has(P + 2))
            m_player.SetStretchBltMode(r.W(P));
        break;
    case 0x012E: // SETTEXTALIGN
        if (r.Has(P + 2))
            m_player.SetTextAlign(r.W(P));
        break;
    case 0x020B: // SETWINDOWORG
        if (r.Has(P + 4))
            m_player.SetWindowOrg(r.S(P + 2), r.S(P));
        break;
    case 0x020C: // SETWINDOWEXT
        if (r.Has(P + 4))
            m_player.SetWindowExt(r.S(P + 2), r.S(P));
        break;
    case 0x020F: // OFFSETWINDOWORG
        if (r.Has(P + 4))
            m_player.OffsetWindowOrg(r.S(P + 2), r.S(P));
        break;
    case 0x0410: // SCALEWINDOWEXT
        if (r.Has(P + 8))
            m_player.ScaleWindowExt(r.S(P + 6), r.S(P + 4), r.S(P + 2), r.S(P));
        break;
    // The viewport is the picture's: the file's own viewport records do not move it.
    case 0x020D: // SETVIEWPORTORG
    case 0x020E: // SETVIEWPORTEXT
    case 0x0211: // OFFSETVIEWPORTORG
    case 0x0412: // SCALEVIEWPORTEXT
        break;
    case 0x0214: // MOVETO
        if (r.Has(P + 4))
            m_player.MoveTo({double(r.S(P + 2)), double(r.S(P))});
        break;
    case 0x0213: // LINETO
        if (r.Has(P + 4))
            m_player.LineTo({double(r.S(P + 2)), double(r.S(P))});
        break;
    case 0x0415: // EXCLUDECLIPRECT
        if (r.Has(P + 8))
            m_player.ExcludeClipRect(r.S(P + 6), r.S(P + 4), r.S(P + 2), r.S(P));
        break;
    case 0x0416: // INTERSECTCLIPRECT
        if (r.Has(P + 8))
            m_player.IntersectClipRect(r.S(P + 6), r.S(P + 4), r.S(P + 2), r.S(P));
        break;
    case 0x0418: // ELLIPSE
        if (r.Has(P + 8))
            m_player.Ellipse(r.S(P + 6), r.S(P + 4), r.S(P + 2), r.S(P));
        break;
    case 0x041B: // RECTANGLE
        if (r.Has(P + 8))
            m_player.Rectangle(r.S(P + 6), r.S(P + 4), r.S(P + 2), r.S(P));
        break;
    case 0x061C: // ROUNDRECT
        if (r.Has(P + 12))
            m_player.RoundRect(r.S(P + 10), r.S(P + 8), r.S(P + 6), r.S(P + 4), r.S(P + 2), r.S(P));
        break;
    case 0x0817: // ARC
    case 0x081A: // PIE
    case 0x0830: // CHORD
        if (r.Has(P + 16))
        {
            const MetafilePlayer::ArcKind kind = function == 0x0817   ? MetafilePlayer::ArcKind::Arc
                                                 : function == 0x081A ? MetafilePlayer::ArcKind::Pie
                                                                      : MetafilePlayer::ArcKind::Chord;
            // The box takes the last four words and the two radial points the first four, again
            // backwards: the start point lies at P + 4 and the end point at P + 0.
            m_player.ArcShape(kind, r.S(P + 14), r.S(P + 12), r.S(P + 10), r.S(P + 8),
                              {double(r.S(P + 6)), double(r.S(P + 4))}, {double(r.S(P + 2)), double(r.S(P))});
        }
        break;
    case 0x061D: // PATBLT
        if (r.Has(P + 12))
            m_player.PatBlt(r.S(P + 10), r.S(P + 8), r.S(P + 6), r.S(P + 4), r.U(P));
        break;
    case 0x001E: // SAVEDC
        m_player.SaveDC();
        break;
    case 0x0127: // RESTOREDC
        if (r.Has(P + 2))
            m_player.RestoreDC(r.S(P));
        break;
    case 0x041F: // SETPIXEL
        if (r.Has(P + 8))
            m_player.SetPixel({double(r.S(P + 6)), double(r.S(P + 4))}, r.U(P));
        break;
    case 0x0521: // TEXTOUT
    {
        if (!r.Has(P + 2))
            break;
        const size_t count = r.W(P);
        // The string is padded to an even length and the position follows it. Five characters take
        // 6 bytes, which puts y at P + 8 and x at P + 10.
        const size_t padded = (count + 1) & ~size_t(1);
        if (!r.Has(P + 2 + padded + 4))
            break;
        const size_t at = P + 2 + padded;
        m_player.Text({double(r.S(at + 2)), double(r.S(at))}, Latin1ToUtf8(r.p + P + 2, count), 0, nullptr);
        break;
    }
    case 0x0A32: // EXTTEXTOUT
    {
        if (!r.Has(P + 8))
            break;
        const double y = r.S(P), x = r.S(P + 2);
        const size_t count = r.W(P + 4);
        const UINT options = r.W(P + 6);
        size_t at = P + 8;
        double rect[4];
        // The rectangle is in the record only if one of these two options is set. Without them the
        // string starts right after the options, so reading a rectangle anyway would swallow its
        // first 8 bytes.
        const bool withRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (withRect)
        {
            if (!r.Has(at + 8))
                break;
            rect[0] = r.S(at);
            rect[1] = r.S(at + 2);
            rect[2] = r.S(at + 4);
            rect[3] = r.S(at + 6);
            at += 8;
        }
        if (!r.Has(at + count))
            break;
        // A null rectangle tells the player that the record had none. Whatever follows the string
        // in the record, such as character distances, is not read.
        m_player.Text({x, y}, Latin1ToUtf8(r.p + at, count), options, withRect ? rect : nullptr);
        break;
    }
    case 0x0324: // POLYGON
    case 0x0325: // POLYLINE
    {
        if (!r.Has(P + 2))
            break;
        const size_t count = r.W(P);
        // Each point takes 4 bytes. The test comes before Points, which trusts its count and
        // reserves memory for it.
        if (!r.Has(P + 2 + count * 4))
            break;
        const std::vector<MetaPoint> pts = Points(r, P + 2, count);
        if (function == 0x0324)
            m_player.Polygon(pts);
        else
            m_player.Polyline(pts);
        break;
    }
    case 0x0538: // POLYPOLYGON
    {
        if (!r.Has(P + 2))
            break;
        const size_t polys = r.W(P);
        // Two checks are needed: first that the list of counts is there, then, once it has been
        // added up, that the points of all polygons are. Polygons of 3 and 4 points need 4 bytes
        // of counts and 28 of points.
        if (!r.Has(P + 2 + polys * 2))
            break;
        std::vector<int> counts;
        size_t total = 0;
        for (size_t i = 0; i < polys; ++i)
        {
            counts.push_back(r.W(P + 2 + i * 2));
            total += size_t(counts.back());
        }
        const size_t at = P + 2 + polys * 2;
        if (!r.Has(at + total * 4))
            break;
        m_player.PolyPolygon(Points(r, at, total), counts);
        break;
    }
    case 0x012D: // SELECTOBJECT
        if (r.Has(P + 2))
            m_player.SelectObject(r.W(P));
        break;
    case 0x01F0: // DELETEOBJECT
        if (r.Has(P + 2))
            m_player.DeleteObject(r.W(P));
        break;
    case 0x02FA: // CREATEPENINDIRECT
    {
        MetaPen pen;
        if (r.Has(P + 10))
        {
            pen.style = r.W(P);
            // The width is stored as a pair, of which only x is used. The colour therefore starts
            // at P + 6, after the unused half.
            pen.width = std::fabs(double(r.S(P + 2)));
            pen.colour = r.U(P + 6);
        }
        // Stands outside the length check on purpose: the pen takes its place in the table even
        // when the record was too short to describe it.
        m_player.AddObject(pen);
        break;
    }
    case 0x02FC: // CREATEBRUSHINDIRECT
    {
        MetaBrush brush;
        if (r.Has(P + 8))
        {
            brush.style = r.W(P);
            brush.colour = r.U(P + 2);
            brush.hatch = r.W(P + 6);
            // Pattern styles need a bitmap this record cannot hold.
            if (brush.style != BS_SOLID && brush.style != BS_NULL && brush.style != BS_HATCHED)
                brush.style = BS_SOLID;
        }
        m_player.AddObject(brush);
        break;
    }
    case 0x0142: // DIBCREATEPATTERNBRUSH
    {
        // The grey stays in force if the bitmap is unreadable or too large for a pattern. The
        // bitmap itself begins after two words, at P + 4.
        MetaBrush brush{BS_SOLID, 0x808080, 0, nullptr};
        MetaDib dib;
        if (r.Has(P + 4) && MetaDib::Read(r.p + P + 4, r.n - P - 4, nullptr, 0, dib))
            if (auto packed = PackPattern(dib))
            {
                brush.style = BS_PATTERN;
                brush.pattern = std::move(packed);
            }
        m_player.AddObject(brush);
        break;
    }
    case 0x01F9: // CREATEPATTERNBRUSH (device-dependent bitmap): a plain grey
        m_player.AddObject(MetaBrush{BS_SOLID, 0x808080, 0, nullptr});
        break;
    case 0x02FB: // CREATEFONTINDIRECT
    {
        MetaFont font;
        if (r.Has(P + 18))
        {
            LOGFONTA& lf = font.font;
            lf.lfHeight = r.S(P);
            lf.lfWidth = r.S(P + 2);
            lf.lfEscapement = r.S(P + 4);
            lf.lfOrientation = r.S(P + 6);
            lf.lfWeight = r.S(P + 8);
            lf.lfItalic = r.p[P + 10];
            lf.lfUnderline = r.p[P + 11];
            lf.lfStrikeOut = r.p[P + 12];
            lf.lfCharSet = r.p[P + 13];
            // The name may be shorter than its full 32 bytes, as the record can end early; only
            // what is left after the 18 fixed bytes is read.
            const size_t nameBytes = std::min<size_t>(32, r.n - (P + 18));
            const std::string face = Latin1ToUtf8(r.p + P + 18, nameBytes);
            strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        }
        m_player.AddObject(font);
        break;
    }
    case 0x00F7: // CREATEPALETTE
    case 0x06FF: // CREATEREGION
        // Nothing is drawn with these objects, but they occupy a table slot that later records
        // count on when they select or delete by number.
        m_player.AddObject(MetaPlaceholder{});
        break;
    case 0x0F43: // STRETCHDIB
        // Here the source row is already counted as StretchDIBits counts it, so it is passed on
        // unflipped. After the operation and a usage word come source height, width, y and x, then
        // the same four for the destination, then the bitmap at P + 22.
        if (r.Has(P + 22))
            Bitmap(r, r.U(P), r.S(P + 10), r.S(P + 12), r.S(P + 6), r.S(P + 8), r.S(P + 14), r.S(P + 16),
                   r.S(P + 18), r.S(P + 20), P + 22, false);
        break;
    case 0x0B41: // DIBSTRETCHBLT
        // The record without a bitmap is 28 bytes in all and has one extra word before the
        // destination, which moves those fields from P + 12 to P + 14. The exact length is what
        // tells the two forms apart.
        if (r.n == P + 22)
        {
            // Without a bitmap: a pattern fill of the destination (the last four fields).
            m_player.PatBlt(r.S(P + 20), r.S(P + 18), r.S(P + 16), r.S(P + 14), r.U(P));
        }
        else if (r.Has(P + 20))
            Bitmap(r, r.U(P), r.S(P + 8), r.S(P + 10), r.S(P + 4), r.S(P + 6), r.S(P + 12), r.S(P + 14),
                   r.S(P + 16), r.S(P + 18), P + 20, true);
        break;
    case 0x0940: // DIBBITBLT
        // As above, the form without a bitmap is known by its length, 24 bytes, and its
        // destination fields sit one word later. With a bitmap, one width and height serve for
        // source and destination, because this operation does not scale.
        if (r.n == P + 18 && r.Has(P + 18))
            m_player.PatBlt(r.S(P + 16), r.S(P + 14), r.S(P + 12), r.S(P + 10), r.U(P));
        else if (r.Has(P + 16))
            Bitmap(r, r.U(P), r.S(P + 4), r.S(P + 6), r.S(P + 8), r.S(P + 10), r.S(P + 8), r.S(P + 10),
                   r.S(P + 12), r.S(P + 14), P + 16, true);
        break;
    case 0x0D33: // SETDIBTODEV
        // No scaling and no raster operation in the record: the size is used for both sides and
        // the pixels are plainly copied.
        if (r.Has(P + 18))
            Bitmap(r, SRCCOPY, r.S(P + 6), r.S(P + 8), r.S(P + 10), r.S(P + 12), r.S(P + 10), r.S(P + 12),
                   r.S(P + 14), r.S(P + 16), P + 18, false);
        break;
    default:
        // Palettes, regions, escapes and the rest change nothing a picture shows.
        break;
    }
}

// --- enhanced metafiles ---

class EmfReader
{
  public:
    explicit EmfReader(MetafilePlayer& player) : m_player(player) {}
    void Play(uint32_t type, const Rec& r);

  private:
    MetaPoint PtL(const Rec& r, size_t at) const { return {double(r.I(at)), double(r.I(at + 4))}; }
    MetaPoint PtS(const Rec& r, size_t at) const { return {double(r.S(at)), double(r.S(at + 2))}; }
    // Points of the poly records: 32-bit or 16-bit pairs after the bounds and the count.
    bool ReadPoints(const Rec& r, size_t at, size_t count, bool small, std::vector<MetaPoint>& out) const;
    // Six floats in the order they are stored: the four factors first, then the two offsets.
    MetaAffine Xform(const Rec& r, size_t at) const
    {
        return MetaAffine{r.F(at), r.F(at + 4), r.F(at + 8), r.F(at + 12), r.F(at + 16), r.F(at + 20)};
    }
    bool Dib(const Rec& r, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits, MetaDib& dib) const;
    void Bitmap(const Rec& r, bool stretch);

    MetafilePlayer& m_player;
};

// The end of the points is computed in 64 bits and tested before anything is reserved, so a huge
// count in a small record costs no memory. On success out is replaced, not extended; on failure it
// is left as it was.
bool EmfReader::ReadPoints(const Rec& r, size_t at, size_t count, bool small,
                           std::vector<MetaPoint>& out) const
{
    const size_t each = small ? 4 : 8;
    if (!r.Has(uint64_t(at) + uint64_t(count) * each))
        return false;
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(small ? PtS(r, at + i * each) : PtL(r, at + i * each));
    return true;
}

// Header and pixels are two separate blocks here, each given by an offset from the start of the
// record and a size. Both must end inside the record, and a header size of 0 is refused as meaning
// no bitmap.
bool EmfReader::Dib(const Rec& r, size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits,
                    MetaDib& dib) const
{
    if (cbBmi == 0 || uint64_t(offBmi) + cbBmi > r.n || uint64_t(offBits) + cbBits > r.n)
        return false;
    return MetaDib::Read(r.p + offBmi, cbBmi, r.p + offBits, cbBits, dib);
}

// Serves the plain and the stretching transfer, whose fields are the same up to byte 100. The
// stretching one adds a source width and height there, hence the longer minimum of 108.
void EmfReader::Bitmap(const Rec& r, bool stretch)
{
    if (!r.Has(stretch ? 108 : 100))
        return;
    const int xDst = r.I(24), yDst = r.I(28), cxDst = r.I(32), cyDst = r.I(36);
    const DWORD rop = r.U(40);
    const int xSrc = r.I(44), ySrc = r.I(48);
    MetaDib dib;
    // A header size of 0 means the record has no source bitmap, so the raster operation is applied
    // to the destination with the current brush.
    if (r.U(88) == 0)
    {
        m_player.PatBlt(xDst, yDst, cxDst, cyDst, rop);
        return;
    }
    if (!Dib(r, r.U(84), r.U(88), r.U(92), r.U(96), dib))
        return;
    const int cxSrc = stretch ? r.I(100) : cxDst, cySrc = stretch ? r.I(104) : cyDst;
    // The source is addressed from the top of the bitmap; StretchDIBits counts bottom-up
    // bitmaps from the bottom.
    const bool bottomUp = dib.Info()->bmiHeader.biHeight > 0;
    // For a bottom-up bitmap 200 rows high, 30 rows from row 50 start at 200 - 50 - 30 = 120. The
    // sum is made in 64 bits because the source fields may hold extreme values, and a result that
    // does not fit an int ends the record.
    const int64_t y = bottomUp ? int64_t(dib.height) - ySrc - cySrc : ySrc;
    if (y < INT32_MIN || y > INT32_MAX)
        return;
    m_player.StretchDib(xDst, yDst, cxDst, cyDst, xSrc, int(y), cxSrc, cySrc, dib, rop);
}

// Carries out one record, whose fields start at byte 8, after type and length. Coordinates come x
// first here, unlike in WmfReader. A record too short for its case is skipped and play goes on
// with the next.
void EmfReader::Play(uint32_t type, const Rec& r)
{
    std::vector<MetaPoint> pts;
    switch (type)
    {
    case 2:  // POLYBEZIER
    case 3:  // POLYGON
    case 4:  // POLYLINE
    case 5:  // POLYBEZIERTO
    case 6:  // POLYLINETO
    case 85: // … and their 16-bit forms
    case 86:
    case 87:
    case 88:
    case 89:
    {
        if (!r.Has(28))
            break;
        const bool small = type >= 85;
        if (!ReadPoints(r, 28, r.U(24), small, pts))
            break;
        // The 16-bit types lie 83 above their 32-bit twins, so 86 becomes 3, a polygon, and 89
        // becomes 6. One switch then serves both sets, the point size having been settled by
        // small.
        switch (small ? type - 83 : type)
        {
        case 2:
            m_player.PolyBezier(pts);
            break;
        case 3:
            m_player.Polygon(pts);
            break;
        case 4:
            m_player.Polyline(pts);
            break;
        case 5:
            m_player.PolyBezierTo(pts);
            break;
        default:
            m_player.PolylineTo(pts);
            break;
        }
        break;
    }
    case 7:  // POLYPOLYLINE
    case 8:  // POLYPOLYGON
    case 90: // … 16-bit
    case 91:
    {
        if (!r.Has(32))
            break;
        const bool small = type >= 90;
        const size_t polys = r.U(24), total = r.U(28);
        // The list of counts must be inside the record before the loop reads it; its end is also
        // where the points begin.
        if (!r.Has(32 + uint64_t(polys) * 4))
            break;
        std::vector<int> counts;
        uint64_t sum = 0;
        for (size_t i = 0; i < polys; ++i)
        {
            const uint32_t n = r.U(32 + i * 4);
            sum += n;
            // The counts may not add up to more than the stated total, or the player would be
            // given polygons reaching past the points. The sum is tested at each step and the
            // record dropped before anything is drawn.
            if (n > INT32_MAX || sum > total)
                return;
            counts.push_back(int(n));
        }
        if (!ReadPoints(r, 32 + polys * 4, total, small, pts))
            break;
        if (type == 8 || type == 91)
            m_player.PolyPolygon(pts, counts);
        else
            m_player.PolyPolyline(pts, counts);
        break;
    }
    case 9: // SETWINDOWEXTEX
        if (r.Has(16))
            m_player.SetWindowExt(r.I(8), r.I(12));
        break;
    case 10: // SETWINDOWORGEX
        if (r.Has(16))
            m_player.SetWindowOrg(r.I(8), r.I(12));
        break;
    case 11: // SETVIEWPORTEXTEX
        if (r.Has(16))
            m_player.SetViewportExt(r.I(8), r.I(12));
        break;
    case 12: // SETVIEWPORTORGEX
        if (r.Has(16))
            m_player.SetViewportOrg(r.I(8), r.I(12));
        break;
    case 15: // SETPIXELV
        if (r.Has(20))
            m_player.SetPixel(PtL(r, 8), r.U(16));
        break;
    case 17: // SETMAPMODE
        if (r.Has(12))
            m_player.SetMapMode(r.I(8));
        break;
    case 18: // SETBKMODE
        if (r.Has(12))
            m_player.SetBkMode(r.I(8));
        break;
    case 19: // SETPOLYFILLMODE
        if (r.Has(12))
            m_player.SetPolyFillMode(r.I(8));
        break;
    case 20: // SETROP2
        if (r.Has(12))
            m_player.SetROP2(r.I(8));
        break;
    case 21: // SETSTRETCHBLTMODE
        if (r.Has(12))
            m_player.SetStretchBltMode(r.I(8));
        break;
    case 22: // SETTEXTALIGN
        if (r.Has(12))
            m_player.SetTextAlign(r.U(8));
        break;
    case 24: // SETTEXTCOLOR
        if (r.Has(12))
            m_player.SetTextColor(r.U(8));
        break;
    case 25: // SETBKCOLOR
        if (r.Has(12))
            m_player.SetBkColor(r.U(8));
        break;
    case 27: // MOVETOEX
        if (r.Has(16))
            m_player.MoveTo(PtL(r, 8));
        break;
    case 29: // EXCLUDECLIPRECT
        if (r.Has(24))
            m_player.ExcludeClipRect(r.I(8), r.I(12), r.I(16), r.I(20));
        break;
    case 30: // INTERSECTCLIPRECT
        if (r.Has(24))
            m_player.IntersectClipRect(r.I(8), r.I(12), r.I(16), r.I(20));
        break;
    case 31: // SCALEVIEWPORTEXTEX
        if (r.Has(24))
            m_player.ScaleViewportExt(r.I(8), r.I(12), r.I(16), r.I(20));
        break;
    case 32: // SCALEWINDOWEXTEX
        if (r.Has(24))
            m_player.ScaleWindowExt(r.I(8), r.I(12), r.I(16), r.I(20));
        break;
    case 33: // SAVEDC
        m_player.SaveDC();
        break;
    case 34: // RESTOREDC
        if (r.Has(12))
            m_player.RestoreDC(r.I(8));
        break;
    case 35: // SETWORLDTRANSFORM
        if (r.Has(32))
            m_player.SetWorldTransform(Xform(r, 8));
        break;
    case 36: // MODIFYWORLDTRANSFORM
        if (r.Has(36))
            m_player.ModifyWorldTransform(Xform(r, 8), r.I(32));
        break;
    case 37: // SELECTOBJECT
        if (r.Has(12))
        {
            const uint32_t index = r.U(8);
            // The top bit marks one of the system's stock objects, which are not in the file's
            // table: 0x80000005 selects stock object 5, and 5 alone the file's own object 5.
            if (index & 0x80000000u)
                m_player.SelectStockObject(int(index & 0x7FFFFFFF));
            else
                m_player.SelectObject(index);
        }
        break;
    case 38: // CREATEPEN
        if (r.Has(28))
        {
            const uint32_t style = r.U(12);
            // The record names its own table index at byte 8, so objects are placed rather than
            // appended. A record that is too short can then be skipped without moving the others.
            // The width is the x half of a pair, the colour following at byte 24.
            m_player.CreateObjectAt(r.U(8), MetaPen{style, std::fabs(double(r.I(16))), false, r.U(24)});
        }
        break;
    case 95: // EXTCREATEPEN
        if (r.Has(52))
        {
            const uint32_t style = r.U(28);
            // Style and type share one value: the low bits give the line pattern, while the type
            // tells whether the pen is cosmetic. The two are separated by their masks.
            MetaPen pen{style & PS_STYLE_MASK, double(r.U(32)), (style & PS_TYPE_MASK) == PS_COSMETIC,
                        r.U(40)};
            // A pen whose own brush is empty paints nothing, which the player can express only
            // through the pen style.
            if (r.U(36) == BS_NULL)
                pen.style = PS_NULL;
            m_player.CreateObjectAt(r.U(8), pen);
        }
        break;
    case 39: // CREATEBRUSHINDIRECT
        if (r.Has(24))
        {
            MetaBrush brush{r.U(12), r.U(16), r.U(20), nullptr};
            if (brush.style != BS_SOLID && brush.style != BS_NULL && brush.style != BS_HATCHED)
                brush.style = BS_SOLID;
            m_player.CreateObjectAt(r.U(8), brush);
        }
        break;
    case 93: // CREATEMONOBRUSH
    case 94: // CREATEDIBPATTERNBRUSHPT
        if (r.Has(32))
        {
            // Prepared as solid grey and turned into a pattern only if the bitmap can be read and
            // packed, so the index always gets a usable brush.
            MetaBrush brush{BS_SOLID, 0x808080, 0, nullptr};
            MetaDib dib;
            if (Dib(r, r.U(16), r.U(20), r.U(24), r.U(28), dib))
                if (auto packed = PackPattern(dib))
                {
                    brush.style = BS_PATTERN;
                    brush.pattern = std::move(packed);
                }
            m_player.CreateObjectAt(r.U(8), brush);
        }
        break;
    case 82: // EXTCREATEFONTINDIRECTW
        // The face name starts at byte 40 and has 32 units of two bytes, ending at 104; the one
        // check thus covers every field read below.
        if (r.Has(104))
        {
            MetaFont font;
            LOGFONTA& lf = font.font;
            lf.lfHeight = r.I(12);
            lf.lfWidth = r.I(16);
            lf.lfEscapement = r.I(20);
            lf.lfOrientation = r.I(24);
            lf.lfWeight = r.I(28);
            lf.lfItalic = r.p[32];
            lf.lfUnderline = r.p[33];
            lf.lfStrikeOut = r.p[34];
            lf.lfCharSet = r.p[35];
            // The name is converted to UTF-8 because the font is described with 8-bit characters.
            // A copy of at most LF_FACESIZE - 1 bytes leaves the last place of the field
            // untouched.
            const std::string face = Utf16ToUtf8(r.p + 40, 32);
            strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            m_player.CreateObjectAt(r.U(8), font);
        }
        break;
    case 49: // CREATEPALETTE
        if (r.Has(12))
            m_player.CreateObjectAt(r.U(8), MetaPlaceholder{});
        break;
    case 40: // DELETEOBJECT
        if (r.Has(12))
            m_player.DeleteObject(r.U(8));
        break;
    case 42: // ELLIPSE
        if (r.Has(24))
            m_player.Ellipse(r.I(8), r.I(12), r.I(16), r.I(20));
        break;
    case 43: // RECTANGLE
        if (r.Has(24))
            m_player.Rectangle(r.I(8), r.I(12), r.I(16), r.I(20));
        break;
    case 44: // ROUNDRECT
        if (r.Has(32))
            m_player.RoundRect(r.I(8), r.I(12), r.I(16), r.I(20), r.I(24), r.I(28));
        break;
    case 45: // ARC
    case 46: // CHORD
    case 47: // PIE
    case 55: // ARCTO
        if (r.Has(40))
        {
            const MetafilePlayer::ArcKind kind = type == 45   ? MetafilePlayer::ArcKind::Arc
                                                 : type == 46 ? MetafilePlayer::ArcKind::Chord
                                                 : type == 47 ? MetafilePlayer::ArcKind::Pie
                                                              : MetafilePlayer::ArcKind::ArcTo;
            // The order is start point, then end point, after the box. The fourth kind, an arc
            // joined to the current position, exists only in this format.
            m_player.ArcShape(kind, r.I(8), r.I(12), r.I(16), r.I(20), PtL(r, 24), PtL(r, 32));
        }
        break;
    case 54: // LINETO
        if (r.Has(16))
            m_player.LineTo(PtL(r, 8));
        break;
    case 56: // POLYDRAW
    case 92: // POLYDRAW16
    {
        if (!r.Has(28))
            break;
        const bool small = type == 92;
        const size_t count = r.U(24);
        if (!ReadPoints(r, 28, count, small, pts))
            break;
        // The kinds follow the points, one byte for each, so where they begin depends on the point
        // size: after 5 points, at 28 + 20 in the 16-bit form and at 28 + 40 in the other.
        const size_t typesAt = 28 + count * (small ? 4 : 8);
        if (!r.Has(uint64_t(typesAt) + count))
            break;
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t t = r.p[typesAt + i];
            // The lowest bit is the flag for closing the figure and is masked off, so that the
            // switch sees only the kind of point.
            switch (t & ~1u)
            {
            case 6: // PT_MOVETO
                m_player.MoveTo(pts[i]);
                break;
            case 4: // PT_BEZIERTO: three points
                // A curve uses this point and the next two. With 5 points a curve may start at
                // index 2 but not at 3, where the third point would lie outside the array.
                if (i + 2 < count)
                {
                    m_player.PolyBezierTo(std::span<const MetaPoint>(pts.data() + i, 3));
                    i += 2;
                }
                break;
            default: // PT_LINETO
                m_player.LineTo(pts[i]);
                break;
            }
            if (t & 1)
                m_player.CloseFigure();
        }
        break;
    }
    case 57: // SETARCDIRECTION
        if (r.Has(12))
            m_player.SetArcDirection(r.I(8));
        break;
    case 59:
        m_player.BeginPath();
        break;
    case 60:
        m_player.EndPath();
        break;
    case 61:
        m_player.CloseFigure();
        break;
    case 62:
        m_player.FillPath();
        break;
    case 63:
        m_player.StrokeAndFillPath();
        break;
    case 64:
        m_player.StrokePath();
        break;
    case 67: // SELECTCLIPPATH
        if (r.Has(12))
            m_player.SelectClipPath(r.I(8));
        break;
    case 68:
        m_player.AbortPath();
        break;
    case 75: // EXTSELECTCLIPRGN
    {
        if (!r.Has(16))
            break;
        // The size of the region data, which starts at byte 16 with a header of 32 bytes; the
        // rectangles follow at 48, each of 16 bytes.
        const uint32_t bytes = r.U(8);
        const int mode = r.I(12);
        if (bytes == 0 || !r.Has(16 + 32))
        {
            // Without region data the mode is still passed on with an empty list, because the
            // record can mean that the present clipping is to be dropped.
            m_player.SelectClipRects({}, mode);
            break;
        }
        if (!r.Has(16 + uint64_t(bytes)))
            break;
        const size_t count = r.U(16 + 8);
        // The rectangle count has to fit the stated data size, which was just checked against the
        // record: 3 rectangles need 80 bytes. This comes before the reserve, so the memory asked
        // for is bounded by the record.
        if (uint64_t(count) * 16 + 32 > bytes)
            break;
        std::vector<RECT> rects;
        rects.reserve(count);
        for (size_t i = 0; i < count; ++i)
        {
            const size_t at = 16 + 32 + i * 16;
            rects.push_back(RECT{r.I(at), r.I(at + 4), r.I(at + 8), r.I(at + 12)});
        }
        m_player.SelectClipRects(rects, mode);
        break;
    }
    case 76: // BITBLT
        Bitmap(r, false);
        break;
    case 77: // STRETCHBLT
        Bitmap(r, true);
        break;
    case 80: // SETDIBITSTODEVICE
        if (r.Has(76))
        {
            MetaDib dib;
            // Source width and height are used for the destination too, since this record does not
            // scale. The source row is passed on as it stands, without the turning that Bitmap
            // does.
            if (Dib(r, r.U(48), r.U(52), r.U(56), r.U(60), dib))
                m_player.StretchDib(r.I(24), r.I(28), r.I(40), r.I(44), r.I(32), r.I(36), r.I(40), r.I(44),
                                    dib, SRCCOPY);
        }
        break;
    case 81: // STRETCHDIBITS
        if (r.Has(80))
        {
            MetaDib dib;
            // The destination size is stored last, at 72 and 76, after the raster operation; the
            // values at 40 and 44 are the source size.
            if (Dib(r, r.U(48), r.U(52), r.U(56), r.U(60), dib))
                m_player.StretchDib(r.I(24), r.I(28), r.I(72), r.I(76), r.I(32), r.I(36), r.I(40), r.I(44),
                                    dib, r.U(68));
        }
        break;
    case 83: // EXTTEXTOUTA
    case 84: // EXTTEXTOUTW
    {
        if (!r.Has(76))
            break;
        const MetaPoint at = PtL(r, 36);
        const size_t count = r.U(44), offString = r.U(48);
        const UINT options = r.U(52);
        const double rect[4] = {double(r.I(56)), double(r.I(60)), double(r.I(64)), double(r.I(68))};
        const size_t bytes = count * (type == 84 ? 2 : 1);
        // Testing the count on its own first catches values whose doubled size could wrap where
        // size_t has 32 bits. The string offset is from the start of the record.
        if (count > r.n || !r.Has(uint64_t(offString) + bytes))
            break;
        const std::string text =
            type == 84 ? Utf16ToUtf8(r.p + offString, count) : Latin1ToUtf8(r.p + offString, count);
        // The rectangle is always present in this record and always handed over; the options say
        // whether it matters.
        m_player.Text(at, text, options, rect);
        break;
    }
    default:
        // Comments, palettes, colour management and the rest change nothing drawn here.
        break;
    }
}

// --- the picture ---

struct Setup
{
    int width = 0;
    int height = 0;
    // Called by Render once the player exists and before the first record, to set up the mapping
    // from the file's coordinates to the picture.
    std::function<void(MetafilePlayer&)> configure;
};

// The picture size for a natural size in pixels, within the kit's limit.
bool FitSize(double naturalWidth, double naturalHeight, int& width, int& height)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(naturalWidth > 0) || !(naturalHeight > 0) || !std::isfinite(naturalWidth) ||
        !std::isfinite(naturalHeight))
        return false;
    // Shrinks but never enlarges, keeping the proportions: 8192 x 2048 gives a scale of 0.5 and a
    // picture of 4096 x 1024. A very thin picture, such as 10000 x 1, would round to no height at
    // all, so each side is at least 1.
    const double scale = std::min(1.0, kMaxMetafileSide / std::max(naturalWidth, naturalHeight));
    width = std::max(1, int(std::lround(naturalWidth * scale)));
    height = std::max(1, int(std::lround(naturalHeight * scale)));
    return true;
}

// Sets up the surface, lets configure and then play work on one player, and copies the result into
// the image. A failing play supplies the message through its string; nothing drawn up to then is
// kept.
bool Render(CxImage& image, const Setup& setup,
            const std::function<bool(MetafilePlayer&, std::string&)>& play)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = setup.width;
    // A negative height asks for rows from the top down, which the copy at the end relies on.
    bmi.bmiHeader.biHeight = -setup.height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // Any of the two objects may exist when the other could not be made, so each is released by
    // its own test.
    if (!section || !bits || !dc)
    {
        if (section)
            DeleteObject(section);
        if (dc)
            DeleteDC(dc);
        image.SetLastError("out of memory");
        return false;
    }
    HGDIOBJ old = SelectObject(dc, section);
    PatBlt(dc, 0, 0, setup.width, setup.height, WHITENESS);
    std::string error;
    bool ok;
    {
        // Generous for real drawings, small enough that no file keeps us long.
        const uint64_t budget = 64 * uint64_t(setup.width) * uint64_t(setup.height) + (uint64_t(1) << 24);
        // The budget grows with the picture: 1000 x 1000 pixels allow 64000000 + 16777216 =
        // 80777216. The player lives only in this block, so it is gone before the pixels are read
        // and the DC is deleted.
        MetafilePlayer player(dc, setup.width, setup.height, budget);
        setup.configure(player);
        ok = play(player, error);
        // The play functions return true when the budget runs out; it is here that this becomes an
        // error.
        if (ok && player.Exhausted())
        {
            ok = false;
            error = "the metafile draws more than a picture of its size can need";
        }
    }
    // GDI may hold drawing calls back in a batch. They must be finished before the memory of the
    // section is read directly.
    GdiFlush();
    if (ok && image.Create(uint32_t(setup.width), uint32_t(setup.height), 24, CXIMAGE_FORMAT_WMF))
    {
        const uint8_t* src = static_cast<const uint8_t*>(bits);
        for (int y = 0; y < setup.height; ++y)
        {
            const uint8_t* s = src + size_t(y) * setup.width * 4;
            // The surface has its top row first, the picture its bottom row first, so with 100
            // rows the first one goes to row 99. The fourth byte of each source pixel is dropped.
            uint8_t* d = image.GetBits(uint32_t(setup.height - 1 - y));
            for (int x = 0; x < setup.width; ++x)
            {
                d[x * 3] = s[x * 4];
                d[x * 3 + 1] = s[x * 4 + 1];
                d[x * 3 + 2] = s[x * 4 + 2];
            }
        }
    }
    else if (ok)
        ok = false; // Create set the error
    else
        image.SetLastError(error);
    // The order matters: a bitmap cannot be deleted while it is selected into a DC, so the old one
    // is put back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    return ok;
}

// Settles the picture size first, then plays. With a placeable header the size is known at once;
// otherwise the records are walked once just to find the window, and a second time, in Render, to
// draw.
bool PlayWmf(CxImage& image, const uint8_t* data, size_t size)
{
    size_t start = 0;
    Setup setup;
    double boxLeft = 0, boxTop = 0, boxWidth = 0, boxHeight = 0;
    const bool placeable = size >= 22 && Le32(data) == kPlaceableKey;
    if (placeable)
    {
        const int16_t left = LeS16(data + 6), top = LeS16(data + 8), right = LeS16(data + 10),
                      bottom = LeS16(data + 12);
        const uint16_t inch = Le16(data + 14);
        boxLeft = left;
        boxTop = top;
        boxWidth = double(right) - left;
        boxHeight = double(bottom) - top;
        // An inch value of 0 would divide by zero and is taken as 1440 units. At that scale a box
        // 2880 units wide gives 2880 * 96 / 1440 = 192 pixels.
        const double unitsPerInch = inch ? inch : 1440;
        if (!FitSize(std::fabs(boxWidth) * 96 / unitsPerInch, std::fabs(boxHeight) * 96 / unitsPerInch,
                     setup.width, setup.height))
        {
            image.SetLastError("the metafile's picture box is empty");
            return false;
        }
        start = 22;
    }
    // The header must state its own length as 9 words, which are the 18 bytes the records start
    // after.
    if (size < start + 18 || (Le16(data + start) != 1 && Le16(data + start) != 2) ||
        Le16(data + start + 2) != 9)
    {
        image.SetLastError("not a Windows metafile");
        return false;
    }
    const size_t objects = Le16(data + start + 10);
    const size_t first = start + 18;

    if (!placeable)
    {
        // The picture is the first window the file sets up, one pixel a unit.
        bool haveExt = false;
        for (size_t pos = first; pos + 6 <= size;)
        {
            // Record lengths count 16-bit words and include the 6 bytes of length and function, so
            // anything below 3 would stop the walk from moving on properly. In 64 bits the doubled
            // length cannot wrap.
            const uint64_t words = Le32(data + pos);
            const uint16_t fn = Le16(data + pos + 4);
            if (words < 3 || pos + words * 2 > size || fn == 0)
                break;
            // Each origin seen before the first extent replaces the one before it; the walk ends
            // at that extent, so later windows do not count. With no origin record the box starts
            // at 0, 0.
            if (fn == 0x020B && words * 2 >= 10 && !haveExt)
            {
                boxTop = LeS16(data + pos + 6);
                boxLeft = LeS16(data + pos + 8);
            }
            if (fn == 0x020C && words * 2 >= 10)
            {
                boxHeight = LeS16(data + pos + 6);
                boxWidth = LeS16(data + pos + 8);
                haveExt = true;
                break;
            }
            pos += size_t(words * 2);
        }
        if (!haveExt || !FitSize(std::fabs(boxWidth), std::fabs(boxHeight), setup.width, setup.height))
        {
            image.SetLastError("the metafile gives no picture size");
            return false;
        }
    }
    // Captures the local values by reference. That holds because Render calls it before this
    // function returns.
    setup.configure = [&](MetafilePlayer& p)
    {
        p.SetExtentsAlwaysApply(true);
        p.SetTableSize(objects);
        p.SetMapMode(MM_ANISOTROPIC);
        p.SetWindowOrg(boxLeft, boxTop);
        // The extents keep their sign, although the picture size was made from their absolute
        // values: a negative height means that y grows upwards, and the drawing would be upside
        // down without it.
        p.SetWindowExt(boxWidth ? boxWidth : 1, boxHeight ? boxHeight : 1);
        p.SetViewportOrg(0, 0);
        // Maps the whole box onto the whole picture. With the box of 2880 units and 192 pixels, 15
        // units make a pixel.
        p.SetViewportExt(setup.width, setup.height);
    };
    const bool ok = Render(image, setup,
                           [&](MetafilePlayer& player, std::string& error)
                           {
                               WmfReader reader(player);
                               for (size_t pos = first; pos + 6 <= size;)
                               {
                                   const uint64_t words = Le32(data + pos);
                                   const uint16_t fn = Le16(data + pos + 4);
                                   // A wrong length ends the picture with an error, unlike missing
                                   // fields, which only cost one record: without a usable length
                                   // the next record cannot be found.
                                   if (words < 3 || pos + words * 2 > size)
                                   {
                                       error = "damaged metafile record";
                                       return false;
                                   }
                                   // Function 0 is the end record and the regular way out. Running
                                   // out of data without it is reported as a file cut short.
                                   if (fn == 0)
                                       return true;
                                   reader.Play(fn, Rec{data + pos, size_t(words * 2)});
                                   if (player.Exhausted())
                                       return true;
                                   pos += size_t(words * 2);
                               }
                               error = "the metafile is cut short";
                               return false;
                           });
    return ok;
}

// Needs at least 88 bytes, which DecodeMetafile has checked, as the header fields are read without
// further tests. The records to play begin after the header's own stated length, which may be more
// than 88.
bool PlayEmf(CxImage& image, const uint8_t* data, size_t size)
{
    const Rec h{data, size};
    const uint32_t headerSize = h.U(4);
    if (headerSize < 88 || headerSize > size)
    {
        image.SetLastError("damaged enhanced metafile header");
        return false;
    }
    // The bounds are in device pixels and include their last row and column; the frame on the next
    // line is in hundredths of a millimetre.
    const double bL = h.I(8), bT = h.I(12), bR = h.I(16), bB = h.I(20);
    const double fL = h.I(24), fT = h.I(28), fR = h.I(32), fB = h.I(36);
    const size_t handles = h.W(56);
    const double devX = h.I(72), devY = h.I(76), mmX = h.I(80), mmY = h.I(84);
    // Pixels of the recording device per millimetre.
    const double ppmX = devX > 0 && mmX > 0 ? devX / mmX : 96 / 25.4;
    const double ppmY = devY > 0 && mmY > 0 ? devY / mmY : 96 / 25.4;

    Setup setup;
    double refL, refT, refW, refH;
    if (fR > fL && fB > fT)
    {
        // The frame is in hundredths of a millimetre; the picture shows it at 96 dpi.
        refL = fL / 100 * ppmX;
        refT = fT / 100 * ppmY;
        refW = (fR - fL) / 100 * ppmX;
        refH = (fB - fT) / 100 * ppmY;
        // The picture size depends on the frame alone: 10000 units are 100 mm, so 10000 / 2540 *
        // 96 rounds to 378 pixels. The reference box is the same frame in pixels of the recording
        // device, in which the records were drawn.
        if (!FitSize((fR - fL) / 2540 * 96, (fB - fT) / 2540 * 96, setup.width, setup.height))
            return false;
    }
    else if (bR >= bL && bB >= bT)
    {
        // Used when the frame is empty. Bounds from 0 to 99 cover 100 pixels, hence the added 1,
        // and the picture takes one pixel for each of them.
        refL = bL;
        refT = bT;
        refW = bR - bL + 1;
        refH = bB - bT + 1;
        if (!FitSize(refW, refH, setup.width, setup.height))
            return false;
    }
    else
    {
        image.SetLastError("the enhanced metafile gives no picture size");
        return false;
    }
    if (!(refW > 0) || !(refH > 0))
    {
        image.SetLastError("the enhanced metafile gives no picture size");
        return false;
    }
    setup.configure = [&](MetafilePlayer& p)
    {
        p.SetTableSize(handles);
        p.SetDeviceResolution(ppmX, ppmY);
        MetaAffine frame;
        // Scales and shifts the reference box to the picture. A device of 5 pixels per millimetre
        // makes 100 mm 500 pixels wide, so with 378 picture pixels the factor is 0.756; the
        // offsets then bring the left and top edges to 0.
        frame.a = setup.width / refW;
        frame.d = setup.height / refH;
        frame.e = -refL * frame.a;
        frame.f = -refT * frame.d;
        p.SetFrame(frame);
    };
    return Render(image, setup,
                  [&](MetafilePlayer& player, std::string& error)
                  {
                      EmfReader reader(player);
                      for (size_t pos = headerSize; pos + 8 <= size;)
                      {
                          const uint32_t type = Le32(data + pos), length = Le32(data + pos + 4);
                          // The length includes the 8 bytes of type and length, so less than 8
                          // would keep the loop from advancing past them. The comparison subtracts
                          // from size instead of adding to pos, which cannot wrap.
                          if (length < 8 || length % 4 != 0 || length > size - pos)
                          {
                              error = "damaged enhanced metafile record";
                              return false;
                          }
                          if (type == 14) // EOF
                              return true;
                          // The reader gets a view of this record alone, so the offsets inside it
                          // are measured from its start and cannot reach into the next.
                          reader.Play(type, Rec{data + pos, length});
                          if (player.Exhausted())
                              return true;
                          pos += length;
                      }
                      error = "the enhanced metafile is cut short";
                      return false;
                  });
}
} // namespace

// Tells the two formats apart and sets the resolution once a picture has been made. Data that is
// not an enhanced metafile goes to PlayWmf, whose header test turns away what is no metafile at
// all.
bool DecodeMetafile(CxImage& image, const uint8_t* data, size_t size)
{
    bool ok;
    // The first record must be of type 1 and have the signature at byte 40. The 88 bytes asked for
    // cover the fixed header fields PlayEmf goes on to read.
    if (size >= 88 && Le32(data) == 1 && Le32(data + 40) == kEmfSignature)
        ok = PlayEmf(image, data, size);
    else
        ok = PlayWmf(image, data, size);
    if (ok)
    {
        image.SetXDPI(CxImage::kDefaultDpi);
        image.SetYDPI(CxImage::kDefaultDpi);
    }
    return ok;
}
} // namespace cximage
