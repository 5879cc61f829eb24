// The Picture and Object menus on a picture in its window: the geometry commands with their undo
// step, crop, scale and page size through their dialogs, the wallpaper through the redirected
// desktop call, and the object commands with and without a current object.
#include "PictureMenuCommands.h"
#include "DeformationToolMode.h"
#include "FileCommands.h"
#include "GcButton.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "ModalSession.h"
#include "Object.h"
#include "Picture.h"
#include "PlainToolMode.h"
#include "RStr.h"
#include "Selection.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TMenuItem.h"
#include "TPageSizeDialog.h"
#include "TRadioButton.h"
#include "TSizeDialog.h"
#include "TVignetteDialog.h"
#include "ToolMode.h"
#include "ToolModeSrv.h"
#include "registry.h"
#include "wallpaper.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Runs the picture and object commands the way the menu does, on a picture open in the active
// window, and checks the pixels, layers, undo steps and current tool they leave behind. Open fills
// the background with a pattern that encodes each pixel's position, so a pixel found after a
// command tells where it came from. Commands that ask first run inside WhileModal, whose callback
// sets the dialog's fields and clicks OK. The tests start with tool 4 current, so that a switch to
// the object mover, tool 1, can be seen.
uint32_t Pattern(int x, int y)
{
    // Red carries x, green carries y and blue mixes both, with full alpha. Pattern(5, 7) is
    // 0xFF050716, since 5 * 3 + 7 = 22 = 0x16. Positions are unique up to 256 x 256; beyond that
    // the values repeat, as in the 1001 pixels wide picture of the scaling test, which checks only
    // sizes.
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x * 3 + y) & 0xFF);
}

uint32_t Pixel(const BV::Layer& layer, int x, int y)
{
    return *layer.GetPixels()->GetPixelPtr(x, y);
}

class PictureMenuCommandsTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        // Choices confirmed in an earlier test would otherwise fill in the dialogs opened here.
        TSizeDialog::RememberedValues() = TSizeDialog::Remembered();
        TPageSizeDialog::RememberedValues() = TPageSizeDialog::Remembered();
        m_tools.AddMode(new DeformationToolMode());
        m_tools.AddMode(new testenv::PlainToolMode(4, ToolMode::GroupSelection));
        // The service has to be installed before the tool is chosen, because Core switches tools
        // through it.
        Core::SetToolModeSrv(&m_tools);
        Core::SetToolMode(4, false);
    }
    void TearDown() override
    {
        // A picture still marked as modified would bring up the save question when its window
        // closes, and no one is there to answer it.
        for (SkinForm* form : m_panel->GetFrames())
            if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture())
                frame->GetPicture()->SetModified(false);
        MainFormFilesFixture::TearDown();
        // The tool service is taken away only after the base fixture has finished, so it is still
        // in place while that one tears the main form down.
        Core::SetToolModeSrv(nullptr);
        TSizeDialog::RememberedValues() = TSizeDialog::Remembered();
        TPageSizeDialog::RememberedValues() = TPageSizeDialog::Remembered();
    }

    // Creates a picture with the pattern on its background and opens it in a window. The reference
    // returned is good only until that window is closed.
    BV::Picture& Open(const GPoint& size)
    {
        auto* picture = new BV::Picture(size);
        BV::Layer& background = *picture->GetLayer(0);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                *background.GetPixels()->GetPixelPtr(x, y) = Pattern(x, y);
        picture->SetFileName("/pictures/shore.png");
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        Pump();
        // The menu commands work on the active picture, so the tests mean nothing unless the new
        // window has become the active one.
        EXPECT_EQ(m_form->GetActivePicture(), picture);
        (void)frame;
        return *picture;
    }
    // Puts an object on top of the layers and makes it current, which the object commands require.
    // The rectangle's right and bottom edges are exclusive: (10, 10, 30, 20) gives a 20 x 10
    // object.
    static BV::Object* AddObject(BV::Picture& picture, const GRect& rect)
    {
        auto* object = new BV::Object(rect.GetTopLeft(), rect.GetSize(), &picture);
        for (int y = 0; y < object->GetHeight(); ++y)
            for (int x = 0; x < object->GetWidth(); ++x)
                *object->GetPixels()->GetPixelPtr(x, y) = Pattern(x + 100, y);
        EXPECT_TRUE(picture.InsertLayer(object, -1));
        EXPECT_TRUE(picture.SetCurrentLayer(picture.IndexOfLayer(object)));
        return object;
    }
    // Counts the steps in the topmost modal session only, so a session pushed or popped between
    // two calls makes the counts incomparable. The picture must have a session.
    static int UndoSteps(const BV::Picture& picture)
    {
        return int(picture.GetTopModalSession()->GetUndoList().size());
    }
    static int Tool() { return Core::GetToolModeSrv()->GetCurrentModeId(); }
};

