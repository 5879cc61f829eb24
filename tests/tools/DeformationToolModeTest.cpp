// The object tool: its kind, clicks and drags on an object of a picture, the undo steps they
// leave, Shift mid-drag, copies by right clicks, the status line and the drag-out's data.
#include "DeformationToolMode.h"
#include "CropToolMode.h"
#include "DropSourceBVLayer1Handler.h"
#include "DropSourceDIBHandler.h"
#include "Object.h"
#include "SelectionToolSupport.h"
#include "ToolModeSrv.h"
#include "globalmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

// The kind lives in the tool itself: 0 to 4 are accepted, a refused value changes nothing, and
// deactivating the tool does not reset it.
TEST(DeformationToolMode, KeepsItsKindAndRefusesUnknownOnes)
{
    // Create() hands back a plain ToolMode, so the cast also proves which class the factory makes.
    std::unique_ptr<ToolMode> made(DeformationToolMode::Create());
    auto* tool = dynamic_cast<DeformationToolMode*>(made.get());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetToolModeId(), 1);
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindScale);
    // The order ends on 0, so every call changes the kind and a setter that ignored its argument
    // would show up at once.
    for (unsigned char kind : {2, 1, 4, 0})
    {
        EXPECT_TRUE(tool->SetDeformKind(kind));
        EXPECT_EQ(tool->GetDeformKind(), kind);
    }
    EXPECT_TRUE(tool->SetDeformKind(DeformationToolMode::KindSkew));
    // 5 is the first value past the highest kind, 255 the largest an unsigned char holds. Both
    // must answer false and leave Skew, set just before, in place.
    EXPECT_FALSE(tool->SetDeformKind(5));
    EXPECT_FALSE(tool->SetDeformKind(255));
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindSkew);
    // Switching away and back keeps it.
    ToolModeSrv tools;
    // release() ends the test's ownership; from here tool is a bare pointer into the mode that was
    // handed to tools.
    tools.AddMode(made.release());
    tools.AddMode(new CropToolMode());
    tools.SwitchMode(1);
    tools.SwitchMode(CropToolMode::kId);
    tools.SwitchMode(1);
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindSkew);
}

// Ties the grip codes that the overlay answers to cursor numbers.
TEST(DeformationToolMode, GripCursorsFollowTheirCodes)
{
    // The index is the grip code. In the overlay, 4 to 11 are the rotate directions, 13 is the
    // reference point, 14 the inside, 15 the outside and 16 an invalid distortion.
    const int expected[17] = {-12, -10, -11, -9, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, -8, -3, -7};
    for (int code = 0; code < 17; ++code)
        EXPECT_EQ(DeformToolMode::GetGripCursor(static_cast<unsigned char>(code)), expected[code]) << code;
    // A code past the table gets the cursor of code 15, the one for a pointer outside the frame.
    EXPECT_EQ(DeformToolMode::GetGripCursor(200), -3);
}

// A panel whose keep-proportions button the test sets.
class FakePanel : public DeformationPanel
{
  public:
    ToolParamsDlg* GetDialog() override { return nullptr; }
    void ShowDeformKind(unsigned char kind) override { shownKind = kind; }
    bool IsKeepAspectRatio() override { return keep; }
    void ShowObjectRect(const GRect& rect) override { shownRect = rect; }
    void EnableControls(bool enable) override { enabled = enable; }
    bool keep = false;
    // Starts true, so a test that expects false also proves that EnableControls was called.
    bool enabled = true;
    // -1 is no kind, so a panel that was not told anything cannot be mistaken for one showing kind
    // 0.
    int shownKind = -1;
    GRect shownRect;
};

