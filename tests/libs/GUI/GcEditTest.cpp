// The skinned edit: its text and change event, the keys its operations consume, the edit's place
// in the frame, and the frame drawn from the program's controls skin.
#include "GcEdit.h"
#include "GButtonPhases.h"
#include "GFormSkin.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "XEdit.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Records the operations and consumes the keys it is told to.
class ProbeEdit : public GcEdit
{
  public:
    using GcEdit::GcEdit;
    void Changed() override { ++changes; }
    // The key is recorded before the answer is given, so a consumed key shows up in downs as well.
    bool KeyDown(uint16_t key) override
    {
        downs.push_back(key);
        return key == consumedKey;
    }
    bool KeyPress(char character) override
    {
        chars.push_back(character);
        return character == consumedChar;
    }
    bool KeyUp(uint16_t key) override
    {
        ups.push_back(key);
        return key == consumedKey;
    }

    int changes = 0;
    std::vector<uint16_t> downs, ups;
    std::vector<char> chars;
    // No test types key 0 or character 0, so the probe consumes nothing until a test sets one of
    // these.
    uint16_t consumedKey = 0;
    char consumedChar = 0;
};

using testenv::SkinsFolder;

class GcEditTest : public guitest::GuiFixture
{
  protected:
    // The edit goes first, because its parent is the fixture's host window.
    void TearDown() override
    {
        m_edit.reset();
        GuiFixture::TearDown();
    }

    // The edit sits at (10, 10) in the host, so a point of the host's picture is the edit's own
    // point plus 10. m_edit keeps ownership: the returned pointer is good until the next Docked
    // call or TearDown.
    ProbeEdit* Docked(int width)
    {
        m_edit = std::make_unique<ProbeEdit>(nullptr);
        m_edit->SetParentWindow(m_host.get());
        m_edit->SetBounds(10, 10, width, 23);
        m_edit->Show();
        Pump();
        return m_edit.get();
    }

    // One keystroke, press and release, pumped before it returns. The text is given apart from the
    // virtual key: 'A' with "a" makes a key down of 'A' and a character 'a'.
    void Type(uint32_t vk, const std::string& text)
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
        Pump();
    }

    std::unique_ptr<ProbeEdit> m_edit;
};

TEST_F(GcEditTest, StartsAt30By23WithTheEditInsideTheFrame)
{
    ProbeEdit edit(nullptr);
    EXPECT_EQ(edit.GetSize(), GPoint(30, 23));
    edit.SetBounds(0, 0, 120, 23);
    // The bounds below are read without pumping messages, so the inner control has to be laid out
    // by this direct call.
    edit.GetComponentPeer().Resized();
    XEdit* control = edit.GetEditControl();
    EXPECT_EQ(control->GetParent(), edit.GetPeer());
    // The margin is 5 on each side: 120 - 2 * 5 = 110 wide and 23 - 2 * 5 = 13 high.
    EXPECT_EQ(
        (std::vector<int>{control->GetLeft(), control->GetTop(), control->GetWidth(), control->GetHeight()}),
        (std::vector<int>{5, 5, 110, 13}));
    EXPECT_FALSE(control->GetBorder());
    EXPECT_FALSE(control->GetAutoSelect());
}

TEST_F(GcEditTest, SetCaptionSetsTheEditsTextAndReportsTheChange)
{
    ProbeEdit* edit = Docked(100);
    edit->SetCaption("hello");
    EXPECT_EQ(std::string(edit->GetEditControl()->GetText().c_str()), "hello");
    // Exactly one event also means that creating, docking and showing the edit raised none.
    EXPECT_EQ(edit->changes, 1);
    // The component's own caption is not the edit's text.
    EXPECT_EQ(std::string(edit->GetCaption().GetData()), "");
}

TEST_F(GcEditTest, TypedTextReachesTheEditAndEachKeyTheOperations)
{
    ProbeEdit* edit = Docked(100);
    // The focus goes to the inner control, because keyboard input is delivered to the focused
    // window.
    edit->GetEditControl()->SetFocus();
    Type('A', "a");
    Type('B', "b");
    EXPECT_EQ(std::string(edit->GetEditControl()->GetText().c_str()), "ab");
    EXPECT_EQ(edit->changes, 2);
    // The probe consumes nothing here, so the same keystrokes are seen by the operations and still
    // typed.
    EXPECT_EQ(edit->downs, (std::vector<uint16_t>{'A', 'B'}));
    EXPECT_EQ(edit->chars, (std::vector<char>{'a', 'b'}));
    EXPECT_EQ(edit->ups, (std::vector<uint16_t>{'A', 'B'}));
}

