// A form built in code the way the program builds its dialogs, holding every standard control of the
// class library at once, shown by our X11 driver on a private Xvfb: what the server shows is what the
// controls drew, and the picture goes to the folder that BROVISTA_SHOTS names, for a look.
#include "ControlTestSupport.h"
#include "OracleTools.h"
#include "Png.h"
#include "TBevel.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TGroupBox.h"
#include "TImage.h"
#include "TLabel.h"
#include "TListBox.h"
#include "TListColumn.h"
#include "TListColumns.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TListView.h"
#include "TMainMenu.h"
#include "TMemo.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TPaintBox.h"
#include "TPanel.h"
#include "TProgressBar.h"
#include "TRadioButton.h"
#include "TRadioGroup.h"
#include "TScrollBar.h"
#include "TShape.h"
#include "TSpeedButton.h"
#include "TSplitter.h"
#include "TStaticText.h"
#include "TStatusBar.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "TTreeNode.h"
#include "TTreeNodes.h"
#include "TTreeView.h"
#include "TUpDown.h"
#include "windows.h"

#include "../win32/user/XvfbDriverSupport.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// Each control is owned by the form and placed on the parent given.
template <class T> T* Put(TForm* form, TWinControl* parent, int left, int top, int width, int height)
{
    // The form owns the control and deletes it, so callers use the plain pointer and never free
    // it. An alignment set later overrides part of these bounds, so sizes such as 10 on the
    // aligned controls don't last.
    auto* control = new T(form);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
}

// The owner only decides who deletes the item; its place in the menu comes from the Add call on
// the parent item. A shortcut of 0 means none.
TMenuItem* Item(TComponent* owner, const char* caption, TShortCut shortCut = 0)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    return item;
}

