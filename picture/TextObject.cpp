/*
 * Holds editable text as a doubly linked list of character tags, with its measuring, caret shapes
 * and stream form. A tag need carry only the attributes that change at it; the others are
 * inherited from earlier tags, so the head must know all six. The last tag is a closing line end,
 * which editing never deletes. An edit changes the list, measures new or restyled tags in the font
 * in effect, then calls Layout and lastly UpdateCaretShapes, which reads the new positions. Cursor
 * and anchor point into the list and must leave a tag before it is freed.
 */
#include "TextObject.h"

#include "GEx.h"
#include "GStream.h"
#include "Picture.h"
#include "RStr.h"
#include "StreamLE32.h"
#include "TBitmap.h"
#include "TFont.h"
#include "utf8.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace BV
{

namespace
{

const int kTextObjectNameId = 50074;

// Virtual-key codes the text handles.
enum
{
    KeyBackspace = 8,
    KeyReturn = 13,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyDelete = 46
};

// Walks from the tag back towards the head, so the nearest set that names the id wins. With bold 0
// at the first tag and 1 at the third, the second tag answers 0 and the fourth, without a set, 1.
// When false is returned, value keeps what it held.
bool IntInEffect(const TextTag* tag, TextAttribId id, int& value)
{
    for (; tag; tag = tag->prev)
        if (tag->attributes)
        {
            auto it = tag->attributes->intAttribs.find(id);
            if (it != tag->attributes->intAttribs.end())
            {
                value = it->second;
                return true;
            }
        }
    return false;
}

bool StringInEffect(const TextTag* tag, TextAttribId id, GString& value)
{
    for (; tag; tag = tag->prev)
        if (tag->attributes)
        {
            auto it = tag->attributes->stringAttribs.find(id);
            if (it != tag->attributes->stringAttribs.end())
            {
                value = it->second;
                return true;
            }
        }
    return false;
}

bool GetUInt8(GStream& stream, unsigned char& v)
{
    const int c = stream.GetByte();
    if (c < 0)
        return false;
    v = static_cast<unsigned char>(c);
    return true;
}

// The bytes a tag stands for in the stream form: its character's UTF-8 form (U+FFFD for a code
// that is no character, which no editing makes).
std::string StoredBytes(const TextTag& tag)
{
    if (tag.code < 0x80)
        return std::string(1, static_cast<char>(tag.code));
    return IsTextCharacter(tag.code) ? tag.GetText() : TextTag(0xFFFD).GetText();
}

// One character: its first byte carries the extent and the attributes, the further bytes
// nothing, so the extents of the bytes add up to the character's.
bool WriteAttributes(GStream& stream, const AttribTag& set)
{
    // Each group of pairs is preceded by its size, from which ReadTag knows how many to read; the
    // int attributes come before the string ones.
    if (!PutLE32(stream, static_cast<int32_t>(set.intAttribs.size())))
        return false;
    for (const auto& [id, value] : set.intAttribs)
        if (stream.PutByte(id) == -1 || !PutLE32(stream, value))
            return false;
    if (!PutLE32(stream, static_cast<int32_t>(set.stringAttribs.size())))
        return false;
    for (const auto& [id, value] : set.stringAttribs)
        if (stream.PutByte(id) == -1 || !value.Write(stream))
            return false;
    return true;
}

bool WriteTag(GStream& stream, const TextTag& tag)
{
    const std::string bytes = StoredBytes(tag);
    if (stream.PutByte(static_cast<unsigned char>(bytes[0])) == -1 || !PutLE32(stream, tag.width) ||
        !PutLE32(stream, tag.height) || stream.PutByte(tag.attributes ? 1 : 0) == -1 ||
        (tag.attributes && !WriteAttributes(stream, *tag.attributes)))
        return false;
    // Each further byte is a full record with extent 0 and flag 0. A 7 wide é (C3 A9) becomes C3
    // with width 7 and A9 with width 0.
    for (size_t i = 1; i < bytes.size(); ++i)
        if (stream.PutByte(static_cast<unsigned char>(bytes[i])) == -1 || !PutLE32(stream, 0) ||
            !PutLE32(stream, 0) || stream.PutByte(0) == -1)
            return false;
    return true;
}

// One tag of the stream form into a new tag; null when the stream ends short or holds what no
// text object writes (a flag other than 0 or 1, a negative count or extent, an id of the wrong
// kind): such ids would break the rule that a complete set holds exactly the six attributes.
TextTag* ReadTag(GStream& stream)
{
    unsigned char code = 0, flag = 0;
    int32_t width = 0, height = 0;
    if (!GetUInt8(stream, code) || !GetLE32(stream, width) || !GetLE32(stream, height) ||
        !GetUInt8(stream, flag) || flag > 1 || width < 0 || height < 0)
        return nullptr;
    // Tag and set stay in unique_ptr until they are complete, so each early return below frees
    // what was read so far.
    std::unique_ptr<TextTag> tag(new TextTag(code));
    tag->width = width;
    tag->height = height;
    if (flag == 0)
        return tag.release();
    std::unique_ptr<AttribTag> set(new AttribTag);
    int32_t count = 0;
    if (!GetLE32(stream, count) || count < 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        unsigned char id = 0;
        int32_t value = 0;
        if (!GetUInt8(stream, id) || !GetLE32(stream, value) || !IsIntTextAttrib(id))
            return nullptr;
        // A repeated id overwrites its earlier value, so the set can end up smaller than count.
        set->intAttribs[id] = value;
    }
    if (!GetLE32(stream, count) || count < 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        unsigned char id = 0;
        GString value;
        if (!GetUInt8(stream, id) || !value.Read(stream) || !IsStringTextAttrib(id))
            return nullptr;
        set->stringAttribs[id] = value;
    }
    tag->attributes = set.release();
    return tag.release();
}

// Makes the tags of each character's UTF-8 bytes that character's one tag: its extent is the sum
// of theirs (the height the largest), and attributes on a further byte take effect with the
// character. A byte that starts no valid sequence stays a character of its own, the Latin-1 one
// of its value, as the platform draws it. Throws std::bad_alloc.
void JoinCharacters(TextTag* head)
{
    for (TextTag* t = head; t; t = t->next)
    {
        if (t->code < 0x80)
            continue;
        // Gathers as many bytes as the lead byte announces, or fewer at the end of the list. A
        // code above 0xFF is no single byte and goes in as 0, which cannot continue a UTF-8
        // sequence.
        std::string bytes;
        const TextTag* u = t;
        for (size_t n = win32::utf8::SequenceLength(static_cast<unsigned char>(t->code));
             u && bytes.size() < n; u = u->next)
            bytes += static_cast<char>(u->code < 0x100 ? u->code : 0);
        char32_t cp = t->code;
        const size_t len = win32::utf8::DecodeChar(bytes, 0, cp);
        // len includes the lead byte, so len - 1 following tags are folded into t. E2 82 AC with
        // widths 9, 0 and 0 gives len 3: two tags go, and one with code 0x20AC and width 9 stays.
        // The widths are added in 64 bits and capped, since each one read from a stream may be as
        // large as INT32_MAX.
        for (size_t k = 1; k < len; ++k)
        {
            TextTag* gone = t->next;
            t->width = static_cast<int32_t>(std::min<int64_t>(int64_t(t->width) + gone->width, INT32_MAX));
            t->height = std::max(t->height, gone->height);
            if (gone->attributes)
            {
                if (!t->attributes)
                    t->attributes = new AttribTag;
                t->attributes->MergeOverwrite(*gone->attributes);
            }
            t->next = gone->next;
            if (gone->next)
                gone->next->prev = t;
            gone->next = gone->prev = nullptr;
            delete gone;
        }
        t->code = cp;
    }
}

} // namespace

// ---- Construction

TextObject::TextObject(const TextStyle& style, const GString& text, const GString& fontName, int fontSize,
                       const GPoint& position, Picture* picture)
    : Object(position, GPoint(1, 1), picture)
{
    const GString base = LoadRStrGString(kTextObjectNameId);
    SetName(picture ? picture->MakeUniqueLayerName(base) : base + " 1");
    std::memcpy(&m_style, &style, sizeof m_style);
    MakeDrawingObjects();
    try
    {
        // The closing line end is made first, with all six attributes, and m_cursor stays on it
        // while InsertTag puts each character before it. The first character becomes the head and
        // takes over the set; the later ones follow in text order and inherit from it. For "ab"
        // the list is a, b, line end, with the set on a and the cursor behind b.
        TextTag* end = new TextTag(TextTag::LineEnd);
        m_head.reset(end);
        m_cursor = end;
        end->attributes = new AttribTag;
        end->attributes->stringAttribs[TextAttribFontName] = fontName;
        end->attributes->intAttribs[TextAttribFontSize] = fontSize;
        for (TextAttribId id = TextAttribBold; id <= TextAttribStrikeOut; ++id)
            end->attributes->intAttribs[id] = 0;
        // The line end measures as a space in its font, as any tag that is inserted does.
        ApplyFont(*end->attributes);
        Measure(end);
        for (char32_t c : TextCharacters(std::string(text.GetData(), size_t(text.GetLength()))))
            InsertTag(new TextTag(c), m_cursor);
        Layout();
        UpdateCaretShapes();
    }
    catch (const std::bad_alloc&)
    {
        throw GExNoMemory();
    }
}

TextObject::TextObject()
{
    // There are no tags until Read supplies them; with a null cursor, InsertChar, HandleKey and
    // the attribute getters return early.
    MakeDrawingObjects();
}

TextObject::TextObject(const TextObject& other)
    : Object(static_cast<const Layer&>(other)), m_margin(other.m_margin), m_shiftX(other.m_shiftX),
      m_shiftY(other.m_shiftY)
{
    std::memcpy(&m_style, &other.m_style, sizeof m_style);
    MakeDrawingObjects();
    if (other.m_head)
    {
        m_head = CopyTextTagList(other.m_head.get());
        if (!m_head)
            throw GExNoMemory();
    }
    // The other object's cursor points into its own list, so the copy starts at its own head.
    m_cursor = m_head.get();
}

TextObject::~TextObject() = default;

Layer* TextObject::Clone() const
{
    return new TextObject(*this);
}

// Each constructor calls this before it handles tags: Measure needs the bitmap's canvas, ApplyFont
// the font, and UpdateCaretShapes the shape list. Failures of memory and of graphics objects both
// leave as GExNoMemory.
void TextObject::MakeDrawingObjects()
{
    try
    {
        m_bitmap = std::make_unique<TBitmap>();
        m_bitmap->SetPixelFormat(pf32bit);
        m_font = std::make_unique<TFont>();
        m_font->SetColor(clBlack);
        m_caretShapes = std::make_unique<ShapeRectVector>();
    }
    catch (const std::bad_alloc&)
    {
        throw GExNoMemory();
    }
    catch (const EInvalidGraphic&)
    {
        throw GExNoMemory();
    }
}

void TextObject::SetPosition(const GPoint& position)
{
    Layer::SetPosition(position, true);
    // The shapes hold picture coordinates, so they must be rebuilt after a move.
    UpdateCaretShapes();
}

// ---- Stream form

bool TextObject::Write(GStream& stream) const
{
    // The count is of UTF-8 bytes, not of tags, because WriteTag writes one record for each byte:
    // the text a, é adds 1 + 2 = 3. It must match the records exactly, since Read takes that many
    // before it looks for the style block.
    int64_t count = 0;
    for (const TextTag* t = m_head.get(); t; t = t->next)
        count += int64_t(StoredBytes(*t).size());
    if (count > INT32_MAX || !PutLE32(stream, static_cast<int32_t>(count)))
        return false;
    for (const TextTag* t = m_head.get(); t; t = t->next)
        if (!WriteTag(stream, *t))
            return false;
    return WriteStyleBlock(m_style, stream) && Layer::Write(stream);
}

bool TextObject::Read(GStream& stream)
{
    int32_t count = 0;
    // No text object is without its closing line end, so a stream of no tags is refused too.
    if (!GetLE32(stream, count) || count <= 0)
        return false;
    // The tags and the style are read into locals, and m_head is replaced only after the layer's
    // part has been read too, so a stream that fails before then leaves the present text in place.
    TextTagList head;
    TextTag* last = nullptr;
    try
    {
        for (int32_t i = 0; i < count; ++i)
        {
            TextTag* tag = ReadTag(stream);
            if (!tag)
                return false;
            tag->prev = last;
            if (last)
                last->next = tag;
            else
                head.reset(tag);
            last = tag;
        }
        JoinCharacters(head.get());
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // The rules every text keeps: the first tag knows all six attributes, the last ends a line.
    if (!head->attributes || head->attributes->GetCount() != TextAttribCount || !last->IsLineEnd())
        return false;
    TextStyle style;
    if (!ReadStyleBlock(style, stream) || !Layer::Read(stream))
        return false;

    m_head = std::move(head);
    // The move above frees the old list, so the cursor and the anchor, which pointed into it, are
    // set anew before anything uses them.
    m_cursor = m_head.get();
    m_anchor = nullptr;
    m_mouseSelecting = 0;
    std::memcpy(&m_style, &style, sizeof m_style);
    try
    {
        Layout();
        UpdateCaretShapes();
    }
    catch (const GExNoMemory&)
    {
        return false;
    }
    return true;
}

// ---- Attributes and fonts

AttribTag* TextObject::EffectiveAttributes(const TextTag* tag)
{
    std::unique_ptr<AttribTag> set(new AttribTag);
    // Going backwards, MergeMissing adds only ids not gathered yet, so the value nearest to the
    // tag wins. The walk ends early once all six are known. The caller owns the new set.
    for (; tag; tag = tag->prev)
        if (tag->attributes && set->MergeMissing(*tag->attributes) >= TextAttribCount)
            break;
    return set.release();
}

// Makes the set the font that Measure will use, so it has to run before each Measure whose
// attributes differ. An id the set lacks counts as 0, or as an empty name; callers therefore pass
// a merged set or the head's complete one.
void TextObject::ApplyFont(const AttribTag& set)
{
    auto name = set.stringAttribs.find(TextAttribFontName);
    m_font->SetName(AnsiString(name != set.stringAttribs.end() ? name->second.GetData() : ""));
    auto intValue = [&set](TextAttribId id)
    {
        auto it = set.intAttribs.find(id);
        return it != set.intAttribs.end() ? it->second : 0;
    };
    m_font->SetSize(intValue(TextAttribFontSize));
    TFontStyles style;
    if (intValue(TextAttribBold))
        style << fsBold;
    if (intValue(TextAttribItalic))
        style << fsItalic;
    if (intValue(TextAttribUnderline))
        style << fsUnderline;
    if (intValue(TextAttribStrikeOut))
        style << fsStrikeOut;
    m_font->SetStyle(style);
    m_bitmap->GetCanvas()->SetFont(m_font.get());
}

void TextObject::Measure(TextTag* tag)
{
    // A line end has no glyph of its own; as a space it still gets a height, which the caret uses,
    // and a width to click on.
    const std::string text = tag->IsLineEnd() ? std::string(" ") : tag->GetText();
    const TSize size = m_bitmap->GetCanvas()->TextExtent(AnsiString(text.data(), int(text.size())));
    tag->width = size.cx;
    tag->height = size.cy;
}

// Measures from start up to but not including end, or to the end of the list when end is null. The
// running set begins with everything in effect at start and takes up each change on the way, so
// the font is set again only where a tag carries attributes.
void TextObject::MeasureRange(TextTag* start, TextTag* end)
{
    std::unique_ptr<AttribTag> running(EffectiveAttributes(start));
    ApplyFont(*running);
    for (TextTag* t = start; t && t != end; t = t->next)
    {
        if (t->attributes)
        {
            running->MergeOverwrite(*t->attributes);
            ApplyFont(*running);
        }
        Measure(t);
    }
}

// ---- The tag list

void TextObject::MoveHead(TextTag* tag)
{
    // The old head is still linked to the new one, or freed by the caller once unlinked.
    static_cast<void>(m_head.release());
    m_head.reset(tag);
}

// Links the tag in ahead of before, which may be null only when the list is empty, and measures
// it; Layout is left to the caller. A tag without attributes inherits from its predecessor, so a
// character typed behind bold text is bold.
void TextObject::InsertTag(TextTag* tag, TextTag* before)
{
    if (!m_head)
        m_head.reset(tag);
    else
    {
        tag->next = before;
        tag->prev = before->prev;
        if (before->prev)
            before->prev->next = tag;
        before->prev = tag;
        if (before == m_head.get())
        {
            // The head always knows every attribute: the new head takes the old one's set.
            MoveHead(tag);
            // The set passes to the new head, and the old head must give up its pointer, or two
            // tags would own one set. The old head then inherits the same values.
            tag->SetAttributes(before->attributes);
            before->attributes = nullptr;
        }
    }
    if (tag == m_head.get())
    {
        if (tag->attributes)
            ApplyFont(*tag->attributes);
    }
    else
    {
        std::unique_ptr<AttribTag> set(EffectiveAttributes(tag));
        ApplyFont(*set);
    }
    Measure(tag);
}

// Frees the tags from first to last, both included, and lays out the rest. Callers first take
// m_head, m_cursor and m_anchor off these tags, and rebuild the caret shapes afterwards.
void TextObject::DeleteRange(TextTag* first, TextTag* last)
{
    TextTag* successor = last->next;
    if (!successor)
        return; // the closing line end is never deleted
    // Gathered while the range is still linked, because the successor may inherit from tags that
    // are about to go. Example: a has bold 0, b sets bold 1 and the successor c has no set; after
    // b is deleted, c must still be bold.
    std::unique_ptr<AttribTag> kept(EffectiveAttributes(successor));
    TextTag* predecessor = first->prev;
    if (predecessor)
        predecessor->next = successor;
    else
    {
        // The successor becomes the head and must know every attribute.
        if (!successor->attributes)
            successor->attributes = new AttribTag;
        successor->attributes->MergeOverwrite(*kept);
    }
    successor->prev = predecessor;
    // Cuts the range off, so that freeing it stops at last and does not run on into the text that
    // stays.
    last->next = nullptr;
    FreeTextTagList(first);
    if (predecessor)
    {
        // The successor keeps only the values that change at it.
        std::unique_ptr<AttribTag> before(EffectiveAttributes(predecessor));
        // In the example kept has all six values and differs from those at a in bold alone, so c
        // ends up with the single entry bold 1.
        kept->RemoveEqual(*before);
        successor->SetAttributes(kept.release());
    }
    Layout();
}

// Strictly before: false when both are the same tag or a is null. It walks the list, so its cost
// grows with the text.
bool TextObject::IsBefore(const TextTag* a, const TextTag* b)
{
    for (const TextTag* t = a ? a->next : nullptr; t; t = t->next)
        if (t == b)
            return true;
    return false;
}

// Deletes from the earlier of anchor and cursor up to the tag before the later one, which then
// holds the cursor. In "abcd" with the anchor at b and the cursor at d, b and c go and the cursor
// is on d. The later tag always stays, so the closing line end does too. An anchor on the cursor
// marks nothing and is merely dropped.
void TextObject::DeleteSelection()
{
    TextTag* anchor = m_anchor;
    m_anchor = nullptr;
    if (!anchor || anchor == m_cursor)
        return;
    TextTag* start = IsBefore(anchor, m_cursor) ? anchor : m_cursor;
    TextTag* end = start == anchor ? m_cursor : anchor;
    // The range is freed below, so m_head has to leave it first; end's prev link still leads back
    // to it.
    if (start == m_head.get())
        MoveHead(end);
    m_cursor = end;
    DeleteRange(start, end->prev);
}

TextTag* TextObject::GetLastTag() const
{
    TextTag* t = m_head.get();
    while (t && t->next)
        t = t->next;
    return t;
}

// ---- Editing

void TextObject::InsertChar(char32_t code)
{
    if (!m_cursor || !IsTextCharacter(code))
        return;
    if (m_anchor)
        DeleteSelection();
    // The cursor stays on the tag behind the new one, so the next character typed follows this
    // one.
    InsertTag(new TextTag(code), m_cursor);
    Layout();
    UpdateCaretShapes();
}

void TextObject::HandleKey(const ToolKeyInfo& key)
{
    if (!m_cursor)
        return; // an empty object waiting for the stream reader
    // Has to run before the cursor moves: the first move with Shift sets the anchor at the old
    // place, further ones keep it, and a move without Shift ends the selection.
    auto shiftRule = [this, &key]
    {
        if (key.shift & ShiftStateShift)
        {
            if (!m_anchor)
                m_anchor = m_cursor;
        }
        else
            m_anchor = nullptr;
    };
    switch (key.key)
    {
    case KeyBackspace:
        if (m_anchor)
            DeleteSelection();
        else if (TextTag* gone = m_cursor->prev)
        {
            // The cursor's tag survives; if the deleted tag is the head, the cursor's tag must
            // become the head before the old one is freed.
            if (gone == m_head.get())
                MoveHead(m_cursor);
            DeleteRange(gone, gone);
        }
        break;
    case KeyReturn:
        if (m_anchor)
            DeleteSelection();
        InsertTag(new TextTag(TextTag::LineEnd), m_cursor);
        Layout();
        break;
    case KeyEnd:
        shiftRule();
        // Stops on the last tag with this line number, so End does not slip to the start of the
        // next line.
        while (m_cursor->next && m_cursor->next->line == m_cursor->line)
            m_cursor = m_cursor->next;
        break;
    case KeyHome:
        shiftRule();
        while (m_cursor->prev && m_cursor->prev->line == m_cursor->line)
            m_cursor = m_cursor->prev;
        break;
    case KeyLeft:
        shiftRule();
        if (m_cursor->prev)
            m_cursor = m_cursor->prev;
        break;
    case KeyUp:
        shiftRule();
        m_cursor = FindLineAbove(m_cursor);
        break;
    case KeyRight:
        shiftRule();
        if (m_cursor->next)
            m_cursor = m_cursor->next;
        break;
    case KeyDown:
        shiftRule();
        m_cursor = FindLineBelow(m_cursor);
        break;
    case KeyDelete:
        if (m_anchor)
            DeleteSelection();
        else if (TextTag* next = m_cursor->next)
        {
            // Head and cursor step on to the next tag before this one is freed. On the closing
            // line end next is null and Delete removes nothing.
            TextTag* gone = m_cursor;
            if (gone == m_head.get())
                MoveHead(next);
            m_cursor = next;
            DeleteRange(gone, gone);
        }
        break;
    default:
        break;
    }
    UpdateCaretShapes();
}

// Finds the tag on the line above whose left edge is nearest to this tag's. On the first line the
// cursor stays, or goes to the head when an anchor is set, so that Shift+Up selects to the start
// of the text.
TextTag* TextObject::FindLineAbove(TextTag* tag) const
{
    if (tag->line == 0)
        return m_anchor ? m_head.get() : tag;
    TextTag* found = tag;
    while (found->line == tag->line)
        found = found->prev;
    // Enters the line from its right end and goes left until a tag starts at or before tag->x, or
    // the line begins.
    while (found->x > tag->x && found->prev && found->prev->line == found->line)
        found = found->prev;
    TextTag* successor = found->next;
    if (!successor || successor->line != found->line)
        return found;
    // A tie goes to the right: from x 25 with tags above at 20 and 30, both are 5 away and the one
    // at 30 is taken.
    return successor->x - tag->x <= tag->x - found->x ? successor : found;
}

// The mirror of FindLineAbove: on the last line the cursor stays, or goes to the closing line end
// when an anchor is set.
TextTag* TextObject::FindLineBelow(TextTag* tag) const
{
    TextTag* last = GetLastTag();
    if (tag->line == last->line)
        return m_anchor ? last : tag;
    TextTag* found = tag;
    while (found->line == tag->line)
        found = found->next;
    // Enters the line from its left end, so found is the first tag at or beyond tag->x, or the
    // last tag of a shorter line. Its predecessor is then compared, and a tie again goes to the
    // right.
    while (found->x < tag->x && found->next && found->next->line == found->line)
        found = found->next;
    TextTag* predecessor = found->prev;
    if (!predecessor || predecessor->line != found->line)
        return found;
    return found->x - tag->x <= tag->x - predecessor->x ? found : predecessor;
}

bool TextObject::PlaceCursorAt(const GPoint& point)
{
    const GPoint& position = GetPosition();
    // Takes off what GetPicturePosition adds, giving layout coordinates; 64 bits keep extreme
    // pointer positions from overflowing.
    const int64_t px = int64_t(point.x) - position.x - m_margin - m_shiftX;
    const int64_t py = int64_t(point.y) - position.y - m_margin - m_shiftY;
    for (TextTag* t = m_head.get(); t && t->next; t = t->next)
    {
        if (px < t->x || px >= int64_t(t->x) + t->width || py < t->y || py >= int64_t(t->y) + t->height)
            continue;
        // The nearer edge wins: for a tag at x 10 followed by one at 18, px 13 gives this tag (3 <
        // 5) and px 14 the next (4 is not below 4). The anchor is left alone, so a drag extends
        // the selection.
        TextTag* target = px - t->x < t->next->x - px ? t : t->next;
        if (target == m_cursor)
            return false;
        m_cursor = target;
        UpdateCaretShapes();
        return true;
    }
    return false;
}

// The anchor starts on the cursor, which selects nothing until PlaceCursorAt moves the cursor
// away.
void TextObject::BeginMouseSelect()
{
    m_mouseSelecting = 1;
    m_anchor = m_cursor;
    UpdateCaretShapes();
}

void TextObject::EndMouseSelect()
{
    m_mouseSelecting = 0;
    // A click without a drag leaves no selection. The anchor has to go, because the attribute
    // getters answer false while it sits on the cursor.
    if (m_anchor == m_cursor)
    {
        m_anchor = nullptr;
        UpdateCaretShapes();
    }
}

// Gives the selected tags one value for the id and keeps the text behind them as it was. Nothing
// happens without a selection. Example: in "abcd" a has bold 0 and c sets bold 1; with b and c
// selected and value 1, the entry moves from c to b, and d still inherits 1.
void TextObject::SetIntAttrib(TextAttribId id, int value)
{
    if (!m_anchor || m_anchor == m_cursor)
        return;
    TextTag* start = IsBefore(m_anchor, m_cursor) ? m_anchor : m_cursor;
    TextTag* end = start == m_anchor ? m_cursor : m_anchor;
    int before = 0;
    const bool hasBefore = start != m_head.get() && IntInEffect(start->prev, id, before);
    int lastSeen = 0;
    IntInEffect(start, id, lastSeen);
    // Removes each entry for the id from start to end, end included, while lastSeen follows the
    // value in effect. After the loop it holds what end had before the change.
    for (TextTag* t = start;; t = t->next)
    {
        if (t->attributes)
        {
            auto it = t->attributes->intAttribs.find(id);
            if (it != t->attributes->intAttribs.end())
            {
                lastSeen = it->second;
                t->attributes->intAttribs.erase(it);
            }
        }
        if (t == end)
            break;
    }
    // The head needs an entry in any case, to stay complete; another tag needs one only when it
    // would not inherit the value already.
    if (start == m_head.get() || !hasBefore || before != value)
    {
        if (!start->attributes)
            start->attributes = new AttribTag;
        start->attributes->intAttribs[id] = value;
    }
    // The end tag is not selected, so it gets its former value back where it would now inherit the
    // new one.
    if (lastSeen != value)
    {
        if (!end->attributes)
            end->attributes = new AttribTag;
        end->attributes->intAttribs[id] = lastSeen;
    }
    // Only the selected tags have a new font, so only they are measured again, before Layout uses
    // their extents.
    MeasureRange(start, end);
    Layout();
    UpdateCaretShapes();
}

// Works as SetIntAttrib does, on the string attributes: a new font name goes to start, and end
// gets its former name back if that differs.
void TextObject::SetStringAttrib(TextAttribId id, const GString& value)
{
    if (!m_anchor || m_anchor == m_cursor)
        return;
    TextTag* start = IsBefore(m_anchor, m_cursor) ? m_anchor : m_cursor;
    TextTag* end = start == m_anchor ? m_cursor : m_anchor;
    GString before;
    const bool hasBefore = start != m_head.get() && StringInEffect(start->prev, id, before);
    GString lastSeen;
    StringInEffect(start, id, lastSeen);
    for (TextTag* t = start;; t = t->next)
    {
        if (t->attributes)
        {
            auto it = t->attributes->stringAttribs.find(id);
            if (it != t->attributes->stringAttribs.end())
            {
                lastSeen = it->second;
                t->attributes->stringAttribs.erase(it);
            }
        }
        if (t == end)
            break;
    }
    if (start == m_head.get() || !hasBefore || before != value)
    {
        if (!start->attributes)
            start->attributes = new AttribTag;
        start->attributes->stringAttribs[id] = value;
    }
    if (lastSeen != value)
    {
        if (!end->attributes)
            end->attributes = new AttribTag;
        end->attributes->stringAttribs[id] = lastSeen;
    }
    MeasureRange(start, end);
    Layout();
    UpdateCaretShapes();
}

bool TextObject::GetIntAttrib(TextAttribId id, int& value) const
{
    if (!m_cursor)
        return false;
    // Without a selection the answer is what a character typed now would get: the values at the
    // tag before the cursor, or the head's own when the cursor is there.
    if (!m_anchor)
        return IntInEffect(m_cursor->prev ? m_cursor->prev : m_cursor, id, value);
    if (m_anchor == m_cursor)
        return false;
    const TextTag* start = IsBefore(m_anchor, m_cursor) ? m_anchor : m_cursor;
    const TextTag* end = start == m_anchor ? m_cursor : m_anchor;
    if (!IntInEffect(start, id, value))
        return false;
    // The value at start holds for the whole selection unless a tag inside sets another. In that
    // case the answer is false, although value already holds the one from start.
    for (const TextTag* t = start; t != end; t = t->next)
        if (t->attributes)
        {
            auto it = t->attributes->intAttribs.find(id);
            if (it != t->attributes->intAttribs.end() && it->second != value)
                return false;
        }
    return true;
}

bool TextObject::GetStringAttrib(TextAttribId id, GString& value) const
{
    if (!m_cursor)
        return false;
    // Takes the tag before the cursor, for the same reason as GetIntAttrib.
    if (!m_anchor)
        return StringInEffect(m_cursor->prev ? m_cursor->prev : m_cursor, id, value);
    if (m_anchor == m_cursor)
        return false;
    const TextTag* start = IsBefore(m_anchor, m_cursor) ? m_anchor : m_cursor;
    const TextTag* end = start == m_anchor ? m_cursor : m_anchor;
    if (!StringInEffect(start, id, value))
        return false;
    for (const TextTag* t = start; t != end; t = t->next)
        if (t->attributes)
        {
            auto it = t->attributes->stringAttribs.find(id);
            if (it != t->attributes->stringAttribs.end() && it->second != value)
                return false;
        }
    return true;
}

void TextObject::SetAlignment(uint8_t alignment)
{
    m_style.alignment = alignment;
    // Layout goes first, since the caret shapes are built from the positions of the tags.
    Layout();
    UpdateCaretShapes();
}

void TextObject::SetStyle(const TextStyle& style)
{
    std::memcpy(&m_style, &style, sizeof m_style);
    Layout();
    UpdateCaretShapes();
}

void TextObject::SetText(const TextTag* tags)
{
    if (!tags)
        return;
    // The copy is made before the old list is let go, so a failed copy leaves the text unchanged,
    // and the caller keeps its own tags. Their first tag should carry all six attributes, as the
    // head's set is used without a merge.
    TextTagList copy = CopyTextTagList(tags);
    if (!copy)
        throw GExNoMemory();
    m_head = std::move(copy);
    m_cursor = m_head.get();
    m_anchor = nullptr;
    Layout();
    UpdateCaretShapes();
}

// ---- Caret

GPoint TextObject::GetPicturePosition(const TextTag* tag) const
{
    const GPoint& position = GetPosition();
    // Layout coordinates start at 0 inside the margin; position, margin and shift turn them into
    // picture coordinates. A change here needs its counterpart in PlaceCursorAt, or clicks would
    // miss the characters.
    return GPoint(tag->x + position.x + m_margin + m_shiftX, tag->y + position.y + m_margin + m_shiftY);
}

void TextObject::UpdateCaretShapes()
{
    for (ShapeRect* shape : *m_caretShapes)
        delete shape;
    m_caretShapes->clear();
    if (!m_cursor)
        return;
    // A selection gives one rectangle for each tag from start up to but not including end.
    // Otherwise there is one caret, 3 wide and as high as the tag at the cursor, at that tag's
    // left edge.
    if (m_anchor && m_anchor != m_cursor)
    {
        const TextTag* start = IsBefore(m_anchor, m_cursor) ? m_anchor : m_cursor;
        const TextTag* end = start == m_anchor ? m_cursor : m_anchor;
        for (const TextTag* t = start; t && t != end; t = t->next)
            m_caretShapes->push_back(new ShapeRect(GetPicturePosition(t), GPoint(t->width, t->height)));
    }
    else
        m_caretShapes->push_back(new ShapeRect(GetPicturePosition(m_cursor), GPoint(3, m_cursor->height)));
}

} // namespace BV
