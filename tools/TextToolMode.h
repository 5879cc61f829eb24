// The text tool (tool 11): a click on a text object opens it for editing at the clicked character, a
// click anywhere else starts a new, empty text there. While the user edits, typed characters go
// into the text, the caret blinks, the mouse places the caret and selects, and the panel sets the
// font, the attributes, the alignment, the colour and (through the text effects dialog) the
// shadow and relief. The edit runs in a text session of the picture: confirmed, a new text is one
// undo step "new text object" and a changed one "Text object changed"; dropped, a new text goes
// and an edited one gets its old text back.
#pragma once
#include "GRect.h"
#include "TextAttribId.h"
#include "TextPanel.h"
#include "TextStyle.h"
#include "TextTag.h"
#include "ToolMode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>

class GTimer;
class PictureAction;
namespace BV
{
class TextObject;
}

class TextToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 11;
    // The system's text beam.
    static constexpr int kCursor = -6;
    static constexpr int kCaretInterval = 800;
    // What a new text starts with when the tool has no panel to ask.
    static constexpr int kDefaultFontSize = 36;

    // A new panel for the tool, which owns it; without one a new text starts in "Arial" at 36.
    // The start-up fills it in.
    using PanelFactory = std::function<TextPanel*(TextToolMode* tool)>;
    static void SetPanelFactory(PanelFactory factory);

    TextToolMode();
    ~TextToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) TextToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupView; }
    GString GetToolName() const override { return GString("Text"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button only. While editing: the caret to the point and a selection starts there.
    // Otherwise the edit begins: a text session is pushed, the selection outline goes, and the
    // text object under the point is opened, or a new one made there on top of the layers.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // The text beam and the point in the status line; with the left button held the caret
    // follows the pointer, widening the selection.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Right: the layer menu. Left while editing: the selection ends and the panel shows the
    // attributes of the selection or of the caret's place.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    // While editing: Ctrl+Enter confirms, Esc drops, the editing keys go to the text; any other
    // key with Ctrl (but not with the right Alt key, AltGr) is taken so that it types nothing.
    bool OnKeyDown(ToolView* view, const ToolKeyInfo& key) override;
    // While editing, a printable character replaces the selection or goes in at the caret. A
    // character beyond ASCII comes as its UTF-8 bytes, one call each: they are gathered into the
    // one character they form, which goes in once it is whole.
    void OnKeyPress(ToolView* view, char character) override;
    // The text effects dialog closes.
    void Deactivate(ToolView* view) override;
    // The space bar types a blank while a text is edited.
    bool AllowsSpacePan() const override { return !IsEditing(); }

    // ---- The panel's calls; each acts on the edited text only

    // 1 left, 2 centred, 3 right; also kept in the current style, so that a later style or
    // colour change keeps it.
    void SetAlignment(uint8_t alignment);
    // On the selection: bold, italic, underline, strike-out (0 or 1) or the size.
    void SetIntAttrib(TextAttribId id, int value);
    // On the selection: the font name.
    void SetStringAttrib(TextAttribId id, const GString& value);
    // The current style: copied into every new text object; the text effects dialog edits it in
    // place and then applies it.
    TextStyle& GetStyle() { return m_style; }
    // Gives the edited text the whole current style.
    void ApplyStyle();
    // 0x00RRGGBB into the current style (also without an edited text), then applied.
    void SetTextColor(uint32_t color);

    // ---- The text session's end

    // Ends the edit. With commit: the action that records it (the caller owns it): a new text
    // with characters is added, an opened text whose characters or attributes changed is
    // changed; none otherwise (an empty new text is dropped). Without commit a new text goes and
    // an opened one gets its old text back; none.
    PictureAction* CommitText(bool commit);

    // ---- The caret

    // Shown at once; blinking unless the edited text has a selection.
    void RestartCaret();
    // One blink: the caret (or the selection) shown or hidden, only its old and new rectangles
    // repainted.
    void ToggleCaret();

    TextPanel* GetPanel() const { return m_panel.get(); }
    // The text being edited; none when not editing.
    BV::TextObject* GetEditedObject() const { return m_object; }
    bool IsNewObject() const { return m_isNew; }
    // The window the edit runs in; none when not editing.
    ToolView* GetEditView() const { return m_view; }
    bool IsCaretBlinking() const;
    // The phase the next blink shows: true when it shows the caret.
    bool IsCaretShown() const { return m_caretShown; }

  private:
    void CaretTimer(GTimer* timer);
    // True while the edit's picture still holds the edited object and its session is on top.
    bool EditIsLive() const;
    // The layer's area before a change and after it goes to the picture's changed area, and the
    // caret is shown anew.
    void ShowChange(const GRect& before);

    std::unique_ptr<TextPanel> m_panel;
    TextStyle m_style{2, {}, 0xD11D35, 0, {}, 10, 135, 25, 0, 8, 0, {}, 0, 0, 4, 15, 60, 100, 0};
    BV::TextObject* m_object = nullptr;
    bool m_isNew = false;
    TextTagList m_savedTags;
    ToolView* m_view = nullptr;
    BV::Picture* m_picture = nullptr;
    std::unique_ptr<GTimer> m_caretTimer;
    bool m_caretShown = true;
    // The picture area the caret or selection was last drawn over; empty while hidden.
    GRect m_drawnCaret;
    // The bytes of a typed character that is not whole yet.
    std::string m_typedBytes;
};
