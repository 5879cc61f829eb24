/*
 * Edits a text object inside a picture: a left press pushes a modal session and opens the text
 * under the pointer or inserts a new one, and mouse, key and panel calls then change that object.
 * Methods that alter the text first pass EditIsLive, note the object's rectangle, make the change
 * and hand the old rectangle to ShowChange, which marks both areas and restarts the caret. The
 * caret timer calls ToggleCaret, which lends the object's caret shapes to the picture for drawing.
 * CommitText ends the edit, withdraws those shapes, settles what becomes of the object and returns
 * the undo action, if there is one.
 */
#include "TextToolMode.h"

#include "ActnAddTextLayer.h"
#include "ActnChangeTextLayer.h"
#include "ClipRect.h"
#include "GEx.h"
#include "GTimer.h"
#include "ModalSession.h"
#include "Picture.h"
#include "SkinForm.h"
#include "TextObject.h"
#include "TextToolModalSession.h"
#include "ToolView.h"
#include "utf8.h"
#include "windows.h"

#include <cstring>

namespace
{
TextToolMode::PanelFactory& TheFactory()
{
    // A function-local static is built on first use, so a factory can be set even while other
    // static objects are still being constructed.
    static TextToolMode::PanelFactory factory;
    return factory;
}

constexpr int kKeyBackspace = 8;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnd = 35;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;

// The keys the text itself handles: backspace, return, end, home, the arrows, insert, delete.
bool IsEditingKey(int key)
{
    // The range 35 to 40 takes in end, home and the four arrows, so only the keys outside it are
    // named singly.
    return key == kKeyBackspace || key == kKeyReturn || (key >= kKeyEnd && key <= kKeyDown) ||
           key == kKeyInsert || key == kKeyDelete;
}

// The bounds of the caret or selection rectangles (position and size each), in picture pixels.
GRect CaretBounds(const ShapeRectVector& shapes)
{
    // Null entries are skipped. A shape's second point is a size, not a corner: point (10, 20)
    // with size (2, 15) gives the rectangle 10, 20, 12, 35.
    ClipRect bounds;
    for (const ShapeRect* shape : shapes)
        if (shape)
            bounds.Unite(ClipRect(GRect(shape->point.x, shape->point.y, shape->point.x + shape->second.x,
                                        shape->point.y + shape->second.y)));
    return bounds;
}

// Gathers the UTF-8 bytes of one typed character in pending; true with the character once it is
// whole. A byte that cannot go on with the sequence begun drops that sequence; bytes that begin
// no character type nothing.
bool TakeTypedByte(std::string& pending, unsigned char byte, char32_t& code)
{
    // For the bytes C3 A9, C3 announces a sequence of two and is stored with the result false; A9
    // continues it, the size reaches 2, and code becomes E9. If "A" follows C3 instead, C3 is
    // dropped here and "A" is returned at once as a sequence of one.
    if (!pending.empty() && !win32::utf8::IsContinuation(byte))
        pending.clear();
    if (pending.empty() && win32::utf8::SequenceLength(byte) == 0)
        return false;
    pending += static_cast<char>(byte);
    if (pending.size() < win32::utf8::SequenceLength(static_cast<unsigned char>(pending[0])))
        return false;
    const size_t length = win32::utf8::DecodeChar(pending, 0, code);
    pending.clear();
    return length != 0;
}

bool HasSelection(const BV::TextObject& text)
{
    // An anchor equal to the cursor spans no character, so it counts as no selection, just like a
    // missing anchor.
    return text.GetAnchor() && text.GetAnchor() != text.GetCursor();
}

// A new text whose only tag is its closing line end holds no character.
bool IsEmptyText(const BV::TextObject& text)
{
    const TextTag* head = text.GetTags();
    return !head || !head->next;
}
} // namespace

void TextToolMode::SetPanelFactory(PanelFactory factory)
{
    // The constructor alone reads the factory, so it must be set before a tool is made; tools that
    // already exist keep what they have.
    TheFactory() = std::move(factory);
}

TextToolMode::TextToolMode()
    : m_caretTimer(std::make_unique<GTimer>(
          new GFunctor1_void<TextToolMode, GTimer*>(this, &TextToolMode::CaretTimer), kCaretInterval))
{
    if (TheFactory())
        m_panel.reset(TheFactory()(this));
}

TextToolMode::~TextToolMode()
{
    // The timer's functor holds a plain pointer to this tool, so ticking has to end before the
    // members go.
    m_caretTimer->Stop();
}

