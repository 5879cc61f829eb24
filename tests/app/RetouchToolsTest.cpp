// The retouch and clone brushes as the program builds them: each paints its effect from the
// effect library under the brush, with its parameters and its step name; the clone brush copies
// from its source point with the offset its first stroke fixes, in the same or another window.
#include "CloneToolMode.h"
#include "Core.h"
#include "DarkenToolMode.h"
#include "DecolorToolMode.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "InstallHosts.h"
#include "Layer.h"
#include "LightenToolMode.h"
#include "Object.h"
#include "PaintToolSupport.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RedEyesToolMode.h"
#include "SessionSrv.h"
#include "SharpenToolMode.h"
#include "SmoothToolMode.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "ToolModeTable.h"
#include "ToolModeTestView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using BV::Picture;
using painttest::ScopedBrushLibrary;

namespace
{

// A picture window that keeps the overlays attached to it.
class OverlayKeepingView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void AddOverlay(OverlayObject* object) override { attached.push_back(object); }
    // Takes out every entry equal to the pointer; an overlay that is not attached changes nothing.
    void RemoveOverlay(OverlayObject* object) override
    {
        attached.erase(std::remove(attached.begin(), attached.end(), object), attached.end());
    }
    bool Has(const OverlayObject* object) const
    {
        return std::find(attached.begin(), attached.end(), object) != attached.end();
    }
    // Plain pointers that the view does not own: the clone brush's cross, for one, is part of the
    // tool.
    std::vector<OverlayObject*> attached;
};

// Copies the pixels, so the result stays as a snapshot while the picture is painted on. The map is
// read as one block of width times height pixels, row after row, so pixel (x, y) is at y * width +
// x, the index the tests use.
std::vector<uint32_t> Pixels(const PixMapARGB32& map)
{
    const uint32_t* p = reinterpret_cast<const uint32_t*>(map.GetBits());
    return std::vector<uint32_t>(p, p + size_t(map.GetWidth()) * size_t(map.GetHeight()));
}

// An opaque photo-like picture: smooth colour ramps with noise, reds and greens among them, so
// that every retouch effect changes something.
std::unique_ptr<Picture> MakePhoto(int width, int height, uint32_t seed)
{
    auto picture = std::make_unique<Picture>(GPoint(width, height));
    PixMapARGB32& map = *picture->GetLayer(0)->GetPixels();
    // The noise comes from the seed alone, so the same seed and size give the same picture in
    // every run.
    uint32_t state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15.
            const int noise = int(state >> 27) - 16;
            // The ramps leave room for the noise: red stays within 44 and 254, so the clamping
            // does not flatten any part of it.
            const int r = std::clamp(60 + (x * 3 + y) % 180 + noise, 0, 255);
            const int g = std::clamp(40 + (y * 2) % 170 - noise, 0, 255);
            const int b = std::clamp(30 + ((x + y) / 3) % 120 + noise / 2, 0, 255);
            *map.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return picture;
}

class RetouchToolsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        // As at start-up: the clone brush reaches the clone effect through the program.
        InstallHosts();
        // The services are set before a test makes a tool or a picture, and TearDown() takes
        // everything down in the opposite order.
        Core::SetEffectSrv(&m_effects);
        Core::SetSessionSrv(&m_sessions);
        g_toolModeHost.statusText = [this](const GString& text) { m_status = text.GetData(); };
    }
    void TearDown() override
    {
        // The callback holds this fixture's address and must not outlive it.
        g_toolModeHost.statusText = nullptr;
        Core::SetSessionSrv(nullptr);
        Core::SetEffectSrv(nullptr);
        RemoveHosts();
    }

    // A picture with a window, ready for strokes.
    Picture& AddPicture(int width, int height, uint32_t seed)
    {
        m_pictures.push_back(MakePhoto(width, height, seed));
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which a
        // function with a result does not allow.
        EXPECT_TRUE(m_pictures.back()->PushDefaultModalSession());
        // Window i shows picture i. Both are held by pointer, so references and window pointers
        // handed out earlier stay valid when a second picture makes the vectors grow.
        m_views.push_back(std::make_unique<OverlayKeepingView>(m_pictures.back().get()));
        return *m_pictures.back();
    }
    OverlayKeepingView* ViewOf(size_t i) { return m_views[i].get(); }

    // The shift state of a press already includes the button going down; extra adds keys such as
    // Shift. A move carries the held button alone, and a release carries nothing, as no button is
    // down any more.
    static void Press(ToolMode& tool, ToolView* view, GPoint p, int button, ShiftState extra = 0)
    {
        const ShiftState held =
            button == ToolMode::ButtonRight ? ToolMode::RightButton : ToolMode::LeftButton;
        tool.OnMouseDown(view, p, p, ShiftState(held | extra), button);
    }
    static void Move(ToolMode& tool, ToolView* view, GPoint p, int button)
    {
        tool.OnMouseMove(view, p, p,
                         button == ToolMode::ButtonRight ? ToolMode::RightButton : ToolMode::LeftButton);
    }
    static void Release(ToolMode& tool, ToolView* view, GPoint p, int button)
    {
        tool.OnMouseUp(view, p, p, 0, button);
    }
    // Presses at the first point, moves through all of them, the first included, and releases at
    // the last. A list of one point is a click with a move on the spot; an empty list is not
    // allowed, as front() and back() need an element.
    static void Stroke(ToolMode& tool, ToolView* view, const std::vector<GPoint>& points,
                       int button = ToolMode::ButtonLeft)
    {
        Press(tool, view, points.front(), button);
        for (const GPoint& p : points)
            Move(tool, view, p, button);
        Release(tool, view, points.back(), button);
    }
    // Counts the steps by undoing them all, then redoes as many, so the picture ends as it began.
    // The names come newest first.
    static int UndoSteps(Picture& picture, std::vector<std::string>* names = nullptr)
    {
        int steps = 0;
        while (picture.CanUndo())
        {
            // GetUndoName() names the step that the next Undo() takes back, so it is asked before
            // the call.
            if (names)
                names->push_back(picture.GetUndoName().GetData());
            // Stops when an undo fails, since CanUndo() could then stay true and the loop would
            // not end.
            if (!picture.Undo())
                break;
            ++steps;
        }
        for (int i = 0; i < steps; ++i)
            picture.Redo();
        return steps;
    }
    static uint32_t At(Picture& picture, int x, int y)
    {
        return *picture.GetLayer(0)->GetPixels()->GetPixelPtr(x, y);
    }

    // Declared first, so the brush library is there before the other members and goes after them.
    ScopedBrushLibrary m_library;
    BV::SessionSrv m_sessions;
    EffectSrv m_effects{GetLibraryEffects()};
    std::vector<std::unique_ptr<Picture>> m_pictures;
    std::vector<std::unique_ptr<OverlayKeepingView>> m_views;
    std::string m_status;
};

// One retouch brush and what it must paint with: the effect's number, at most one integer
// parameter, and the name of the undo step.
struct RetouchCase
{
    const char* name;
    std::function<ToolMode*()> make;
    EffectId effect;
    // The parameter set the effect is expected to paint with; none for "" .
    const char* key;
    // Read only when there is a key.
    int value;
    const char* stepName;
};

// Lighten, darken and decolor share effect 8 and differ only in the parameter: lighten and darken
// set Brightness to 15 and -15, decolor sets Saturation to -30.
const RetouchCase kRetouch[] = {
    {"red eyes", &RedEyesToolMode::Create, 38, "", 0, "\"Red eye\"tool"},
    {"smooth", &SmoothToolMode::Create, 15, "", 0, "Soft-focus effect"},
    {"sharpen", &SharpenToolMode::Create, 13, "", 0, "Sharpen"},
    {"lighten", &LightenToolMode::Create, 8, "Brightness", 15, "Brighten"},
    {"darken", &DarkenToolMode::Create, 8, "Brightness", -15, "Darken"},
    {"decolor", &DecolorToolMode::Create, 8, "Saturation", -30, "Decolor"},
};

