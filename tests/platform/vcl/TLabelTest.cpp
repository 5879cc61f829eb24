// Labels and static texts: the size AutoSize gives, painting with alignment, layout and
// transparency, and the "&" accelerator giving the focus to FocusControl.
#include "TLabel.h"
#include "ControlTestSupport.h"
#include "TEdit.h"
#include "TStaticText.h"

namespace
{

using vcltest::ControlFixture;

// Each test puts its controls on a white form inside the host window. The form owns them, so
// resetting it in teardown frees whatever the test has not deleted. Sizes depend on the platform
// font, so tests compare widths with each other or with loose bounds, and find painted text by
// looking for dark pixels.
class LabelTest : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form = std::make_unique<TWinControl>(nullptr);
        form->SetBounds(0, 0, kHostW, kHostH);
        form->SetColor(clWhite);
        form->SetParentWindow(m_host);
    }
    void TearDown() override
    {
        form.reset();
        ControlFixture::TearDown();
    }
    // Columns of the rectangle holding a pixel darker than mid grey: first and last, or -1.
    std::pair<int, int> InkColumns(const raster::Surface& s, int x0, int y0, int x1, int y1)
    {
        // The ends x1 and y1 are exclusive. Columns are visited from left to right, so first is
        // set once and last is overwritten until the final hit; without any ink both stay -1.
        int first = -1;
        int last = -1;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
            {
                const uint32_t p = PixelAt(s, x, y);
                // The three channels must average below 96. Yellow sums to 510 and white to 765,
                // both over the limit of 288, so neither background counts as ink.
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96)
                {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
        return {first, last};
    }

    std::unique_ptr<TWinControl> form;
};

TEST_F(LabelTest, AutoSizeFollowsTheText)
{
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption("Short");
    // AutoSize is never switched on here: the label is expected to follow its caption by default.
    const int shortWidth = label->GetWidth();
    const int lineHeight = label->GetHeight();
    EXPECT_GT(shortWidth, 10);
    EXPECT_GT(lineHeight, 5);
    label->SetCaption("A much longer caption");
    EXPECT_GT(label->GetWidth(), shortWidth * 2);
    EXPECT_EQ(label->GetHeight(), lineHeight);
    // "&&" is one "&", and a single "&" marks the accelerator without taking room.
    label->SetCaption("A&&B");
    // Drawn as "A&B", three characters wide. The plain "A&B" below is drawn as "AB" and is
    // narrower, until ShowAccelChar is off and its "&" is drawn literally, which gives this same
    // width again.
    const int escaped = label->GetWidth();
    label->SetCaption("A&B");
    EXPECT_LT(label->GetWidth(), escaped);
    label->SetShowAccelChar(false);
    EXPECT_EQ(label->GetWidth(), escaped);
    // Wrapped, the width stays and the height grows.
    label->SetCaption("one two three four five six seven eight nine ten");
    label->SetWordWrap(true);
    // With wrapping on, the width is an input and only the height is computed from the text.
    label->SetWidth(60);
    EXPECT_EQ(label->GetWidth(), 60);
    EXPECT_GE(label->GetHeight(), 3 * lineHeight);
    // Without AutoSize the size is left alone.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 30, 30);
    label->SetCaption("Another text altogether");
    EXPECT_EQ(label->GetWidth(), 30);
    EXPECT_EQ(label->GetHeight(), 30);
}