// Each test starts with a 100x100 picture whose layer 1 is a 30x40 object with the frame (10, 20)
// - (40, 60), centre (25, 40), and with an active tool in the Scale kind. The helpers pass one
// point as both positions of a mouse event, so all coordinates in the tests are picture
// coordinates.
class DeformationToolModeTest : public seltest::SelectionToolFixture
{
  protected:
    // The host has to be set before the tool is made and activated, because the panel comes from
    // the host's factory. The object is added before Activate so that the tool finds it as the
    // current one.
    void SetUp() override
    {
        SelectionToolFixture::SetUp();
        DeformationToolMode::SetHost({[this](DeformationToolMode*) -> DeformationPanel*
                                      {
                                          // The fixture keeps this pointer only to set the keep
                                          // flag and to read what the tool showed; it does not
                                          // delete the panel.
                                          panel = new FakePanel();
                                          return panel;
                                      },
                                      [this](ToolView*, const std::vector<GDropSourceTypeHandler*>& handlers)
                                      {
                                          // Stands in for the system's drag and drop. The bytes
                                          // are copied here because the blocks exist only while
                                          // this call runs; the explicit GlobalSize keeps zero
                                          // bytes inside the data.
                                          ++dragOuts;
                                          for (GDropSourceTypeHandler* h : handlers)
                                          {
                                              HGLOBAL block = h->GetData();
                                              const char* p = static_cast<const char*>(GlobalLock(block));
                                              dragged.emplace_back(int(h->GetFormat()),
                                                                   std::string(p, GlobalSize(block)));
                                              GlobalUnlock(block);
                                          }
                                      },
                                      {}});
        BV::Picture& picture = MakePicture(GPoint(100, 100));
        object = AddObject(picture, GPoint(10, 20), GPoint(30, 40), "Object 1");
        // Looks the view up at each call instead of storing the pointer.
        g_toolModeHost.activeView = [this] { return static_cast<ToolView*>(m_view.get()); };
        tool = std::make_unique<DeformationToolMode>();
        tool->GetOverlay().SetView(m_view.get());
        tool->Activate(m_view.get());
    }
    // The tool goes first, while the picture and the view it works on still exist. Then the host
    // is emptied, since its callbacks hold this fixture's address.
    void TearDown() override
    {
        tool.reset();
        DeformationToolMode::SetHost({});
        SelectionToolFixture::TearDown();
    }
    // Puts a patterned object on top of the stack and makes it the current layer. Red is x * 8 and
    // green is y * 6, so in a 30x40 object every pixel differs and a shifted, mirrored or swapped
    // copy is noticed; its last pixel has red 232 and green 234. In larger objects the products
    // run over into the neighbouring channels, so the colours repeat there.
    static BV::Object* AddObject(BV::Picture& picture, const GPoint& at, const GPoint& size, const char* name)
    {
        auto* made = new BV::Object(at, size, &picture);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                *made->GetPixels()->GetPixelPtr(x, y) =
                    0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 6) << 8 | 77;
        made->SetName(GString(name));
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        EXPECT_TRUE(picture.InsertLayer(made, picture.GetLayerCount()));
        picture.SetCurrentLayer(picture.GetLayerCount() - 1);
        return made;
    }
    // The state holds the buttons that are down, including the one just pressed; the last argument
    // names the button that caused the event.
    void Press(const GPoint& p, ShiftState shift = 0)
    {
        tool->OnMouseDown(m_view.get(), p, p, shift | ToolMode::LeftButton, ToolMode::ButtonLeft);
    }
    // The left button counts as held only while the tool is dragging, so the same helper gives a
    // hover before a press and a drag after it.
    void Move(const GPoint& p, ShiftState shift = 0)
    {
        tool->OnMouseMove(m_view.get(), p, p, shift | (tool->IsDragging() ? ToolMode::LeftButton : 0));
    }
    // The state is 0, as the button is already up when its release is reported.
    void Release(const GPoint& p) { tool->OnMouseUp(m_view.get(), p, p, 0, ToolMode::ButtonLeft); }
    void Drag(const GPoint& from, const GPoint& to, ShiftState shift = 0)
    {
        Press(from, shift);
        Move(to, shift);
        Release(to);
    }
    // Row by row from the top, so pixel (x, y) is at index y * width + x.
    std::vector<uint32_t> Pixels(const BV::Layer* layer) const
    {
        const PixMapARGB32& map = *layer->GetPixels();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < map.GetHeight(); ++y)
            for (int x = 0; x < map.GetWidth(); ++x)
                pixels.push_back(*map.GetPixelPtr(x, y));
        return pixels;
    }

    BV::Object* object = nullptr;
    FakePanel* panel = nullptr;
    std::unique_ptr<DeformationToolMode> tool;
    int dragOuts = 0;
    std::vector<std::pair<int, std::string>> dragged;
};