ToolParamsDlg* TextToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

bool TextToolMode::EditIsLive() const
{
    // Null pointers are ruled out before the layer lookup. A different session on top also makes
    // the edit not live, so input does not reach the text while that session runs.
    if (!IsEditing() || !m_picture || !m_object || m_picture->IndexOfLayer(m_object) < 0)
        return false;
    const ModalSession* top = m_picture->GetTopModalSession();
    return top && top->GetType() == BV::Session::TypeTextToolModal;
}

// ---- mouse

void TextToolMode::OnMouseDown(ToolView* view, const GPoint&, const GPoint& picture, ShiftState, int button)
{
    if (button != ButtonLeft || !view)
        return;
    BV::Picture* pic = view->GetPicture();
    if (!pic)
        return;
    if (IsEditing())
    {
        // A press in another picture's window does not reach into this edit.
        if (pic != m_picture || !EditIsLive())
            return;
        // Taken before the change because the object's rectangle may differ afterwards, and the
        // old area needs repainting too.
        const GRect before = m_object->GetRect();
        m_object->PlaceCursorAt(picture);
        m_object->BeginMouseSelect();
        ShowChange(before);
        return;
    }

    m_view = view;
    m_picture = pic;
    m_typedBytes.clear();
    // The editing state is set before the session is pushed; a failed push therefore has to clear
    // it again, along with the view and picture.
    SetEditing();
    auto* session = new (std::nothrow) TextToolModalSession(pic);
    if (!session || !pic->PushModalSession(session))
    {
        ClearEditing();
        m_view = nullptr;
        m_picture = nullptr;
        return;
    }
    view->ShowSelection(false);

    BV::Layer* under = pic->FindObjectAt(picture);
    if (under && under->GetKind() == BV::Layer::KindTextObject)
    {
        m_object = static_cast<BV::TextObject*>(under);
        m_isNew = false;
        m_object->PlaceCursorAt(picture);
        m_object->BeginMouseSelect();
        // This copy serves both endings: a cancel restores the text from it, and a commit compares
        // against it to decide whether an undo step is needed. A new text has no such copy.
        m_savedTags = CopyTextTagList(m_object->GetTags());
    }
    else
    {
        const GString font = m_panel ? m_panel->GetFontName() : GString("Arial");
        const int size = m_panel ? m_panel->GetFontSize() : kDefaultFontSize;
        BV::TextObject* text = nullptr;
        try
        {
            text = new BV::TextObject(m_style, GString(), font, size, picture, pic);
        }
        catch (const GExNoMemory&)
        {
            text = nullptr;
        }
        catch (const std::bad_alloc&)
        {
            text = nullptr;
        }
        // Both a failed construction and a refused insertion end here. m_object is still null, so
        // CommitText would find no live text and would only put the view and picture state back.
        if (!text || !pic->InsertLayer(text, -1))
        {
            delete text;
            // Nothing to edit: the session ends at once and leaves nothing behind.
            pic->PopModalSession(BV::Picture::PopCancel);
            return;
        }
        m_object = text;
        m_isNew = true;
        pic->SetCurrentLayer(pic->IndexOfLayer(text));
    }
    // Needs m_object, m_picture and the pushed session in place, since RestartCaret does nothing
    // unless the edit is live.
    RestartCaret();
    view->InvalidateAll();
}

void TextToolMode::OnMouseMove(ToolView*, const GPoint&, const GPoint& picture, ShiftState shift)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kCursor));
    SetStatusText(GetBaseStatusText(picture));
    if (!(shift & LeftButton) || !EditIsLive())
        return;
    const GRect before = m_object->GetRect();
    // Only a reported change of the cursor causes a repaint, so small movements within one caret
    // place cost nothing.
    if (m_object->PlaceCursorAt(picture))
        ShowChange(before);
}

void TextToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint&, ShiftState, int button)
{
    if (button == ButtonRight)
    {
        if (view)
            view->ShowLayerMenu(window, false);
        return;
    }
    if (button != ButtonLeft || !EditIsLive() || (view && view->GetPicture() != m_picture))
        return;
    const GRect before = m_object->GetRect();
    m_object->EndMouseSelect();
    ShowChange(before);
    if (!m_panel)
        return;
    GString font;
    // An attribute that cannot be read as one value is shown as an empty font name, a size of -1
    // or a button that is up.
    m_panel->ShowFontName(m_object->GetStringAttrib(TextAttribFontName, font) ? font : GString());
    int size = 0;
    m_panel->ShowFontSize(m_object->GetIntAttrib(TextAttribFontSize, size) ? size : -1);
    const auto on = [this](TextAttribId id)
    {
        int value = 0;
        return m_object->GetIntAttrib(id, value) && value != 0;
    };
    m_panel->ShowBold(on(TextAttribBold));
    m_panel->ShowItalic(on(TextAttribItalic));
    m_panel->ShowUnderline(on(TextAttribUnderline));
    m_panel->ShowStrikeout(on(TextAttribStrikeOut));
}

