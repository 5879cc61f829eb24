// Text objects: the tag list that typing, deleting and attribute setting leave, the caret and
// selection, copies, and the stream form.
#include "TextObject.h"
#include "GEx.h"
#include "MemoryStream.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RStr.h"
#include "TBitmap.h"
#include "TFont.h"

#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;
using BV::TextObject;

using testenv::MemoryStream;
using testenv::UsePixelMemory;

namespace
{

const char* const kFace = "Arial"; // Liberation Sans here
const int kSize = 20;

// A style without shadow or relief, left aligned, in a colour of its own.
TextStyle PlainStyle(uint8_t alignment = TextObject::AlignLeft)
{
    TextStyle s{};
    s.alignment = alignment;
    s.textColor = 0x2040C0;
    return s;
}

// The extent of a string as the platform measures it, independently of the text object.
TSize Extent(const char* text, const char* face = kFace, int size = kSize, bool bold = false)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    TFont font;
    font.SetName(face);
    font.SetSize(size);
    TFontStyles style;
    if (bold)
        style << fsBold;
    font.SetStyle(style);
    bitmap.GetCanvas()->SetFont(&font);
    return bitmap.GetCanvas()->TextExtent(text);
}

std::vector<TextTag*> Tags(const TextObject& o)
{
    std::vector<TextTag*> v;
    for (TextTag* t = o.GetTags(); t; t = t->next)
        v.push_back(t);
    return v;
}

std::string Codes(const TextObject& o)
{
    std::string s;
    for (TextTag* t : Tags(o))
        s += t->IsLineEnd() ? std::string("|") : t->GetText();
    return s;
}

// An attribute set as a plain map, strings and ints together (the font name as its text).
std::map<int, std::string> SetOf(const AttribTag* set)
{
    std::map<int, std::string> m;
    if (!set)
        return m;
    for (const auto& [id, v] : set->intAttribs)
        m[id] = std::to_string(v);
    for (const auto& [id, v] : set->stringAttribs)
        m[id] = v.GetData();
    return m;
}

std::map<int, std::string> FullSet(const char* face = kFace, int size = kSize)
{
    return {{1, face}, {2, std::to_string(size)}, {10, "0"}, {11, "0"}, {12, "0"}, {13, "0"}};
}

ToolKeyInfo Key(int code, bool shift = false)
{
    ToolKeyInfo k;
    k.key = code;
    k.firstPress = 1;
    k.shift = shift ? ShiftStateShift : 0;
    return k;
}

enum
{
    VkBack = 8,
    VkReturn = 13,
    VkEnd = 35,
    VkHome = 36,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    VkDelete = 46
};

std::unique_ptr<TextObject> Typed(const char* text, const TextStyle& style = PlainStyle(),
                                  const char* face = kFace)
{
    auto o = std::make_unique<TextObject>(style, GString(""), GString(face), kSize, GPoint(100, 50), nullptr);
    for (char32_t c : TextCharacters(text))
        o->InsertChar(c);
    return o;
}

class TextObjectTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

} // namespace

TEST_F(TextObjectTest, NewEmptyTextHoldsOnlyTheClosingLineEnd)
{
    Picture picture(GPoint(300, 200));
    TextObject o(PlainStyle(), GString(""), GString(kFace), kSize, GPoint(10, 20), &picture);
    EXPECT_EQ(o.GetKind(), 100);
    EXPECT_EQ(o.GetName(), LoadRStrGString(50074) + " 1");
    EXPECT_EQ(o.GetName(), GString("Text object 1"));
    EXPECT_EQ(o.GetPosition(), GPoint(10, 20));

    const std::vector<TextTag*> tags = Tags(o);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_TRUE(tags[0]->IsLineEnd());
    EXPECT_EQ(SetOf(tags[0]->attributes), FullSet());
    EXPECT_EQ(o.GetCursor(), tags[0]);
    EXPECT_EQ(o.GetAnchor(), nullptr);

    // One line, the size of a space in the font; the layer is that size without a shadow.
    const TSize space = Extent(" ");
    ASSERT_GT(space.cx, 0);
    ASSERT_EQ(o.GetLines().size(), 1u);
    EXPECT_EQ(o.GetLines()[0]->width, space.cx);
    EXPECT_EQ(o.GetLines()[0]->height, space.cy);
    EXPECT_EQ(o.GetSize(), GPoint(space.cx, space.cy));

    // The caret: 3 wide, the line end's height, at the layer's corner.
    ASSERT_EQ(o.GetCaretShapes().size(), 1u);
    EXPECT_EQ(o.GetCaretShapes()[0]->point, GPoint(10, 20));
    EXPECT_EQ(o.GetCaretShapes()[0]->second, GPoint(3, space.cy));
}

