// The text tool with its real panel on a picture: a click and Esc leave nothing, a new text is one
// step "new text object", an opened text one step "Text object changed" only when it changed, a
// dropped edit gives the old text back; the space bar, Ctrl and AltGr while typing; the caret's
// blink, which stops with a selection and repaints only its rectangles; the alignment kept
// through a colour change; the attributes shown on the panel at a release.
#include "TextToolSupport.h"

#include "GcButton.h"
#include "GcComboBox.h"
#include "ShapeRect.h"
#include "TextToolModalSession.h"
#include "windows.h"

#include <gtest/gtest.h>

using BV::Picture;
using BV::TextObject;
using namespace texttest;

namespace
{

TEST_F(TextToolModeTest, AClickOnEmptyAreaAndEscLeaveNoObjectAndNothingToUndo)
{
    Click(GPoint(40, 30));
    ASSERT_TRUE(m_tool->IsEditing());
    EXPECT_FALSE(m_tool->AllowsSpacePan());
    ASSERT_NE(m_picture->GetTopModalSession(), nullptr);
    EXPECT_EQ(m_picture->GetTopModalSession()->GetType(), BV::Session::TypeTextToolModal);
    ASSERT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(m_tool->GetEditedObject(), TextLayer(1));
    EXPECT_TRUE(m_tool->IsNewObject());
    EXPECT_EQ(m_picture->GetCurrentLayerIndex(), 1);
    EXPECT_EQ(m_tool->GetEditedObject()->GetPosition(), GPoint(40, 30));
    EXPECT_FALSE(m_view->selectionShown) << "the selection outline is hidden while editing";

    EXPECT_TRUE(Key(kEscape));
    EXPECT_FALSE(m_tool->IsEditing());
    EXPECT_EQ(m_picture->GetLayerCount(), 1);
    EXPECT_EQ(m_picture->GetTopModalSession()->GetType(), BV::Session::TypeDefaultModal);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_FALSE(m_picture->CanUndo());
    EXPECT_TRUE(m_view->selectionShown);
    EXPECT_TRUE(m_picture->GetShapeRects().empty());
    EXPECT_FALSE(m_tool->IsCaretBlinking());
}

TEST_F(TextToolModeTest, ANewTextConfirmedIsOneStepThatUndoTakesAway)
{
    Click(GPoint(20, 20));
    Type("Hi");
    TextObject* text = TextLayer(1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(TextOf(*text), "Hi");
    // The panel's font and size.
    GString font;
    int size = 0;
    EXPECT_TRUE(text->GetStringAttrib(TextAttribFontName, font));
    EXPECT_EQ(font, GString("Arial"));
    EXPECT_TRUE(text->GetIntAttrib(TextAttribFontSize, size));
    EXPECT_EQ(size, 36);
    EXPECT_EQ(text->GetStyle().textColor, 0xD11D35);

    EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));
    EXPECT_FALSE(m_tool->IsEditing());
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(LastUndoName(), GString("new text object"));
    ASSERT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(TextOf(*TextLayer(1)), "Hi");
    EXPECT_EQ(m_picture->GetCurrentLayerIndex(), 1);

    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(m_picture->GetLayerCount(), 1);
    ASSERT_TRUE(m_picture->Redo());
    ASSERT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(TextOf(*TextLayer(1)), "Hi");
}

TEST_F(TextToolModeTest, AnOpenedTextChangedIsOneStepAndUndoGivesTheOldText)
{
    TextObject* text = MakeHi();
    ASSERT_NE(text, nullptr);
    const GPoint ink = InkOf(*text);
    ASSERT_GE(ink.x, 0) << "the text has no ink";

    Click(ink);
    ASSERT_TRUE(m_tool->IsEditing());
    EXPECT_EQ(m_tool->GetEditedObject(), text);
    EXPECT_FALSE(m_tool->IsNewObject());
    EXPECT_EQ(m_picture->GetLayerCount(), 2) << "no second object";
    EXPECT_TRUE(Key(35)); // End
    Type("!");
    EXPECT_EQ(TextOf(*text), "Hi!");
    EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));
    ASSERT_EQ(UndoCount(), 2u);
    EXPECT_EQ(LastUndoName(), GString("Text object changed"));
    EXPECT_EQ(TextOf(*TextLayer(1)), "Hi!");

    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(TextOf(*TextLayer(1)), "Hi");
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(TextOf(*TextLayer(1)), "Hi!");
}