TEST_F(PictureMenuCommandsTest, TurnsAndFlipsChangeThePictureInOneUndoStep)
{
    struct Case
    {
        const char* name;
        void (PictureMenuCommands::*command)(TObject*);
        GPoint size;
        // Where the old pixel (x, y) of the 6 x 4 picture lands.
        GPoint (*to)(int x, int y);
    };
    // In these formulas 5 and 3 are the last column and last row of the old picture. Turned left,
    // the top right pixel (5, 0) lands on (0, 0); turned right, the bottom left pixel (0, 3) does.
    const Case cases[] = {
        {"90 left", &PictureMenuCommands::Pic90LeftItemClick, GPoint(4, 6),
         [](int x, int y) { return GPoint(y, 5 - x); }},
        {"90 right", &PictureMenuCommands::Pic90RightItemClick, GPoint(4, 6),
         [](int x, int y) { return GPoint(3 - y, x); }},
        {"180", &PictureMenuCommands::Pic180ItemClick, GPoint(6, 4),
         [](int x, int y) { return GPoint(5 - x, 3 - y); }},
        {"flip horizontally", &PictureMenuCommands::PicFlipHorzItemClick, GPoint(6, 4),
         [](int x, int y) { return GPoint(5 - x, y); }},
        {"flip vertically", &PictureMenuCommands::PicFlipVertItemClick, GPoint(6, 4),
         [](int x, int y) { return GPoint(x, 3 - y); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BV::Picture& picture = Open(GPoint(6, 4));
        // Counted after opening, so that only the command's own step makes the difference.
        const int steps = UndoSteps(picture);
        (m_form->PictureMenu().*c.command)(nullptr);
        // Fatal, because with a wrong size the loop below would read outside the layer.
        ASSERT_EQ(picture.GetSize(), c.size);
        EXPECT_EQ(UndoSteps(picture), steps + 1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const GPoint at = c.to(x, y);
                EXPECT_EQ(Pixel(*picture.GetLayer(0), at.x, at.y), Pattern(x, y)) << x << "," << y;
            }
        // The window shows the new size.
        EXPECT_NE(std::string(m_form->GetActiveFrame()->GetCaption().GetData())
                      .find("[" + std::to_string(c.size.x) + "x" + std::to_string(c.size.y) + "]"),
                  std::string::npos)
            << m_form->GetActiveFrame()->GetCaption().GetData();
        // Clears the mark the command set, so that closing does not ask about saving. The picture
        // reference must not be used after the window has closed.
        picture.SetModified(false);
        m_form->GetActiveFrame()->CloseWindow();
        Pump();
    }
    // Without a picture nothing happens.
    m_form->PictureMenu().Pic90LeftItemClick(nullptr);
    m_form->PictureMenu().PicFlipVertItemClick(nullptr);
}

TEST_F(PictureMenuCommandsTest, CropTakesTheSelectionsBoundsAndNothingWithoutOne)
{
    BV::Picture& picture = Open(GPoint(40, 30));
    const int steps = UndoSteps(picture);
    // Without a selection the command must not even leave an empty undo step.
    m_form->PictureMenu().CropToMaskItemClick(nullptr);
    EXPECT_EQ(picture.GetSize(), GPoint(40, 30));
    EXPECT_EQ(UndoSteps(picture), steps);

    // The right and bottom edges are exclusive, so the bounds are 20 x 10. The last pixel kept is
    // (24, 16), which lands on (19, 9).
    ASSERT_TRUE(picture.GetSelection()->SelectRect(0, GRect(5, 7, 25, 17), 0));
    m_form->PictureMenu().CropToMaskItemClick(nullptr);
    ASSERT_EQ(picture.GetSize(), GPoint(20, 10));
    EXPECT_EQ(UndoSteps(picture), steps + 1);
    EXPECT_EQ(Pixel(*picture.GetLayer(0), 0, 0), Pattern(5, 7));
    EXPECT_EQ(Pixel(*picture.GetLayer(0), 19, 9), Pattern(24, 16));
}

TEST_F(PictureMenuCommandsTest, ScalingSetsTheResolutionOnlyAfterItSucceeded)
{
    BV::Picture& picture = Open(GPoint(1001, 500));
    // Fractions are used on purpose: the dialog shows whole numbers with the fraction cut off, so
    // 150.7 appears as 150 and not 151.
    picture.SetResolution(150.7, 96.2);
    int dpiShown[2] = {};
    // 33 percent with the ratio kept, the horizontal resolution typed as 0.
    ASSERT_EQ(WhileModal([&] { m_form->PictureMenu().PicResizeItemClick(nullptr); },
                         [&](TCustomForm* form)
                         {
                             auto* dialog = dynamic_cast<TSizeDialog*>(form);
                             ASSERT_NE(dialog, nullptr);
                             dpiShown[0] = dialog->DpiX;
                             dpiShown[1] = dialog->DpiY;
                             // Setting the text, the modified mark and calling the handler
                             // together stand in for an edit by the user.
                             dialog->ProzX->SetText("33");
                             dialog->ProzX->SetModified(true);
                             dialog->ProzXChange(dialog->ProzX);
                             dialog->DpiX = 0;
                             ClickCentre(dialog, dialog->OkButton->GetBoundsRect());
                         }),
              1);
    EXPECT_EQ(dpiShown[0], 150);
    EXPECT_EQ(dpiShown[1], 96);
    EXPECT_EQ(picture.GetSize(), GPoint(330, 165));
    // The 0 entered is raised to the least resolution, 10. The vertical one was not touched, yet
    // the picture takes the dialog's whole number, so 96.2 becomes 96.
    EXPECT_EQ(picture.GetResolutionX(), 10);
    EXPECT_EQ(picture.GetResolutionY(), 96);

    // A picture that refuses the change keeps its size and its resolution.
    WhileModal([&] { m_form->PictureMenu().PicResizeItemClick(nullptr); },
               [&](TCustomForm* form)
               {
                   auto* dialog = dynamic_cast<TSizeDialog*>(form);
                   ASSERT_NE(dialog, nullptr);
                   dialog->ProzX->SetText("50");
                   dialog->ProzX->SetModified(true);
                   dialog->ProzXChange(dialog->ProzX);
                   dialog->DpiX = 300;
                   dialog->DpiY = 300;
                   // Without a session the picture takes no action.
                   ASSERT_TRUE(picture.PopModalSession(BV::Picture::PopCommit));
                   ClickCentre(dialog, dialog->OkButton->GetBoundsRect());
               });
    // Gives the picture its default session back before the checks, as the rest of the program
    // expects an open picture to have one.
    ASSERT_TRUE(picture.PushDefaultModalSession());
    // Neither the 50 percent nor the 300 dpi may have arrived. A resolution set before the scaling
    // would show here as 300.
    EXPECT_EQ(picture.GetSize(), GPoint(330, 165));
    EXPECT_EQ(picture.GetResolutionX(), 10);
    EXPECT_EQ(picture.GetResolutionY(), 96);
}

TEST_F(PictureMenuCommandsTest, PageSizePlacesThePictureOnTheNewCanvas)
{
    BV::Picture& picture = Open(GPoint(40, 30));
    // 60 x 50, top right, red paper.
    ASSERT_EQ(WhileModal([&] { m_form->PictureMenu().PageSizeItemClick(nullptr); },
                         [&](TCustomForm* form)
                         {
                             auto* dialog = dynamic_cast<TPageSizeDialog*>(form);
                             ASSERT_NE(dialog, nullptr);
                             // Must come before the sizes: with the ratio kept, typing a height of
                             // 50 would pull the width to 50 * 40 / 30 = 67.
                             dialog->SizeRelation->SetChecked(false);
                             dialog->WidthEdit->SetText("60");
                             dialog->WidthEdit->SetModified(true);
                             dialog->WidthEditChange(nullptr);
                             dialog->HeightEdit->SetText("50");
                             dialog->HeightEdit->SetModified(true);
                             dialog->HeightEditChange(nullptr);
                             dialog->PositionBox->SetItemIndex(6);
                             TPageSizeDialog::RememberedValues().paperColor = 0xFF0000;
                             ClickCentre(dialog, dialog->OkButton->GetBoundsRect());
                         }),
              1);
    ASSERT_EQ(picture.GetSize(), GPoint(60, 50));
    // Entry 6 places the picture at the top right: 60 - 40 = 20 columns of paper on the left and,
    // at the bottom, 50 - 30 = 20 rows. Old (0, 0) therefore lies at (20, 0) and old (39, 29) at
    // (59, 29).
    EXPECT_EQ(Pixel(*picture.GetLayer(0), 20, 0), Pattern(0, 0));
    EXPECT_EQ(Pixel(*picture.GetLayer(0), 59, 29), Pattern(39, 29));
    // The paper is white: the dialog's colour, not what was remembered after it was made.
    EXPECT_EQ(Pixel(*picture.GetLayer(0), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(*picture.GetLayer(0), 59, 49), 0xFFFFFFFFu);
}

TEST_F(PictureMenuCommandsTest, TheStretchedWallpaperWritesItsStyleAndGoesThroughTheDesktopCall)
{
    // Both folders are redirected to scratch directories for the length of the test, so the
    // wallpaper file and the registry values are written there.
    testenv::ScopedEnv windows("BROVISTA_WINDOWS_DIR", testenv::MakeScratchDir("windows").c_str());
    testenv::ScopedEnv registry("BROVISTA_REGISTRY_DIR", testenv::MakeScratchDir("registry").c_str());
    std::vector<std::string> set;
    // The handler takes the place of the desktop call: it notes the path and reports success. It
    // refers to a local list, so the previous handler has to be put back before the test returns.
    win32::WallpaperHandler previous =
        win32::SetWallpaperHandler([&](const std::string& path) { return set.push_back(path), true; });
    Open(GPoint(8, 6));
    // Reads one desktop value as text. A missing key, a missing value or one that is not a string
    // gives "(none)", which matches no expected setting. The buffer starts zeroed, so the text is
    // terminated.
    const auto value = [](const char* name)
    {
        HKEY key = nullptr;
        char data[16] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::string("(none)");
        const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        return result == ERROR_SUCCESS && type == REG_SZ ? std::string(data) : std::string("(none)");
    };
    struct Case
    {
        const char* item;
        const char* tile;
        const char* style;
    };
    // Windows reads the two values together: tiling is switched on by the first alone, and style 2
    // stretches. Centred is both at 0, so each command has to write both values or the one before
    // it would show through.
    const Case cases[] = {
        {"PicWallpaperStretch", "0", "2"}, {"PicWallpaperTile", "1", "0"}, {"PicWallpaperCenter", "0", "0"}};
    const std::string file = m_form->PictureMenu().GetWallpaperFileName().GetData();
    // The title follows the directory text directly, without a separator added here.
    EXPECT_EQ(file, std::string(std::getenv("BROVISTA_WINDOWS_DIR")) + GetProductTitle(true).GetData() +
                        " Background.bmp");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        set.clear();
        // One handler serves all three items and tells them apart by the sender, so the real menu
        // item has to be passed.
        m_form->PictureMenu().PicWallpaperCenterClick(m_form->FindMenuItem(c.item));
        EXPECT_EQ(value("TileWallpaper"), c.tile);
        EXPECT_EQ(value("WallpaperStyle"), c.style);
        EXPECT_EQ(set, std::vector<std::string>{file});
    }
    // The file is the picture as a BMP.
    BV::Picture* written = nullptr;
    ASSERT_EQ(m_loader->Load(GFileName(file.c_str()), written, 0, false, false, nullptr),
              LoaderSrv::ResultOk);
    EXPECT_EQ(written->GetSize(), GPoint(8, 6));
    // The bottom right pixel shows that the rows and the colour channels survive the way through
    // the file, which a check of the size alone would not.
    EXPECT_EQ(Pixel(*written->GetLayer(0), 7, 5), Pattern(7, 5));
    // The loaded picture never got a window, so the test frees it itself.
    delete written;
    win32::SetWallpaperHandler(previous);
}

TEST_F(PictureMenuCommandsTest, ObjectCommandsNeedACurrentObjectAndThenSelectTheMover)
{
    BV::Picture& picture = Open(GPoint(60, 40));
    // On the background the object commands do nothing.
    const int steps = UndoSteps(picture);
    // Each of these needs a current object or a selection, and there is neither. A command that
    // did nothing must also leave the tool alone.
    for (auto command :
         {&PictureMenuCommands::DuplObjItemClick, &PictureMenuCommands::DelObjItemClick,
          &PictureMenuCommands::MergeObjItemClick, &PictureMenuCommands::Obj90LeftItemClick,
          &PictureMenuCommands::ObjFlipHorzItemClick, &PictureMenuCommands::MaskToObjItemClick})
        (m_form->PictureMenu().*command)(nullptr);
    EXPECT_EQ(UndoSteps(picture), steps);
    EXPECT_EQ(picture.GetLayerCount(), 1);
    EXPECT_EQ(Tool(), 4);

    // An object of the whole background.
    m_form->PictureMenu().PicToObjItemClick(nullptr);
    ASSERT_EQ(picture.GetLayerCount(), 2);
    EXPECT_EQ(Tool(), 1);
    // Back to the plain tool, so that the next switch to the mover can be seen again.
    Core::SetToolMode(4, false);

    BV::Object* object = AddObject(picture, GRect(10, 10, 30, 20));
    m_form->PictureMenu().DuplObjItemClick(nullptr);
    ASSERT_EQ(picture.GetLayerCount(), 4);
    EXPECT_EQ(picture.IndexOfLayer(object), 2);
    EXPECT_EQ(Tool(), 1);
    // The copy is right above the object and current.
    BV::Layer* copy = picture.GetLayer(3);
    EXPECT_EQ(picture.GetCurrentObject(), copy);

    // Order: the copy to the bottom of the objects, one up, back to the top.
    m_form->PictureMenu().ObjDownItemClick(nullptr);
    // Index 0 is the background, so 1 is the lowest place an object can take.
    EXPECT_EQ(picture.IndexOfLayer(copy), 1);
    m_form->PictureMenu().ObjOneUpItemClick(nullptr);
    EXPECT_EQ(picture.IndexOfLayer(copy), 2);
    m_form->PictureMenu().ObjUpItemClick(nullptr);
    EXPECT_EQ(picture.IndexOfLayer(copy), 3);
    m_form->PictureMenu().ObjOneDownItemClick(nullptr);
    // The copy has gone below the object again, so the object now lies at 3. That is why the next
    // block looks its index up instead of using 2.
    EXPECT_EQ(picture.IndexOfLayer(copy), 2);

    // Turning the 20 x 10 object makes it 10 x 20 about its centre.
    Core::SetToolMode(4, false);
    picture.SetCurrentLayer(picture.IndexOfLayer(object));
    const int before = UndoSteps(picture);
    m_form->PictureMenu().Obj90RightItemClick(nullptr);
    EXPECT_EQ(UndoSteps(picture), before + 1);
    EXPECT_EQ(Tool(), 1);

    m_form->PictureMenu().DelObjItemClick(nullptr);
    EXPECT_EQ(picture.GetLayerCount(), 3);
    // The pointer serves only as a key for the search here; after the deletion it must not be
    // followed.
    EXPECT_EQ(picture.IndexOfLayer(object), -1);

    // Three layers are left: the background, the object made from it and the copy. Merging the
    // current copy leaves two, and merging all objects leaves the background alone.
    picture.SetCurrentLayer(2);
    m_form->PictureMenu().MergeObjItemClick(nullptr);
    EXPECT_EQ(picture.GetLayerCount(), 2);
    m_form->PictureMenu().MergeAllObjItemClick(nullptr);
    EXPECT_EQ(picture.GetLayerCount(), 1);
}

TEST_F(PictureMenuCommandsTest, SkewAndFreeRotationSwitchTheMoverToTheirKind)
{
    // The mover is found under id 1, the same id that Tool returns after an object command.
    auto* mover = dynamic_cast<DeformationToolMode*>(m_tools.GetMode(1));
    ASSERT_NE(mover, nullptr);
    BV::Picture& picture = Open(GPoint(60, 40));
    // On the background: neither the kind nor the tool changes.
    m_form->PictureMenu().ObjSkewItemClick(nullptr);
    EXPECT_EQ(mover->GetDeformKind(), DeformationToolMode::KindScale);
    EXPECT_EQ(Tool(), 4);
    AddObject(picture, GRect(10, 10, 40, 30));
    m_form->PictureMenu().ObjSkewItemClick(nullptr);
    EXPECT_EQ(mover->GetDeformKind(), DeformationToolMode::KindSkew);
    EXPECT_EQ(Tool(), 1);
    // Without this step the second check of the tool would pass even if the free rotation did not
    // switch it.
    Core::SetToolMode(4, false);
    m_form->PictureMenu().ObjRotFreeItemClick(nullptr);
    EXPECT_EQ(mover->GetDeformKind(), DeformationToolMode::KindRotate);
    EXPECT_EQ(Tool(), 1);
}

TEST_F(PictureMenuCommandsTest, TheObjectVignetteAsksAroundTheObject)
{
    BV::Picture& picture = Open(GPoint(60, 40));
    // Without an object no dialog.
    EXPECT_EQ(WhileModal([&] { m_form->PictureMenu().ObjVignetteItemClick(nullptr); }, [&](TCustomForm*) {}),
              0);
    AddObject(picture, GRect(10, 10, 40, 30));
    const int steps = UndoSteps(picture);
    std::string group;
    int start = -1;
    ASSERT_EQ(WhileModal([&] { m_form->PictureMenu().ObjVignetteItemClick(nullptr); },
                         [&](TCustomForm* form)
                         {
                             auto* dialog = dynamic_cast<TVignetteDialog*>(form);
                             ASSERT_NE(dialog, nullptr);
                             // Copied out while the dialog is open, since it is gone once the
                             // command returns.
                             group = dialog->GroupBox->GetCaption().c_str();
                             start = dialog->GetPixels();
                             ClickCentre(dialog, dialog->OkButton->GetBoundsRect());
                         }),
              1);
    EXPECT_EQ(group, "Around object");
    EXPECT_EQ(start, 10);
    EXPECT_EQ(UndoSteps(picture), steps + 1);
}

TEST_F(PictureMenuCommandsTest, EveryPictureAndObjectItemHasItsCommand)
{
    // Checks only that each item exists and has a handler, not which one. A missing item ends the
    // test, because its handler could not be read; an item without a handler is reported and the
    // loop goes on.
    for (const char* name :
         {"Pic90LeftItem",      "Pic90RightItem",   "Pic180Item",          "PicFlipHorzItem",
          "PicFlipVertItem",    "CropToMaskItem",   "PicResizeItem",       "PageSizeItem",
          "PicWallpaperCenter", "PicWallpaperTile", "PicWallpaperStretch", "PicInfoItem",
          "MaskToObjItem",      "PicToObjItem",     "DuplObjItem",         "DelObjItem",
          "ObjUpItem",          "ObjDownItem",      "ObjOneUpItem",        "ObjOneDownItem",
          "MergeObjItem",       "MergeAllObjItem",  "Obj90LeftItem",       "Obj90RightItem",
          "Obj180RotItem",      "ObjFlipHorzItem",  "ObjFlipVertItem",     "ObjVignetteItem",
          "ObjSkewItem",        "ObjRotFreeItem"})
    {
        TMenuItem* item = m_form->FindMenuItem(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(bool(item->OnClick)) << name;
    }
}

} // namespace