// A click on the inside toggles Scale and Rotate, and leaves other kinds as they are. The tool,
// the panel and the overlay must agree on the kind after it.
TEST_F(DeformationToolModeTest, AClickRecordsNothingAndSwitchesBetweenScalingAndTurning)
{
    const int steps = m_picture->GetUndoSteps();
    Drag(GPoint(25, 40), GPoint(25, 40));
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindRotate);
    EXPECT_EQ(panel->shownKind, DeformationToolMode::KindRotate);
    EXPECT_EQ(tool->GetOverlay().GetKind(), DeformationToolMode::KindRotate);
    // In rotate the centre is the reference point: a click beside it is inside.
    Drag(GPoint(36, 35), GPoint(36, 35));
    // (36, 35) is inside the frame but 15 pixels or more from the corners, out of reach of their
    // rotate grips. The centre (25, 40) would have hit the reference point instead.
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindScale);
    tool->SetDeformKind(DeformationToolMode::KindSkew);
    Drag(GPoint(25, 40), GPoint(25, 40));
    EXPECT_EQ(tool->GetDeformKind(), DeformationToolMode::KindSkew);
    EXPECT_EQ(m_picture->GetUndoSteps(), steps);
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
}

// Whether a drag is recorded depends on the frame at the release, not on whether the pointer
// moved. A click on a grip does not toggle the kind either, otherwise the last step could not be
// named after scaling.
TEST_F(DeformationToolModeTest, AGripPressAndReleaseWithoutChangeRecordsNothing)
{
    const int steps = m_picture->GetUndoSteps();
    const std::vector<uint32_t> before = Pixels(object);
    // The bottom-right corner grip, pressed and released where it is, and pulled out and back.
    Drag(GPoint(40, 60), GPoint(40, 60));
    Press(GPoint(40, 60));
    Move(GPoint(55, 70));
    Move(GPoint(40, 60));
    Release(GPoint(40, 60));
    EXPECT_EQ(m_picture->GetUndoSteps(), steps);
    // Pulled out and back, the pixels must be exactly the old ones: the result has to come from
    // the pixels at the press, since resampling an already scaled preview would leave traces.
    EXPECT_EQ(Pixels(object), before);
    EXPECT_EQ(object->GetRect(), GRect(10, 20, 40, 60));
    // A real change is one step with the kind's name.
    Drag(GPoint(40, 60), GPoint(55, 70));
    EXPECT_EQ(m_picture->GetUndoSteps(), steps + 1);
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Scale object");
    EXPECT_EQ(object->GetRect(), GRect(10, 20, 55, 70));
}

// The drag moves by (10, 5), so the object goes from (10, 20) to (20, 25).
TEST_F(DeformationToolModeTest, AMoveIsOneStepAndUndoBringsTheFrameBack)
{
    Drag(GPoint(25, 40), GPoint(35, 45));
    EXPECT_EQ(object->GetPosition(), GPoint(20, 25));
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Move object");
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
    // The test tells the tool nothing about the undo or the redo; the frame has to follow the
    // picture by itself. Corners 0 and 2 are the top left and the bottom right.
    EXPECT_EQ(tool->GetOverlay().GetCorner(0), P2D(10, 20));
    EXPECT_EQ(tool->GetOverlay().GetCorner(2), P2D(40, 60));
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(tool->GetOverlay().GetCorner(0), P2D(20, 25));
}