TEST_F(TextToolModeTest, OpeningAndConfirmingWithoutAChangeRecordsNothing)
{
    TextObject* text = MakeHi();
    ASSERT_EQ(UndoCount(), 1u);
    Click(InkOf(*text));
    ASSERT_TRUE(m_tool->IsEditing());
    // Moving the caret and selecting change no character.
    EXPECT_TRUE(Key(kHome, ToolMode::ShiftKey));
    EXPECT_TRUE(Key(kRight));
    EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));
    EXPECT_FALSE(m_tool->IsEditing());
    EXPECT_EQ(UndoCount(), 1u);

    // An attribute that changed is a change.
    Click(InkOf(*text));
    EXPECT_TRUE(Key(35, ToolMode::ShiftKey));
    EXPECT_TRUE(Key(kHome, ToolMode::ShiftKey));
    m_tool->SetIntAttrib(TextAttribBold, 1);
    EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));
    ASSERT_EQ(UndoCount(), 2u);
    EXPECT_EQ(LastUndoName(), GString("Text object changed"));
}

TEST_F(TextToolModeTest, ADroppedEditGivesTheOldTextBackAndANewTextWithoutCharactersLeavesNothing)
{
    TextObject* text = MakeHi();
    Click(InkOf(*text));
    Type("xyz");
    EXPECT_NE(TextOf(*text), "Hi");
    EXPECT_TRUE(Key(kEscape));
    EXPECT_EQ(TextOf(*TextLayer(1)), "Hi");
    EXPECT_EQ(UndoCount(), 1u);

    // Confirmed without a character typed, a new text is dropped: no empty object, no step.
    Click(GPoint(200, 100));
    ASSERT_EQ(m_picture->GetLayerCount(), 3);
    EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(UndoCount(), 1u);
}

TEST_F(TextToolModeTest, ARefusedSessionLeavesTheToolIdleWithoutAnObject)
{
    // A second text session on the same picture is refused.
    ASSERT_TRUE(m_picture->PushModalSession(new TextToolModalSession(m_picture.get())));
    Click(GPoint(10, 10));
    EXPECT_FALSE(m_tool->IsEditing());
    EXPECT_EQ(m_picture->GetLayerCount(), 1);
    EXPECT_EQ(m_tool->GetEditedObject(), nullptr);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
}

TEST_F(TextToolModeTest, TheSpaceBarTypesABlankCtrlTypesNothingAndAltGrTypesItsCharacter)
{
    EXPECT_TRUE(m_tool->AllowsSpacePan()) << "without an edit the space bar pans";
    Click(GPoint(20, 20));
    EXPECT_FALSE(m_tool->AllowsSpacePan());
    // A plain letter or the space bar is left to arrive as a character.
    EXPECT_FALSE(Key('A'));
    EXPECT_FALSE(Key(' '));
    Type("a b");
    // Ctrl+letter is taken and its control character is no text.
    EXPECT_TRUE(Key('H', ToolMode::CtrlKey));
    m_tool->OnKeyPress(m_view.get(), '\x08');
    m_tool->OnKeyPress(m_view.get(), '\x1b');
    // AltGr is Ctrl with the right Alt key: its character arrives.
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    keys[VK_RMENU] = keys[VK_MENU] = keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    ASSERT_TRUE(SetKeyboardState(keys));
    EXPECT_FALSE(Key('Q', ToolMode::CtrlKey | ToolMode::AltKey));
    m_tool->OnKeyPress(m_view.get(), '@');
    keys[VK_RMENU] = keys[VK_MENU] = keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    ASSERT_TRUE(SetKeyboardState(keys));
    // Ctrl with the left Alt key is still a shortcut.
    EXPECT_TRUE(Key('Q', ToolMode::CtrlKey | ToolMode::AltKey));
    EXPECT_EQ(TextOf(*m_tool->GetEditedObject()), "a b@");
}

