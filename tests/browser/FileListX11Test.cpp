// Under Xvfb, as a person uses them: a host window with a file list in thumbnail view and one in
// report view, sorted by a click on a column header; then the picture selector, its search typed,
// started and stopped, a picture added and removed again, all with input the X server makes. The
// pictures of both windows go to the folder that BROVISTA_SHOTS names.
#include "Core.h"
#include "FileDesc.h"
#include "GcButton.h"
#include "Headless.h"
#include "JpegSkinLoader.h"
#include "LoaderSrv.h"
#include "OracleTools.h"
#include "Png.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TFileListView.h"
#include "TForm.h"
#include "TImageSelector.h"
#include "TPageControl.h"
#include "TTabSheet.h"
#include "TestEnv.h"
#include "X11.h"
#include "XvfbFixture.h"
#include "windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{

constexpr int kCopies = 900;

class FileListX11 : public testenv::XvfbFixture
{
  protected:
    void SetUp() override
    {
        XvfbFixture::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        REQUIRE_TOOLS("convert-im6.q16");
        auto driver = display::X11::Open(DisplayName().c_str());
        ASSERT_NE(driver, nullptr);
        m_driver = driver.get();
        display::SetDriver(std::move(driver));
        m_x = XOpenDisplay(DisplayName().c_str());
        ASSERT_NE(m_x, nullptr);
        m_loader = std::make_unique<LoaderSrv>(
            GFileName((testenv::MakeScratchDir("x11ini") + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
    }
    void TearDown() override
    {
        Core::SetLoaderSrv(nullptr);
        if (m_x)
            XCloseDisplay(m_x);
        if (m_driver)
            display::UseHeadless();
    }

    // Runs the loop for a while: what the server sends becomes messages and is handled.
    void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do
        {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                if (TWinControl::IsKeyMsg(msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }
    // A click of the server's pointer at a client point of a window; the pause keeps it from
    // being the second click of a double click.
    void ClickAt(HWND window, int x, int y, bool settle = true)
    {
        POINT p{x, y};
        ClientToScreen(window, &p);
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), p.x, p.y, 0);
        XTestFakeButtonEvent(m_x, 1, True, 0);
        XTestFakeButtonEvent(m_x, 1, False, 0);
        XSync(m_x, False);
        if (settle)
            PumpFor(700);
    }
    void ClickButton(GcButton& button, bool settle = true)
    {
        HWND w = button.GetPeer()->GetHandle();
        RECT r{};
        GetClientRect(w, &r);
        ClickAt(w, r.right / 2, r.bottom / 2, settle);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
        {
            const KeyCode code = XKeysymToKeycode(m_x, KeySym(static_cast<unsigned char>(c)));
            ASSERT_NE(code, 0);
            XTestFakeKeyEvent(m_x, code, True, 0);
            XTestFakeKeyEvent(m_x, code, False, 0);
        }
        XSync(m_x, False);
        PumpFor(300);
    }
    // What the server shows of a top-level window, saved for a look.
    raster::OwnedSurface Shown(HWND top, const char* name)
    {
        UpdateWindow(top);
        PumpFor(200);
        m_driver->Sync();
        RECT r{};
        GetWindowRect(top, &r);
        XImage* image = XGetImage(m_x, win32::NativeIdOfWindow(top), 0, 0, unsigned(r.right - r.left),
                                  unsigned(r.bottom - r.top), AllPlanes, ZPixmap);
        raster::OwnedSurface shot(r.right - r.left, r.bottom - r.top);
        if (!image)
            return shot;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                shot.Row(y)[x] = 0xFF000000u | (uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
        if (const char* dir = std::getenv("BROVISTA_SHOTS"))
            display::SavePng(shot, std::string(dir) + "/" + name, display::PngAlpha::Opaque);
        return shot;
    }

    display::X11* m_driver = nullptr;
    ::Display* m_x = nullptr;
    std::unique_ptr<LoaderSrv> m_loader;
};

bool Make(const std::string& args, const std::string& file)
{
    int status = 0;
    testenv::RunCommand("convert-im6.q16 " + args + " '" + file + "'", &status);
    return status == 0;
}

} // namespace

TEST_F(FileListX11, ListsSortedByAHeaderClickAndTheSelectorSearchedStoppedAddedAndRemoved)
{
    const std::string dir = testenv::MakeScratchDir("x11pics");
    ASSERT_TRUE(Make("-size 320x240 gradient:yellow-red", dir + "sunset.jpg"));
    ASSERT_TRUE(Make("-size 200x300 gradient:cyan-navy", dir + "sea.jpg"));
    ASSERT_TRUE(Make("-size 64x64 pattern:checkerboard", dir + "tiles.png"));
    ASSERT_TRUE(Make("-size 500x100 plasma:fractal", dir + "clouds.jpg"));
    ASSERT_EQ(mkdir((dir + "more").c_str(), 0755), 0);
    ASSERT_TRUE(Make("-size 40x40 xc:green", dir + "more/leaf.jpg"));
    // Enough pictures that the search of the folder takes a while.
    const std::string copies = testenv::MakeScratchDir("x11many");
    ASSERT_TRUE(Make("-size 16x16 xc:red", copies + "c0000.jpg"));
    int status = 0;
    testenv::RunCommand("cd '" + copies + "' && for i in $(seq 1 " + std::to_string(kCopies - 1) +
                            "); do cp c0000.jpg c$(printf %04d $i).jpg; done",
                        &status);
    ASSERT_EQ(status, 0);

    TForm host(nullptr);
    host.SetBounds(10, 10, 900, 640);
    host.SetCaption("Pictures");
    auto* thumbs = new TFileListView(&host);
    thumbs->SetParent(&host);
    thumbs->SetBounds(8, 8, 870, 300);
    thumbs->CreateDesc = NewFileDesc;
    thumbs->InitColumns();
    thumbs->SetSortForward(false);
    thumbs->SetSortCat(scrName);
    thumbs->SetThumbnailView(true);
    thumbs->SetPath(dir.c_str());
    auto* report = new TFileListView(&host);
    report->SetParent(&host);
    report->SetBounds(8, 316, 870, 280);
    report->SetViewStyle(vsReport);
    report->CreateDesc = NewFileDesc;
    report->InitColumns();
    report->SetPath(dir.c_str());
    host.Show();
    PumpFor(800); // the thumbnails come one per tick
    EXPECT_FALSE(thumbs->ThumbnailsRunning());

    // A click on the Size header sorts by size, a second one the other way.
    HWND header = reinterpret_cast<HWND>(SendMessageA(report->GetHandle(), LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    RECT size{};
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&size)));
    ClickAt(header, (size.left + size.right) / 2, (size.top + size.bottom) / 2);
    EXPECT_EQ(report->GetSortCat(), scrFileSize);
    EXPECT_TRUE(report->GetSortForward());
    auto Names = [](TFileListView* v)
    {
        std::vector<std::string> out;
        for (int i = 0; i < v->GetItems()->GetCount(); ++i)
            out.push_back(TFileListView::DescOf(v->GetItems()->GetItem(i))->GetName().GetData());
        return out;
    };
    const std::vector<std::string> descending = Names(report);
    ClickAt(header, (size.left + size.right) / 2 + 3, (size.top + size.bottom) / 2);
    EXPECT_FALSE(report->GetSortForward());
    std::vector<std::string> ascending = Names(report);
    // Folders first ascending, last descending; the files in the opposite orders.
    EXPECT_EQ(ascending.front(), "more");
    EXPECT_EQ(descending.back(), "more");
    EXPECT_EQ(std::vector<std::string>(ascending.begin() + 1, ascending.end()),
              std::vector<std::string>(descending.rbegin() + 1, descending.rend()));
    HDITEMA arrow{};
    arrow.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&arrow));
    EXPECT_TRUE(arrow.fmt & HDF_BITMAP);
    const raster::OwnedSurface lists = Shown(host.GetHandle(), "file-lists-x11.png");
    EXPECT_GT(lists.width, 0);

