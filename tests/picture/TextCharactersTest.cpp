// Characters beyond ASCII in text objects: a character of several UTF-8 bytes is one character for
// the caret, the selection, the attributes, the layout and the drawing, and the stream form holds
// the text's UTF-8 bytes (a text of ASCII as earlier builds stored it).
#include "MemoryStream.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TBitmap.h"
#include "TFont.h"
#include "TextObject.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using BV::TextObject;
using testenv::MemoryStream;

namespace
{

const char* const kFace = "Arial"; // Liberation Sans here
const int kSize = 24;
// "Grüße €": seven characters, eleven bytes.
const char* const kWord = "Gr\xC3\xBC\xC3\x9F"
                          "e \xE2\x82\xAC";

enum
{
    VkBack = 8,
    VkHome = 36,
    VkLeft = 37,
    VkRight = 39,
    VkDelete = 46
};

TextStyle PlainStyle()
{
    TextStyle s{};
    s.alignment = TextObject::AlignLeft;
    s.textColor = 0x204080;
    return s;
}

// The extent of a string as the platform measures it.
TSize Extent(const std::string& text, bool bold = false)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    TFont font;
    font.SetName(kFace);
    font.SetSize(kSize);
    TFontStyles style;
    if (bold)
        style << fsBold;
    font.SetStyle(style);
    bitmap.GetCanvas()->SetFont(&font);
    return bitmap.GetCanvas()->TextExtent(AnsiString(text.data(), int(text.size())));
}

std::unique_ptr<TextObject> Typed(const std::string& text, GPoint at = GPoint(40, 30))
{
    auto o = std::make_unique<TextObject>(PlainStyle(), GString(""), GString(kFace), kSize, at, nullptr);
    for (char32_t c : TextCharacters(text))
        o->InsertChar(c);
    return o;
}

std::vector<TextTag*> Tags(const TextObject& o)
{
    std::vector<TextTag*> v;
    for (TextTag* t = o.GetTags(); t; t = t->next)
        v.push_back(t);
    return v;
}

// The text with "|" for each line end.
std::string Text(const TextObject& o)
{
    std::string s;
    for (const TextTag* t : Tags(o))
        s += t->IsLineEnd() ? std::string("|") : t->GetText();
    return s;
}

ToolKeyInfo Key(int code, bool shift = false)
{
    return ToolKeyInfo{code, 1, static_cast<uint8_t>(shift ? ShiftStateShift : 0)};
}

std::vector<unsigned char> Written(const TextObject& o)
{
    MemoryStream s;
    EXPECT_TRUE(o.Write(s));
    return s.Bytes();
}

// One tag of the stream form as it lies in the bytes.
struct StoredTag
{
    unsigned char code;
    int32_t width, height;
    std::map<int, std::string> attributes; // ints as their decimal text
    bool hasAttributes;
};

int32_t Le32(const std::vector<unsigned char>& b, size_t& at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    at += 4;
    return v;
}

// The tags of a written text object; `end` gets the offset of the style block behind them.
std::vector<StoredTag> StoredTags(const std::vector<unsigned char>& b, size_t* end = nullptr)
{
    size_t at = 0;
    const int32_t count = Le32(b, at);
    std::vector<StoredTag> tags;
    for (int32_t i = 0; i < count; ++i)
    {
        StoredTag t{};
        t.code = b[at++];
        t.width = Le32(b, at);
        t.height = Le32(b, at);
        t.hasAttributes = b[at++] != 0;
        if (t.hasAttributes)
        {
            for (int32_t n = Le32(b, at); n > 0; --n)
            {
                const int id = b[at++];
                t.attributes[id] = std::to_string(Le32(b, at));
            }
            for (int32_t n = Le32(b, at); n > 0; --n)
            {
                const int id = b[at++];
                const int32_t length = Le32(b, at);
                t.attributes[id] = std::string(b.begin() + long(at), b.begin() + long(at + size_t(length)));
                at += size_t(length);
            }
        }
        tags.push_back(t);
    }
    if (end)
        *end = at;
    return tags;
}

// The bytes of a tag of the stream form without attributes.
void PutTag(std::vector<unsigned char>& out, unsigned char code, int32_t width, int32_t height)
{
    out.push_back(code);
    for (int32_t v : {width, height})
    {
        unsigned char b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    out.push_back(0);
}

class TextCharactersTest : public ::testing::Test
{
  protected:
    void SetUp() override { testenv::UsePixelMemory(); }
};

} // namespace