TEST_F(TextObjectTest, TypingAbMakesTheFirstCharacterTheHeadWithTheWholeSet)
{
    auto o = Typed("ab");
    const std::vector<TextTag*> tags = Tags(*o);
    ASSERT_EQ(Codes(*o), "ab|");
    EXPECT_EQ(tags[0]->code, 'a');
    EXPECT_EQ(SetOf(tags[0]->attributes), FullSet());
    EXPECT_EQ(tags[1]->attributes, nullptr);
    EXPECT_EQ(tags[2]->attributes, nullptr);
    EXPECT_EQ(tags[0]->prev, nullptr);
    EXPECT_EQ(tags[1]->prev, tags[0]);
    EXPECT_EQ(tags[2]->prev, tags[1]);
    EXPECT_EQ(o->GetCursor(), tags[2]);

    // Each character measured in its font, laid out one after the other on line 0.
    EXPECT_EQ(tags[0]->width, Extent("a").cx);
    EXPECT_EQ(tags[1]->width, Extent("b").cx);
    EXPECT_EQ(tags[2]->width, Extent(" ").cx);
    EXPECT_EQ(tags[0]->height, Extent("a").cy);
    EXPECT_EQ(tags[1]->x, tags[0]->width);
    EXPECT_EQ(tags[2]->x, tags[0]->width + tags[1]->width);
    for (TextTag* t : tags)
        EXPECT_EQ(t->line, 0);
    EXPECT_EQ(o->GetSize().x, tags[0]->width + tags[1]->width + tags[2]->width);

    // The text given at creation goes the same way.
    TextObject made(PlainStyle(), GString("ab"), GString(kFace), kSize, GPoint(0, 0), nullptr);
    EXPECT_EQ(Codes(made), "ab|");
    EXPECT_EQ(SetOf(made.GetTags()->attributes), FullSet());
    EXPECT_EQ(made.GetTags()->next->attributes, nullptr);
}

TEST_F(TextObjectTest, BackspaceAtTheStartAndDeleteOnTheClosingLineEndChangeNothing)
{
    auto o = Typed("ab");
    o->HandleKey(Key(VkDelete)); // the caret stands on the closing line end
    EXPECT_EQ(Codes(*o), "ab|");
    o->HandleKey(Key(VkHome));
    EXPECT_EQ(o->GetCursor(), o->GetTags());
    o->HandleKey(Key(VkBack));
    EXPECT_EQ(Codes(*o), "ab|");
    EXPECT_EQ(SetOf(o->GetTags()->attributes), FullSet());

    // Delete at the start removes the head; the next tag takes the whole set.
    o->HandleKey(Key(VkDelete));
    EXPECT_EQ(Codes(*o), "b|");
    EXPECT_EQ(SetOf(o->GetTags()->attributes), FullSet());
    EXPECT_EQ(o->GetCursor(), o->GetTags());
    // Backspace before the line end removes the head too.
    o->HandleKey(Key(VkEnd));
    o->HandleKey(Key(VkBack));
    EXPECT_EQ(Codes(*o), "|");
    EXPECT_EQ(SetOf(o->GetTags()->attributes), FullSet());
    EXPECT_EQ(o->GetLines().size(), 1u);
}

