/*
 * Builds a parameter table entry by entry, compares and clamps its values, and turns it into a
 * byte record and back. A switch entry leaves out the range and is 8 bytes shorter than an integer
 * entry, so GetSize, ToBytes and FromBytes have to agree on both lengths and on the field order.
 * FromBytes checks each offset against the record's own size field before it reads there.
 */
#include "EffectParamTable.h"

#include <algorithm>
#include <cstring>

namespace
{
// Shifting the unsigned form writes negative numbers as two's complement: -2 goes out as FE FF FF
// FF.
void PutInt(std::vector<unsigned char>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back((unsigned char)(v >> shift));
}

// Starts with the highest byte and shifts it up. There is no range check here: the caller makes
// sure that offset + 4 lies within the bytes.
int32_t GetInt(std::span<const unsigned char> bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes[offset + size_t(i)];
    return int32_t(v);
}
} // namespace

void EffectParamTable::AddInteger(int32_t minimum, int32_t maximum, int32_t value, const Label& label)
{
    Entry entry;
    entry.type = kInteger;
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.value = value;
    entry.label = label;
    // A label that fills all 64 characters loses its last one, so readers can rely on the
    // terminating zero.
    entry.label[kLabelSize - 1] = 0;
    m_entries.push_back(entry);
}

void EffectParamTable::AddSwitch(bool value, const Label& label)
{
    Entry entry;
    entry.type = kSwitch;
    entry.value = value ? 1 : 0;
    entry.label = label;
    entry.label[kLabelSize - 1] = 0;
    m_entries.push_back(entry);
}

int32_t EffectParamTable::GetClampedValue(int index) const
{
    const Entry& entry = GetEntry(index);
    if (entry.type == kSwitch)
        return entry.value != 0 ? 1 : 0;
    // A range given upside down still bounds the value.
    const int32_t low = std::min(entry.minimum, entry.maximum);
    const int32_t high = std::max(entry.minimum, entry.maximum);
    return std::clamp(entry.value, low, high);
}

bool EffectParamTable::HasLayoutOf(const EffectParamTable& other) const
{
    // Values and labels may differ; they do not belong to the layout.
    if (m_effectId != other.m_effectId || m_entries.size() != other.m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        const Entry& a = m_entries[i];
        const Entry& b = other.m_entries[i];
        if (a.type != b.type || a.minimum != b.minimum || a.maximum != b.maximum)
            return false;
    }
    return true;
}

int EffectParamTable::GetSize() const
{
    int size = kHeaderSize;
    for (const Entry& entry : m_entries)
        size += entry.type == kSwitch ? kSwitchEntrySize : kIntegerEntrySize;
    return size;
}

std::vector<unsigned char> EffectParamTable::ToBytes() const
{
    std::vector<unsigned char> out;
    out.reserve(size_t(GetSize()));
    // The size field counts the header too: one integer and one switch give 16 + 80 + 72 = 168.
    PutInt(out, GetSize());
    PutInt(out, kVersion);
    PutInt(out, m_effectId);
    PutInt(out, GetCount());
    for (const Entry& entry : m_entries)
    {
        PutInt(out, entry.type);
        if (entry.type == kInteger)
        {
            PutInt(out, entry.minimum);
            PutInt(out, entry.maximum);
        }
        PutInt(out, entry.value);
        out.insert(out.end(), entry.label.begin(), entry.label.end());
    }
    return out;
}

std::optional<EffectParamTable> EffectParamTable::FromBytes(std::span<const unsigned char> bytes)
{
    if (bytes.size() < size_t(kHeaderSize))
        return std::nullopt;
    const int32_t size = GetInt(bytes, 0);
    const int32_t version = GetInt(bytes, 4);
    const int32_t id = GetInt(bytes, 8);
    const int32_t count = GetInt(bytes, 12);
    if (version != kVersion || id < 0 || id > 255 || count < 0 || count > kMaxEntries || size < kHeaderSize ||
        size_t(size) > bytes.size())
        return std::nullopt;
    EffectParamTable table((unsigned char)id);
    size_t offset = kHeaderSize;
    for (int32_t i = 0; i < count; ++i)
    {
        // The type has to be readable before the entry's length is known; the whole entry is
        // checked after that.
        if (offset + 4 > size_t(size))
            return std::nullopt;
        const int32_t type = GetInt(bytes, offset);
        const size_t entrySize = type == kInteger ? kIntegerEntrySize : kSwitchEntrySize;
        if ((type != kInteger && type != kSwitch) || offset + entrySize > size_t(size))
            return std::nullopt;
        Label label{};
        // The label is the last 64 bytes of both entry forms, at offset 16 of an integer and
        // offset 8 of a switch.
        std::memcpy(label.data(), bytes.data() + offset + entrySize - kLabelSize, kLabelSize);
        if (type == kInteger)
            table.AddInteger(GetInt(bytes, offset + 4), GetInt(bytes, offset + 8), GetInt(bytes, offset + 12),
                             label);
        else
        {
            table.AddSwitch(false, label);
            // The stored value as it stands; readers clamp it.
            table.m_entries.back().value = GetInt(bytes, offset + 4);
        }
        offset += entrySize;
    }
    // The entries must fill the size field exactly; bytes of the buffer beyond that size are
    // ignored.
    if (offset != size_t(size))
        return std::nullopt;
    return table;
}
