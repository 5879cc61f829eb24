// The edit control: properties reaching the platform window and coming back, typing with
// OnChange and Modified, the selection, the clipboard and auto-selection on entry.
#include "TEdit.h"
#include "ControlTestSupport.h"

#include <string>

namespace
{

using vcltest::ControlFixture;

// Each test gets a form inside the host window and one edit on it, with changes counting the
// edit's OnChange events from setup on. The form owns the edit, so the raw pointer must not be
// deleted separately. Tests act through the edit's properties or through real key and mouse input,
// then compare the control's answers with what the platform window reports.
class EditTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        edit = new TEdit(form.get());
        edit->SetBounds(10, 10, 150, 22);
        edit->SetParent(form.get());
        edit->OnChange = [this](TObject* sender)
        {
            EXPECT_EQ(sender, edit);
            ++changes;
        };
    }
    void TearDown() override
    {
        // Frees the edit too, so the edit pointer dangles from here on. This comes before the base
        // teardown because the form's window lies in the host.
        form.reset();
        ControlFixture::TearDown();
    }
    // Each character is sent as a virtual key code, so keys may hold only capital letters and
    // digits, whose codes equal their ASCII values. A small 'a' (0x61) would arrive as a numeric
    // keypad key. No Shift is pressed, so "AB" types "ab".
    void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k)
            Key(UINT(*k));
        Pump();
    }

    std::unique_ptr<TWinControl> form;
    TEdit* edit = nullptr;
    int changes = 0;
};

