// The byte form of the parameter descriptor table and its reading from stored records.
#include "EffectParamTable.h"
#include "TestEffect.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace
{

// Copies at most one character less than the label holds, so longer text is cut and the last
// element stays NUL.
EffectParamTable::Label MakeLabel(const char* text)
{
    // The empty braces zero the whole array; the loop relies on this, since it never writes a
    // terminator itself.
    EffectParamTable::Label label{};
    for (size_t i = 0; text[i] && i + 1 < label.size(); ++i)
        label[i] = text[i];
    return label;
}

// Pins the header as four 32-bit fields, low byte first: size 16, version 1, id 23 and count 0.
TEST(EffectParamTable, AnEffectWithoutParametersHasTheBareHeader)
{
    const EffectParamTable table(23);
    const std::vector<unsigned char> bytes = table.ToBytes();
    const std::vector<unsigned char> expected = {16, 0, 0, 0, 1, 0, 0, 0, 23, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST(EffectParamTable, EntriesLaidOutWithTheirLabelsEndedByNul)
{
    EffectParamTable table(7);
    EffectParamTable::Label full;
    // No NUL anywhere in this label, so the one found at its end in the bytes must come from the
    // table.
    full.fill('z');
    table.AddInteger(-3, 9, 4, MakeLabel("Size"));
    table.AddSwitch(true, full);
    const std::vector<unsigned char> bytes = table.ToBytes();
    // The header takes 16 bytes, the integer entry four 4-byte fields and a 64-byte label, the
    // switch entry two such fields and its label.
    ASSERT_EQ(bytes.size(), 16u + 80u + 72u);
    EXPECT_EQ(table.GetSize(), 168);
    // Integer entry: type 0, minimum -3, maximum 9, value 4, then the label.
    const std::vector<unsigned char> entry(bytes.begin() + 16, bytes.begin() + 36);
    // -3 is stored in two's complement, low byte first, hence FD FF FF FF.
    const std::vector<unsigned char> expected = {0, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 9,   0,
                                                 0, 0, 4, 0, 0,    0,    'S',  'i',  'z', 'e'};
    EXPECT_EQ(entry, expected);
    EXPECT_EQ(bytes[36], 0);
    // Switch entry: type 1, value 1, 63 characters and the NUL.
    EXPECT_EQ(bytes[96], 1);
    // The switch entry starts at 16 + 80 = 96, so its value is at 100 and its label runs from 104
    // to 167, the table's last byte.
    EXPECT_EQ(bytes[100], 1);
    EXPECT_EQ(bytes[104], 'z');
    EXPECT_EQ(bytes[104 + 62], 'z');
    EXPECT_EQ(bytes[104 + 63], 0);
}
} // namespace

namespace
{

// Passes the bytes through a file to a Python script, so the layout is checked by a reader that
// shares no code with ToBytes.
TEST(EffectParamTable, AnIndependentReaderSeesSizeVersionIdCountAndLabels)
{
    TestEffect effect;
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    const std::vector<unsigned char> bytes = table->ToBytes();
    const std::string path = testenv::MakeScratchDir("table") + "table.bin";
    ASSERT_TRUE(testenv::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    int status = -1;
    const std::string out = testenv::RunCommand("python3 " PARAM_TABLE_SCRIPT " " + path, &status);
    ASSERT_EQ(status, 0) << out;
    // Two integer entries and a switch give 16 + 80 + 80 + 72 = 248 bytes.
    EXPECT_EQ(out, "size=248 version=1 id=201 count=3\n"
                   "int 0 100 50 Strength\n"
                   "int 1 20 5 Density\n"
                   "switch 1 Colored noise\n");
}

TEST(EffectParamTable, AStoredRecordReadsBackToTheSameBytes)
{
    TestEffect effect;
    const std::vector<unsigned char> bytes = effect.GetParamDescriptors()->ToBytes();
    const std::optional<EffectParamTable> read = EffectParamTable::FromBytes(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ToBytes(), bytes);
    EXPECT_TRUE(read->HasLayoutOf(*effect.GetParamDescriptors()));
}

// Writes a 32-bit field of a record.
void Put(std::vector<unsigned char>& bytes, size_t offset, int32_t value)
{
    // The unsigned cast makes negative values shift in zeros; -1 becomes four FF bytes.
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = (unsigned char)(uint32_t(value) >> (8 * i));
}

TEST(EffectParamTable, BrokenRecordsAreRefused)
{
    TestEffect effect;
    const std::vector<unsigned char> good = effect.GetParamDescriptors()->ToBytes();
    // Offsets 0, 4, 8 and 12 are the header's size, version, id and count; 16 is the first entry's
    // type. The intact record has 248 bytes and three entries, so 249, 240 and a count of 4 each
    // just miss.
    const struct
    {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"version 2", 4, 2},        {"size past the end", 0, 249},     {"size short of the entries", 0, 240},
        {"negative size", 0, -1},   {"count past the entries", 12, 4}, {"huge count", 12, 0x7FFFFFFF},
        {"negative count", 12, -3}, {"unknown entry type", 16, 2},     {"id beyond a byte", 8, 300},
    };
    for (const auto& c : cases)
    {
        // A fresh copy each time, so one field alone accounts for the refusal.
        std::vector<unsigned char> bad = good;
        Put(bad, c.offset, c.value);
        EXPECT_FALSE(EffectParamTable::FromBytes(bad)) << c.what;
    }
    // Lengths 0, 7 and so on up to 245 cover the empty record and cuts within header and entries.
    for (size_t length = 0; length < good.size(); length += 7)
        EXPECT_FALSE(EffectParamTable::FromBytes(std::span(good.data(), length))) << length;
    // A record followed by more bytes is read from its size.
    std::vector<unsigned char> longer = good;
    longer.resize(good.size() + 10, 0xEE);
    ASSERT_TRUE(EffectParamTable::FromBytes(longer));
}

TEST(EffectParamTable, ValuesAreClampedToTheirEntry)
{
    EffectParamTable table(5);
    table.AddInteger(10, 20, 15, EffectParamTable::Label{});
    // The bounds are given in reverse, yet 9 still reads as 10 and 21 as 20.
    table.AddInteger(20, 10, 15, EffectParamTable::Label{});
    table.AddSwitch(true, EffectParamTable::Label{});
    const struct
    {
        int index;
        int32_t value;
        // For the switch, a nonzero value such as -4 reads as 1.
        int32_t expected;
    } cases[] = {{0, 5, 10}, {0, 25, 20}, {0, 12, 12}, {1, 9, 10}, {1, 21, 20}, {2, -4, 1}, {2, 0, 0}};
    for (const auto& c : cases)
    {
        table.SetValue(c.index, c.value);
        EXPECT_EQ(table.GetClampedValue(c.index), c.expected) << c.index << " " << c.value;
    }
}

} // namespace