TEST_F(TextObjectTest, BoldOnASelectionKeepsTheSetsMinimal)
{
    auto o = Typed("abc");
    o->HandleKey(Key(VkLeft));
    o->HandleKey(Key(VkLeft)); // caret before b
    o->HandleKey(Key(VkRight, true));
    TextTag* a = o->GetTags();
    TextTag* b = a->next;
    TextTag* c = b->next;
    ASSERT_EQ(o->GetAnchor(), b);
    ASSERT_EQ(o->GetCursor(), c);

    int value = -1;
    ASSERT_TRUE(o->GetIntAttrib(TextAttribBold, value));
    EXPECT_EQ(value, 0);
    for (int round = 0; round < 2; ++round)
    {
        o->SetIntAttrib(TextAttribBold, 1);
        EXPECT_EQ(SetOf(a->attributes), FullSet()) << round;
        EXPECT_EQ(SetOf(b->attributes), (std::map<int, std::string>{{10, "1"}})) << round;
        EXPECT_EQ(SetOf(c->attributes), (std::map<int, std::string>{{10, "0"}})) << round;
        ASSERT_TRUE(o->GetIntAttrib(TextAttribBold, value));
        EXPECT_EQ(value, 1);
    }
    // b is measured in the bold face now, and the caret rectangles cover the selection.
    EXPECT_EQ(b->width, Extent("b", kFace, kSize, true).cx);
    ASSERT_EQ(o->GetCaretShapes().size(), 1u);
    EXPECT_EQ(o->GetCaretShapes()[0]->point, GPoint(100 + b->x, 50 + b->y));
    EXPECT_EQ(o->GetCaretShapes()[0]->second, GPoint(b->width, b->height));

    // A selection over a and b (from c back to the start) mixes bold values.
    o->HandleKey(Key(VkEnd));
    o->HandleKey(Key(VkLeft));
    o->HandleKey(Key(VkHome, true));
    EXPECT_EQ(o->GetAnchor(), c);
    EXPECT_EQ(o->GetCursor(), a);
    EXPECT_FALSE(o->GetIntAttrib(TextAttribBold, value));
    GString face;
    ASSERT_TRUE(o->GetStringAttrib(TextAttribFontName, face));
    EXPECT_EQ(face, GString(kFace));

    // Back to b alone, then deleting it: c keeps an empty set, as every value equals a's.
    o->HandleKey(Key(VkRight));
    o->HandleKey(Key(VkRight, true));
    ASSERT_EQ(o->GetAnchor(), b);
    o->HandleKey(Key(VkDelete));
    EXPECT_EQ(Codes(*o), "ac|");
    ASSERT_NE(c->attributes, nullptr);
    EXPECT_TRUE(c->attributes->IsEmpty());
    EXPECT_EQ(o->GetCursor(), c);
    EXPECT_EQ(o->GetAnchor(), nullptr);
}

TEST_F(TextObjectTest, StringAttributeOnTheHeadAndAcrossTheSelection)
{
    auto o = Typed("xyz");
    o->HandleKey(Key(VkHome));
    o->HandleKey(Key(VkRight, true));
    o->HandleKey(Key(VkRight, true)); // x and y selected from the head
    o->SetStringAttrib(TextAttribFontName, GString("Courier New"));
    TextTag* x = o->GetTags();
    TextTag* z = x->next->next;
    EXPECT_EQ(SetOf(x->attributes), FullSet("Courier New"));
    EXPECT_EQ(SetOf(x->next->attributes), (std::map<int, std::string>{}));
    EXPECT_EQ(SetOf(z->attributes), (std::map<int, std::string>{{1, kFace}}));
    EXPECT_EQ(x->width, Extent("x", "Courier New").cx);
    EXPECT_EQ(z->width, Extent("z").cx);
    GString face;
    ASSERT_TRUE(o->GetStringAttrib(TextAttribFontName, face));
    EXPECT_EQ(face, GString("Courier New"));

    // Without a selection nothing is set; the value shown is that before the caret.
    o->HandleKey(Key(VkEnd));
    o->SetStringAttrib(TextAttribFontName, GString("Times New Roman"));
    EXPECT_EQ(SetOf(z->attributes), (std::map<int, std::string>{{1, kFace}}));
    ASSERT_TRUE(o->GetStringAttrib(TextAttribFontName, face));
    EXPECT_EQ(face, GString(kFace));
}