// One press both makes the object under it the current one and starts its move.
TEST_F(DeformationToolModeTest, APressOnAnotherObjectMovesItInTheSameDrag)
{
    BV::Object* other = AddObject(*m_picture, GPoint(60, 60), GPoint(20, 20), "Object 2");
    // Adding Object 2 made it current, so the first object is chosen again and the tool is told,
    // as the press must find a different object current.
    m_picture->SetCurrentLayer(1);
    tool->OnCurrentLayerChanged(m_view.get());
    ASSERT_EQ(tool->GetCurrentObject(), object);
    // (70, 70) lies only in Object 2, which spans (60, 60) - (80, 80). The drag of (5, -2) takes
    // it to (65, 58).
    Drag(GPoint(70, 70), GPoint(75, 68));
    EXPECT_EQ(m_picture->GetCurrentObject(), other);
    EXPECT_EQ(other->GetPosition(), GPoint(65, 58));
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
}

// Proportions are kept when exactly one of Shift and the panel's button is on. A change of Shift
// has to reshape the frame from the last pointer position, without waiting for a mouse move.
TEST_F(DeformationToolModeTest, ShiftMidDragSwitchesProportionsAtOnceAndKeepAspectRatioTurnsItRound)
{
    for (bool keep : {false, true})
    {
        panel->keep = keep;
        Press(GPoint(40, 60));
        Move(GPoint(70, 70));
        // Free: the corner follows the pointer; proportional: it slides on the diagonal.
        const P2D free(70, 70), kept(55.6, 80.8);
        auto near = [this](const P2D& expected)
        { return (tool->GetOverlay().GetCorner(2) - expected).Length() < 1e-9; };
        EXPECT_TRUE(near(keep ? kept : free));
        // Key 16 is Shift. As with the mouse events, the state already reflects the change:
        // ShiftKey is in it on the way down and gone on the way up.
        tool->OnKeyDown(m_view.get(), ToolKeyInfo{16, true, ToolMode::ShiftKey | ToolMode::LeftButton});
        EXPECT_TRUE(near(keep ? free : kept));
        tool->OnKeyUp(m_view.get(), ToolKeyInfo{16, false, ToolMode::LeftButton});
        EXPECT_TRUE(near(keep ? kept : free));
        Release(GPoint(70, 70));
        // The second round needs the original frame again, as the numbers above are worked out
        // from it.
        ASSERT_TRUE(m_picture->Undo());
        EXPECT_EQ(object->GetRect(), GRect(10, 20, 40, 60));
    }
    // The arrow keys are taken, other keys not.
    EXPECT_TRUE(tool->OnKeyDown(m_view.get(), ToolKeyInfo{37, true, 0}));
    EXPECT_FALSE(tool->OnKeyDown(m_view.get(), ToolKeyInfo{65, true, 0}));
}

// Each right click leaves a copy at the object's present place while the left drag goes on.
TEST_F(DeformationToolModeTest, TwoRightClicksInOneDragLeaveTwoCopies)
{
    Press(GPoint(25, 40));
    Move(GPoint(35, 40));
    // The left button stays in the state beside the right one; only the last argument says that
    // this event belongs to the right button.
    tool->OnMouseDown(m_view.get(), GPoint(35, 40), GPoint(35, 40),
                      ToolMode::LeftButton | ToolMode::RightButton, ToolMode::ButtonRight);
    Move(GPoint(45, 50));
    tool->OnMouseDown(m_view.get(), GPoint(45, 50), GPoint(45, 50),
                      ToolMode::LeftButton | ToolMode::RightButton, ToolMode::ButtonRight);
    Move(GPoint(55, 50));
    Release(GPoint(55, 50));
    // The background, two copies and the object. Copies go in directly below the dragged object,
    // so it climbs from layer 1 to layer 3 and the older copy lies lowest.
    ASSERT_EQ(m_picture->GetLayerCount(), 4);
    EXPECT_EQ(m_picture->GetLayer(1)->GetPosition(), GPoint(20, 20));
    EXPECT_EQ(m_picture->GetLayer(2)->GetPosition(), GPoint(30, 30));
    EXPECT_EQ(m_picture->GetLayer(3), object);
    // The whole drag is (30, 10) from the press, whatever copies were made on the way.
    EXPECT_EQ(object->GetPosition(), GPoint(40, 30));
    EXPECT_EQ(Pixels(m_picture->GetLayer(1)), Pixels(object));
}