TEST_F(EditTest, PropertiesSetBeforeTheWindowReachIt)
{
    edit->SetText("Secret");
    edit->SetMaxLength(8);
    edit->SetReadOnly(true);
    edit->SetPasswordChar('*');
    HWND h = edit->GetHandle();
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "EDIT");
    // Asked of the window itself, so a value kept only in the control's own field would fail here.
    EXPECT_EQ(SendMessageA(h, EM_GETLIMITTEXT, 0, 0), 8);
    EXPECT_EQ(SendMessageA(h, EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & ES_READONLY);
    char text[32] = {};
    GetWindowTextA(h, text, sizeof text);
    EXPECT_STREQ(text, "Secret");
    // Changed later, they reach the window as they are.
    edit->SetReadOnly(false);
    EXPECT_FALSE(GetWindowLongA(h, GWL_STYLE) & ES_READONLY);
    edit->SetMaxLength(3);
    EXPECT_EQ(SendMessageA(h, EM_GETLIMITTEXT, 0, 0), 3);
    edit->SetPasswordChar(0);
    // The handle is fetched again instead of reusing h, since a change of password character may
    // replace the window.
    EXPECT_EQ(SendMessageA(edit->GetHandle(), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(edit->GetText(), AnsiString("Secret"));
}

TEST_F(EditTest, TypingChangesTheTextAndMarksItModified)
{
    edit->SetFocus();
    Pump();
    // Anything raised by setup or by taking the focus is dropped, so the counts below belong to
    // the test's own steps.
    changes = 0;
    Type("AB");
    EXPECT_EQ(edit->GetText(), AnsiString("ab"));
    // OnChange comes once for each typed character, not once for the batch.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(edit->GetModified());
    // Text from code: one change, and the mark is gone.
    edit->SetText("set");
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(edit->GetModified());
    edit->SetModified(true);
    EXPECT_TRUE(edit->GetModified());
    // A new window (a password edit is another kind) keeps the text and the mark.
    HWND before = edit->GetHandle();
    edit->SetPasswordChar('*');
    EXPECT_NE(edit->GetHandle(), before);
    EXPECT_TRUE(edit->GetModified());
    EXPECT_EQ(edit->GetText(), AnsiString("set"));
    edit->SetPasswordChar(0);
    // Read only, typing changes nothing.
    edit->SetReadOnly(true);
    Type("C");
    EXPECT_EQ(edit->GetText(), AnsiString("set"));
    // Still 3: neither setting the mark, nor the two password changes, nor the refused key raised
    // OnChange.
    EXPECT_EQ(changes, 3);
}

TEST_F(EditTest, LimitsCaseAndDigitsApplyToTyping)
{
    struct Case
    {
        const char* name;
        std::function<void(TEdit*)> setup;
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {"max length", [](TEdit* e) { e->SetMaxLength(3); }, "ABCDE", "abc"},
        {"upper case", [](TEdit* e) { e->SetCharCase(ecUpperCase); }, "AB", "AB"},
        {"numbers only", [](TEdit* e) { e->SetNumbersOnly(true); }, "A5B7", "57"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one edit, so each pass starts from defaults. Otherwise the "abc" and the
        // limit of 3 from the first case would leave no room for the second. A MaxLength of 0
        // means no limit.
        edit->SetMaxLength(0);
        edit->SetCharCase(ecNormal);
        edit->SetNumbersOnly(false);
        edit->SetText("");
        c.setup(edit);
        edit->SetFocus();
        Pump();
        Type(c.keys);
        EXPECT_EQ(edit->GetText(), AnsiString(c.expected));
    }
    // Upper case turns the text already there too.
    edit->SetCharCase(ecNormal);
    edit->SetText("MiXed");
    edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(edit->GetText(), AnsiString("mixed"));
}

TEST_F(EditTest, SelectionAndClipboard)
{
    edit->SetText("hello world");
    // Positions count from 0: "hello " fills 0 to 5, so start 6 and length 5 cover "world".
    edit->SetSelStart(6);
    edit->SetSelLength(5);
    EXPECT_EQ(edit->GetSelStart(), 6);
    EXPECT_EQ(edit->GetSelLength(), 5);
    EXPECT_EQ(edit->GetSelText(), AnsiString("world"));
    edit->SetSelText("there");
    EXPECT_EQ(edit->GetText(), AnsiString("hello there"));
    EXPECT_EQ(edit->GetSelLength(), 0);

    edit->SelectAll();
    EXPECT_EQ(edit->GetSelLength(), 11);
    edit->CopyToClipboard();
    edit->Clear();
    EXPECT_EQ(edit->GetText(), AnsiString(""));
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->GetText(), AnsiString("hello there"));
    // Six characters take the space along, which is why the later paste ends in a blank.
    edit->SetSelStart(0);
    edit->SetSelLength(6);
    edit->CutToClipboard();
    EXPECT_EQ(edit->GetText(), AnsiString("there"));
    // The caret goes behind the five letters of "there", so the paste appends "hello " instead of
    // replacing anything.
    edit->SetSelStart(5);
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->GetText(), AnsiString("therehello "));
}

TEST_F(EditTest, EnteredByTabTheWholeTextIsSelectedWithAutoSelect)
{
    auto* second = new TEdit(form.get());
    second->SetBounds(10, 40, 150, 22);
    second->SetParent(form.get());
    second->SetText("twelve");
    for (bool autoSelect : {true, false})
    {
        SCOPED_TRACE(autoSelect);
        second->SetAutoSelect(autoSelect);
        // The first pass leaves all six letters selected. Moving the start to 0 has to collapse
        // that selection, or the second pass would find 6 where it expects 0.
        second->SetSelStart(0);
        edit->SetFocus();
        Pump();
        Key(VK_TAB);
        Pump();
        ASSERT_TRUE(second->Focused());
        EXPECT_EQ(second->GetSelLength(), autoSelect ? 6 : 0);
    }
    // A click places the caret rather than selecting everything.
    edit->SetFocus();
    Pump();
    second->SetAutoSelect(true);
    // The second edit starts at 10, 40, so this lands 2, 10 inside it. AutoSelect is on, so only
    // the way of entering differs from the first pass above.
    Click(12, 50);
    Pump();
    ASSERT_TRUE(second->Focused());
    EXPECT_EQ(second->GetSelLength(), 0);
}

} // namespace
