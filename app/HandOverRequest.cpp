/*
 * Converts a request to the byte record of its code and back. ToRecord starts from a zero-filled
 * buffer of the code's size and writes each field at a fixed offset; FromRecord checks the size
 * against the same constant and then reads the same offsets. The two switches therefore have to
 * change together, along with the sizes in the header. Numbers are written byte by byte, so the
 * layout depends neither on struct padding nor on the byte order of the machine.
 */
#include "HandOverRequest.h"

#include <cstring>
#include <string>
#include <utility>

namespace
{

bool PutText(std::vector<unsigned char>& record, unsigned offset, unsigned field, const GString& text)
{
    // One byte of the field stays free for the closing zero, which the zero-filled record already
    // holds: a 260-byte field takes 259 bytes of text and refuses 260.
    if (text.GetLength() < 0 || static_cast<unsigned>(text.GetLength()) > field - 1)
        return false;
    std::memcpy(record.data() + offset, text.GetData(), text.GetLength());
    return true;
}

void PutInt(std::vector<unsigned char>& record, unsigned offset, uint32_t value)
{
    // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Never reads past the field, whether or not the sender put a zero byte in it.
GString GetText(const unsigned char* record, unsigned offset, unsigned field)
{
    const char* p = reinterpret_cast<const char*>(record + offset);
    const void* zero = std::memchr(p, 0, field);
    // Without a zero byte the last byte of the field is dropped, so 260 bytes of text come back as
    // 259.
    const unsigned n = zero ? static_cast<unsigned>(static_cast<const char*>(zero) - p) : field - 1;
    return GString(std::string(p, n).c_str());
}

uint32_t GetInt(const unsigned char* record, unsigned offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
    return v;
}

} // namespace

std::optional<std::vector<unsigned char>> HandOverRequest::ToRecord() const
{
    std::vector<unsigned char> r;
    bool ok = true;
    switch (code)
    {
    case kHandOverOpen:
    case kHandOverPrintLayout:
    case kHandOverSkinEditor:
    case kHandOverAssistant:
        r.assign(kHandOverFileRecord, 0);
        ok = PutText(r, 0, kHandOverFileField, file);
        // The byte after the file name has a meaning per code: the page for 3, always 0 for 10,
        // and the last-argument flag for 1 and 2.
        r[260] = code == kHandOverAssistant ? page : (code == kHandOverSkinEditor ? 0 : (last ? 1 : 0));
        break;
    case kHandOverDvdLayout:
        r.assign(kHandOverDvdLayoutRecord, 0);
        ok = PutText(r, 0, kHandOverFileField, file) && PutText(r, 260, kHandOverLayoutField, layout);
        break;
    case kHandOverDvdLayoutBackground:
        r.assign(kHandOverBackgroundRecord, 0);
        ok = PutText(r, 0, kHandOverFileField, file) && PutText(r, 260, kHandOverFileField, secondFile) &&
             PutText(r, 520, kHandOverLayoutField, layout);
        break;
    case kHandOverTemplateEditor:
        r.assign(kHandOverTemplateRecord, 0);
        ok = PutText(r, 0, kHandOverFileField, file);
        PutInt(r, 260, editorWindow);
        // The cast keeps the bit pattern, so a coordinate of -1 travels as FF FF FF FF and the
        // cast back in FromRecord gives -1 again.
        PutInt(r, 264, static_cast<uint32_t>(left));
        PutInt(r, 268, static_cast<uint32_t>(top));
        PutInt(r, 272, static_cast<uint32_t>(right));
        PutInt(r, 276, static_cast<uint32_t>(bottom));
        break;
    case kHandOverVantorOpen:
    case kHandOverVantorStart:
        r.assign(kHandOverVantorRecord, 0);
        ok = PutText(r, 0, kHandOverFileField, file);
        r[260] = mode;
        r[261] = page;
        break;
    default:
        return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return r;
}

std::optional<HandOverRequest> HandOverRequest::FromRecord(uintptr_t code, const void* data, unsigned size)
{
    if (!data)
        return std::nullopt;
    const auto* r = static_cast<const unsigned char*>(data);
    HandOverRequest q;
    q.code = static_cast<unsigned>(code);
    // The switch tests the full-width code, not the narrowed copy in q.code: where uintptr_t has
    // 64 bits, 0x100000001 is refused instead of passing as code 1.
    switch (code)
    {
    case kHandOverOpen:
    case kHandOverPrintLayout:
    case kHandOverSkinEditor:
    case kHandOverAssistant:
        // The size is checked before any field is read, so the highest offset used, 260, lies
        // inside the record.
        if (size != kHandOverFileRecord)
            return std::nullopt;
        q.file = GetText(r, 0, kHandOverFileField);
        // For codes 1 and 2 only the value 1 sets last; any other byte reads as false.
        if (code == kHandOverAssistant)
            q.page = r[260];
        else if (code != kHandOverSkinEditor)
            q.last = r[260] == 1;
        return q;
    case kHandOverDvdLayout:
        if (size != kHandOverDvdLayoutRecord)
            return std::nullopt;
        q.file = GetText(r, 0, kHandOverFileField);
        q.layout = GetText(r, 260, kHandOverLayoutField);
        return q;
    case kHandOverDvdLayoutBackground:
        if (size != kHandOverBackgroundRecord)
            return std::nullopt;
        q.file = GetText(r, 0, kHandOverFileField);
        q.secondFile = GetText(r, 260, kHandOverFileField);
        q.layout = GetText(r, 520, kHandOverLayoutField);
        return q;
    case kHandOverTemplateEditor:
        if (size != kHandOverTemplateRecord)
            return std::nullopt;
        q.file = GetText(r, 0, kHandOverFileField);
        q.editorWindow = GetInt(r, 260);
        q.left = static_cast<int32_t>(GetInt(r, 264));
        q.top = static_cast<int32_t>(GetInt(r, 268));
        q.right = static_cast<int32_t>(GetInt(r, 272));
        q.bottom = static_cast<int32_t>(GetInt(r, 276));
        // A hand-made record may not be normalised as ours are.
        if (q.right < q.left)
            std::swap(q.left, q.right);
        if (q.bottom < q.top)
            std::swap(q.top, q.bottom);
        return q;
    case kHandOverVantorOpen:
    case kHandOverVantorStart:
        if (size != kHandOverVantorRecord)
            return std::nullopt;
        q.file = GetText(r, 0, kHandOverFileField);
        q.mode = r[260];
        q.page = r[261];
        return q;
    default:
        return std::nullopt;
    }
}

std::optional<std::vector<unsigned char>> MakeTemplateEditorAnswer(const GString& file)
{
    std::vector<unsigned char> r(kTemplateEditorAnswerRecord, 0);
    if (!PutText(r, 0, kHandOverFileField, file))
        return std::nullopt;
    return r;
}
