/*
 * Builds, checks and edits action records held as one block of bytes. GetInt and SetInt do the
 * 32-bit field access by offset, and the templates, getters and setters rest on them. Outside
 * bytes enter through FromBytes, which checks sizes and ends the strings. For effects,
 * GetDescriptors walks the table after the header, and the descriptors it returns are what the
 * name, text and value methods take. They hold offsets into the record, so they must be fetched
 * again once FitToTable has replaced the bytes.
 */
#include "BatchAction.h"

#include "EffectParamTable.h"
#include "RStr.h"

#include <algorithm>
#include <cstring>
#include <string>

// The block is never shorter than the header, so the size, kind, id word and count can be read. It
// starts as zeros, and the templates set only the fields that differ.
BatchAction::BatchAction(int size) : m_bytes(size_t(std::max(size, kHeaderSize)), 0)
{
    SetInt(0, GetSize());
}

std::unique_ptr<BatchAction> BatchAction::MakeScale()
{
    std::unique_ptr<BatchAction> action(new BatchAction(kScaleSize));
    action->SetInt(4, kScale);
    action->SetInt(12, 1);
    action->SetInt(kKeepAspect, 1);
    action->SetInt(kInterpolation, 1);
    return action;
}

std::unique_ptr<BatchAction> BatchAction::MakePageSize()
{
    std::unique_ptr<BatchAction> action(new BatchAction(kPageSizeSize));
    action->SetInt(4, kPageSize);
    action->SetInt(12, 1);
    action->SetInt(kKeepAspect, 1);
    action->SetInt(kPaperColor, 0x00FFFFFF);
    return action;
}

std::unique_ptr<BatchAction> BatchAction::MakeRotate()
{
    std::unique_ptr<BatchAction> action(new BatchAction(kRotateSize));
    action->SetInt(4, kRotate);
    action->SetInt(12, 1);
    return action;
}

// Mirroring has no fields after the header, so the parameter count stays 0.
std::unique_ptr<BatchAction> BatchAction::MakeMirror(Kind kind)
{
    std::unique_ptr<BatchAction> action(new BatchAction(kHeaderSize));
    action->SetInt(4, kind);
    return action;
}

std::unique_ptr<BatchAction> BatchAction::MakeEffect(const EffectParamTable& table)
{
    const std::vector<unsigned char> bytes = table.ToBytes();
    std::unique_ptr<BatchAction> action(new BatchAction(int(bytes.size())));
    // The table's bytes bring their own header and replace the one the constructor wrote.
    action->m_bytes = bytes;
    return action;
}

int BatchAction::SizeOfKind(int32_t kind)
{
    switch (kind)
    {
    case kScale:
        return kScaleSize;
    case kPageSize:
        return kPageSizeSize;
    case kRotate:
        return kRotateSize;
    case kMirrorVertical:
    case kMirrorHorizontal:
        return kHeaderSize;
    default:
        return 0;
    }
}

int BatchAction::DescriptorSize(int32_t type)
{
    switch (type)
    {
    case kInteger:
        return kIntegerSize;
    case kSwitch:
        return kSwitchSize;
    case kText:
        return kTextSize;
    default:
        return 0;
    }
}