TEST_F(TextCharactersTest, EachCharacterBeyondAsciiIsOneTagMeasuredWhole)
{
    auto o = Typed(kWord);
    EXPECT_EQ(Text(*o), std::string(kWord) + "|");
    const std::vector<TextTag*> tags = Tags(*o);
    ASSERT_EQ(tags.size(), 8u);
    const char32_t codes[] = {U'G', U'r', 0xFC, 0xDF, U'e', U' ', 0x20AC, 10};
    int sum = 0;
    for (size_t i = 0; i < tags.size(); ++i)
    {
        EXPECT_EQ(tags[i]->code, codes[i]) << i;
        const TSize extent = Extent(tags[i]->IsLineEnd() ? std::string(" ") : tags[i]->GetText());
        EXPECT_EQ(tags[i]->width, extent.cx) << i;
        EXPECT_EQ(tags[i]->height, extent.cy) << i;
        EXPECT_GT(tags[i]->width, 0) << i;
        if (!tags[i]->IsLineEnd())
            sum += tags[i]->width;
    }
    // The line is as wide as the platform measures the whole word.
    EXPECT_EQ(sum, Extent(kWord).cx);
    EXPECT_EQ(o->GetLines()[0]->width, Extent(std::string(kWord) + " ").cx);
}

TEST_F(TextCharactersTest, CaretSelectionAttributesAndDeletingGoByWholeCharacters)
{
    auto o = Typed(kWord);
    // Backspace takes the euro sign whole.
    o->HandleKey(Key(VkBack));
    EXPECT_EQ(Text(*o), "Gr\xC3\xBC\xC3\x9F"
                        "e |");

    // Three steps right from the start: the caret stands after "ü", before "ß".
    o->HandleKey(Key(VkHome));
    for (int i = 0; i < 3; ++i)
        o->HandleKey(Key(VkRight));
    ASSERT_EQ(o->GetCursor()->code, char32_t(0xDF));
    const GPoint origin =
        o->GetPosition() + GPoint(o->GetMargin() + o->GetShiftX(), o->GetMargin() + o->GetShiftY());
    ASSERT_EQ(o->GetCaretShapes().size(), 1u);
    EXPECT_EQ(o->GetCaretShapes()[0]->point.x, origin.x + Extent("Gr\xC3\xBC").cx);

    // Shift+Left selects "ü" alone; bold on it changes that one character.
    o->HandleKey(Key(VkLeft, true));
    ASSERT_EQ(o->GetCaretShapes().size(), 1u);
    EXPECT_EQ(o->GetCaretShapes()[0]->second.x, Extent("\xC3\xBC").cx);
    o->SetIntAttrib(TextAttribBold, 1);
    const std::vector<TextTag*> tags = Tags(*o);
    ASSERT_NE(tags[2]->attributes, nullptr);
    EXPECT_EQ(tags[2]->attributes->intAttribs.at(TextAttribBold), 1);
    ASSERT_NE(tags[3]->attributes, nullptr);
    EXPECT_EQ(tags[3]->attributes->intAttribs.at(TextAttribBold), 0);
    EXPECT_EQ(tags[2]->width, Extent("\xC3\xBC", true).cx);
    EXPECT_EQ(tags[3]->width, Extent("\xC3\x9F").cx);

    // Delete takes the selected "ü", and then the "ß" behind the caret.
    o->HandleKey(Key(VkDelete));
    EXPECT_EQ(Text(*o), "Gr\xC3\x9F"
                        "e |");
    o->HandleKey(Key(VkDelete));
    EXPECT_EQ(Text(*o), "Gre |");
}

TEST_F(TextCharactersTest, AClickOnEitherHalfOfACharacterBeyondAsciiPutsTheCaretBeforeOrAfterIt)
{
    auto o = Typed(kWord);
    const TextTag* u = Tags(*o)[2];
    const GPoint origin =
        o->GetPosition() + GPoint(o->GetMargin() + o->GetShiftX(), o->GetMargin() + o->GetShiftY());
    const int y = origin.y + u->y + u->height / 2;
    ASSERT_TRUE(o->PlaceCursorAt(GPoint(origin.x + u->x + 1, y)));
    EXPECT_EQ(o->GetCursor(), u);
    ASSERT_TRUE(o->PlaceCursorAt(GPoint(origin.x + u->x + u->width - 1, y)));
    EXPECT_EQ(o->GetCursor(), u->next);
    EXPECT_EQ(o->GetCaretShapes()[0]->point.x, origin.x + u->x + u->width);
}

