// A dialog built from a template that uses every component class the templates know: each
// component bound to its typed member with the template's attributes applied, laid out, and drawn
// with the program's real skins on the headless display and by our X11 driver on a private Xvfb.
#include "FlowLayout.h"
#include "GBitmap.h"
#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcDialog.h"
#include "GcImage.h"
#include "GcNumEdit.h"
#include "GcPanel.h"
#include "GcTextBlock.h"
#include "GcTextLink.h"
#include "GcTrackBar.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "OracleTools.h"
#include "Png.h"
#include "SkinSrv.h"
#include "TForm.h"
#include "windows.h"

#include "../../platform/win32/user/XvfbDriverSupport.h"
#include "SkinColors.h"
#include "SkinsFolder.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kBadgeSize = 32;

// The badge's pixel (x, y): opaque, distinct along both axes.
uint32_t BadgePixel(int x, int y)
{
    // Green and blue grow by 6 a step, with blue carrying into green from x = 22 on. The largest
    // value, at (31, 31), is 0x20FB3A, so red stays 0x20. No two pixels are equal: a full row adds
    // 186 at most, less than the 1536 of one step down.
    return 0x204080u + static_cast<uint32_t>(x * 6) + (static_cast<uint32_t>(y * 6) << 8);
}

// The skins' decoder, which also makes the picture file "badge.pic" the template names.
class BadgeLoader : public JpegSkinLoader
{
  public:
    // Answers to one name only and returns null for other files. The new bitmap belongs to the
    // caller.
    std::unique_ptr<GBitmap> LoadFile(const GFileName& fileName) override
    {
        if (std::string(fileName.GetData()) != "badge.pic")
            return nullptr;
        auto picture = std::make_unique<GBitmap>(kBadgeSize, kBadgeSize);
        unsigned char* bits = picture->GetPixels();
        for (int y = 0; y < kBadgeSize; ++y)
            for (int x = 0; x < kBadgeSize; ++x)
            {
                const uint32_t c = BadgePixel(x, y);
                unsigned char* p = bits + (static_cast<size_t>(y) * kBadgeSize + x) * 4;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = 0xFF;
            }
        return picture;
    }
};

// Asks for every component of the template under a member of its class.
class EveryComponentDialog : public GcDialog
{
  public:
    // Each name is tied to a member here, but the pointers are filled in later by BindComponents.
    // The names must match those in the template EVERY_COMPONENT, and the member types the classes
    // it gives them.
    EveryComponentDialog() : GcDialog(nullptr, "EVERY_COMPONENT")
    {
        RequireComponent("header", header);
        RequireComponent("settings", settings);
        RequireComponent("footer", footer);
        RequireComponent("badge", badge);
        RequireComponent("intro", intro);
        RequireComponent("strength", strength);
        RequireComponent("amount", amount);
        RequireComponent("preview", preview);
        RequireComponent("mode", mode);
        RequireComponent("help", help);
        RequireComponent("ok", ok);
    }

    // Null until BindComponents has succeeded. They point at components in the dialog's tree and
    // are not deleted through these members.
    GcPanel* header = nullptr;
    GcPanel* settings = nullptr;
    GcPanel* footer = nullptr;
    GcImage* badge = nullptr;
    GcTextBlock* intro = nullptr;
    GcTrackBar* strength = nullptr;
    GcNumEdit* amount = nullptr;
    GcCheckBox* preview = nullptr;
    GcComboBox* mode = nullptr;
    GcTextLink* help = nullptr;
    GcButton* ok = nullptr;

    // Leaves out the three panels, which enclose the others and would fail the test that no two
    // places overlap. The list copies the pointers, so it is of use only after BindComponents.
    std::vector<GcComponent*> Leaves() const
    {
        return {badge, intro, strength, amount, preview, mode, help, ok};
    }
};

using testenv::SkinsFolder;