    // The selector: the search page by a click on its tab, the pattern typed, Start and at once
    // Stop, so only the folder itself is searched.
    // The program's skins when they are built.
    const std::string skins = testenv::SkinsFolder();
    std::unique_ptr<JpegSkinLoader> skinLoader;
    std::unique_ptr<SkinSrv> skinSrv;
    SkinSrv* previousSkins = SkinSrv::GetInstance();
    if (!skins.empty() && std::filesystem::exists(skins + "PicWin.skin"))
    {
        skinLoader = std::make_unique<JpegSkinLoader>();
        skinSrv = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
        SkinSrv::SetInstance(skinSrv.get());
    }
    struct RestoreSkins
    {
        SkinSrv* previous;
        ~RestoreSkins() { SkinSrv::SetInstance(previous); }
    } restoreSkins{previousSkins};
    TImageSelector selector(nullptr, dir.c_str());
    std::vector<std::string> errors;
    selector.ShowError = [&](const GString& text) { errors.push_back(text.GetData()); };
    selector.SetLeft(20);
    selector.SetTop(20);
    selector.Show();
    PumpFor(500);
    RECT tab{};
    HWND tabs = selector.PageControl->GetHandle();
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab)));
    ClickAt(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    ASSERT_EQ(selector.PageControl->GetActivePage(), selector.SearchPage);
    ASSERT_TRUE(testenv::RunCommand("mv '" + copies + "'* '" + dir + "' && echo ok") == "ok\n");
    selector.FolderBox->SetText(dir.c_str());
    selector.SubfoldersBox->SetChecked(true);
    HWND pattern = selector.PatternBox->GetHandle();
    RECT box{};
    GetClientRect(pattern, &box);
    ClickAt(pattern, 20, box.bottom / 2);
    Type("jpg");
    EXPECT_EQ(std::string(selector.PatternBox->GetText().c_str()), "jpg");
    // Stop is pressed while the search runs: the server's second connection presses it from
    // another thread a moment after Start.
    POINT stopAt{};
    {
        HWND w = selector.StopButton->GetPeer()->GetHandle();
        RECT r{};
        GetClientRect(w, &r);
        stopAt = POINT{r.right / 2, r.bottom / 2};
        ClientToScreen(w, &stopAt);
    }
    ClickButton(*selector.StartButton, false);
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            XTestFakeMotionEvent(m_x, DefaultScreen(m_x), stopAt.x, stopAt.y, 0);
            XTestFakeButtonEvent(m_x, 1, True, 0);
            XTestFakeButtonEvent(m_x, 1, False, 0);
            XSync(m_x, False);
        });
    PumpFor(300);
    stopper.join();
    PumpFor(1500);
    EXPECT_TRUE(errors.empty());
    // Every picture of the folder itself, none of its subfolder.
    std::vector<std::string> found = Names(selector.DirView);
    EXPECT_EQ(int(found.size()), kCopies + 3);
    EXPECT_EQ(std::count(found.begin(), found.end(), "leaf.jpg"), 0);
    EXPECT_TRUE(selector.StartButton->IsEnabled());
    EXPECT_FALSE(selector.StopButton->IsEnabled());

    // Add the first found picture, then remove it again.
    TListItem* first = selector.DirView->GetItems()->GetItem(0);
    const TRect cell = first->DisplayRect(drIcon);
    ClickAt(selector.DirView->GetHandle(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    EXPECT_TRUE(first->GetSelected());
    EXPECT_TRUE(selector.AddButton->IsEnabled());
    ClickButton(*selector.AddButton);
    ASSERT_EQ(selector.ImageView->GetItems()->GetCount(), 1);
    const raster::OwnedSurface dialog = Shown(selector.GetHandle(), "image-selector-x11.png");
    EXPECT_GT(dialog.width, 0);
    TListItem* chosen = selector.ImageView->GetItems()->GetItem(0);
    const TRect chosenCell = chosen->DisplayRect(drIcon);
    ClickAt(selector.ImageView->GetHandle(), (chosenCell.left + chosenCell.right) / 2,
            (chosenCell.top + chosenCell.bottom) / 2);
    EXPECT_TRUE(selector.RemoveButton->IsEnabled());
    ClickButton(*selector.RemoveButton);
    EXPECT_EQ(selector.ImageView->GetItems()->GetCount(), 0);
    EXPECT_EQ(selector.ImageView->GetAlbum().GetCount(), 0);
    selector.Hide();
    host.Hide();
    PumpFor(100);
}