// ---- keys

bool TextToolMode::OnKeyDown(ToolView*, const ToolKeyInfo& key)
{
    if (!EditIsLive())
        return false;
    const bool ctrl = (key.shift & CtrlKey) != 0;
    // Tested before the editing keys, because return is one of them and would otherwise go to the
    // text.
    if (key.key == kKeyReturn && ctrl)
    {
        // The pop can lead to CommitText, which nulls m_picture and m_object, so neither may be
        // used after it.
        m_picture->PopModalSession(BV::Picture::PopCommit);
        return true;
    }
    if (key.key == kKeyEscape)
    {
        m_picture->PopModalSession(BV::Picture::PopCancel);
        return true;
    }
    if (IsEditingKey(key.key))
    {
        // A half-gathered character is dropped, so that its remaining bytes cannot complete it at
        // a caret place the key has moved to.
        m_typedBytes.clear();
        const GRect before = m_object->GetRect();
        try
        {
            m_object->HandleKey(key);
        }
        catch (const GExNoMemory&)
        {
            // The text stays as the layout left it.
        }
        ShowChange(before);
        return true;
    }
    // Ctrl shortcuts type nothing; AltGr (Ctrl with the right Alt key) types its character.
    return ctrl && GetKeyState(VK_RMENU) >= 0;
}

void TextToolMode::OnKeyPress(ToolView*, char character)
{
    if (!EditIsLive())
    {
        m_typedBytes.clear();
        return;
    }
    char32_t code = 0;
    // Nothing is inserted until the last byte arrives; until then the bytes wait in m_typedBytes
    // for the next call.
    if (!TakeTypedByte(m_typedBytes, static_cast<unsigned char>(character), code))
        return;
    // Control characters (a Ctrl combination the window translated, and those of Latin-1) are no
    // text.
    if (code < 32 || (code >= 127 && code < 160))
        return;
    const GRect before = m_object->GetRect();
    try
    {
        m_object->InsertChar(code);
    }
    catch (const GExNoMemory&)
    {
    }
    ShowChange(before);
}

void TextToolMode::Deactivate(ToolView*)
{
    if (m_panel)
        m_panel->CloseTextDialog();
}

// ---- the panel's calls

void TextToolMode::SetAlignment(uint8_t alignment)
{
    // Kept in the style too: the next style or colour change must not put the old one back.
    m_style.alignment = alignment;
    if (!EditIsLive())
        return;
    const GRect before = m_object->GetRect();
    try
    {
        m_object->SetAlignment(alignment);
    }
    catch (const GExNoMemory&)
    {
    }
    ShowChange(before);
}

void TextToolMode::SetIntAttrib(TextAttribId id, int value)
{
    if (!EditIsLive())
        return;
    const GRect before = m_object->GetRect();
    try
    {
        m_object->SetIntAttrib(id, value);
    }
    catch (const GExNoMemory&)
    {
    }
    ShowChange(before);
}

void TextToolMode::SetStringAttrib(TextAttribId id, const GString& value)
{
    if (!EditIsLive())
        return;
    const GRect before = m_object->GetRect();
    try
    {
        m_object->SetStringAttrib(id, value);
    }
    catch (const GExNoMemory&)
    {
    }
    ShowChange(before);
}

void TextToolMode::ApplyStyle()
{
    if (!EditIsLive())
        return;
    const GRect before = m_object->GetRect();
    try
    {
        m_object->SetStyle(m_style);
    }
    catch (const GExNoMemory&)
    {
    }
    ShowChange(before);
}

void TextToolMode::SetTextColor(uint32_t color)
{
    // The mask clears the top byte, so FF112233 is stored as 112233 and the signed field never
    // turns negative.
    m_style.textColor = static_cast<int32_t>(color & 0xFFFFFFu);
    ApplyStyle();
}

// ---- the end of the edit

