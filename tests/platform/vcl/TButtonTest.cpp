// Push buttons: the platform's button window, OnClick from a click of the mouse, Default and
// Cancel answering Enter and Escape, ModalResult handed to the form through the hook.
#include "TButton.h"
#include "ControlTestSupport.h"
#include "TForm.h"

#include <vector>

namespace
{

using vcltest::ControlFixture;

class ButtonTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetParentWindow(m_host);
        button = new TButton(form.get());
        button->SetBounds(20, 20, 80, 25);
        button->SetCaption("OK");
        button->SetParent(form.get());
        button->OnClick = [this](TObject* sender)
        {
            EXPECT_EQ(sender, button);
            ++clicks;
        };
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }

    std::unique_ptr<TWinControl> form;
    TButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, AClickFiresOnClickOnce)
{
    HWND h = button->GetHandle();
    char text[16] = {};
    GetWindowTextA(h, text, sizeof text);
    EXPECT_STREQ(text, "OK");
    Click(30, 30);
    Pump();
    EXPECT_EQ(clicks, 1);
    // Pressed and released outside is no click.
    Press(30, 30);
    Pump();
    Release(200, 200);
    Pump();
    EXPECT_EQ(clicks, 1);
    // Space on the focused button clicks it.
    button->SetFocus();
    Pump();
    Key(VK_SPACE);
    Pump();
    EXPECT_EQ(clicks, 2);
    // Disabled, it takes no clicks.
    button->SetEnabled(false);
    Click(30, 30);
    Pump();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, DefaultAndCancelAnswerEnterAndEscape)
{
    struct Case
    {
        bool isDefault;
        bool isCancel;
        WPARAM key;
        bool clicked;
    };
    const Case cases[] = {
        {true, false, VK_RETURN, true},  {true, false, VK_ESCAPE, false},  {false, true, VK_ESCAPE, true},
        {false, true, VK_RETURN, false}, {false, false, VK_RETURN, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.isDefault << c.isCancel << c.key);
        button->SetDefault(c.isDefault);
        button->SetCancel(c.isCancel);
        clicks = 0;
        EXPECT_EQ(button->Perform(CM_DIALOGKEY, c.key, 0) != 0, c.clicked);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0);
    }
    // Default shows in the window's style.
    button->SetDefault(true);
    EXPECT_EQ(GetWindowLongA(button->GetHandle(), GWL_STYLE) & BS_TYPEMASK, LONG(BS_DEFPUSHBUTTON));
    button->SetDefault(false);
    EXPECT_EQ(GetWindowLongA(button->GetHandle(), GWL_STYLE) & BS_TYPEMASK, LONG(BS_PUSHBUTTON));
}

TEST(ButtonOnForm, ModalResultGoesToTheFormBeforeOnClick)
{
    TForm form(nullptr);
    auto* panel = new TWinControl(&form);
    panel->SetParent(&form);
    auto* ok = new TButton(&form);
    ok->SetParent(panel); // the form is found through every parent between
    std::vector<int> log;
    ok->OnClick = [&](TObject*) { log.push_back(form.GetModalResult()); };
    ok->Click();
    EXPECT_EQ(log, std::vector<int>{mrNone});
    ok->SetModalResult(mrCancel);
    ok->Click();
    EXPECT_EQ(log, (std::vector<int>{mrNone, mrCancel}));
    EXPECT_EQ(GetParentForm(panel), &form);
    TButton loose(nullptr);
    EXPECT_EQ(GetParentForm(&loose), nullptr);
    loose.SetModalResult(mrOk);
    loose.Click(); // no form: nothing to tell, no harm
}

} // namespace