// Applies the effect to the whole picture through the effect library, then clicks once with the
// brush and compares. Inside the dab the picture must match the library's result, outside it the
// original, and the click must make one undo step.
TEST_F(RetouchToolsTest, EachBrushPaintsItsEffectUnderTheDabsCoreAsOneNamedStep)
{
    constexpr int kSide = 41;
    const GPoint centre(100, 90);
    for (const RetouchCase& c : kRetouch)
    {
        SCOPED_TRACE(c.name);
        m_pictures.clear();
        m_views.clear();
        // The same seed for every brush, so all of them work on the same picture.
        Picture& picture = AddPicture(200, 180, 777);
        const std::vector<uint32_t> original = Pixels(*picture.GetLayer(0)->GetPixels());

        // The effect on the whole picture, made and set as the effect library makes it.
        std::unique_ptr<Effect> reference(m_effects.CreateEffect(c.effect, true, -1));
        ASSERT_NE(reference, nullptr);
        GParamSet params;
        if (*c.key)
            params.SetInt(GString(c.key), c.value);
        // Loaded even when the set is empty, so a brush without parameters is compared with the
        // effect as an empty set leaves it.
        reference->LoadParamsFromSet(params);
        // The effect writes into this copy and reads from the layer. That has to happen before the
        // click, which changes the layer.
        PixMapARGB32 expected(*picture.GetLayer(0)->GetPixels());
        ASSERT_EQ(
            reference->Apply(GRect(0, 0, 200, 180), expected, *picture.GetLayer(0)->GetPixels(), nullptr), 0);

        std::unique_ptr<ToolMode> tool(c.make());
        ASSERT_NE(tool, nullptr);
        auto* paint = dynamic_cast<PaintToolMode*>(tool.get());
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->GetBrushEffectId(), c.effect);
        // The whole set is compared, so a parameter too many in the brush fails as well as a wrong
        // value.
        EXPECT_EQ(paint->GetBrushEffectParams(), params);
        tool->SetBrush(painttest::RoundBrush(kSide, "Round test").release());
        // A click: one dab.
        Press(*tool, ViewOf(0), centre, ToolMode::ButtonLeft);
        Release(*tool, ViewOf(0), centre, ToolMode::ButtonLeft);

        // core counts the pixels well inside the dab, wrong those among them that differ from the
        // effect's result, and changed those that differ from the original.
        int core = 0, changed = 0, wrong = 0;
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 200; ++x)
            {
                const uint32_t got = At(picture, x, y);
                const size_t i = size_t(y) * 200 + size_t(x);
                // Measured from the middle of the pixel, hence the 0.5. With a side of 41 the
                // radius is 20.5: pixels up to 17.5 away must show the full effect and those
                // beyond 22.5 must be untouched. The ring between them is the brush's edge, where
                // the two may mix, and is not checked.
                const double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
                if (d <= kSide / 2.0 - 3)
                {
                    ++core;
                    // Only the colour is compared with the effect's result; the mask leaves the
                    // alpha byte out.
                    wrong += (got & 0xFFFFFF) != (*expected.GetPixelPtr(x, y) & 0xFFFFFF);
                    changed += got != original[i];
                }
                else if (d > kSide / 2.0 + 2)
                {
                    ASSERT_EQ(got, original[i]) << "outside the dab at " << x << "," << y;
                }
            }
        // A circle of radius 17.5 covers about 962 pixels, so this shows that the comparison
        // really ran over the core.
        EXPECT_GT(core, 900);
        EXPECT_EQ(wrong, 0);
        // Without this a brush that paints nothing could pass with an effect that hardly alters
        // the picture.
        EXPECT_GT(changed, core / 4) << "the effect changed too little to tell";

        std::vector<std::string> names;
        EXPECT_EQ(UndoSteps(picture, &names), 1);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], c.stepName);
        // UndoSteps() has redone the step, so it is there to be undone; the original must come
        // back to the last pixel.
        ASSERT_TRUE(picture.Undo());
        EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), original);
    }
}

