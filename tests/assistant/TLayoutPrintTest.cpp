// The print layout window on the headless display: its settings read when it is made and written
// when it goes, the preview's zoom steps and scroll ranges, entries dropped from its list into the
// cells of the arrangement, the mouse in the preview (selecting, moving, the grips, a right click
// on empty space), the Delete key, the placeholder menu, the position edits, single-picture mode
// and a print run from the window.
#include "TLayoutPrint.h"
#include "BrowserHost.h"
#include "BrowserTestSupport.h"
#include "EditorFileDesc.h"
#include "FileDesc.h"
#include "GIniFile.h"
#include "Headless.h"
#include "LayoutTestSupport.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "TComboBox.h"
#include "TFileListView.h"
#include "TFloatEdit.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TMemo.h"
#include "TMenuItem.h"
#include "TPaintBox.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TScrollBox.h"
#include "TTabSheet.h"
#include "clock.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using browsertest::Quote;
using browsertest::RunOk;

namespace
{

// The pictures the main window would have open, for the window's list.
std::vector<BV::Picture*> g_browserHostPictures;

std::string UserIniPath()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    return ini ? std::string(ini->GetFileName().GetData()) : std::string();
}

class TLayoutPrintTest : public layouttest::PrinterFixture
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        display::SetEventClock([] { return win32::ClockMs(); });
        m_display = &display::UseHeadless();
        m_ini = UserIniPath();
        ASSERT_FALSE(m_ini.empty());
        RunOk("mkdir -p " + Quote(m_ini.substr(0, m_ini.rfind('/'))));
        std::remove(m_ini.c_str());
        TLayoutPrint::ForgetChosenPrinter();
        g_browserHostPictures.clear();
        g_browserHost.openPictures = [] { return g_browserHostPictures; };
    }
    void TearDown() override
    {
        g_browserHost = BrowserHost{};
        m_window.reset();
        Pump();
        TLayoutPrint::ForgetChosenPrinter();
    }
    void Pump()
    {
        MSG msg;
        for (int i = 0; i < 100000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    TLayoutPrint& Open(BV::Picture* single = nullptr)
    {
        m_window = std::make_unique<TLayoutPrint>(nullptr);
        m_window->Warn = [this](const GString& text) { m_warnings.emplace_back(text.GetData()); };
        m_window->SetBounds(20, 20, 900, 700);
        if (single)
            m_window->SetSinglePicture(single);
        m_window->Show();
        Pump();
        return *m_window;
    }
    // Pictures made with ImageMagick in a folder of their own, by name.
    std::vector<GString> Pictures(int count)
    {
        const std::string dir = testenv::MakeScratchDir("pictures");
        std::vector<GString> paths;
        for (int i = 0; i < count; ++i)
        {
            const std::string path = dir + "photo" + std::to_string(i) + ".png";
            EXPECT_TRUE(RunOk("convert-im6.q16 -size " + std::to_string(300 + 40 * i) +
                              "x200 gradient:navy-gold -density 150 -units PixelsPerInch " + Quote(path)));
            paths.emplace_back(path.c_str());
        }
        return paths;
    }
    void SelectEntries(TFileListView* view, int from, int to)
    {
        for (int i = 0; i < view->GetItems()->GetCount(); ++i)
            view->GetItems()->GetItem(i)->SetSelected(i >= from && i < to);
    }

    display::Headless* m_display = nullptr;
    win32::ManualClock m_clock{5000000};
    std::string m_ini;
    std::unique_ptr<TLayoutPrint> m_window;
    std::vector<std::string> m_warnings;
    browsertest::ScopedLoaderSrv m_loader;
};

TEST_F(TLayoutPrintTest, SettingsAreReadWhenMadeAndWrittenWhenItGoes)
{
    {
        GIniFile ini(GFileName(m_ini.c_str()));
        ini.WriteInt("Print", "RasterUnit", 5);
        ini.WriteDouble("Print", "RasterWidth", 0.5);
        ini.WriteDouble("Print", "RasterHeight", 250);
        ini.WriteInt("Print", "BorderUnit", 1);
        ini.WriteDouble("Print", "BorderLeft", 55);
        ini.WriteDouble("Print", "BorderRight", 1.5);
        ini.WriteString("Print", "BorderTop", "wide");
        ini.WriteInt("Print", "OrderLines", 12);
        ini.WriteInt("Print", "OrderColumns", 0);
        ini.WriteString("Print", "HeaderFont", "A face name that is forty characters long");
        ini.WriteInt("Print", "HeaderAttr", int(0xFFE20700u | 3));
        ini.WriteInt("Print", "SubAlign", 7);
        ini.WriteString("Print", "DefaultText", "<name>\\n<size>");
    }
    TLayoutPrint& window = Open();
    const LayoutSettings& s = window.Layout().Settings();
    EXPECT_EQ(s.rasterUnit, 0);
    EXPECT_EQ(s.rasterWidth, 1.0);
    EXPECT_EQ(s.rasterHeight, 100.0);
    EXPECT_EQ(s.borderUnit, 1);
    // 55 inches are cut to 40 when read, then to a third of the page when the window shows it.
    EXPECT_NEAR(s.borderLeft, 2480 / 3 / 300.0, 1e-9);
    EXPECT_EQ(s.borderRight, 1.5);
    // A value that is no number takes the default, 8, which is more than a third of the page's
    // height in inches.
    EXPECT_NEAR(s.borderTop, 3508 / 3 / 300.0, 1e-9);
    EXPECT_EQ(s.orderLines, 8);
    EXPECT_EQ(s.orderColumns, 1);
    EXPECT_EQ(std::string(s.header.font.lfFaceName), std::string("A face name that is forty chara"));
    EXPECT_EQ(s.header.font.lfHeight, -30);
    EXPECT_EQ(s.header.font.lfWeight, 700);
    EXPECT_TRUE(s.header.font.lfUnderline);
    EXPECT_TRUE(s.header.font.lfItalic);
    EXPECT_EQ(s.sub.alignment, 2);
    EXPECT_EQ(std::string(s.defaultText.GetData()), "<name>\n<size>");
    // The edits show what was read, in their unit's range.
    EXPECT_FLOAT_EQ(window.RasterHeightEdit->GetPosition(), 100.f);
    EXPECT_EQ(window.BorderUnitBox->GetItemIndex(), 1);
    EXPECT_FLOAT_EQ(window.BorderEdits[2]->GetPosition(), 1.5f);

    window.Layout().Settings().orderVert = 12.5;
    window.Layout().Settings().defaultText = "a\\b\nc";
    m_window.reset();
    GIniFile ini(GFileName(m_ini.c_str()));
    EXPECT_EQ(std::string(ini.ReadString("Print", "OrderVert", "").GetData()), "12.500000");
    EXPECT_EQ(ini.ReadInt("Print", "OrderLines", 0), 8);
    EXPECT_EQ(ini.ReadInt("Print", "SubAttr", 0), -785408) << testenv::ReadFile(m_ini);
    EXPECT_EQ(std::string(ini.ReadString("Print", "RasterAlign", "").GetData()), "0");
    EXPECT_EQ(std::string(ini.ReadString("Print", "DefaultText", "").GetData()), "a\\\\b\\nc");
}

TEST_F(TLayoutPrintTest, ZoomStepsBetween25And400AndThePageScrollsWhenItOverflows)
{
    TLayoutPrint& window = Open();
    const PrintLayout& layout = window.Layout();
    ASSERT_NE(layout.GetPrinterDC(), nullptr);
    const int width100 = layout.GetPreviewPage().width;
    ASSERT_GT(width100, 100);
    const std::vector<int> expected = {200, 400, 400};
    for (int zoom : expected)
    {
        window.ZoomInButtonClick(nullptr);
        EXPECT_EQ(window.Preview().GetZoom(), zoom);
    }
    // Four times as wide, less what the scroll bars now take of the area.
    EXPECT_NEAR(layout.GetPreviewPage().width, (width100 + 4) * 4 - 4, width100 / 5);
    // At 400 the page starts at the area's edge and the view opens scrolled to its centre.
    EXPECT_EQ(layout.GetPreviewPage().left, 0);
    const int overflow = layout.GetPreviewPage().width - window.PreviewScrollBox->GetClientWidth();
    EXPECT_GT(window.PreviewScrollBox->GetHorzScrollBar()->GetRange(),
              window.PreviewScrollBox->GetClientWidth());
    EXPECT_NEAR(window.PreviewScrollBox->GetHorzScrollBar()->GetPosition(), overflow / 2, 2);
    for (int zoom : {200, 100, 50, 25, 25})
    {
        window.ZoomOutButtonClick(nullptr);
        EXPECT_EQ(window.Preview().GetZoom(), zoom);
    }
    window.PageSizeButtonClick(nullptr);
    EXPECT_EQ(window.Preview().GetZoom(), 100);
    EXPECT_EQ(layout.GetPreviewPage().width, width100);
}

TEST_F(TLayoutPrintTest, EntriesDroppedFromTheListFillTheCellsInOrder)
{
    REQUIRE_TOOLS("convert-im6.q16");
    TLayoutPrint& window = Open();
    window.AddFilesToList(Pictures(5));
    TFileListView* list = window.ThumbView;
    ASSERT_EQ(list->GetItems()->GetCount(), 5);
    PrintLayout& layout = window.Layout();

    // Three on the empty 2 x 2 layout: top left, top right, bottom left; then two more.
    SelectEntries(list, 0, 3);
    window.PreviewBoxDragDrop(window.PreviewArea, list, 50, 50);
    ASSERT_EQ(layout.Items().size(), 3u);
    SelectEntries(list, 3, 5);
    window.PreviewBoxDragDrop(window.PreviewArea, list, 50, 50);
    ASSERT_EQ(layout.Items().size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        PrintImgDef probe;
        probe.info = layout.Items()[i]->info;
        layout.FitItemIntoCell(probe, layout.CellOf(i));
        const RECT& r = layout.Items()[i]->rect;
        EXPECT_EQ(r.left, probe.rect.left) << i;
        EXPECT_EQ(r.top, probe.rect.top) << i;
        EXPECT_EQ(r.right, probe.rect.right) << i;
    }
    EXPECT_GE(layout.Items()[4]->rect.top, layout.GetPictureArea().bottom) << "a third row";
    EXPECT_EQ(layout.GetSelected(), layout.Items()[4].get()) << "the last new item is selected";

    // One entry lands at the drop point at its natural size, selected.
    SelectEntries(list, 1, 2);
    window.PreviewBoxDragDrop(window.PreviewArea, list, 120, 90);
    ASSERT_EQ(layout.Items().size(), 6u);
    const POINT at = layout.PreviewPointToPrinter(POINT{120, 90});
    EXPECT_EQ(layout.Items()[5]->rect.left, at.x);
    EXPECT_EQ(layout.Items()[5]->rect.top, at.y);
    EXPECT_EQ(layout.GetSelected(), layout.Items()[5].get());
    // A drag from elsewhere is refused.
    window.PreviewBoxDragDrop(window.PreviewArea, window.PreviewArea, 10, 10);
    EXPECT_EQ(layout.Items().size(), 6u);
}

TEST_F(TLayoutPrintTest, TheMouseSelectsMovesAndResizesAndARightClickOnEmptySpaceClears)
{
    BV::Picture picture(GPoint(400, 300));
    TLayoutPrint& window = Open();
    PrintLayout& layout = window.Layout();
    EditorFileDesc desc(nullptr);
    desc.SetPicture(&picture);
    PrintImgDef* item = layout.AddOpenPictureItem(desc, POINT{100, 100}, false);
    ASSERT_NE(item, nullptr);
    const RECT shown = layout.PrinterToPreview(item->rect);

    // A press inside selects, a drag moves by the mouse's way in page pixels.
    const int x = (shown.left + shown.right) / 2;
    const int y = (shown.top + shown.bottom) / 2;
    window.PreviewBoxMouseDown(nullptr, mbLeft, x, y);
    EXPECT_EQ(layout.GetSelected(), item);
    EXPECT_TRUE(window.XPosEdit->GetEnabled());
    const RECT before = item->rect;
    window.PreviewBoxMouseMove(nullptr, true, x + 20, y + 10);
    EXPECT_EQ(item->rect.left, before.left) << "only a rubber band while dragging";
    window.PreviewBoxMouseUp(nullptr, mbLeft, x + 20, y + 10);
    const double f = layout.PreviewFactor();
    EXPECT_EQ(item->rect.left, before.left + int(20 * f));
    EXPECT_EQ(item->rect.top, before.top + int(10 * f));
    EXPECT_EQ(item->rect.right - item->rect.left, before.right - before.left);
    EXPECT_NEAR(window.XPosEdit->GetPosition(), layout.PixelsToMm(item->rect.left, false), 0.01);

    // The bottom-right grip dragged past the top-left corner stops 8 printer pixels on.
    item->keepAspect = false;
    const RECT moved = layout.PrinterToPreview(item->rect);
    window.PreviewBoxMouseDown(nullptr, mbLeft, moved.right, moved.bottom);
    window.PreviewBoxMouseUp(nullptr, mbLeft, moved.left - 30, moved.top - 30);
    EXPECT_EQ(item->rect.right - item->rect.left, 8);
    EXPECT_EQ(item->rect.bottom - item->rect.top, 8);

    // A right click on empty space clears the selection and opens no menu.
    window.PreviewBoxMouseDown(nullptr, mbRight, 2, 2);
    EXPECT_EQ(layout.GetSelected(), nullptr);
    EXPECT_FALSE(window.XPosEdit->GetEnabled());
    EXPECT_EQ(GetCapture(), nullptr);

    // Delete with nothing selected does nothing; with the item selected it goes.
    WORD key = VK_DELETE;
    window.FormKeyDown(nullptr, key);
    EXPECT_EQ(layout.Items().size(), 1u);
    window.SelectItem(item);
    key = VK_DELETE;
    window.FormKeyDown(nullptr, key);
    EXPECT_TRUE(layout.Items().empty());
    EXPECT_EQ(layout.GetSelected(), nullptr);
}

TEST_F(TLayoutPrintTest, TheTextOfTheSelectedPictureAndItsPlaceholders)
{
    BV::Picture picture(GPoint(640, 480));
    picture.SetFileName(GFileName("/tmp/holiday.png"));
    TLayoutPrint& window = Open();
    PrintLayout& layout = window.Layout();
    EditorFileDesc desc(nullptr);
    desc.SetPicture(&picture);
    PrintImgDef* item = layout.AddOpenPictureItem(desc, POINT{100, 100}, false);
    EXPECT_FALSE(window.ImgTextEdit->GetEnabled());
    window.SelectItem(item);
    ASSERT_TRUE(window.ImgTextEdit->GetEnabled());
    window.ImgTextEdit->SetText("Size ");
    window.ImgTextEdit->SetSelStart(5);
    window.ImgTextEdit->SetSelLength(0);
    // "Image size" of the placeholder menu puts "<size>" in place of the selection.
    TMenuItem* sizeItem = window.ImgPopupMenu->GetItems()->GetItem(2);
    window.ImgNameItemClick(sizeItem);
    EXPECT_EQ(std::string(window.ImgTextEdit->GetText().c_str()), "Size <size>");
    EXPECT_EQ(std::string(item->textTemplate.GetData()), "Size <size>");
    EXPECT_EQ(std::string(item->text.GetData()), "Size 640x480");

    // The placements run on the selected picture: "Bottom right" puts it in that corner.
    window.CenterItemClick(window.PlacementItems[8]);
    const RECT area = layout.GetPictureArea();
    EXPECT_EQ(item->rect.right, area.right);
    // "to screensize" with the aspect kept: as wide as the area, the height by the aspect.
    window.PageSizeItemClick(nullptr);
    EXPECT_EQ(item->rect.right - item->rect.left, area.right - area.left);
    window.PopupMenuPopup(nullptr);
    EXPECT_TRUE(window.KeepAspectItem->GetChecked());
    window.KeepAspectItemClick(nullptr);
    EXPECT_FALSE(item->keepAspect);
}

TEST_F(TLayoutPrintTest, SinglePictureModeShowsOnlyThePictureAndPrintsIt)
{
    REQUIRE_TOOLS("pdfinfo");
    BV::Picture picture(GPoint(144, 72));
    picture.SetResolution(0, 0);
    TLayoutPrint& window = Open(&picture);
    PrintLayout& layout = window.Layout();
    EXPECT_FALSE(window.LeftPanel->GetVisible());
    EXPECT_FALSE(window.OrderSheet->GetTabVisible());
    EXPECT_FALSE(window.RemoveItem->GetVisible());
    ASSERT_EQ(layout.Items().size(), 1u);
    EXPECT_EQ(picture.GetResolutionX(), 72);
    const RECT area = layout.GetPictureArea();
    EXPECT_EQ(layout.Items()[0]->rect.left, area.left);
    EXPECT_EQ(layout.Items()[0]->rect.top, area.top);
    EXPECT_EQ(layout.GetSelected(), layout.Items()[0].get());
    EXPECT_EQ(window.ThumbView->GetItems()->GetCount(), 0) << "no open pictures listed";

    window.OnPrintClick(nullptr);
    EXPECT_TRUE(m_warnings.empty());
    int status = 0;
    const std::string info = testenv::RunCommand("pdfinfo " + m_docs + "*.pdf", &status);
    EXPECT_EQ(status, 0) << info;
}

} // namespace