// The program's skins and skin colours while it lives.
class RealSkins
{
  public:
    // Both globals are saved before they are replaced. The tests declare this object ahead of the
    // dialog, so that the dialog is destroyed first and does not outlive its skins.
    explicit RealSkins(const std::string& folder) : m_skins(GFileName(folder.c_str()))
    {
        m_previous = SkinSrv::GetInstance();
        SkinSrv::SetInstance(&m_skins);
        m_colors = g_skinColors;
        g_skinColors.Read(GFileName(folder.c_str()));
    }
    // Runs before the members are destroyed, so the global pointer no longer refers to m_skins
    // when that goes.
    ~RealSkins()
    {
        g_skinColors = m_colors;
        SkinSrv::SetInstance(m_previous);
    }

  private:
    SkinSrv m_skins;
    SkinSrv* m_previous = nullptr;
    SkinColors m_colors;
};

// The component's place in the window the dialog is docked in.
GRect InWindow(GcComponent* component, const GcComponent& dialog)
{
    // Bounds are relative to the parent, so each panel's corner is added on the way up and the
    // dialog's own at the end. A component at (10, 5) in a panel at (0, 60) of a dialog at (0, 0)
    // gives (10, 65).
    GRect r = component->GetBoundsRect();
    for (GcComponent* c = component->GetParent(); c && c != &dialog; c = c->GetParent())
        r = GRect(r.left + c->GetLeft(), r.top + c->GetTop(), r.right + c->GetLeft(), r.bottom + c->GetTop());
    return GRect(r.left + dialog.GetLeft(), r.top + dialog.GetTop(), r.right + dialog.GetLeft(),
                 r.bottom + dialog.GetTop());
}

// Pixels of the badge found where the image component sits.
int BadgePixelsAt(const raster::Surface& s, const GRect& place)
{
    // A full match is 32 * 32 = 1024. Positions off the surface count as misses instead of being
    // read, and the top byte is ignored.
    int same = 0;
    for (int y = 0; y < kBadgeSize; ++y)
        for (int x = 0; x < kBadgeSize; ++x)
        {
            const int sx = place.left + x, sy = place.top + y;
            if (sx >= 0 && sy >= 0 && sx < s.width && sy < s.height)
                same += (s.Row(sy)[sx] & 0xFFFFFFu) == BadgePixel(x, y);
        }
    return same;
}

class EveryComponentDialogTest : public guitest::GuiFixture
{
  protected:
    // Docks the dialog in the host, both at the dialog's preferred size, which lays it out.
    void Dock(GcDialog& dialog)
    {
        // The components must be bound by now, since the preferred size follows from them.
        const GPoint size = dialog.GetPreferredSize();
        m_host->SetBounds(kHostX, kHostY, size.x, size.y);
        dialog.SetParentWindow(m_host.get());
        dialog.SetBounds(0, 0, size.x, size.y);
        dialog.Show();
        Pump();
    }
};

