// The descriptor table of an effect's parameters: the effect's id and, in parameter order, each
// integer parameter with its range and value and each switch with its value, all with a label.
// Its byte form is the fixed record in which parameter lists are stored, so the layout never
// changes: 32-bit little-endian fields without padding. Every caller gets its own table, so reads
// on several threads never share one.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class EffectParamTable
{
  public:
    static constexpr int kVersion = 1;
    static constexpr int kHeaderSize = 16;
    static constexpr int kIntegerEntrySize = 80;
    static constexpr int kSwitchEntrySize = 72;
    static constexpr int kLabelSize = 64;
    // More entries than any effect has: a stored record claiming more is not believed.
    static constexpr int kMaxEntries = 256;

    enum EntryType : int32_t
    {
        kInteger = 0,
        kSwitch = 1,
    };

    // A NUL-padded text of at most 63 characters.
    using Label = std::array<char, kLabelSize>;

    struct Entry
    {
        EntryType type = kInteger;
        // Both 0 for a switch, whose value is 0 or 1.
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t value = 0;
        Label label{};
    };

    explicit EffectParamTable(unsigned char effectId) : m_effectId(effectId) {}

    void AddInteger(int32_t minimum, int32_t maximum, int32_t value, const Label& label);
    void AddSwitch(bool value, const Label& label);

    unsigned char GetEffectId() const { return m_effectId; }
    int GetCount() const { return int(m_entries.size()); }
    const Entry& GetEntry(int index) const { return m_entries[size_t(index)]; }
    // Changes only the value field of an entry (the way a client hands values to the effect).
    void SetValue(int index, int32_t value) { m_entries[size_t(index)].value = value; }
    // The value of an entry kept within its range (a switch: 0 or 1).
    int32_t GetClampedValue(int index) const;
    // True when the other table describes the same parameters: same id, count, types and ranges.
    bool HasLayoutOf(const EffectParamTable& other) const;

    // Size of the byte form.
    int GetSize() const;
    std::vector<unsigned char> ToBytes() const;
    // The table of a stored record; none when the record is short, of another version, its size
    // field disagrees with its entries, or an entry has an unknown type.
    static std::optional<EffectParamTable> FromBytes(std::span<const unsigned char> bytes);

  private:
    unsigned char m_effectId;
    std::vector<Entry> m_entries;
};