TEST_F(TextCharactersTest, ANewTextTakesTheCharactersOfItsStringAndCodesOfNoCharacterTypeNothing)
{
    TextObject o(PlainStyle(), GString("\xC3\xA9t\xC3\xA9\n\xE2\x82\xAC"), GString(kFace), kSize,
                 GPoint(0, 0), nullptr);
    EXPECT_EQ(Text(o), "\xC3\xA9t\xC3\xA9|\xE2\x82\xAC|");
    EXPECT_EQ(Tags(o).size(), 6u);
    EXPECT_EQ(o.GetLines().size(), 2u);
    for (char32_t code : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)})
    {
        o.InsertChar(code);
        EXPECT_EQ(Tags(o).size(), 6u) << std::hex << uint32_t(code);
    }
    // Beyond the basic plane too: one character of four bytes.
    o.InsertChar(0x1F600);
    EXPECT_EQ(Tags(o).size(), 7u);
    EXPECT_EQ(Text(o), "\xC3\xA9t\xC3\xA9|\xE2\x82\xAC\xF0\x9F\x98\x80|");
}

TEST_F(TextCharactersTest, TheStreamFormHoldsTheUtf8BytesAndReadsBackTheCharacters)
{
    auto o = Typed(kWord);
    o->HandleKey(Key(VkHome));
    o->HandleKey(Key(VkRight));
    o->HandleKey(Key(VkRight));
    o->HandleKey(Key(VkRight, true));
    o->SetIntAttrib(TextAttribItalic, 1);
    const std::vector<unsigned char> bytes = Written(*o);

    // One tag per byte: a character's first byte with its extent and attributes, the others none.
    const std::vector<StoredTag> stored = StoredTags(bytes);
    std::string storedText;
    for (const StoredTag& t : stored)
        storedText += char(t.code);
    EXPECT_EQ(storedText, std::string(kWord) + "\n");
    const std::vector<TextTag*> tags = Tags(*o);
    const size_t firstByte[] = {0, 1, 2, 4, 6, 7, 8, 11};
    for (size_t i = 0; i < tags.size(); ++i)
    {
        const size_t end = i + 1 < tags.size() ? firstByte[i + 1] : stored.size();
        EXPECT_EQ(stored[firstByte[i]].width, tags[i]->width) << i;
        EXPECT_EQ(stored[firstByte[i]].height, tags[i]->height) << i;
        EXPECT_EQ(stored[firstByte[i]].hasAttributes, tags[i]->attributes != nullptr) << i;
        for (size_t k = firstByte[i] + 1; k < end; ++k)
        {
            EXPECT_EQ(stored[k].width, 0) << k;
            EXPECT_EQ(stored[k].height, 0) << k;
            EXPECT_FALSE(stored[k].hasAttributes) << k;
        }
    }
    EXPECT_EQ(stored[2].attributes, (std::map<int, std::string>{{11, "1"}}));
    EXPECT_EQ(stored[4].attributes, (std::map<int, std::string>{{11, "0"}}));

    TextObject back;
    MemoryStream in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(Text(back), Text(*o));
    const std::vector<TextTag*> again = Tags(back);
    ASSERT_EQ(again.size(), tags.size());
    for (size_t i = 0; i < tags.size(); ++i)
    {
        EXPECT_EQ(again[i]->code, tags[i]->code) << i;
        EXPECT_EQ(again[i]->width, tags[i]->width) << i;
        EXPECT_EQ(again[i]->x, tags[i]->x) << i;
        EXPECT_EQ(again[i]->y, tags[i]->y) << i;
    }
    EXPECT_TRUE(SameTextTagLists(back.GetTags(), o->GetTags()));
    ASSERT_EQ(back.GetSize(), o->GetSize());
    EXPECT_EQ(
        std::memcmp(back.GetPixels()->GetBits(), o->GetPixels()->GetBits(), o->GetPixels()->GetByteSize()),
        0);
    EXPECT_EQ(Written(back), bytes);

    // Every cut of the form is refused, a cut inside a character's bytes too.
    const std::vector<unsigned char> keep = Written(back);
    for (size_t n = 0; n < bytes.size(); n += (n < 300 ? 1 : 331))
    {
        MemoryStream cut(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(n)));
        EXPECT_FALSE(back.Read(cut)) << n;
    }
    EXPECT_EQ(Written(back), keep);
}