TEST_F(RetouchToolsTest, TheServicesRetouchToolsKeepSeparateBrushes)
{
    ToolModeSrv tools(GetToolModes());
    std::vector<Brush*> brushes;
    for (ToolModeId id : {101, 102, 103, 104, 105, 106, 107})
    {
        ToolMode* tool = tools.GetMode(id);
        ASSERT_NE(tool, nullptr) << int(id);
        EXPECT_EQ(tool->GetToolGroup(), ToolMode::GroupRetouch);
        auto* brush = dynamic_cast<Brush*>(tool->GetToolBrush());
        ASSERT_NE(brush, nullptr) << int(id);
        // A copy of library brush 0, each its own.
        EXPECT_STREQ(brush->GetName().GetData(), "Round 0");
        // Compares addresses: a brush shared with an earlier tool would be found here.
        EXPECT_EQ(std::count(brushes.begin(), brushes.end(), brush), 0);
        brushes.push_back(brush);
    }
    const int before = brushes[1]->GetSize();
    // Resizes the brush of tool 103 only. The six others and the library's own brush must keep the
    // old size, which they would not if any of them shared its data.
    brushes[2]->SetSize(before + 17);
    EXPECT_EQ(brushes[2]->GetSize(), before + 17);
    for (size_t i = 0; i < brushes.size(); ++i)
        if (i != 2)
        {
            EXPECT_EQ(brushes[i]->GetSize(), before) << i;
        }
    EXPECT_EQ(m_library.Get().GetBrush(0).GetSize(), before);
}

// Adds a clone brush with a round tip of side 21. The tool is made once the services are in place
// and taken down before they go, while the pictures still exist, so that it can take its callback
// off a source layer.
class CloneToolTest : public RetouchToolsTest
{
  protected:
    void SetUp() override
    {
        RetouchToolsTest::SetUp();
        m_tool = std::make_unique<CloneToolMode>();
        m_tool->SetBrush(painttest::RoundBrush(21, "Round test").release());
    }
    void TearDown() override
    {
        // A test may have taken the tool down already; resetting the empty pointer again does
        // nothing.
        m_tool.reset();
        RetouchToolsTest::TearDown();
    }
    // The opaque core of a dab of side 21 at the point.
    static bool InCore(int x, int y, const GPoint& at)
    {
        // The radius is 10.5, so a limit of 8 stays clear of the brush's soft edge.
        return std::hypot(x + 0.5 - at.x, y + 0.5 - at.y) <= 8;
    }

    std::unique_ptr<CloneToolMode> m_tool;
};