TEST_F(GcEditTest, AConsumedCharacterNeverReachesTheEdit)
{
    ProbeEdit* edit = Docked(100);
    edit->consumedChar = 'x';
    edit->GetEditControl()->SetFocus();
    Type('X', "x");
    Type('Y', "y");
    EXPECT_EQ(std::string(edit->GetEditControl()->GetText().c_str()), "y");
    // The single change is the one from 'y'; the swallowed 'x' raises none.
    EXPECT_EQ(edit->changes, 1);
}

TEST_F(GcEditTest, AConsumedKeyDownDoesNotMoveTheCaret)
{
    ProbeEdit* edit = Docked(100);
    edit->SetCaption("abc");
    edit->GetEditControl()->SetFocus();
    // The caret stands behind the 'c', so a left key that got through would show as 2.
    edit->GetEditControl()->SetSelStart(3);
    edit->consumedKey = VK_LEFT;
    Type(VK_LEFT, "");
    EXPECT_EQ(edit->GetEditControl()->GetSelStart(), 3);
    // The same key again, now let through: the caret moves from 3 to 2, which shows that consuming
    // it was what held it before.
    edit->consumedKey = 0;
    Type(VK_LEFT, "");
    EXPECT_EQ(edit->GetEditControl()->GetSelStart(), 2);
}

// The frame with the program's own controls skin: caps, the strips between them and a white inside.
TEST_F(GcEditTest, RealSkinFrame)
{
    const std::string folder = SkinsFolder();
    // The file name is appended directly, so the folder has to end in a separator.
    if (folder.empty() || !std::filesystem::exists(folder + "Controls.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins(GFileName(folder.c_str()));
    // The instance is shared by the whole process while skins is local to this test, so the
    // previous one is kept and put back at the end.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    ProbeEdit* edit = Docked(120);
    edit->SetCaption("Brovista 42");
    const raster::OwnedSurface shot = Shot();
    Save(shot, "edit-real-skin");
    GFormSkin* controls = skins.GetControlsSkin();
    const GBitmap* left = controls->GetButtonPhases("NeSoloLeft")->GetNormal();
    const GBitmap* right = controls->GetButtonPhases("NeSoloRight")->GetNormal();
    const GBitmap* top = controls->GetButtonPhases("NeSoloGrdTop")->GetNormal();
    const GBitmap* bottom = controls->GetButtonPhases("NeSoloGrdBottom")->GetNormal();
    // Four bytes a pixel, blue first, in rows without padding. The result is 0xRRGGBB without
    // alpha, the form PixelAt is compared in.
    auto pixel = [](const GBitmap* b, int x, int y)
    {
        const unsigned char* p = b->GetPixels() + (static_cast<size_t>(y) * b->GetWidth() + x) * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    int wrong = 0;
    // The caps are 3 wide and run the full height: columns 0 to 2 and 117 to 119 of the 120.
    for (int y = 0; y < 23; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            // The comparison is evaluated before the addition, so each differing pixel adds 1.
            wrong += PixelAt(shot, 10 + x, 10 + y) != pixel(left, x, y);
            wrong += PixelAt(shot, 10 + 117 + x, 10 + y) != pixel(right, x, y);
        }
    }
    // The strips are 3 high, at rows 0 and 20. They are sampled at x = 3, 22, 41, 60, 79 and 98
    // and compared with column 0 of their bitmap, since one column repeats along the whole strip.
    for (int x = 3; x < 117; x += 19)
        for (int y = 0; y < 3; ++y)
        {
            wrong += PixelAt(shot, 10 + x, 10 + y) != pixel(top, 0, y);
            wrong += PixelAt(shot, 10 + x, 10 + 20 + y) != pixel(bottom, 0, y);
        }
    EXPECT_EQ(wrong, 0);
    // The frame is not flat: its outer line differs from the white inside.
    EXPECT_NE(PixelAt(shot, 10 + 50, 10), 0xFFFFFFu);
    // Point (4, 3) lies past the 3 pixel frame but before the inner control at (5, 5), so this
    // white is the frame's own fill.
    EXPECT_EQ(PixelAt(shot, 10 + 4, 10 + 3), 0xFFFFFFu);
    // Some text is drawn in the edit.
    int dark = 0;
    // In host coordinates the inner control starts at 10 + 5 = 15 and ends before 15 + 13 = 28.
    // The blue byte alone decides what counts as dark.
    for (int y = 15; y < 28; ++y)
        for (int x = 15; x < 110; ++x)
            dark += (PixelAt(shot, x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 20);
    // The edit is destroyed while the skins it was drawn from still exist; leaving it to TearDown
    // would be after skins is gone.
    m_edit.reset();
    SkinSrv::SetInstance(previous);
}

} // namespace