TEST_F(TextToolModeTest, ACharacterBeyondAsciiArrivingAsItsBytesGoesInOnceItIsWhole)
{
    Click(GPoint(20, 20));
    TextObject& text = *m_tool->GetEditedObject();
    // "Grüße €" as the window delivers it: one character message per UTF-8 byte.
    const char* const word = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC";
    size_t tags = 1;
    for (const char* c = word; *c; ++c)
    {
        m_tool->OnKeyPress(m_view.get(), *c);
        const bool whole = (static_cast<unsigned char>(c[1]) & 0xC0) != 0x80;
        // Nothing goes in before the character's last byte.
        tags += whole ? 1 : 0;
        size_t n = 0;
        for (const TextTag* t = text.GetTags(); t; t = t->next)
            ++n;
        EXPECT_EQ(n, tags) << "after byte " << (c - word);
    }
    EXPECT_EQ(TextOf(text), word);

    // A sequence that a byte breaks off types nothing of itself; the byte that broke it counts.
    Type("\xE2\x82"
         "x");
    // An editing key drops a sequence begun: the byte after it continues nothing.
    Type("\xC3");
    EXPECT_TRUE(Key(kHome));
    Type("\xA9");
    // Latin-1 control characters are no text either.
    Type("\xC2\x85");
    EXPECT_EQ(TextOf(text), std::string(word) + "x");
    Type("\xC3\xA9");
    EXPECT_EQ(TextOf(text), std::string("\xC3\xA9") + word + "x");
}

TEST_F(TextToolModeTest, WithASelectionTheCaretStopsBlinkingAndStartsAgainWhenItIsCleared)
{
    Click(GPoint(20, 20));
    EXPECT_TRUE(m_tool->IsCaretBlinking());
    Type("Hello");
    EXPECT_TRUE(m_tool->IsCaretBlinking());
    // Shift+Home selects the word: the selection stays shown, the timer stops.
    EXPECT_TRUE(Key(kHome, ToolMode::ShiftKey));
    EXPECT_FALSE(m_tool->IsCaretBlinking());
    ASSERT_EQ(m_picture->GetShapeRects().size(), 1u);
    EXPECT_EQ(m_picture->GetShapeRects()[0]->size(), 5u) << "one rectangle per selected character";
    // An arrow without Shift clears it: the caret blinks again.
    EXPECT_TRUE(Key(kRight));
    EXPECT_TRUE(m_tool->IsCaretBlinking());
    ASSERT_EQ(m_picture->GetShapeRects().size(), 1u);
    EXPECT_EQ(m_picture->GetShapeRects()[0]->size(), 1u);

    // A mouse selection across the word does the same; a click without a drag clears it.
    TextObject* text = m_tool->GetEditedObject();
    const GPoint start = OnCharacter(*text, 0, false);
    const GPoint end = OnCharacter(*text, 4, true);
    m_tool->OnMouseDown(m_view.get(), start, start, ToolMode::LeftButton, ToolMode::ButtonLeft);
    m_tool->OnMouseMove(m_view.get(), end, end, ToolMode::LeftButton);
    m_tool->OnMouseUp(m_view.get(), end, end, 0, ToolMode::ButtonLeft);
    EXPECT_FALSE(m_tool->IsCaretBlinking());
    EXPECT_EQ(m_picture->GetShapeRects()[0]->size(), 5u);
    Click(start);
    EXPECT_TRUE(m_tool->IsCaretBlinking());
}

TEST_F(TextToolModeTest, ACaretBlinkRepaintsOnlyTheCaretsOldAndNewRectangles)
{
    Click(GPoint(20, 20));
    Type("Hello");
    TextObject* text = m_tool->GetEditedObject();
    const ShapeRect& caret = *text->GetCaretShapes()[0];
    const GRect caretRect(caret.point.x, caret.point.y, caret.point.x + caret.second.x,
                          caret.point.y + caret.second.y);
    EXPECT_FALSE(caretRect.IsEmpty());
    m_view->flushed.clear();

    // Shown, then hidden, then shown: each blink repaints the caret's rectangle only.
    for (int blink = 0; blink < 3; ++blink)
    {
        const bool showing = m_tool->IsCaretShown();
        m_tool->ToggleCaret();
        ASSERT_EQ(m_view->flushed.size(), size_t(blink + 1));
        EXPECT_EQ(m_view->flushed.back(), caretRect) << blink;
        EXPECT_EQ(m_picture->GetShapeRects().size(), showing ? 1u : 0u) << blink;
    }
    EXPECT_LT(caretRect.GetWidth() * caretRect.GetHeight(), 300 * 160 / 50) << "far less than the picture";

    // A key: the text's own area, which holds the caret's old and new places, and nothing more.
    m_view->flushed.clear();
    EXPECT_TRUE(Key(kHome));
    const ShapeRect& moved = *text->GetCaretShapes()[0];
    const GRect movedRect(moved.point.x, moved.point.y, moved.point.x + moved.second.x,
                          moved.point.y + moved.second.y);
    EXPECT_NE(movedRect, caretRect);
    ASSERT_FALSE(m_view->flushed.empty());
    EXPECT_EQ(m_view->flushed.back(), text->GetRect().Union(caretRect).Union(movedRect));
    EXPECT_EQ(m_view->flushed.back(), text->GetRect());
}