TEST_F(CloneToolTest, TheFirstStrokeFixesTheOffsetAndTheNextKeepsIt)
{
    Picture& picture = AddPicture(400, 200, 99);
    const std::vector<uint32_t> original = Pixels(*picture.GetLayer(0)->GetPixels());
    EXPECT_STREQ(m_tool->GetStatusHint().GetData(),
                 "Use Shift + left mouse button to define a (new) source point.");

    // Without a source a left press paints nothing.
    Stroke(*m_tool, ViewOf(0), {GPoint(300, 100), GPoint(320, 100)});
    EXPECT_FALSE(picture.CanUndo());
    EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), original);

    // Shift and the left button define the source and paint nothing.
    Press(*m_tool, ViewOf(0), GPoint(100, 100), ToolMode::ButtonLeft, ToolMode::ShiftKey);
    Release(*m_tool, ViewOf(0), GPoint(100, 100), ToolMode::ButtonLeft);
    EXPECT_FALSE(picture.CanUndo());
    // The source is known but the offset is not: it stays pending until the first painting stroke
    // is pressed.
    EXPECT_TRUE(m_tool->IsOffsetPending());
    EXPECT_EQ(m_tool->GetSourceAnchor(), GPoint(100, 100));
    EXPECT_EQ(m_tool->GetSourceWindow(), ViewOf(0));

    // The stroke from (300, 100): the cross shows where the pixels come from while it runs.
    Press(*m_tool, ViewOf(0), GPoint(300, 100), ToolMode::ButtonLeft);
    // The offset is the source point less the point of the press: (100, 100) - (300, 100) = (-200,
    // 0). A painted pixel takes its colour from its own position plus the offset.
    EXPECT_EQ(m_tool->GetOffset(), GPoint(-200, 0));
    EXPECT_FALSE(m_tool->IsOffsetPending());
    EXPECT_TRUE(ViewOf(0)->Has(&m_tool->GetSourceMarker()));
    EXPECT_EQ(m_tool->GetStatusHint(), GString());
    Move(*m_tool, ViewOf(0), GPoint(330, 110), ToolMode::ButtonLeft);
    // The cross follows the brush at the same offset: 330 - 200 = 130, and 110 stays.
    EXPECT_EQ(m_tool->GetSourceMarker().GetPosition().x, 130.0);
    EXPECT_EQ(m_tool->GetSourceMarker().GetPosition().y, 110.0);
    Release(*m_tool, ViewOf(0), GPoint(330, 110), ToolMode::ButtonLeft);
    EXPECT_FALSE(ViewOf(0)->Has(&m_tool->GetSourceMarker()));

    int core = 0;
    // The box holds both cores, which reach from 292 to 338 across and from 92 to 118 down.
    for (int y = 85; y < 125; ++y)
        for (int x = 285; x < 345; ++x)
            if (InCore(x, y, GPoint(300, 100)) || InCore(x, y, GPoint(330, 110)))
            {
                ++core;
                // Column x is copied from column x - 200 of the same row. The stroke does not
                // reach the columns it copies from, so the snapshot still shows what they held
                // while it ran.
                ASSERT_EQ(At(picture, x, y), original[size_t(y) * 400 + x - 200]) << x << "," << y;
            }
    // The dabs lie about 32 apart, so their cores do not overlap, and each has about 200 pixels.
    EXPECT_GT(core, 300);

    // The next stroke keeps the offset.
    Stroke(*m_tool, ViewOf(0), {GPoint(250, 50)});
    for (int y = 40; y < 60; ++y)
        for (int x = 240; x < 260; ++x)
            if (InCore(x, y, GPoint(250, 50)))
            {
                // With the old offset (250, 50) copies from (50, 50). Had the press fixed a new
                // one, the pixels would come from the source point (100, 100).
                ASSERT_EQ(At(picture, x, y), original[size_t(y) * 400 + x - 200]) << x << "," << y;
            }

    // A stroke at (50, 50) takes its pixels from (-150, 50), outside the layer: the cross is
    // there.
    Press(*m_tool, ViewOf(0), GPoint(50, 50), ToolMode::ButtonLeft);
    EXPECT_EQ(m_tool->GetSourceMarker().GetPosition().x, -150.0);
    EXPECT_EQ(m_tool->GetSourceMarker().GetPosition().y, 50.0);
    Release(*m_tool, ViewOf(0), GPoint(50, 50), ToolMode::ButtonLeft);
    EXPECT_EQ(m_tool->GetOffset(), GPoint(-200, 0));

    std::vector<std::string> names;
    // The three steps are the strokes pressed at (300, 100), (250, 50) and (50, 50). The last
    // counts although its source lies outside the layer; the stroke without a source and the Shift
    // click add none.
    EXPECT_EQ(UndoSteps(picture, &names), 3);
    EXPECT_EQ(names, std::vector<std::string>({"Clone", "Clone", "Clone"}));
    while (picture.CanUndo())
        ASSERT_TRUE(picture.Undo());
    EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), original);
}