// The line starts with the pointer's position and ends with the object's name and frame; what
// stands between them is not checked.
TEST_F(DeformationToolModeTest, TheStatusNamesTheObjectUnderThePointer)
{
    Move(GPoint(25, 40));
    const std::string tail = "Object 1: (10, 20) - (40, 60)   30x40";
    // Without this check the subtraction below would wrap round for a shorter text, as sizes are
    // unsigned.
    ASSERT_GE(status.size(), tail.size());
    EXPECT_EQ(status.substr(status.size() - tail.size()), tail);
    EXPECT_EQ(status.find("  (25,40)    "), 0u);
    Press(GPoint(25, 40));
    Move(GPoint(26, 40));
    // Only the part from the size on is searched, because the rectangle before it has moved along
    // with the object.
    EXPECT_NE(status.find("30x40 - Press the right mouse button to duplicate the object."), std::string::npos)
        << status;
    Release(GPoint(26, 40));
}

// Leaving the window during a move turns it into a drag-out: the object goes back to where the
// press found it, and copies of it are offered in two formats.
TEST_F(DeformationToolModeTest, DragOutHandsCopiesOnlyForAPressOnTheObject)
{
    // A press outside every object arms nothing: no blocks, no drag.
    Press(GPoint(90, 90));
    tool->OnMouseLeaveClient(m_view.get());
    Release(GPoint(90, 90));
    EXPECT_EQ(dragOuts, 0);

    const std::vector<uint32_t> before = Pixels(object);
    Press(GPoint(25, 40));
    Move(GPoint(60, 45));
    tool->OnMouseLeaveClient(m_view.get());
    ASSERT_EQ(dragOuts, 1);
    // The drag is over once the host's call returns, so the release that still arrives below must
    // not move the object again.
    EXPECT_FALSE(tool->IsDragging());
    // The source keeps the object where it was, unchanged.
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
    EXPECT_EQ(Pixels(object), before);
    Release(GPoint(60, 45));
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
    // The order counts: the program's own layer format comes before the general bitmap.
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_EQ(dragged[0].first, DropSourceBVLayer1Handler::kFormat);
    EXPECT_EQ(dragged[1].first, int(kClipboardDib));

    // The bitmap with a 14-byte file header in front is what ImageMagick reads as a 32-bit
    // top-down bitmap with the object's pixels.
    const std::string& dib = dragged[1].second;
    // 40 bytes is the size of a BITMAPINFOHEADER; the reads below rely on it.
    ASSERT_GE(dib.size(), 40u);
    int32_t height = 0;
    uint16_t bits = 0;
    // In that header the height is at byte 8 and the bits per pixel at byte 14. A negative height
    // means that the top row comes first.
    std::memcpy(&height, dib.data() + 8, 4);
    std::memcpy(&bits, dib.data() + 14, 2);
    EXPECT_EQ(height, -40);
    EXPECT_EQ(bits, 32);
    // The file header: the letters BM, the file's size at byte 2 and the offset of the pixels at
    // byte 10. The offset is 14 + 40 = 54, as the pixels follow the info header directly.
    std::string file(14, '\0');
    const uint32_t total = uint32_t(14 + dib.size()), offset = 14 + 40;
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &offset, 4);
    file += dib;
    const std::string dir = testenv::MakeScratchDir("dragout");
    ASSERT_TRUE(testenv::WriteFile(dir + "object.bmp", file));
    // Hides the fixture's status text; in the rest of this test it is the exit code of the
    // commands.
    int status = -1;
    const std::string info =
        testenv::RunCommand("identify -format '%w %h %m' '" + dir + "object.bmp' 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    // Width and height only; the format name after them is not compared.
    EXPECT_EQ(info.substr(0, 6), "30 40 ") << info;
    // Writes bare red, green and blue bytes without a header. Error messages are kept out of the
    // output, where they would count as pixels.
    const std::string rgb =
        testenv::RunCommand("convert '" + dir + "object.bmp' -depth 8 rgb:- 2>/dev/null", &status);
    ASSERT_EQ(rgb.size(), size_t(30 * 40 * 3));
    for (int i = 0; i < 30 * 40; ++i)
    {
        // Both sides run row by row from the top, so index i is the same pixel in each; the casts
        // to uint8_t keep bytes above 127 from comparing as negative.
        const uint32_t p = before[size_t(i)];
        ASSERT_EQ(uint8_t(rgb[size_t(i) * 3]), uint8_t(p >> 16)) << i;
        ASSERT_EQ(uint8_t(rgb[size_t(i) * 3 + 1]), uint8_t(p >> 8)) << i;
        ASSERT_EQ(uint8_t(rgb[size_t(i) * 3 + 2]), uint8_t(p)) << i;
    }
}