TEST_F(TextObjectTest, UpAndDownKeepTheColumnAndShiftUpSelectsToTheStart)
{
    // A fixed-pitch face: every character has the same advance, so the columns line up.
    auto o = Typed("ab", PlainStyle(), "Courier New");
    o->HandleKey(Key(VkReturn));
    o->InsertChar('c');
    o->InsertChar('d');
    ASSERT_EQ(Codes(*o), "ab|cd|");
    const std::vector<TextTag*> t = Tags(*o);
    const int advance = t[0]->width;
    EXPECT_EQ(t[4]->x, advance);
    EXPECT_EQ(t[4]->line, 1);

    o->HandleKey(Key(VkLeft)); // caret before d
    ASSERT_EQ(o->GetCursor(), t[4]);
    o->HandleKey(Key(VkUp));
    EXPECT_EQ(o->GetCursor(), t[1]); // b, same column
    o->HandleKey(Key(VkDown));
    EXPECT_EQ(o->GetCursor(), t[4]);
    o->HandleKey(Key(VkHome));
    EXPECT_EQ(o->GetCursor(), t[3]);
    o->HandleKey(Key(VkEnd));
    EXPECT_EQ(o->GetCursor(), t[5]);
    // Down on the last line: stays, or with Shift selects to the end.
    o->HandleKey(Key(VkUp));
    o->HandleKey(Key(VkDown));
    EXPECT_EQ(o->GetCursor(), t[5]);

    o->HandleKey(Key(VkUp));
    ASSERT_EQ(o->GetCursor()->line, 0);
    TextTag* before = o->GetCursor();
    o->HandleKey(Key(VkUp));
    EXPECT_EQ(o->GetCursor(), before);
    EXPECT_EQ(o->GetAnchor(), nullptr);
    o->HandleKey(Key(VkUp, true));
    EXPECT_EQ(o->GetCursor(), t[0]);
    EXPECT_EQ(o->GetAnchor(), before);
    // Shift+Down from line 0 through the last line reaches the closing line end.
    o->HandleKey(Key(VkDown, true));
    o->HandleKey(Key(VkDown, true));
    EXPECT_EQ(o->GetCursor(), t[5]);
    EXPECT_EQ(o->GetAnchor(), before);
    o->HandleKey(Key(VkLeft));
    EXPECT_EQ(o->GetAnchor(), nullptr);
}

TEST_F(TextObjectTest, ReturnAndBackspaceJoinAndSplitLines)
{
    auto o = Typed("abc");
    o->HandleKey(Key(VkLeft));
    o->HandleKey(Key(VkReturn));
    EXPECT_EQ(Codes(*o), "ab|c|");
    EXPECT_EQ(o->GetLines().size(), 2u);
    EXPECT_EQ(o->GetCursor()->code, 'c');
    EXPECT_EQ(o->GetCursor()->line, 1);
    o->HandleKey(Key(VkBack));
    EXPECT_EQ(Codes(*o), "abc|");
    EXPECT_EQ(o->GetLines().size(), 1u);

    // Return replaces a selection.
    o->HandleKey(Key(VkHome, true));
    o->HandleKey(Key(VkReturn));
    EXPECT_EQ(Codes(*o), "|c|");
    EXPECT_EQ(SetOf(o->GetTags()->attributes), FullSet());
    // Typing replaces a selection as well.
    o->HandleKey(Key(VkEnd, true));
    o->InsertChar('z');
    EXPECT_EQ(Codes(*o), "|z|");
}

TEST_F(TextObjectTest, AClickPutsTheCaretOnTheNearerSideOfTheCharacter)
{
    auto o = Typed("ab");
    TextTag* a = o->GetTags();
    TextTag* b = a->next;
    const int top = 50 + a->y + 1;
    // Every column of a: before it when nearer to its left edge, after it (on b) from the
    // middle on.
    for (int p = 0; p < a->width; ++p)
    {
        o->HandleKey(Key(VkEnd));
        TextTag* expected = p < b->x - p ? a : b;
        EXPECT_TRUE(o->PlaceCursorAt(GPoint(100 + p, top))) << p;
        EXPECT_EQ(o->GetCursor(), expected) << p;
        EXPECT_FALSE(o->PlaceCursorAt(GPoint(100 + p, top))) << p; // no move the second time
    }
    if (a->width % 2 == 0)
    {
        o->PlaceCursorAt(GPoint(100, top));
        EXPECT_TRUE(o->PlaceCursorAt(GPoint(100 + a->width / 2, top)));
        EXPECT_EQ(o->GetCursor(), b); // the exact middle goes after
    }
    // Outside every character (and on the closing line end) nothing happens.
    TextTag* now = o->GetCursor();
    EXPECT_FALSE(o->PlaceCursorAt(GPoint(99, top)));
    EXPECT_FALSE(o->PlaceCursorAt(GPoint(100 + b->x + b->width + 1, top)));
    EXPECT_EQ(o->GetCursor(), now);

    // A mouse selection from a to the line end; an empty one is dropped at the release.
    o->PlaceCursorAt(GPoint(100, top));
    o->BeginMouseSelect();
    EXPECT_TRUE(o->IsMouseSelecting());
    o->PlaceCursorAt(GPoint(100 + b->x + b->width - 1, top));
    o->EndMouseSelect();
    EXPECT_FALSE(o->IsMouseSelecting());
    EXPECT_EQ(o->GetAnchor(), a);
    EXPECT_EQ(o->GetCaretShapes().size(), 2u);
    o->BeginMouseSelect();
    o->EndMouseSelect();
    EXPECT_EQ(o->GetAnchor(), nullptr);
    EXPECT_EQ(o->GetCaretShapes().size(), 1u);
}