TEST_F(CloneToolTest, RightDraggingDefinesTheSourceAndPaintsNothing)
{
    Picture& picture = AddPicture(200, 200, 5);
    const std::vector<uint32_t> original = Pixels(*picture.GetLayer(0)->GetPixels());
    Stroke(*m_tool, ViewOf(0), {GPoint(40, 40), GPoint(120, 150)}, ToolMode::ButtonRight);
    EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), original);
    EXPECT_FALSE(picture.CanUndo());
    // The press sets the source; dragging on to (120, 150) does not move it.
    EXPECT_EQ(m_tool->GetSourceAnchor(), GPoint(40, 40));
    EXPECT_FALSE(ViewOf(0)->Has(&m_tool->GetSourceMarker()));
}

// The cross belongs in the window the pixels come from, not in the one being painted, and only the
// target picture gets an undo step.
TEST_F(CloneToolTest, ASourceInAnotherWindowIsCopiedAndMarkedThere)
{
    Picture& source = AddPicture(150, 150, 1);
    Picture& target = AddPicture(150, 150, 2);
    const std::vector<uint32_t> from = Pixels(*source.GetLayer(0)->GetPixels());
    Press(*m_tool, ViewOf(0), GPoint(60, 70), ToolMode::ButtonRight);
    Release(*m_tool, ViewOf(0), GPoint(60, 70), ToolMode::ButtonRight);

    // Taken before the stroke, because the window may have drawn its overlays earlier.
    const int drawn = ViewOf(0)->overlaysDrawn;
    Press(*m_tool, ViewOf(1), GPoint(80, 40), ToolMode::ButtonLeft);
    EXPECT_TRUE(ViewOf(0)->Has(&m_tool->GetSourceMarker()));
    EXPECT_FALSE(ViewOf(1)->Has(&m_tool->GetSourceMarker()));
    Move(*m_tool, ViewOf(1), GPoint(90, 40), ToolMode::ButtonLeft);
    // The source window redraws its overlays as the cross follows the brush.
    EXPECT_GT(ViewOf(0)->overlaysDrawn, drawn);
    Release(*m_tool, ViewOf(1), GPoint(90, 40), ToolMode::ButtonLeft);
    for (int y = 32; y < 48; ++y)
        for (int x = 72; x < 88; ++x)
            if (InCore(x, y, GPoint(80, 40)))
            {
                // The offset is (60, 70) - (80, 40) = (-20, 30), so (80, 40) shows the source's
                // (60, 70). The second dab, at (90, 40), uses the same offset, so it does not
                // disturb the check where the two overlap.
                ASSERT_EQ(At(target, x, y), from[size_t(y + 30) * 150 + x - 20]) << x << "," << y;
            }
    EXPECT_EQ(UndoSteps(target), 1);
    EXPECT_FALSE(source.CanUndo());
}