TEST_F(TextToolModeTest, AnAlignmentChosenStaysThroughALaterColourChange)
{
    Click(GPoint(20, 20));
    Type("Hi");
    TextObject* text = m_tool->GetEditedObject();
    EXPECT_EQ(text->GetStyle().alignment, 2);
    m_tool->SetAlignment(TextObject::AlignLeft);
    EXPECT_EQ(text->GetStyle().alignment, TextObject::AlignLeft);
    EXPECT_EQ(m_tool->GetStyle().alignment, TextObject::AlignLeft);
    m_tool->SetTextColor(0x00FF00);
    EXPECT_EQ(text->GetStyle().textColor, 0x00FF00);
    EXPECT_EQ(text->GetStyle().alignment, TextObject::AlignLeft) << "the colour change keeps the choice";
    m_tool->GetStyle().shadowOn = 1;
    m_tool->ApplyStyle();
    EXPECT_EQ(text->GetStyle().shadowOn, 1);
    EXPECT_EQ(text->GetStyle().alignment, TextObject::AlignLeft);
    EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));

    // Without an edit the colour is still kept, and the next text takes it.
    m_tool->SetTextColor(0x123456);
    EXPECT_EQ(m_tool->GetStyle().textColor, 0x123456);
    Click(GPoint(150, 100));
    EXPECT_EQ(m_tool->GetEditedObject()->GetStyle().textColor, 0x123456);
}

TEST_F(TextToolModeTest, AReleaseShowsTheAttributesOfTheSelectionOnThePanel)
{
    Click(GPoint(20, 20));
    Type("Hi");
    EXPECT_TRUE(Key(kHome, ToolMode::ShiftKey));
    Panel().GetBoldButton()->SetDown(true);
    Panel().OnBold(Panel().GetBoldButton());
    m_tool->SetIntAttrib(TextAttribFontSize, 48);
    // The panel forgets, then a release shows what the text holds.
    Panel().ShowBold(false);
    Panel().ShowFontSize(12);
    Panel().ShowFontName(GString("Other"));
    TextObject* text = m_tool->GetEditedObject();
    const GPoint end = OnCharacter(*text, 1, true);
    m_tool->OnMouseUp(m_view.get(), end, end, 0, ToolMode::ButtonLeft);
    EXPECT_TRUE(Panel().GetBoldButton()->IsDown());
    EXPECT_FALSE(Panel().GetItalicButton()->IsDown());
    EXPECT_EQ(Panel().GetSizeCombo()->GetText(), GString("48"));
    EXPECT_EQ(Panel().GetFontCombo()->GetText(), GString("Arial"));

    // Half of it at another size: the size field is empty.
    EXPECT_TRUE(Key(kRight));
    EXPECT_TRUE(Key(kHome));
    EXPECT_TRUE(Key(kRight, ToolMode::ShiftKey));
    m_tool->SetIntAttrib(TextAttribFontSize, 20);
    EXPECT_TRUE(Key(35, ToolMode::ShiftKey));
    m_tool->OnMouseUp(m_view.get(), end, end, 0, ToolMode::ButtonLeft);
    EXPECT_EQ(Panel().GetSizeCombo()->GetText(), GString());
    EXPECT_EQ(Panel().GetFontSize(), 36) << "an empty size field gives 36";
}

TEST_F(TextToolModeTest, WithoutArialBlackThePanelStartsOnArial)
{
    EXPECT_EQ(Panel().GetFontName(), GString("Arial"));
    m_fonts = std::vector<GString>{GString("Arial"), GString("Arial Black"), GString("DejaVu Sans")};
    TextToolMode withIt;
    auto* panel = dynamic_cast<TextToolModeDlg*>(withIt.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetFontName(), GString("Arial Black"));
    EXPECT_EQ(panel->GetFontItems(), GString("Arial\r\nArial Black\r\nDejaVu Sans\r\n"));
}

} // namespace