TEST_F(TextObjectTest, CopiesShareNothing)
{
    auto o = Typed("hello");
    o->HandleKey(Key(VkLeft, true));
    std::unique_ptr<BV::Layer> clone(o->Clone());
    auto* copy = dynamic_cast<TextObject*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKind(), 100);
    EXPECT_EQ(Codes(*copy), "hello|");
    EXPECT_EQ(copy->GetCursor(), copy->GetTags());
    EXPECT_EQ(copy->GetAnchor(), nullptr);
    EXPECT_EQ(std::memcmp(&copy->GetStyle(), &o->GetStyle(), sizeof(TextStyle)), 0);
    EXPECT_EQ(copy->GetSize(), o->GetSize());
    const std::vector<TextTag*> a = Tags(*o), b = Tags(*copy);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_NE(a[i], b[i]);
        EXPECT_EQ(b[i]->width, a[i]->width);
        EXPECT_EQ(b[i]->height, a[i]->height);
        EXPECT_EQ(b[i]->x, 0);
        EXPECT_EQ(SetOf(b[i]->attributes), SetOf(a[i]->attributes));
        if (a[i]->attributes)
        {
            EXPECT_NE(a[i]->attributes, b[i]->attributes);
        }
    }
    o->InsertChar('!');
    EXPECT_EQ(Codes(*copy), "hello|");

    // SetText installs a copy and lays it out.
    copy->SetText(o->GetTags());
    EXPECT_EQ(Codes(*copy), "hell!|");
    EXPECT_NE(copy->GetTags(), o->GetTags());
    EXPECT_EQ(copy->GetSize(), o->GetSize());
    EXPECT_EQ(Tags(*copy)[4]->x, Tags(*o)[4]->x);
    copy->SetText(nullptr);
    EXPECT_EQ(Codes(*copy), "hell!|");
}

TEST_F(TextObjectTest, SetPositionMovesTheCornersAndTheCaret)
{
    auto o = Typed("ab");
    const GPoint caret = o->GetCaretShapes()[0]->point;
    o->SetPosition(GPoint(130, 40));
    EXPECT_EQ(o->GetPosition(), GPoint(130, 40));
    EXPECT_EQ(o->GetDeformation().corners[0], P2D(130, 40));
    EXPECT_EQ(o->GetCaretShapes()[0]->point, GPoint(caret.x + 30, caret.y - 10));
    // The layer's own two-argument form is still there.
    o->SetPosition(GPoint(0, 0), false);
    EXPECT_EQ(o->GetPosition(), GPoint(0, 0));
}

// ---- Stream form

namespace
{

std::vector<unsigned char> Written(const BV::Layer& layer)
{
    MemoryStream s;
    EXPECT_TRUE(layer.Write(s));
    return s.Bytes();
}

// A text with two lines, mixed attributes, shadow and relief, and style bytes in the unused
// places, so everything the form carries differs from a fresh object.
std::unique_ptr<TextObject> RichText()
{
    TextStyle s = PlainStyle(TextObject::AlignCenter);
    s.unused1[0] = 0xA1;
    s.unused2[2] = 0xB2;
    s.unused3[1] = 0xC3;
    s.shadowOn = 1;
    s.shadowDistance = 6;
    s.shadowDirection = 200;
    s.shadowTransparency = 30;
    s.shadowColor = 0x102030;
    s.shadowBlur = 4;
    s.bevelOn = 1;
    s.bevelShape = 3;
    s.lightDirection = 315;
    s.bevelWidth = 3;
    s.lightIncidence = 20;
    s.bevelDepth = 50;
    s.bevelShine = 200;
    s.bevelReflection = 140;
    auto o = Typed("Hi there", s);
    o->HandleKey(Key(VkReturn));
    o->InsertChar('2');
    o->HandleKey(Key(VkHome));
    o->HandleKey(Key(VkRight, true));
    o->SetIntAttrib(TextAttribItalic, 1);
    o->SetIntAttrib(TextAttribFontSize, 30);
    o->SetStringAttrib(TextAttribFontName, GString("Times New Roman"));
    o->SetName(GString("My title"));
    o->SetMixOp(3);
    o->SetTransparency(20);
    return o;
}

} // namespace

