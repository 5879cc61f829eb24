// An object layer whose pixels are made from editable, attributed text: a doubly linked list of
// one tag per character (each may carry the font attributes that change at it), a style block
// with alignment, colour, drop shadow and lit relief, the laid-out lines, and the caret and
// selection the text tool edits with. Every change of text, attributes or style lays the text
// out again and renders the pixels, so the layer always shows its text.
#pragma once
#include "GPoint.h"
#include "GString.h"
#include "Object.h"
#include "ShapeRect.h"
#include "TextAttribId.h"
#include "TextLine.h"
#include "TextStyle.h"
#include "TextTag.h"
#include "ToolKeyInfo.h"

#include <cstdint>
#include <memory>

class PixChannel;
class PixMapARGB32;
class TBitmap;
class TFont;

namespace BV
{

class TextObject : public Object
{
  public:
    // Alignments of the style block.
    enum : uint8_t
    {
        AlignLeft = 1,
        AlignCenter = 2,
        AlignRight = 3
    };

    // A text object at the position on the picture, named after string 50074 with the next free
    // number; the text's characters stand before the closing line end, whose attribute set gives
    // the font name and size (bold, italic, underline and strike-out 0). Laid out. Throws
    // GExNoMemory when the bitmap, the font, the shape vector or the layout get no memory.
    TextObject(const TextStyle& style, const GString& text, const GString& fontName, int fontSize,
               const GPoint& position, Picture* picture);
    // An empty object for the stream reader: no tags until Read fills it.
    TextObject();
    // The base with its pixels, the style and a deep copy of the tags (lines and positions 0
    // until the next layout); the caret on the first tag, no selection. Throws GExNoMemory.
    TextObject(const TextObject& other);
    ~TextObject() override;

    // Tag count, the tags head first, the style block and the layer record (little-endian). The
    // tags of the form hold one byte of the text's UTF-8 form each: a character beyond ASCII is
    // its lead byte's tag, with the character's extent and attributes, followed by a tag of
    // extent 0 and no attributes for each further byte. A text of ASCII has one tag per
    // character, as ever.
    bool Write(GStream& stream) const override;
    // Reads that form and lays out (the pixels are rendered anew); the tags of a character's
    // bytes become that character's one tag. A stream that does not hold a whole, consistent
    // text (see the source) is refused and the object stays as it was.
    bool Read(GStream& stream) override;
    int GetKind() const override { return KindTextObject; }
    Layer* Clone() const override;
    // Moves the layer and its deformation corners, then the caret shapes along.
    virtual void SetPosition(const GPoint& position);
    using Layer::SetPosition;

    // ---- Editing (the text tool)

    // Deletes the selection, inserts the character (a Unicode code point) before the caret, lays
    // out. A code that is no character (a surrogate, beyond U+10FFFF) changes nothing.
    void InsertChar(char32_t code);
    // Backspace, Return, End, Home, the arrows and Delete; Shift extends the selection.
    void HandleKey(const ToolKeyInfo& key);
    // Puts the caret on the character boundary nearest to a picture point; true when it moved.
    bool PlaceCursorAt(const GPoint& point);
    void BeginMouseSelect();
    void EndMouseSelect();
    bool IsMouseSelecting() const { return m_mouseSelecting != 0; }

    // Apply to the selection; nothing without one.
    void SetIntAttrib(TextAttribId id, int value);
    void SetStringAttrib(TextAttribId id, const GString& value);
    // The value shown for the caret or the selection; false when the selection mixes values
    // (or is empty).
    bool GetIntAttrib(TextAttribId id, int& value) const;
    bool GetStringAttrib(TextAttribId id, GString& value) const;

    void SetAlignment(uint8_t alignment);
    void SetStyle(const TextStyle& style);
    const TextStyle& GetStyle() const { return m_style; }

    // The first tag (borrowed).
    TextTag* GetTags() const { return m_head.get(); }
    // Installs a copy of the tags, caret on its first tag, no selection, lays out. Null changes
    // nothing; throws GExNoMemory (keeping the current text) when the copy cannot be made.
    void SetText(const TextTag* tags);

    TextTag* GetCursor() const { return m_cursor; }
    TextTag* GetAnchor() const { return m_anchor; }
    // The caret or selection rectangles in picture coordinates (first point the position, second
    // the size), which the text tool shows while its caret blinks on.
    const ShapeRectVector& GetCaretShapes() const { return *m_caretShapes; }
    const TextLineVector& GetLines() const { return m_lines; }
    int GetMargin() const { return m_margin; }
    int GetShiftX() const { return m_shiftX; }
    int GetShiftY() const { return m_shiftY; }

    // ---- Layout and rendering

    // Lines and character positions from the tags, then new pixels: the characters drawn in
    // their fonts, made a coverage mask and painted in the text colour, over the shadow and lit
    // as a relief when the style says so; the deformation is reset to the new rectangle.
    // Throws GExNoMemory when a line, the mask or the pixels cannot be had, or when the relief's
    // buffers cannot be had: the text is then painted without relief and the rest of the layout
    // is done before the exception tells the caller.
    void Layout();
    // Shadow colour at alpha 0 everywhere, the mask copied into the alpha at (x, y), blurred by
    // the style's edge blur and weakened by its transparency.
    void DrawShadow(PixMapARGB32& pixels, const PixChannel& mask, int x, int y) const;
    // The text lit as a relief, its mask placed at (x, y). False, nothing painted, when its
    // buffers cannot be allocated.
    bool DrawHighlighting(PixMapARGB32& pixels, const PixChannel& mask, int x, int y, int32_t colour) const;

  private:
    // The creation of bitmap, font and caret shapes; throws GExNoMemory.
    void MakeDrawingObjects();

    // The list operations of editing.
    void InsertTag(TextTag* tag, TextTag* before);
    // Makes a tag of the list its head, the list staying whole: the tags before it are the
    // caller's to free.
    void MoveHead(TextTag* tag);
    void DeleteRange(TextTag* first, TextTag* last);
    void DeleteSelection();
    // A new set of the values in effect at the tag (the caller owns it).
    static AttribTag* EffectiveAttributes(const TextTag* tag);
    void ApplyFont(const AttribTag& set);
    // Width and height of the tag's character in the font applied last.
    void Measure(TextTag* tag);
    void MeasureRange(TextTag* start, TextTag* end);
    TextTag* FindLineAbove(TextTag* tag) const;
    TextTag* FindLineBelow(TextTag* tag) const;
    TextTag* GetLastTag() const;
    // True when a stands before b in the list (false for the same tag).
    static bool IsBefore(const TextTag* a, const TextTag* b);
    void UpdateCaretShapes();
    // The tag's top-left corner in picture coordinates.
    GPoint GetPicturePosition(const TextTag* tag) const;

    // Where the plain text colour goes over what the shadow left (no relief).
    void DrawPlain(PixMapARGB32& pixels, const PixChannel& mask, int x, int y, int32_t colour) const;

    TextTagList m_head;
    TextStyle m_style{};
    TextTag* m_cursor = nullptr;
    TextTag* m_anchor = nullptr;
    TextLineVector m_lines;
    std::unique_ptr<ShapeRectVector> m_caretShapes;
    uint8_t m_mouseSelecting = 0;
    int32_t m_margin = 0;
    int32_t m_shiftX = 0;
    int32_t m_shiftY = 0;
    std::unique_ptr<TBitmap> m_bitmap;
    std::unique_ptr<TFont> m_font;
};

} // namespace BV