std::unique_ptr<BatchAction> BatchAction::FromBytes(std::span<const unsigned char> bytes)
{
    // The upper limit also keeps the int offsets of the walk below far from overflow.
    if (bytes.size() < size_t(kHeaderSize) || bytes.size() > size_t(kMaxRecordSize))
        return nullptr;
    std::unique_ptr<BatchAction> action(new BatchAction(int(bytes.size())));
    std::memcpy(action->m_bytes.data(), bytes.data(), bytes.size());
    // The record's own size field must agree with the bytes given, since the later checks measure
    // against the block's size.
    if (action->GetInt(0) != int32_t(bytes.size()))
        return nullptr;
    const int32_t kind = action->GetKind();
    if (kind != kEffect)
    {
        // The fixed kinds are read field by field: a shorter record would be read past its end.
        const int size = SizeOfKind(kind);
        // An unknown kind has size 0 here and is accepted at any length from the header up.
        if (size != 0 && action->GetSize() != size)
            return nullptr;
        return action;
    }
    const int32_t count = action->GetParamCount();
    if (count < 0)
        return nullptr;
    int offset = kHeaderSize;
    for (int32_t i = 0; i < count; ++i)
    {
        // A count that promises more than the record holds is refused: with count 2 in a 96-byte
        // record, one integer ends at 16 + 80 = 96 and the next type would need bytes up to 100.
        if (offset + 4 > action->GetSize())
            return nullptr;
        const int32_t type = action->GetInt(offset);
        const int size = DescriptorSize(type);
        // An unknown type ends the walk where it stands, as every reader's walk does.
        if (size == 0)
            break;
        if (offset + size > action->GetSize())
            return nullptr;
        if (type == kText)
        {
            // A text descriptor is 4 bytes of type, 256 of text and 64 of name, 324 in all, so it
            // has two strings to end. The other types have just the name, in their last 64 bytes.
            action->ForceZero(offset + 4, kTextFieldSize);
            action->ForceZero(offset + 4 + kTextFieldSize, kNameSize);
        }
        else
            action->ForceZero(offset + size - kNameSize, kNameSize);
        offset += size;
    }
    return action;
}

void BatchAction::ForceZero(int offset, int length)
{
    // Only the last byte of the field is overwritten, so a string that already ends earlier is
    // unchanged.
    m_bytes[size_t(offset + length - 1)] = 0;
}

int32_t BatchAction::GetInt(int offset) const
{
    if (offset < 0 || size_t(offset) + 4 > m_bytes.size())
        return 0;
    // Built from the highest byte down, so the result does not depend on the machine's byte order:
    // 34 12 00 00 gives 0x1234. Unsigned arithmetic keeps the shifts defined for negative values.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | m_bytes[size_t(offset + i)];
    return int32_t(v);
}

void BatchAction::SetInt(int offset, int32_t value)
{
    if (offset < 0 || size_t(offset) + 4 > m_bytes.size())
        return;
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        m_bytes[size_t(offset + i)] = (unsigned char)(v >> (8 * i));
}

void BatchAction::SetMixOp(unsigned char mixOp)
{
    // Only bits 16 to 23 change: 0x05000012 with mix operation 3 becomes 0x05030012.
    SetIdWord((GetIdWord() & 0xFF00FFFFu) | uint32_t(mixOp) << 16);
}

void BatchAction::SetTransparency(unsigned char transparency)
{
    SetIdWord((GetIdWord() & 0x00FFFFFFu) | uint32_t(transparency) << 24);
}

std::vector<BatchAction::Descriptor> BatchAction::GetDescriptors() const
{
    std::vector<Descriptor> list;
    if (GetKind() != kEffect)
        return list;
    const int32_t count = GetParamCount();
    int offset = kHeaderSize;
    // The count is only an upper limit; the record's size ends the walk as well.
    for (int32_t i = 0; i < count && offset + 4 <= GetSize(); ++i)
    {
        Descriptor d;
        d.offset = offset;
        d.type = GetInt(offset);
        d.size = DescriptorSize(d.type);
        if (d.size == 0 || offset + d.size > GetSize())
            break;
        list.push_back(d);
        offset += d.size;
    }
    return list;
}

namespace
{
// The text of a zero-ended field (records are checked, but a field is never read past its end).
GString FieldText(const std::vector<unsigned char>& bytes, int offset, int length)
{
    const char* start = reinterpret_cast<const char*>(bytes.data()) + offset;
    // strnlen stops at the field's end if there is no zero, and the std::string then supplies one
    // for c_str.
    const size_t n = strnlen(start, size_t(length));
    return GString(std::string(start, n).c_str());
}
} // namespace

GString BatchAction::GetName(const Descriptor& d) const
{
    if (d.size == 0)
        return GString();
    // The name takes the last 64 bytes whatever the type: for an integer at offset 16 it starts at
    // 16 + 80 - 64 = 32.
    return FieldText(m_bytes, d.offset + d.size - kNameSize, kNameSize);
}

GString BatchAction::GetText(const Descriptor& d) const
{
    if (d.type != kText)
        return GString();
    return FieldText(m_bytes, d.offset + 4, kTextFieldSize);
}