TEST_F(TextObjectTest, TheStreamFormReadsBackIdentical)
{
    auto o = RichText();
    const std::vector<unsigned char> bytes = Written(*o);

    // The head of the form: the tag count, then the first tag with its whole set.
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, int32_t(Tags(*o).size()));
    EXPECT_EQ(bytes[4], 'H');
    EXPECT_EQ(bytes[13], 1); // the head's attribute flag

    TextObject back;
    MemoryStream in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(in.Tell(), int(bytes.size()));
    EXPECT_EQ(Codes(back), Codes(*o));
    const std::vector<TextTag*> a = Tags(*o), b = Tags(back);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ(b[i]->width, a[i]->width) << i;
        EXPECT_EQ(b[i]->height, a[i]->height) << i;
        EXPECT_EQ(b[i]->x, a[i]->x) << i;
        EXPECT_EQ(b[i]->y, a[i]->y) << i;
        EXPECT_EQ(b[i]->line, a[i]->line) << i;
        EXPECT_EQ(b[i]->attributes != nullptr, a[i]->attributes != nullptr) << i;
        EXPECT_EQ(SetOf(b[i]->attributes), SetOf(a[i]->attributes)) << i;
    }
    EXPECT_EQ(std::memcmp(&back.GetStyle(), &o->GetStyle(), sizeof(TextStyle)), 0);
    EXPECT_EQ(back.GetName(), GString("My title"));
    EXPECT_EQ(back.GetPosition(), o->GetPosition());
    EXPECT_EQ(back.GetMixOp(), 3);
    EXPECT_EQ(back.GetTransparency(), 20);
    EXPECT_EQ(back.GetCursor(), back.GetTags());
    // Rendered anew from the text: the same pixels.
    ASSERT_EQ(back.GetSize(), o->GetSize());
    EXPECT_EQ(
        std::memcmp(back.GetPixels()->GetBits(), o->GetPixels()->GetBits(), o->GetPixels()->GetByteSize()),
        0);
    EXPECT_EQ(Written(back), bytes);
}

TEST_F(TextObjectTest, APictureReadsItsTextLayersBackAsTextObjects)
{
    Picture picture(GPoint(200, 120));
    ASSERT_TRUE(picture.InsertLayer(RichText().release(), -1));
    // As the picture holds it (the record names its owner).
    const std::vector<unsigned char> layerBytes = Written(*picture.GetLayer(1));
    MemoryStream s;
    ASSERT_TRUE(picture.Write(s));
    // Change the picture's text layer, then read the state back.
    static_cast<TextObject*>(picture.GetLayer(1))->InsertChar('x');
    s.Rewind();
    ASSERT_TRUE(picture.Read(s));
    ASSERT_EQ(picture.GetLayerCount(), 2);
    auto* back = dynamic_cast<TextObject*>(picture.GetLayer(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetKind(), 100);
    EXPECT_EQ(Written(*back), layerBytes);
}

TEST_F(TextObjectTest, DamagedStreamsAreRefusedAndLeaveTheObjectAsItWas)
{
    const std::vector<unsigned char> good = Written(*RichText());
    auto target = Typed("keep");
    const std::vector<unsigned char> before = Written(*target);

    // Every cut of the form is refused.
    for (size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 997))
    {
        MemoryStream in(std::vector<unsigned char>(good.begin(), good.begin() + long(n)));
        EXPECT_FALSE(target->Read(in)) << n;
    }
    EXPECT_EQ(Written(*target), before);

    // Forms no text object writes.
    auto patched = [&](size_t at, std::vector<unsigned char> bytes)
    {
        std::vector<unsigned char> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    // The head tag: code at 4, width 5, height 9, flag 13, int count 14, first id 18.
    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"no tags", patched(0, {0, 0, 0, 0})},
        {"negative count", patched(0, {0xff, 0xff, 0xff, 0xff})},
        {"flag 2", patched(13, {2})},
        {"negative width", patched(5, {0xff, 0xff, 0xff, 0xff})},
        {"negative int count", patched(14, {0xff, 0xff, 0xff, 0xff})},
        {"string id in the int map", patched(18, {1})},
        {"unknown id", patched(18, {77})},
        {"head without attributes", patched(13, {0})},
    };
    for (const auto& c : cases)
    {
        MemoryStream in(c.bytes);
        EXPECT_FALSE(target->Read(in)) << c.what;
    }
    EXPECT_EQ(Written(*target), before);
    EXPECT_EQ(Codes(*target), "keep|");

    // A head whose set lacks an attribute: written with bold dropped.
    auto o = Typed("q");
    o->GetTags()->attributes->intAttribs.erase(TextAttribBold);
    MemoryStream in(Written(*o));
    EXPECT_FALSE(target->Read(in));
}