// The demo: a menu, a tool panel on top, a status bar below, a column of text and choice controls on the
// left, and a page control with the range controls and the drawing controls on the right.
std::unique_ptr<TForm> MakeDemoForm()
{
    // The caller gets the form alone; menu, controls and pages hang on it by ownership and go with
    // it.
    auto form = std::make_unique<TForm>(nullptr, 0);
    TForm* f = form.get();
    f->SetCaption("Every standard control");
    f->SetBorderStyle(bsDialog);
    f->SetClientWidth(600);
    f->SetClientHeight(420);

    auto* menu = new TMainMenu(f);
    auto* file = Item(menu, "&File");
    file->Add(Item(menu, "&Open...", ShortCut('O', TShiftState() << ssCtrl)));
    file->Add(Item(menu, "&Save", ShortCut('S', TShiftState() << ssCtrl)));
    file->Add(Item(menu, "-"));
    file->Add(Item(menu, "E&xit"));
    menu->GetItems()->Add(file);
    menu->GetItems()->Add(Item(menu, "&Edit"));
    menu->GetItems()->Add(Item(menu, "&Help"));
    // The menu bar lies outside the client area, so the client height must still be 420 with the
    // menu in place, as the test checks.
    f->SetMenu(menu);

    auto* tools = Put<TPanel>(f, f, 0, 0, 600, 34);
    // The test finds the aligned parts through FindComponent by the names Tools, Status, Left and
    // Pages, so these strings have to match there.
    tools->SetName("Tools");
    tools->SetAlign(alTop);
    tools->SetCaption("");
    for (int i = 0; i < 3; ++i)
    {
        // The buttons start at x = 6, 34 and 62; the last ends at 86, clear of the text at 100.
        auto* speed = Put<TSpeedButton>(f, tools, 6 + 28 * i, 5, 24, 24);
        speed->SetCaption(std::string(1, static_cast<char>('A' + i)).c_str());
        // Buttons with the same group index other than 0 release each other. The index goes before
        // SetDown, because a button without a group doesn't stay down.
        speed->SetGroupIndex(1);
        speed->SetDown(i == 0);
    }
    auto* hintText = Put<TStaticText>(f, tools, 100, 9, 200, 17);
    hintText->SetCaption("A static text in the tool panel");

    auto* status = Put<TStatusBar>(f, f, 0, 0, 600, 20);
    status->SetName("Status");
    status->SetAlign(alBottom);
    status->GetPanels()->Add()->SetWidth(200);
    status->GetPanels()->Add()->SetWidth(120);
    status->GetPanels()->GetItem(0)->SetText("Ready");
    status->GetPanels()->GetItem(1)->SetText("100%");

    auto* left = Put<TPanel>(f, f, 0, 0, 280, 10);
    left->SetName("Left");
    left->SetAlign(alLeft);
    left->SetBevelOuter(bvNone);
    // Its left of 280 puts it to the right of the panel, which is aligned left too. With its width
    // of 4 the pages then begin at 284.
    auto* splitter = Put<TSplitter>(f, f, 280, 0, 4, 10);
    splitter->SetAlign(alLeft);

    auto* text = Put<TGroupBox>(f, left, 6, 4, 268, 128);
    text->SetCaption("Text");
    auto* label = Put<TLabel>(f, text, 10, 22, 50, 16);
    label->SetCaption("&Name:");
    auto* edit = Put<TEdit>(f, text, 64, 18, 190, 22);
    edit->SetText("Holiday 2026");
    // Lets the label's access key, Alt+N, move the focus to the edit.
    label->SetFocusControl(edit);
    auto* memo = Put<TMemo>(f, text, 10, 46, 244, 72);
    memo->GetLines()->Add("A memo with two lines,");
    memo->GetLines()->Add("the second one longer than the first.");

    auto* choices = Put<TGroupBox>(f, left, 6, 136, 268, 108);
    choices->SetCaption("Options");
    auto* check = Put<TCheckBox>(f, choices, 10, 20, 120, 18);
    check->SetCaption("&Keep EXIF data");
    check->SetChecked(true);
    auto* radio1 = Put<TRadioButton>(f, choices, 10, 42, 120, 18);
    radio1->SetCaption("&Fast");
    auto* radio2 = Put<TRadioButton>(f, choices, 10, 62, 120, 18);
    radio2->SetCaption("&Best");
    // The two radio buttons share a parent, so checking this one leaves the other clear. The
    // buttons of the radio group below have the group as their parent and choose independently.
    radio2->SetChecked(true);
    auto* combo = Put<TComboBox>(f, choices, 10, 82, 120, 22);
    combo->SetStyle(csDropDownList);
    for (const char* s : {"JPEG", "PNG", "TIFF"})
        combo->GetItems()->Add(s);
    // Chosen after the items are added, since the index must exist by then; 1 is PNG.
    combo->SetItemIndex(1);
    auto* group = Put<TRadioGroup>(f, choices, 140, 14, 118, 86);
    group->SetCaption("Size");
    for (const char* s : {"Small", "Medium", "Large"})
        group->GetItems()->Add(s);
    group->SetItemIndex(2);

    auto* list = Put<TListBox>(f, left, 6, 250, 130, 110);
    for (const char* s : {"Beach.jpg", "Forest.png", "Harbour.tif", "Market.jpg", "Mountain.jpg", "River.png",
                          "Snow.jpg", "Sunset.jpg"})
        list->GetItems()->Add(s);
    list->SetItemIndex(2);
    auto* ok = Put<TButton>(f, left, 146, 250, 124, 25);
    ok->SetCaption("OK");
    ok->SetDefault(true);
    auto* cancel = Put<TButton>(f, left, 146, 280, 124, 25);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    auto* help = Put<TBitBtn>(f, left, 146, 310, 124, 25);
    // The kind brings its own caption and glyph, so no caption is set here.
    help->SetKind(bkHelp);

    // Takes whatever the other aligned parts leave: 600 - 284 = 316 pixels of width.
    auto* pages = Put<TPageControl>(f, f, 0, 0, 10, 10);
    pages->SetName("Pages");
    pages->SetAlign(alClient);
    // Sheets join through SetPageControl instead of Put. The order of joining gives the page
    // index: Ranges 0, Drawing 1, Lists 2, and the test opens the last one by its index.
    auto* ranges = new TTabSheet(f);
    ranges->SetPageControl(pages);
    ranges->SetCaption("Ranges");
    auto* drawing = new TTabSheet(f);
    drawing->SetPageControl(pages);
    drawing->SetCaption("Drawing");
    auto* lists = new TTabSheet(f);
    lists->SetPageControl(pages);
    lists->SetCaption("Lists");
    pages->SetActivePage(ranges);

    auto* track = Put<TTrackBar>(f, ranges, 8, 8, 280, 32);
    track->SetMax(10);
    track->SetPosition(6);
    auto* progress = Put<TProgressBar>(f, ranges, 8, 48, 280, 18);
    progress->SetPosition(40);
    auto* bar = Put<TScrollBar>(f, ranges, 8, 74, 280, 17);
    bar->SetParams(30, 0, 100);
    auto* number = Put<TEdit>(f, ranges, 8, 100, 60, 22);
    auto* updown = Put<TUpDown>(f, ranges, 68, 100, 17, 22);
    // The up-down writes its position into the associated edit, so the edit shows 12 without a
    // SetText. It stands at x = 8 + 60 = 68, right against the edit.
    updown->SetAssociate(number);
    updown->SetMax(99);
    updown->SetPosition(12);
    auto* bevel = Put<TBevel>(f, ranges, 8, 134, 280, 2);
    bevel->SetShape(bsTopLine);

    auto* shape = Put<TShape>(f, drawing, 10, 10, 80, 50);
    shape->SetShape(stRoundRect);
    shape->GetBrush()->SetColor(clYellow);
    auto* image = Put<TImage>(f, drawing, 100, 10, 80, 50);
    TBitmap picture;
    picture.SetSize(8, 5);
    picture.GetCanvas()->GetBrush()->SetColor(clNavy);
    // Navy fills the whole bitmap first, then sky blue covers the top two of the five rows.
    picture.GetCanvas()->FillRect(TRect(0, 0, 8, 5));
    picture.GetCanvas()->GetBrush()->SetColor(clSkyBlue);
    picture.GetCanvas()->FillRect(TRect(0, 0, 8, 2));
    image->GetPicture()->SetGraphic(&picture);
    // Stretches 8 x 5 to 80 x 50, ten times each way, so the sky becomes 20 pixels high and the
    // navy 30.
    image->SetStretch(true);
    auto* paint = Put<TPaintBox>(f, drawing, 190, 10, 80, 50);
    // The control is captured by pointer, which holds because the handler belongs to that same
    // control. The lines stay within 0 to 79 and 0 to 49, the box's own coordinates.
    paint->OnPaint = [paint](TObject*)
    {
        TCanvas* c = paint->GetCanvas();
        c->GetPen()->SetColor(clMaroon);
        c->GetPen()->SetWidth(2);
        c->MoveTo(0, 49);
        c->LineTo(40, 0);
        c->LineTo(79, 49);
    };

    auto* tree = Put<TTreeView>(f, lists, 6, 6, 120, 150);
    TTreeNode* pictures = tree->GetItems()->Add(nullptr, "Pictures");
    TTreeNode* holidays = tree->GetItems()->AddChild(pictures, "Holidays");
    tree->GetItems()->AddChild(holidays, "2025");
    tree->GetItems()->AddChild(holidays, "2026");
    tree->GetItems()->AddChild(pictures, "Family");
    // Add places the node beside the one given, not under it, so Documents becomes a second root
    // next to Pictures.
    tree->GetItems()->Add(pictures, "Documents");
    // Expands the nodes that exist now, so it has to follow the last one added.
    tree->FullExpand();
    auto* view = Put<TListView>(f, lists, 132, 6, 170, 150);
    view->SetViewStyle(vsReport);
    view->SetRowSelect(true);
    TListColumn* name = view->GetColumns()->Add();
    name->SetCaption("Name");
    name->SetWidth(90);
    TListColumn* size = view->GetColumns()->Add();
    size->SetCaption("Size");
    size->SetWidth(60);
    const char* rows[][2] = {{"Beach.jpg", "2.1 MB"}, {"Forest.png", "5.8 MB"}, {"Harbour.tif", "12 MB"}};
    for (const auto& row : rows)
    {
        TListItem* item = view->GetItems()->Add();
        // The caption fills the first column, and sub-item 0 the second one, Size.
        item->SetCaption(row[0]);
        item->GetSubItems()->Add(row[1]);
    }
    return form;
}