int32_t BatchAction::GetMinimum(const Descriptor& d) const
{
    return d.type == kInteger ? GetInt(d.offset + 4) : 0;
}

int32_t BatchAction::GetMaximum(const Descriptor& d) const
{
    return d.type == kInteger ? GetInt(d.offset + 8) : 0;
}

int32_t BatchAction::GetValue(const Descriptor& d) const
{
    // An integer holds type, minimum, maximum and value at 0, 4, 8 and 12; a switch has its value
    // right after the type, at 4.
    if (d.type == kInteger)
        return GetInt(d.offset + 12);
    if (d.type == kSwitch)
        return GetInt(d.offset + 4);
    return 0;
}

void BatchAction::SetValue(const Descriptor& d, int32_t value)
{
    // The value is stored as given, without a look at the minimum and maximum. Texts are left
    // alone; SetText changes those.
    if (d.type == kInteger)
        SetInt(d.offset + 12, value);
    else if (d.type == kSwitch)
        SetInt(d.offset + 4, value);
}

void BatchAction::SetText(const Descriptor& d, const GString& text)
{
    if (d.type != kText || d.offset + kTextSize > GetSize())
        return;
    unsigned char* field = m_bytes.data() + d.offset + 4;
    // The whole field is cleared first, so a shorter text leaves nothing of the old one behind,
    // and copying at most 255 bytes keeps the last one zero.
    std::memset(field, 0, kTextFieldSize);
    std::memcpy(field, text.GetData(), size_t(std::min(text.GetLength(), kTextFieldSize - 1)));
}

void BatchAction::FitToTable(const EffectParamTable& table)
{
    // The old layout, bytes and id word are taken before m_bytes is replaced, because the walk and
    // the copy need both records.
    const std::vector<Descriptor> old = GetDescriptors();
    const std::vector<unsigned char> oldBytes = m_bytes;
    const uint32_t word = GetIdWord();
    m_bytes = table.ToBytes();
    // The upper half of the word carries the mix operation and transparency over; the lower half
    // becomes the table's effect id.
    SetIdWord((word & 0xFFFF0000u) | table.GetEffectId());
    const std::vector<Descriptor> fitted = GetDescriptors();
    // Descriptors are paired by position, not by name. The offsets may differ between the two
    // records, so each side uses its own.
    for (size_t i = 0; i < fitted.size() && i < old.size(); ++i)
    {
        if (old[i].type != fitted[i].type)
            continue;
        // Same type, same size: the value (or the text) goes over as it was.
        const int valueOffset = fitted[i].type == kInteger ? 12 : 4;
        // An integer's value sits after its range, while a switch's value and a text both follow
        // the type directly. Minimum and maximum are not copied and stay the table's.
        const int valueLength = fitted[i].type == kText ? kTextFieldSize : 4;
        std::memcpy(m_bytes.data() + fitted[i].offset + valueOffset,
                    oldBytes.data() + old[i].offset + valueOffset, size_t(valueLength));
    }
}

EffectParamTable BatchAction::ValuesInto(const EffectParamTable& table) const
{
    EffectParamTable values = table;
    const std::vector<Descriptor> own = GetDescriptors();
    for (int i = 0; i < values.GetCount() && size_t(i) < own.size(); ++i)
    {
        // The table has its own type constants, so they are translated before the comparison. A
        // text of this record matches neither result, and the table's value stays at that place.
        const int32_t type = values.GetEntry(i).type == EffectParamTable::kSwitch ? kSwitch : kInteger;
        if (own[size_t(i)].type == type)
            values.SetValue(i, GetValue(own[size_t(i)]));
    }
    return values;
}

// A new picture kind needs a case here and in SizeOfKind; without the latter FromBytes would not
// check its length.
GString BatchActionKindName(int32_t kind)
{
    switch (kind)
    {
    case BatchAction::kScale:
        return LoadRStrGString(50015);
    case BatchAction::kPageSize:
        return LoadRStrGString(50007);
    case BatchAction::kRotate:
        return LoadRStrGString(49392);
    case BatchAction::kMirrorVertical:
        return LoadRStrGString(50147);
    case BatchAction::kMirrorHorizontal:
        return LoadRStrGString(49585);
    default:
        return GString();
    }
}