TEST_F(EveryComponentDialogTest, BindsEveryComponentWithItsAttributes)
{
    BadgeLoader loader;
    EveryComponentDialog dialog;
    ASSERT_TRUE(dialog.BindComponents());
    for (GcComponent* c : dialog.Leaves())
        ASSERT_NE(c, nullptr);

    // The panels in template order, each with its own flow.
    ASSERT_EQ(dialog.GetChildren().size(), 3u);
    const GcPanel* panels[] = {dialog.header, dialog.settings, dialog.footer};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(dialog.GetChildren()[i], panels[i]) << i;
        auto* flow = dynamic_cast<FlowLayout*>(panels[i]->GetLayout());
        ASSERT_NE(flow, nullptr) << i;
        EXPECT_EQ(flow->GetHGap(), 10);
    }
    auto* outer = dynamic_cast<FlowLayout*>(dialog.GetLayout());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetVGap(), 6);
    EXPECT_EQ(dialog.badge->GetParent(), dialog.header);
    EXPECT_EQ(dialog.amount->GetParent(), dialog.settings);
    EXPECT_EQ(dialog.ok->GetParent(), dialog.footer);

    // The picture file the template names, loaded at its own size.
    EXPECT_EQ(std::string(dialog.badge->GetFile().GetData()), "badge.pic");
    ASSERT_NE(dialog.badge->GetImage(), nullptr);
    EXPECT_EQ(dialog.badge->GetPreferredSize(), GPoint(kBadgeSize, kBadgeSize));
    // UTF-8 text arrives whole.
    EXPECT_EQ(std::string(dialog.intro->GetCaption().GetData()),
              "Schärfe und Größe: every component of the templates in one dialog, wrapped at its width.");
    EXPECT_EQ(dialog.intro->GetPreferredSize(), GPoint(250, 48));
    EXPECT_EQ(dialog.strength->GetMin(), 10);
    EXPECT_EQ(dialog.strength->GetMax(), 90);
    EXPECT_EQ(dialog.strength->GetPos(), 40);
    EXPECT_EQ(dialog.strength->GetDefPos(), 50);
    // The range: values beyond it are held at its ends.
    EXPECT_FALSE(dialog.amount->SetValue(100));
    EXPECT_EQ(dialog.amount->GetValue(), 25);
    EXPECT_FALSE(dialog.amount->SetValue(-9));
    EXPECT_EQ(dialog.amount->GetValue(), -5);
    EXPECT_TRUE(dialog.amount->SetValue(3));
    EXPECT_EQ(std::string(dialog.preview->GetCaption().GetData()), "Preview");
    EXPECT_FALSE(dialog.preview->IsChecked());
    EXPECT_EQ(std::string(dialog.help->GetCaption().GetData()), "More help");
    EXPECT_EQ(std::string(dialog.ok->GetButtonCaption().GetData()), "OK");
    EXPECT_EQ(dialog.ok->GetPreferredSize(), GPoint(70, 24));
    EXPECT_EQ(dialog.mode->GetPreferredSize(), GPoint(100, 21));

    // One item a line, so index 1 is Hard, which the text of the box must show after layout.
    dialog.mode->SetItemsText("Soft\r\nHard\r\n");
    dialog.mode->SetItemIndex(1, false);
    dialog.preview->SetChecked(true);
    // Without the skin colours the dialog would be black.
    dialog.SetBackgroundColor(GColor(237, 237, 237, 255));
    Dock(dialog);

    // Laid out: every component shown at its preferred size, inside the dialog, none overlapping.
    const GRect whole = dialog.GetClientRect();
    // Each place is compared with those before it, which covers the 28 pairs of eight components
    // once each. Shared edges pass, so components may touch.
    std::vector<GRect> places;
    for (GcComponent* c : dialog.Leaves())
    {
        SCOPED_TRACE(c->GetName().GetData());
        const GRect r = InWindow(c, dialog);
        EXPECT_TRUE(c->IsVisible());
        EXPECT_GT(r.GetWidth(), 0);
        EXPECT_GT(r.GetHeight(), 0);
        EXPECT_TRUE(r.left >= whole.left && r.top >= whole.top && r.right <= whole.right &&
                    r.bottom <= whole.bottom);
        for (const GRect& other : places)
            EXPECT_TRUE(r.right <= other.left || other.right <= r.left || r.bottom <= other.top ||
                        other.bottom <= r.top);
        places.push_back(r);
    }
    // The panels stack with the outer gap between them.
    EXPECT_EQ(dialog.settings->GetTop(), dialog.header->GetTop() + dialog.header->GetHeight() + 6);
    EXPECT_EQ(dialog.footer->GetTop(), dialog.settings->GetTop() + dialog.settings->GetHeight() + 6);
    EXPECT_EQ(dialog.strength->GetSize(), GPoint(140, 24));
    EXPECT_EQ(std::string(dialog.mode->GetText().GetData()), "Hard");

    const raster::OwnedSurface shot = Shot();
    Save(shot, "every-component-plain");
    // All 1024 pixels must match, so the badge may not be covered, scaled or shifted.
    EXPECT_EQ(BadgePixelsAt(shot, InWindow(dialog.badge, dialog)), kBadgeSize * kBadgeSize);
}