TEST_F(CloneToolTest, DeletingTheSourceLayerLeavesNoSource)
{
    Picture& picture = AddPicture(200, 200, 3);
    // An object over the left half is the source.
    auto* object = new BV::Object(GPoint(0, 0), GPoint(100, 200), &picture);
    ASSERT_TRUE(picture.InsertLayer(object, 1));
    // The press takes its source from the current layer, so the object has to be current first.
    ASSERT_TRUE(picture.SetCurrentLayer(1));
    // Counted before the source is set, so that the checks below do not depend on callbacks others
    // may have registered.
    const size_t listeners = object->GetDestroyListeners().size();
    Press(*m_tool, ViewOf(0), GPoint(30, 30), ToolMode::ButtonRight);
    Release(*m_tool, ViewOf(0), GPoint(30, 30), ToolMode::ButtonRight);
    // Defining it again on the same layer registers no second callback.
    Press(*m_tool, ViewOf(0), GPoint(40, 30), ToolMode::ButtonLeft, ToolMode::ShiftKey);
    Release(*m_tool, ViewOf(0), GPoint(40, 30), ToolMode::ButtonLeft);
    EXPECT_EQ(object->GetDestroyListeners().size(), listeners + 1);
    EXPECT_EQ(m_tool->GetSourceLayer(), object);

    // The tool is told through the destroy callback and must drop the layer, the window and the
    // pending offset together. The object pointer is not used after this.
    ASSERT_TRUE(picture.RemoveLayerAt(1, true));
    EXPECT_EQ(m_tool->GetSourceLayer(), nullptr);
    EXPECT_EQ(m_tool->GetSourceWindow(), nullptr);
    EXPECT_FALSE(m_tool->IsOffsetPending());
    // A left stroke now paints nothing.
    const std::vector<uint32_t> before = Pixels(*picture.GetLayer(0)->GetPixels());
    Stroke(*m_tool, ViewOf(0), {GPoint(150, 100), GPoint(160, 100)});
    EXPECT_EQ(Pixels(*picture.GetLayer(0)->GetPixels()), before);
    EXPECT_FALSE(picture.CanUndo());
}

// The source goes after a stroke has already fixed the offset, so a fixed offset alone must not
// let the next stroke paint.
TEST_F(CloneToolTest, ClosingTheSourcePictureLeavesNoSource)
{
    AddPicture(120, 120, 6);
    Picture& target = AddPicture(120, 120, 7);
    Press(*m_tool, ViewOf(0), GPoint(50, 50), ToolMode::ButtonRight);
    Release(*m_tool, ViewOf(0), GPoint(50, 50), ToolMode::ButtonRight);
    Stroke(*m_tool, ViewOf(1), {GPoint(60, 60), GPoint(70, 60)});
    EXPECT_EQ(UndoSteps(target), 1);

    // The source's window and picture close: the tool holds neither any more.
    m_views[0].reset();
    // The slots are emptied, not erased, so the target stays at index 1 in both vectors.
    m_pictures[0].reset();
    EXPECT_EQ(m_tool->GetSourceWindow(), nullptr);
    EXPECT_EQ(m_tool->GetSourceLayer(), nullptr);
    const std::vector<uint32_t> before = Pixels(*target.GetLayer(0)->GetPixels());
    Stroke(*m_tool, ViewOf(1), {GPoint(30, 30), GPoint(40, 40)});
    EXPECT_EQ(Pixels(*target.GetLayer(0)->GetPixels()), before);
    // Still the one step from before the closing: the stroke without a source added none.
    EXPECT_EQ(UndoSteps(target), 1);
    EXPECT_STREQ(m_tool->GetStatusHint().GetData(),
                 "Use Shift + left mouse button to define a (new) source point.");
}

TEST_F(CloneToolTest, ATakenDownToolLeavesNoCallbackOnItsSourceLayer)
{
    Picture& picture = AddPicture(100, 100, 4);
    BV::Layer* background = picture.GetLayer(0);
    const size_t listeners = background->GetDestroyListeners().size();
    Press(*m_tool, ViewOf(0), GPoint(10, 10), ToolMode::ButtonRight);
    Release(*m_tool, ViewOf(0), GPoint(10, 10), ToolMode::ButtonRight);
    EXPECT_EQ(background->GetDestroyListeners().size(), listeners + 1);
    // The tool must take its callback off while the layer lives on. One left behind would be
    // called with a deleted tool when the layer goes.
    m_tool.reset();
    EXPECT_EQ(background->GetDestroyListeners().size(), listeners);
    // The picture goes after the tool without calling into it.
    m_views.clear();
    m_pictures.clear();
}

} // namespace