TEST_F(LabelTest, PaintsItsTextAlignedAndItsBackgroundUnlessTransparent)
{
    auto* left = new TLabel(form.get());
    auto* right = new TLabel(form.get());
    auto* clear = new TLabel(form.get());
    for (TLabel* l : {left, right, clear})
    {
        // Without this the captions would shrink the labels, and alignment and layout would have
        // no spare room to show in.
        l->SetAutoSize(false);
        l->SetParent(form.get());
        l->SetCaption("Text");
        l->SetColor(clYellow);
    }
    left->SetBounds(10, 10, 200, 40);
    right->SetBounds(10, 60, 200, 40);
    right->SetAlignment(taRightJustify);
    right->SetLayout(tlBottom);
    clear->SetBounds(10, 110, 200, 40);
    clear->SetTransparent(true);
    clear->SetLayout(tlCenter);
    auto shot = Shot();
    Save(shot, "labels");
    // Column 205 is near the right end of the labels, far from left-aligned text, so it shows pure
    // background: yellow for the opaque label, the form's white for the transparent one although
    // its colour is yellow too.
    EXPECT_EQ(PixelAt(shot, 205, 12), 0xFFFF00u);
    EXPECT_EQ(PixelAt(shot, 205, 112), 0xFFFFFFu);
    auto [l0, l1] = InkColumns(shot, 10, 10, 210, 50);
    EXPECT_GE(l0, 10);
    EXPECT_LT(l0, 15);
    auto [r0, r1] = InkColumns(shot, 10, 60, 210, 100);
    // The label ends at 210, so the ink has to come close to that edge. The width limit below
    // rules out text that merely spans the whole label.
    EXPECT_GT(r1, 200);
    EXPECT_LT(r1 - r0, 60);
    // Bottom layout: no ink in the top half; centred: none near the top or the bottom.
    EXPECT_EQ(InkColumns(shot, 10, 60, 210, 75).first, -1);
    // The centred label covers rows 110 to 149. Its first and last five rows must be empty, and
    // the middle rows 120 to 139 must hold the text.
    EXPECT_EQ(InkColumns(shot, 10, 110, 210, 115).first, -1);
    EXPECT_EQ(InkColumns(shot, 10, 145, 210, 150).first, -1);
    EXPECT_NE(InkColumns(shot, 10, 120, 210, 140).first, -1);
}

TEST_F(LabelTest, TheAcceleratorFocusesFocusControl)
{
    auto* edit = new TEdit(form.get());
    edit->SetBounds(100, 10, 100, 22);
    edit->SetParent(form.get());
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption("&Name");
    // The accelerator is reported in lower case whatever the caption uses, and the capital 'N'
    // sent below matches it all the same.
    EXPECT_EQ(label->AccelChar(), 'n');
    // Without a focus control the key is not taken.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'n', 0), 0);
    label->SetFocusControl(edit);
    // A result of 0 means the key was not taken and 1 that it was, so a wrong letter must also
    // leave the focus alone.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    EXPECT_FALSE(edit->Focused());
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'N', 0), 1);
    EXPECT_TRUE(edit->Focused());
    label->SetShowAccelChar(false);
    EXPECT_EQ(label->AccelChar(), 0);
    // The edit already has the focus from the step before, so only the returned 0 shows that the
    // key was refused.
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'n', 0), 0);
    // The focus control going away is noticed.
    delete edit;
    EXPECT_EQ(label->GetFocusControl(), nullptr);
    // Accelerators are switched back on so that the 0 below can come only from the missing focus
    // control.
    label->SetShowAccelChar(true);
    EXPECT_EQ(label->Perform(CM_DIALOGCHAR, 'n', 0), 0);
}

TEST_F(LabelTest, StaticTextOnThePlatformWindow)
{
    auto* edit = new TEdit(form.get());
    edit->SetBounds(100, 10, 100, 22);
    edit->SetParent(form.get());
    auto* text = new TStaticText(form.get());
    text->SetParent(form.get());
    text->SetCaption("&Size");
    HWND h = text->GetHandle();
    char cls[16] = {};
    GetClassNameA(h, cls, sizeof cls);
    EXPECT_STRCASEEQ(cls, "STATIC");
    char buf[16] = {};
    GetWindowTextA(h, buf, sizeof buf);
    // The window keeps the raw caption with its "&", since the platform's static control
    // interprets the mark itself when drawing.
    EXPECT_STREQ(buf, "&Size");
    const int width = text->GetWidth();
    EXPECT_GT(width, 10);
    text->SetCaption("&Size of it");
    EXPECT_GT(text->GetWidth(), width);
    text->SetAlignment(taCenter);
    // The handle is asked for again because h may no longer be the window after a style change.
    EXPECT_TRUE(GetWindowLongA(text->GetHandle(), GWL_STYLE) & SS_CENTER);
    text->SetFocusControl(edit);
    // The letter comes from the current caption, "&Size of it", and is matched without regard to
    // case.
    EXPECT_EQ(text->Perform(CM_DIALOGCHAR, 's', 0), 1);
    EXPECT_TRUE(edit->Focused());
}

} // namespace