// Counts the live global memory blocks around a drag-out, so a block that is leaked, or made
// without a drag, changes the number.
TEST_F(DeformationToolModeTest, TheDragOutBlocksLiveOnlyWhileTheDragRuns)
{
    size_t during = 0;
    const size_t start = win32::globalmem::LiveCount();
    // Starts from a copy of the present host so that the other callbacks stay as SetUp made them.
    DeformationToolMode::Host host = DeformationToolMode::GetHost();
    host.dragOut = [&](ToolView*, const std::vector<GDropSourceTypeHandler*>& handlers)
    {
        ++dragOuts;
        // Counted before GetData is called, so the blocks must have been made before the drag
        // starts and not on demand.
        during = win32::globalmem::LiveCount();
        for (GDropSourceTypeHandler* h : handlers)
            EXPECT_TRUE(win32::globalmem::IsLive(h->GetData()));
    };
    DeformationToolMode::SetHost(host);
    // Not armed: a press on nothing, a press on a corner grip, and a leave without any press.
    Press(GPoint(90, 90));
    tool->OnMouseLeaveClient(m_view.get());
    Release(GPoint(90, 90));
    Press(GPoint(40, 60));
    // A grip drag goes on after the pointer leaves. Its release scales the object to (10, 20) -
    // (45, 65), which still has (25, 40) inside for the presses below.
    Move(GPoint(45, 65));
    tool->OnMouseLeaveClient(m_view.get());
    Release(GPoint(45, 65));
    tool->OnMouseLeaveClient(m_view.get());
    EXPECT_EQ(dragOuts, 0);
    EXPECT_EQ(win32::globalmem::LiveCount(), start);
    // Armed, three times over: the two blocks while the drag runs, none after it.
    for (int i = 0; i < 3; ++i)
    {
        // The same press point works in every round, because each drag-out puts the object back.
        Press(GPoint(25, 40));
        Move(GPoint(30, 45));
        tool->OnMouseLeaveClient(m_view.get());
        Release(GPoint(30, 45));
        EXPECT_EQ(during, start + 2);
        EXPECT_EQ(win32::globalmem::LiveCount(), start);
    }
    EXPECT_EQ(dragOuts, 3);
}

