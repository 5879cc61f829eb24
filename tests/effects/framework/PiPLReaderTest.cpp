// The reader of plug-in descriptions on resources that lie about their counts and lengths: every
// resource sits in a block of exactly its size, so a read past it is caught (under the address
// sanitizer as an error, here as a wrong result).
#include "PiPLReader.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Appends v low byte first, so 0x01020304 goes in as 04 03 02 01 whatever the byte order of the
// host.
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Builds one property: a 16-byte header (signature, key, a zero, length), then the data without
// padding. A length of 0 or more replaces only the length field, while the data still goes in
// whole. It is int64_t so that 0xFFFFFFF0 stays positive and isn't taken for the default.
Bytes Prop(uint32_t key, const Bytes& data, int64_t length = -1)
{
    Bytes b{'M', 'I', 'B', '8'};
    Put32(b, key);
    Put32(b, 0);
    Put32(b, length < 0 ? uint32_t(data.size()) : uint32_t(length));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A length byte followed by the characters, with no terminator. Text("Name", 200) gives five bytes
// whose first one claims 200.
Bytes Text(const std::string& s, int length = -1)
{
    Bytes b(s.size() + 1);
    b[0] = uint8_t(length < 0 ? s.size() : size_t(length));
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

// Six zero bytes and the count make a 10-byte header, and the properties follow back to back. The
// count can differ from the number of properties given.
Bytes Pipl(const std::vector<Bytes>& props, int64_t count = -1)
{
    Bytes b{0, 0, 0, 0, 0, 0};
    Put32(b, count < 0 ? uint32_t(props.size()) : uint32_t(count));
    for (const Bytes& p : props)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

const Bytes kKind{'M', 'F', 'B', '8'}, kMode{0x10, 0, 0, 0}, kEntry{'M', 'a', 'i', 'n', 0};
const Bytes kCases(28, 1);

// Reads the bytes from a block of exactly their size.
bool Read(const Bytes& bytes, PiPLReader::Description& out)
{
    // A vector may own more memory than its size, which would hide an overrun, so the bytes move
    // to their own block. That block is freed on return, before the tests look at the description.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty())
        std::memcpy(exact.get(), bytes.data(), bytes.size());
    return PiPLReader::ReadPiPL(exact.get(), bytes.size(), out);
}

// filterKind is the result expected from Read. When it is false the remaining fields are not
// compared.
struct PiplCase
{
    const char* what;
    Bytes bytes;
    bool filterKind;
    std::string name, category, entry;
    bool usable;
};

TEST(PiPLReader, DescriptionsThatLieGiveOnlyWhatFitsInTheResource)
{
    const Bytes whole = Pipl({Prop(PIKindProperty, kKind), Prop(PIModeProperty, kMode),
                              Prop(PICategoryProperty, Text("Cat")), Prop(PINameProperty, Text("Name")),
                              Prop(PIWin32X86CodeProperty, kEntry), Prop(PIFilterCaseInfoProperty, kCases)});
    // The last property keeps its length of 28 but only 18 bytes of data remain. The properties
    // before it are complete, so the description is still usable.
    Bytes cut = whole;
    cut.resize(whole.size() - 10);
    // A bad property may be skipped or may end the walk. The name claiming 200 characters stays
    // empty while the entry after it is still read. The length 0xFFFFFFF0 loses everything behind
    // it; added to the 16-byte header it would wrap to 0 in 32 bits. A resource without a kind
    // property still counts as a filter.
    const PiplCase cases[] = {
        {"a whole description", whole, true, "Name", "Cat", "Main", true},
        {"a count of millions",
         Pipl({Prop(PIKindProperty, kKind), Prop(PIModeProperty, kMode), Prop(PINameProperty, Text("Name")),
               Prop(PIWin32X86CodeProperty, kEntry)},
              0x7FFFFFFF),
         true, "Name", "", "Main", true},
        {"cut inside its last property", cut, true, "Name", "Cat", "Main", true},
        {"a name length past its property",
         Pipl({Prop(PINameProperty, Text("Name", 200)), Prop(PIModeProperty, kMode),
               Prop(PIWin32X86CodeProperty, kEntry)}),
         true, "", "", "Main", false},
        {"a length past the resource",
         Pipl({Prop(PIModeProperty, kMode), Prop(PICategoryProperty, Text("Cat"), 0xFFFFFFF0),
               Prop(PINameProperty, Text("Name")), Prop(PIWin32X86CodeProperty, kEntry)}),
         true, "", "", "", false},
        {"an entry without its end",
         Pipl({Prop(PIModeProperty, kMode), Prop(PINameProperty, Text("Name")),
               Prop(PIWin32X86CodeProperty, Bytes{'M', 'a', 'i', 'n'})}),
         true, "Name", "", "", false},
        {"an empty name length byte only",
         Pipl({Prop(PINameProperty, Bytes{}), Prop(PIModeProperty, kMode),
               Prop(PIWin32X86CodeProperty, kEntry)}),
         true, "", "", "Main", false},
        {"no RGB",
         Pipl({Prop(PIModeProperty, Bytes{0x08, 0, 0, 0}), Prop(PINameProperty, Text("Name")),
               Prop(PIWin32X86CodeProperty, kEntry)}),
         true, "Name", "", "Main", false},
        {"another kind",
         Pipl({Prop(PIKindProperty, Bytes{'F', 'I', 'B', '8'}), Prop(PINameProperty, Text("Name"))}), false,
         "", "", "", false},
        {"a short kind", Pipl({Prop(PIKindProperty, Bytes{'M', 'F'})}), false, "", "", "", false},
        {"a header only", Bytes(10, 0), true, "", "", "", false},
        {"less than a header", Bytes(9, 0xFF), true, "", "", "", false},
        {"a property header cut short", Pipl({Prop(PINameProperty, Text("Name"))}, 2), true, "Name", "", "",
         false},
    };
    for (const PiplCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        PiPLReader::Description d;
        EXPECT_EQ(Read(c.bytes, d), c.filterKind);
        if (!c.filterKind)
            continue;
        EXPECT_EQ(std::string(d.info.name.GetData()), c.name);
        EXPECT_EQ(std::string(d.info.category.GetData()), c.category);
        EXPECT_EQ(d.entryName, c.entry);
        EXPECT_EQ(PiPLReader::IsUsable(d), c.usable);
    }
}

TEST(PiPLReader, TheCaseTableAndModeNeedTheirWholeSize)
{
    PiPLReader::Description d;
    // Each property is short of its full size (27 of 28 bytes, 2 of 4), yet the read succeeds and
    // both fields must stay zero.
    ASSERT_TRUE(
        Read(Pipl({Prop(PIFilterCaseInfoProperty, Bytes(27, 1)), Prop(PIModeProperty, Bytes{0x10, 0})}), d));
    // The data is all ones, so a partly copied table would show up in the first entries.
    for (const FilterCaseInfo& entry : d.info.cases)
        EXPECT_EQ(entry.inputHandling, 0);
    EXPECT_EQ(d.info.mode[0], 0);
    ASSERT_TRUE(
        Read(Pipl({Prop(PIFilterCaseInfoProperty, kCases), Prop(PIVersionProperty, Bytes{1, 2, 3, 4})}), d));
    // The seventh entry lies at the end of the 28 bytes, so a 1 here shows that the table was
    // copied to its end.
    EXPECT_EQ(d.info.cases[6].flags2, 1);
    EXPECT_NE(d.info.version, nullptr);
}

struct PimiCase
{
    const char* what;
    size_t sectionSize, offset, size;
    std::string text; // written at offset + size rounded up to 4 + 2, when it fits
    bool found;
    std::string name;
};

TEST(PiPLReader, ThePimiNameEndsInsideTheSection)
{
    // With offset 4 and size 14 the name starts at 4 + 16 + 2 = 22. "Old" carries its zero through
    // the explicit length of 4; "Oldy" fills bytes 22 to 25 of 26 and leaves no room for one. In
    // the last case size + 3 wraps to 0, which puts the name at 6, inside the section.
    const PimiCase cases[] = {
        {"a name after the data", 40, 4, 14, std::string("Old\0", 4), true, "Old"},
        {"a name running to the section's end", 26, 4, 14, "Oldy", false, ""},
        {"data up to the section's end", 18, 4, 14, "", false, ""},
        {"data past the section", 18, 4, 20, "", false, ""},
        {"an offset past the section", 18, 30, 1, "", false, ""},
        {"a size that wraps", 18, 4, size_t(-3), "", false, ""},
    };
    for (const PimiCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<uint8_t[]> section(new uint8_t[c.sectionSize]);
        // The filler is not zero, so a name without an end can't be closed by a chance zero byte.
        std::memset(section.get(), 'x', c.sectionSize);
        const size_t at = c.offset + (c.size + 3) / 4 * 4 + 2;
        if (!c.text.empty() && at + c.text.size() <= c.sectionSize)
            std::memcpy(section.get() + at, c.text.data(), c.text.size());
        PiPLReader::Description d;
        EXPECT_EQ(PiPLReader::ReadPIMI(section.get(), c.sectionSize, c.offset, c.size, 0x103, d), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(std::string(d.info.name.GetData()), c.name);
        // The one string found serves as both name and category.
        EXPECT_EQ(std::string(d.info.category.GetData()), c.name);
        EXPECT_EQ(d.entryName, "ENTRYPOINT3");
        EXPECT_TRUE(PiPLReader::IsUsable(d));
    }
}

} // namespace