TEST_F(TextCharactersTest, APicturesStateStreamKeepsItsTextLayersCharacters)
{
    BV::Picture picture(GPoint(300, 120));
    ASSERT_TRUE(picture.InsertLayer(Typed(kWord).release(), -1));
    MemoryStream s;
    ASSERT_TRUE(picture.Write(s));
    // The text changed, then the state read back.
    auto* text = static_cast<TextObject*>(picture.GetLayer(1));
    text->HandleKey(Key(VkBack));
    text->InsertChar(U'!');
    s.Rewind();
    ASSERT_TRUE(picture.Read(s));
    auto* back = dynamic_cast<TextObject*>(picture.GetLayer(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Text(*back), std::string(kWord) + "|");
    EXPECT_EQ(Tags(*back).size(), 8u);
}

TEST_F(TextCharactersTest, AnAsciiTextIsStoredByteForByteAsEarlierBuildsStoredIt)
{
    // Written by the build before characters beyond ASCII were kept whole: two lines, a bold
    // run in another face, a shadow.
    std::ifstream file(std::string(BROVISTA_TEST_DATA) + "/picture/text-ascii.bin", std::ios::binary);
    const std::vector<unsigned char> fixture((std::istreambuf_iterator<char>(file)),
                                             std::istreambuf_iterator<char>());
    ASSERT_GT(fixture.size(), 100u);
    TextObject o;
    MemoryStream in(fixture);
    ASSERT_TRUE(o.Read(in));
    EXPECT_EQ(Text(o), "Hello, World!|Second line|");
    EXPECT_EQ(Written(o), fixture);
    // An edit that leaves the same characters stores the same bytes again.
    o.HandleKey(Key(VkHome));
    o.InsertChar('x');
    o.HandleKey(Key(VkBack));
    EXPECT_EQ(Written(o), fixture);
}

TEST_F(TextCharactersTest, BytesOfAStreamThatFormNoCharacterReadAsTheirLatin1Characters)
{
    // The head and the line end of a real text, with the tags of each case between them.
    const std::vector<unsigned char> model = Written(*Typed("a"));
    size_t tagsEnd = 0;
    const std::vector<StoredTag> modelTags = StoredTags(model, &tagsEnd);
    ASSERT_EQ(modelTags.size(), 2u);
    size_t headEnd = 0;
    {
        std::vector<unsigned char> one(model.begin(), model.end());
        one[0] = 1;
        StoredTags(one, &headEnd);
    }
    const std::vector<unsigned char> head(model.begin() + 4, model.begin() + long(headEnd));
    const std::vector<unsigned char> lineEnd(model.begin() + long(headEnd), model.begin() + long(tagsEnd));
    const std::vector<unsigned char> tail(model.begin() + long(tagsEnd), model.end());

    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
        std::u32string text; // after the head "a"
    } cases[] = {
        {"a whole character", {0xC3, 0xA9}, U"\u00E9"},
        {"a lone byte", {0xE9}, U"\u00E9"},
        {"a sequence cut short by another character", {0xE2, 0x82, 'b'}, U"\u00E2\u0082b"},
        {"a sequence cut short by the line end", {0xE2, 0x82}, U"\u00E2\u0082"},
        {"an overlong form", {0xC0, 0x80}, U"\u00C0\u0080"},
        {"a surrogate", {0xED, 0xA0, 0x80}, U"\u00ED\u00A0\u0080"},
        {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, U"\U0001F600"},
        {"a stray continuation byte", {0xA9, 'b'}, U"\u00A9b"},
    };
    for (const auto& c : cases)
    {
        std::vector<unsigned char> bytes;
        const int32_t count = int32_t(c.bytes.size()) + 2;
        bytes.resize(4);
        std::memcpy(bytes.data(), &count, 4);
        bytes.insert(bytes.end(), head.begin(), head.end());
        for (unsigned char b : c.bytes)
            PutTag(bytes, b, 7, 20);
        bytes.insert(bytes.end(), lineEnd.begin(), lineEnd.end());
        bytes.insert(bytes.end(), tail.begin(), tail.end());

        TextObject o;
        MemoryStream in(bytes);
        ASSERT_TRUE(o.Read(in)) << c.what;
        std::u32string got;
        for (const TextTag* t : Tags(o))
            if (t->next)
                got += t->code;
        EXPECT_EQ(got, U"a" + c.text) << c.what;
        // A character joined from its bytes is as wide as they were together.
        const std::vector<TextTag*> tags = Tags(o);
        EXPECT_EQ(tags[1]->width, 7 * int(c.bytes.size() - c.text.size() + 1)) << c.what;
        // Written again, every character is its UTF-8 form.
        std::string text;
        for (char32_t ch : got)
            text += TextTag(ch).GetText();
        std::string storedText;
        for (const StoredTag& t : StoredTags(Written(o)))
            storedText += char(t.code);
        EXPECT_EQ(storedText, text + "\n") << c.what;
    }
}