// When the blocks cannot be made, the drag must carry on as if the pointer had not left.
TEST_F(DeformationToolModeTest, AnObjectTooLargeForABlockStartsNoDragOut)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator does not give way to a memory limit";
#endif
    // 24 MB of pixels, while the limit leaves 8 MB: neither block can be made.
    BV::Object* big = AddObject(*m_picture, GPoint(50, 50), GPoint(3000, 2000), "Big");
    const size_t start = win32::globalmem::LiveCount();
    Press(GPoint(60, 90));
    Move(GPoint(70, 95));
    ASSERT_TRUE(tool->IsDragging());
    // The move of (10, 5) is already applied, so a wrong return to the start would be seen below.
    ASSERT_EQ(big->GetPosition(), GPoint(60, 55));
    {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
        long pages = 0;
        // The first number in statm is the size of the whole address space in pages, the amount
        // that RLIMIT_AS limits.
        std::ifstream("/proc/self/statm") >> pages;
        rlimit low = old;
        // Only the soft limit is lowered. The hard one stays as copied from old, which is what
        // allows the limit to be raised again.
        low.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(8) << 20);
        ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
        tool->OnMouseLeaveClient(m_view.get());
        // Put back before any check runs, since gtest needs memory itself to report a failure.
        setrlimit(RLIMIT_AS, &old);
    }
    EXPECT_EQ(dragOuts, 0);
    EXPECT_EQ(win32::globalmem::LiveCount(), start);
    // The drag goes on inside the window, the object where it had been moved.
    EXPECT_TRUE(tool->IsDragging());
    EXPECT_EQ(big->GetPosition(), GPoint(60, 55));
    Move(GPoint(80, 95));
    Release(GPoint(80, 95));
    // Still measured from the press at (60, 90): the drag of (20, 5) takes the object from (50,
    // 50) to (70, 55).
    EXPECT_EQ(big->GetPosition(), GPoint(70, 55));
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Move object");
    // With memory again the same object is dragged out.
    Press(GPoint(95, 95));
    Move(GPoint(96, 96));
    tool->OnMouseLeaveClient(m_view.get());
    Release(GPoint(96, 96));
    EXPECT_EQ(dragOuts, 1);
    EXPECT_EQ(win32::globalmem::LiveCount(), start);
}