PictureAction* TextToolMode::CommitText(bool commit)
{
    // Stopped first, so that no tick draws the caret again while the edit is taken apart.
    m_caretTimer->Stop();
    // Unlike EditIsLive, this does not ask for the session, so the outcome does not hang on
    // whether the session is still on top.
    const bool live = m_picture && m_object && m_picture->IndexOfLayer(m_object) >= 0;
    ClearEditing();
    if (m_view)
        m_view->ShowSelection(true);
    if (m_picture)
    {
        // The list holds pointers to the object's own caret shapes, so it must be emptied before
        // the object can be deleted below.
        m_picture->GetShapeRects().clear();
        m_picture->AddChangedRect(ClipRect(m_drawnCaret));
    }
    m_drawnCaret = GRect();

    PictureAction* action = nullptr;
    if (live)
    {
        BV::Picture* pic = m_picture;
        if (m_isNew && (!commit || IsEmptyText(*m_object)))
        {
            // A dropped new text, or one without a character, leaves nothing behind.
            pic->AddChangedRect(ClipRect(m_object->GetRect()));
            pic->RemoveLayer(m_object, true);
        }
        else if (m_isNew)
        {
            // Recording the action puts the object back.
            pic->RemoveLayer(m_object, false);
            // The object is out of the layers at this point and belongs to nobody else, so it is
            // deleted when no action can be made to take it.
            action = new (std::nothrow) ActnAddTextLayer(pic, m_object);
            if (!action)
                delete m_object;
        }
        else if (commit)
        {
            // Opened and confirmed: a step only when the text differs from what it was.
            if (m_savedTags && !SameTextTagLists(m_savedTags.get(), m_object->GetTags()))
                action = new (std::nothrow) ActnChangeTextLayer(pic, pic->IndexOfLayer(m_object),
                                                                m_savedTags.get(), m_object->GetTags());
        }
        else if (m_savedTags)
        {
            const GRect before = m_object->GetRect();
            try
            {
                m_object->SetText(m_savedTags.get());
            }
            catch (const GExNoMemory&)
            {
            }
            pic->AddChangedRect(ClipRect(before));
            pic->AddChangedRect(ClipRect(m_object->GetRect()));
        }
    }
    if (m_view)
        m_view->InvalidateAll();
    // Released only now, after the comparison, the action or the restored text has made use of it.
    m_savedTags.reset();
    m_object = nullptr;
    m_isNew = false;
    m_view = nullptr;
    m_picture = nullptr;
    return action;
}

// ---- the caret

bool TextToolMode::IsCaretBlinking() const
{
    return m_caretTimer->IsRunning();
}

void TextToolMode::RestartCaret()
{
    if (!EditIsLive())
        return;
    // With the timer stopped, the single ToggleCaret call below leaves the selection steadily
    // visible.
    if (HasSelection(*m_object))
        m_caretTimer->Stop();
    else
        m_caretTimer->Start();
    // ToggleCaret draws the phase this flag names and then flips it, so setting it to true shows
    // the caret now and makes the next tick hide it.
    m_caretShown = true;
    ToggleCaret();
}

void TextToolMode::CaretTimer(GTimer*)
{
    ToggleCaret();
}

void TextToolMode::ToggleCaret()
{
    // A tick that finds the edit no longer live stops the timer itself, and the object is not
    // touched.
    if (!EditIsLive())
    {
        m_caretTimer->Stop();
        return;
    }
    ShapeRectVectors& shown = m_picture->GetShapeRects();
    shown.clear();
    // Only where the caret was and where it is now is drawn anew, not the whole picture.
    ClipRect changed(m_drawnCaret);
    // Stays empty in the hidden phase, so the next blink has no old caret area to repaint.
    m_drawnCaret = GRect();
    if (m_caretShown)
    {
        ShapeRectVector* shapes = const_cast<ShapeRectVector*>(&m_object->GetCaretShapes());
        shown.push_back(shapes);
        m_drawnCaret = CaretBounds(*shapes);
        changed.Unite(ClipRect(m_drawnCaret));
    }
    m_picture->AddChangedRect(changed);
    if (m_view)
        m_view->FlushDamagedRect();
    m_caretShown = !m_caretShown;
}

void TextToolMode::ShowChange(const GRect& before)
{
    if (!EditIsLive())
        return;
    // Both areas are needed: if a text shrinks from 100 to 80 pixels wide, the last 20 lie only in
    // the old rectangle and would keep stale pixels.
    m_picture->AddChangedRect(ClipRect(before));
    m_picture->AddChangedRect(ClipRect(m_object->GetRect()));
    RestartCaret();
}