TEST_F(TextObjectTest, TheReadersEmptyObjectIgnoresEditingUntilItIsRead)
{
    TextObject empty;
    EXPECT_EQ(empty.GetTags(), nullptr);
    empty.InsertChar('a');
    empty.HandleKey(Key(VkBack));
    empty.HandleKey(Key(VkLeft, true));
    int value = 0;
    EXPECT_FALSE(empty.GetIntAttrib(TextAttribBold, value));
    EXPECT_FALSE(empty.PlaceCursorAt(GPoint(0, 0)));
    EXPECT_EQ(empty.GetTags(), nullptr);

    MemoryStream in(Written(*Typed("ok")));
    ASSERT_TRUE(empty.Read(in));
    empty.InsertChar('!'); // the caret stands on the first tag after a read
    EXPECT_EQ(Codes(empty), "!ok|");
    EXPECT_EQ(SetOf(empty.GetTags()->attributes), FullSet());
}

TEST_F(TextObjectTest, TagListsCompareByCharactersAndAttributesOnly)
{
    auto a = Typed("Hi");
    auto b = Typed("Hi");
    EXPECT_TRUE(SameTextTagLists(a->GetTags(), b->GetTags()));
    // A copy compares equal, though its layout fields are not filled in.
    const TextTagList copy = CopyTextTagList(a->GetTags());
    EXPECT_TRUE(SameTextTagLists(copy.get(), a->GetTags()));
    // An empty set and no set count alike.
    TextTag* second = copy->next;
    ASSERT_EQ(second->attributes, nullptr);
    second->attributes = new AttribTag;
    EXPECT_TRUE(SameTextTagLists(copy.get(), a->GetTags()));

    const struct
    {
        const char* name;
        std::function<void(TextObject&)> change;
    } changes[] = {
        {"a character", [](TextObject& o) { o.InsertChar('!'); }},
        {"a shorter text",
         [](TextObject& o) {
             o.HandleKey(ToolKeyInfo{VkBack, 1, 0});
         }},
        {"another character",
         [](TextObject& o) {
             o.HandleKey(ToolKeyInfo{VkBack, 1, 0}), o.InsertChar('o');
         }},
        {"bold on a part",
         [](TextObject& o)
         {
             o.HandleKey(ToolKeyInfo{VkLeft, 1, ShiftStateShift});
             o.SetIntAttrib(TextAttribBold, 1);
         }},
        {"another face",
         [](TextObject& o)
         {
             o.HandleKey(ToolKeyInfo{VkHome, 1, ShiftStateShift});
             o.SetStringAttrib(TextAttribFontName, GString("Liberation Serif"));
         }},
    };
    for (const auto& c : changes)
    {
        auto changed = Typed("Hi");
        c.change(*changed);
        EXPECT_FALSE(SameTextTagLists(changed->GetTags(), a->GetTags())) << c.name;
        EXPECT_FALSE(SameTextTagLists(a->GetTags(), changed->GetTags())) << c.name;
    }
    EXPECT_TRUE(SameTextTagLists(nullptr, nullptr));
    EXPECT_FALSE(SameTextTagLists(a->GetTags(), nullptr));
}