// The tool takes its picture from the view that sends the event, not from the one it was activated
// with.
TEST_F(DeformationToolModeTest, AnotherWindowsPictureBringsItsOwnObject)
{
    BV::Picture other(GPoint(80, 80));
    ASSERT_TRUE(other.PushDefaultModalSession());
    BV::Object* theirs = AddObject(other, GPoint(5, 5), GPoint(40, 40), "Object 1");
    seltest::MenuView otherView(&other);
    tool->GetOverlay().SetView(&otherView);
    // The pointer over the other window: the frame goes onto that picture's object, and a drag
    // moves it, not the first picture's.
    tool->OnMouseMove(&otherView, GPoint(70, 70), GPoint(70, 70), 0);
    EXPECT_EQ(tool->GetCurrentObject(), theirs);
    EXPECT_EQ(tool->GetOverlay().GetCorner(0), P2D(5, 5));
    // (25, 25) is the middle of their object, (5, 5) - (45, 45), so the drag of (10, 2) moves it
    // to (15, 7).
    tool->OnMouseDown(&otherView, GPoint(25, 25), GPoint(25, 25), ToolMode::LeftButton, ToolMode::ButtonLeft);
    tool->OnMouseMove(&otherView, GPoint(35, 27), GPoint(35, 27), ToolMode::LeftButton);
    tool->OnMouseUp(&otherView, GPoint(35, 27), GPoint(35, 27), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(theirs->GetPosition(), GPoint(15, 7));
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
    // The other picture and its view are locals and die before TearDown, so the tool has to go
    // before them.
    tool.reset();
}

// The drag-out call can change the tool's view and current object before it returns. What is put
// back must therefore be the object that was pressed, not whichever is current by then.
TEST_F(DeformationToolModeTest, ADropThatMakesTheOtherWindowsObjectTheToolsStillPutsTheDraggedOneBack)
{
    BV::Picture other(GPoint(80, 80));
    ASSERT_TRUE(other.PushDefaultModalSession());
    seltest::MenuView otherView(&other);
    BV::Object* dropped = nullptr;
    DeformationToolMode::Host host = DeformationToolMode::GetHost();
    // As the program's drop does: the other window becomes the active one, and the dropped copy
    // its current object, before the drag returns.
    host.dragOut = [&](ToolView*, const std::vector<GDropSourceTypeHandler*>&)
    {
        ++dragOuts;
        tool->Deactivate(m_view.get());
        tool->Activate(&otherView);
        // The same size and name as the source's object, so the two cannot be told apart by
        // either.
        dropped = AddObject(other, GPoint(20, 20), GPoint(30, 40), "Object 1");
        tool->OnCurrentLayerChanged(&otherView);
    };
    DeformationToolMode::SetHost(host);
    const std::vector<uint32_t> before = Pixels(object);
    const int steps = m_picture->GetUndoSteps();
    Press(GPoint(25, 40));
    // Takes the source's object to (45, 75) first, so that finding it at (10, 20) later proves
    // that it was put back.
    Move(GPoint(60, 95));
    tool->OnMouseLeaveClient(m_view.get());
    ASSERT_EQ(dragOuts, 1);
    EXPECT_FALSE(tool->IsDragging());
    // The source's object is back where the press found it, unchanged, with nothing recorded.
    EXPECT_EQ(object->GetPosition(), GPoint(10, 20));
    EXPECT_EQ(Pixels(object), before);
    EXPECT_EQ(m_picture->GetUndoSteps(), steps);
    // The frame stays on the other window's object.
    EXPECT_EQ(tool->GetCurrentObject(), dropped);
    EXPECT_EQ(tool->GetOverlay().GetCorner(0), P2D(20, 20));
    // The late release reaches the other window and must not be taken as the end of a move there.
    tool->OnMouseUp(&otherView, GPoint(60, 95), GPoint(60, 95), 0, ToolMode::ButtonLeft);
    EXPECT_EQ(dropped->GetPosition(), GPoint(20, 20));
    // As above, the tool must not outlive the local picture and view it now points to.
    tool.reset();
}

// The panel's commands act on the tool's current object and leave named undo steps.
TEST_F(DeformationToolModeTest, PanelTurnsAndMirrorsTheCurrentObject)
{
    tool->MirrorObjectHorz();
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Mirror object horizontally");
    EXPECT_EQ(object->GetRect(), GRect(10, 20, 40, 60));
    // The same pixels as the Object menu's mirror of a twin.
    BV::Picture twin(GPoint(100, 100));
    ASSERT_TRUE(twin.PushDefaultModalSession());
    BV::Object* other = AddObject(twin, GPoint(10, 20), GPoint(30, 40), "Object 1");
    // The twin's object has the same pattern and is layer 1 there too, above the background, so
    // equal pixels mean that both ways mirror alike.
    ASSERT_TRUE(PictureCommands::MirrorObjectHorizontally(twin, 1));
    EXPECT_EQ(Pixels(object), Pixels(other));
    tool->RotateObject90Right();
    // The quarter turn keeps the centre (25, 40) and swaps the sides to 40x30: 25 - 20 = 5 and 40
    // - 15 = 25 give the new top left.
    EXPECT_EQ(object->GetRect(), GRect(5, 25, 45, 55));
    tool->RotateObjectLeft(0.5);
    EXPECT_STREQ(m_picture->GetUndoName().GetData(), "Rotate left");
    // Without an object nothing happens.
    m_picture->SetCurrentLayer(0);
    tool->OnCurrentLayerChanged(m_view.get());
    EXPECT_FALSE(panel->enabled);
    const int steps = m_picture->GetUndoSteps();
    tool->RotateObject180();
    tool->ObjectOrderOneUp();
    EXPECT_EQ(m_picture->GetUndoSteps(), steps);
}

} // namespace