TEST_F(TextCharactersTest, AttributesOnAFurtherByteOfACharacterTakeEffectWithTheCharacter)
{
    auto o = Typed("a\xC3\xA9"
                   "b");
    // Bold from the second byte of "é" on: the character as a whole becomes bold.
    o->HandleKey(Key(VkLeft));
    o->HandleKey(Key(VkLeft, true));
    o->SetIntAttrib(TextAttribBold, 1);
    std::vector<unsigned char> bytes = Written(*o);
    // Move the set of "é" from its first byte (tag 1) to its second (tag 2): rebuild the tags.
    size_t end = 0;
    const std::vector<StoredTag> stored = StoredTags(bytes, &end);
    ASSERT_EQ(stored.size(), 5u);
    ASSERT_TRUE(stored[1].hasAttributes);
    size_t at = 4;
    std::vector<unsigned char> moved(bytes.begin(), bytes.begin() + 4);
    std::vector<std::vector<unsigned char>> raw;
    for (size_t i = 0; i < stored.size(); ++i)
    {
        std::vector<unsigned char> one(bytes.begin(), bytes.end());
        const int32_t n = int32_t(i + 1);
        std::memcpy(one.data(), &n, 4);
        size_t next = 0;
        StoredTags(one, &next);
        raw.emplace_back(bytes.begin() + long(at), bytes.begin() + long(next));
        at = next;
    }
    // The first byte's tag without its set, the second's with it.
    std::vector<unsigned char> first = {raw[1][0], 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<unsigned char> second = raw[1];
    second[0] = raw[2][0];
    for (const auto& part : {raw[0], first, second, raw[3], raw[4]})
        moved.insert(moved.end(), part.begin(), part.end());
    moved.insert(moved.end(), bytes.begin() + long(end), bytes.end());

    TextObject back;
    MemoryStream in(moved);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(Text(back), "a\xC3\xA9"
                          "b|");
    EXPECT_TRUE(SameTextTagLists(back.GetTags(), o->GetTags()));
    EXPECT_EQ(Written(back), bytes);
}

TEST_F(TextCharactersTest, TheDrawnTextIsWhatThePlatformDrawsForTheString)
{
    auto o = Typed(kWord, GPoint(0, 0));
    // The platform's own drawing of the word, black on white, in the same font.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    const TSize extent = Extent(kWord);
    bitmap.SetSize(o->GetWidth(), o->GetHeight());
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, o->GetWidth(), o->GetHeight()));
    canvas->GetBrush()->SetStyle(bsClear);
    TFont font;
    font.SetName(kFace);
    font.SetSize(kSize);
    font.SetColor(clBlack);
    canvas->SetFont(&font);
    canvas->TextOut(0, 0, AnsiString(kWord));
    ASSERT_GE(o->GetWidth(), extent.cx);

    // Without shadow or relief the layer's alpha is the glyphs' coverage.
    int ink = 0, differ = 0;
    for (int y = 0; y < o->GetHeight(); ++y)
    {
        const unsigned char* row = static_cast<const unsigned char*>(bitmap.GetScanLine(y));
        for (int x = 0; x < o->GetWidth(); ++x)
        {
            const int coverage = 255 - row[size_t(x) * 4];
            const int alpha = int(*o->GetPixels()->GetPixelPtr(x, y) >> 24);
            ink += coverage > 128;
            differ += coverage != alpha;
        }
    }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(differ, 0);

    // Every character has ink of its own in its box: "ü", "ß" and "€" are no empty boxes.
    for (const TextTag* t : Tags(*o))
    {
        if (t->IsLineEnd() || t->code == U' ')
            continue;
        int inBox = 0;
        for (int y = t->y; y < t->y + t->height; ++y)
            for (int x = t->x; x < t->x + t->width; ++x)
                inBox += int(*o->GetPixels()->GetPixelPtr(x, y) >> 24) > 128;
        EXPECT_GT(inBox, 10) << t->GetText();
    }
}