// Needs an Xvfb server. The form is captured twice, with the first page and with the third, and
// each time the server's picture must equal the controls' own pixels; the layout is checked after
// that.
TEST(DemoFormX11, TheServerShowsEveryStandardControl)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    std::unique_ptr<TForm> form = MakeDemoForm();
    form->SetPosition(poScreenCenter);
    form->Show();
    // The order matters: the messages of showing the form are handled, what is still unpainted is
    // painted, and the driver is synchronised with the server. Read any earlier, the server's
    // picture might be unfinished.
    xvfbtest::Pump();
    UpdateWindow(form->GetHandle());
    xvfb.Driver()->Sync();

    // What the server shows of the form, compared pixel for pixel with what the controls drew.
    auto capture = [&](const char* name)
    {
        HWND window = form->GetHandle();
        raster::OwnedSurface drawn = win32::ReadWindowPixels(window);
        EXPECT_FALSE(drawn.IsEmpty());
        // Asks for exactly the size of the drawn surface, so one pair of loops can walk both
        // pictures.
        XImage* image =
            XGetImage(x, win32::NativeIdOfWindow(window), 0, 0, static_cast<unsigned>(drawn.width),
                      static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
        // A failed ASSERT returns from this lambda only; the test itself goes on.
        ASSERT_NE(image, nullptr);
        raster::OwnedSurface shown(drawn.width, drawn.height);
        int differ = 0;
        for (int y = 0; y < drawn.height; ++y)
            for (int x0 = 0; x0 < drawn.width; ++x0)
            {
                // Only the 24 colour bits are compared, as the top byte carries no colour. The
                // saved picture gets 0xFF there so that it is opaque.
                const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
                shown.Row(y)[x0] = 0xFF000000u | p;
                // Adds 1 for each pixel that differs, so a failure tells how many there are.
                differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
            }
        XDestroyImage(image);
        EXPECT_EQ(differ, 0) << name;
        if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        {
            EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/" + name + ".png"));
        }
    };
    capture("vcl-demo-form");
    // The third page holds the tree and the list view.
    auto* pages = dynamic_cast<TPageControl*>(form->FindComponent("Pages"));
    ASSERT_NE(pages, nullptr);
    // The new page has to go through the same steps of pumping, painting and synchronising before
    // it can be captured.
    pages->SetActivePageIndex(2);
    xvfbtest::Pump();
    UpdateWindow(form->GetHandle());
    xvfb.Driver()->Sync();
    capture("vcl-demo-form-lists");

    // The aligned parts take their places in the client area: tools on top, the status bar at the
    // bottom, the left column, the splitter and the pages filling the rest.
    EXPECT_EQ(form->GetClientWidth(), 600);
    EXPECT_EQ(form->GetClientHeight(), 420);
    auto bounds = [&](const char* name)
    {
        auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
        // A name that isn't found gives an empty rectangle, so the comparisons below fail instead
        // of crashing.
        return control ? control->GetBoundsRect() : TRect();
    };
    EXPECT_EQ(bounds("Tools"), TRect(0, 0, 600, 34));
    // The height of the status bar isn't assumed: its actual top is read and serves as the lower
    // edge of the left column and the pages.
    const TRect status = bounds("Status");
    EXPECT_EQ(status.bottom, 420);
    EXPECT_EQ(status.left, 0);
    EXPECT_EQ(status.right, 600);
    // Top and bottom are laid out across the full width first, so the column runs from 34, below
    // the tools, down to the status bar.
    EXPECT_EQ(bounds("Left"), TRect(0, 34, 280, status.top));
    EXPECT_EQ(bounds("Pages"), TRect(284, 34, 600, status.top));
    form->Hide();
}

} // namespace