namespace
{

TEST_F(TLayoutPrintTest, AnEntryDraggedWithTheMouseFromTheListLandsOnThePage)
{
    BV::Picture picture(GPoint(400, 300));
    g_browserHostPictures = {&picture};
    TLayoutPrint& window = Open();
    TFileListView* list = window.ThumbView;
    ASSERT_EQ(list->GetItems()->GetCount(), 1);
    const TRect cell = list->GetItems()->GetItem(0)->DisplayRect(drIcon);
    POINT from{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    ClientToScreen(list->GetHandle(), &from);
    const PrintLayout::PreviewPage& page = window.Layout().GetPreviewPage();
    POINT to{page.left + page.width / 2 + window.PreviewArea->GetLeft(),
             page.top + page.height / 2 + window.PreviewArea->GetTop()};
    ClientToScreen(window.PreviewScrollBox->GetHandle(), &to);
    m_display->InjectMouseMove(from.x, from.y);
    Pump();
    m_display->InjectButton(from.x, from.y, 1, true);
    Pump();
    for (int i = 1; i <= 8; ++i)
    {
        m_display->InjectMouseMove(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
        Pump();
    }
    m_display->InjectButton(to.x, to.y, 1, false);
    Pump();
    ASSERT_EQ(window.Layout().Items().size(), 1u);
    EXPECT_EQ(window.Layout().Items()[0]->picture, &picture);
}

} // namespace