TEST_F(EveryComponentDialogTest, LooksWithTheRealSkins)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Controls.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    // Order matters: the loader must exist before binding asks for the badge, and the skins must
    // be in place before g_skinColors is read below. Destruction runs the other way round, so the
    // dialog goes first.
    BadgeLoader loader;
    RealSkins skins(folder);
    EveryComponentDialog dialog;
    ASSERT_TRUE(dialog.BindComponents());
    dialog.SetBackgroundColor(g_skinColors[kDialogBgColor]);
    dialog.mode->SetItemsText("Soft\r\nHard\r\n");
    dialog.mode->SetItemIndex(0, false);
    dialog.amount->SetValue(12);
    Dock(dialog);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "every-component");
    EXPECT_EQ(BadgePixelsAt(shot, InWindow(dialog.badge, dialog)), kBadgeSize * kBadgeSize);
}

// Draws the same dialog through the X11 driver in a form of its own and compares what the program
// holds for the window with what the server shows.
TEST(EveryComponentDialogX11, TheServerShowsTheDialog)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Controls.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);

    BadgeLoader loader;
    RealSkins skins(folder);
    TForm form(nullptr, 0);
    // With no border the dialog fills the whole window, so both pictures start at the same corner
    // and have the same size.
    form.SetBorderStyle(bsNone);
    EveryComponentDialog dialog;
    ASSERT_TRUE(dialog.BindComponents());
    dialog.SetBackgroundColor(g_skinColors[kDialogBgColor]);
    dialog.mode->SetItemsText("Soft\r\nHard\r\n");
    dialog.mode->SetItemIndex(1, false);
    dialog.preview->SetChecked(true);
    const GPoint size = dialog.GetPreferredSize();
    form.SetBounds(40, 40, size.x, size.y);
    dialog.SetParentWindow(&form);
    dialog.SetBounds(0, 0, size.x, size.y);
    dialog.Show();
    form.Show();
    // Messages are handled, the window is painted at once, and what that leaves is handled too.
    // Sync comes last, so that the server has the drawing before XGetImage below asks for it.
    xvfbtest::Pump();
    UpdateWindow(form.GetHandle());
    xvfbtest::Pump();
    xvfb.Driver()->Sync();

    HWND window = form.GetHandle();
    raster::OwnedSurface drawn = win32::ReadWindowPixels(window);
    ASSERT_FALSE(drawn.IsEmpty());
    // Asked for at the size of the program's own picture, so the two can be compared pixel by
    // pixel. XGetImage returns null on failure, and the image must be given back with
    // XDestroyImage.
    XImage* image = XGetImage(x, win32::NativeIdOfWindow(window), 0, 0, static_cast<unsigned>(drawn.width),
                              static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    raster::OwnedSurface shown(drawn.width, drawn.height);
    // Differences are counted, not reported one by one, so a wrong picture gives a single failure
    // and can still be saved below.
    int differ = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x0 = 0; x0 < drawn.width; ++x0)
        {
            // The top byte is dropped for the comparison and then set to opaque for the saved
            // picture.
            const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
            shown.Row(y)[x0] = 0xFF000000u | p;
            differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
        }
    XDestroyImage(image);
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/every-component-x11.png"));
    }
    // What the server shows is what the components drew, the badge included.
    EXPECT_EQ(differ, 0);
    // Guards against two pictures that agree because both lack the badge.
    EXPECT_EQ(BadgePixelsAt(shown, InWindow(dialog.badge, dialog)), kBadgeSize * kBadgeSize);
}

} // namespace
