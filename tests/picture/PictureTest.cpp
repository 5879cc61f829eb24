/*
 * Tests a picture as the owner of a layer stack: what it starts with, copies, reports, refuses and
 * deletes. Fixed pixel colours computed from a seed and a position let the tests tell which layer
 * a pixel came from. A Recorder attached as the picture's two callbacks notes what the picture
 * looks like at the moment of each call, so the order of change and report can be checked. The
 * Counted classes raise a shared Counter from their destructors, which shows who owns an object
 * and when it goes. TestPicture opens protected undo and session state to the tests that need it.
 * The fixture sets up pixel memory before a test builds its first picture.
 */
#include "Picture.h"
#include "ActnPictureChanged.h"
#include "ExifTags.h"
#include "GEx.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "JPXRecord.h"
#include "ModalSession.h"
#include "Object.h"
#include "PictureHost.h"
#include "PictureTestSupport.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "RStr.h"
#include "Selection.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using BV::Layer;
using BV::LayerVector;
using BV::Object;
using BV::Picture;

// Readable failure messages; local to this file.
static void PrintTo(const GString& s, std::ostream* os)
{
    *os << '"' << s.GetData() << '"';
}

using testenv::UsePixelMemory;

namespace
{

class PictureTest : public ::testing::Test
{
  protected:
    // Runs before each test body, so the pixel memory is in place by the time a Picture
    // constructor makes its background and selection.
    void SetUp() override { UsePixelMemory(); }
};

// Every pixel its own opaque colour, distinct per layer through the seed.
uint32_t PixelOf(int seed, int x, int y)
{
    // Addition binds tighter than the shifts, and the shifts tighter than the ors. PixelOf(1, 1,
    // 2) gives red 41, green 10 and blue 27, that is 0xff290a1b. Green stays within its byte up to
    // x = 36 and blue up to y = 22; beyond that they would spill into the next channel. Seed 9
    // gives 361 for red, whose ninth bit lands on an alpha bit that is already set, so red reads
    // 105 and the pixel stays opaque.
    return 0xff000000u | uint32_t(seed * 40 + 1) << 16 | uint32_t(x * 7 + 3) << 8 | uint32_t(y * 11 + 5);
}

// Binds the shared helper to PixelOf, so that expected values in the tests can be computed with
// the same function that filled the layer.
void Paint(Layer& layer, int seed)
{
    pictest::Paint(layer, seed, PixelOf);
}

// The returned pointer is for looking only: the object sits in the picture's stack, and a test may
// delete it only after taking it out with RemoveLayerAt(index, false).
Object* AddObject(Picture& picture, const GPoint& position, const GPoint& size, int seed)
{
    return pictest::AddObject(picture, position, size, seed, PixelOf);
}

using pictest::BytesOf;
using pictest::PixelsOf;

// What the picture's callbacks were told.
struct Report
{
    GString name;
    bool sizeChanged = false;
    // The insertion test expects false here and in prepares, and 0 in layersChanges, so a report
    // whose fields were never filled in would fail there.
    bool paintMask = true;
    OperationTargetRects rects;
    size_t layersChanges = 99;
    bool prepares = true;
    // Read from the picture during the call, not from the action, to show whether the stack had
    // already changed when the report came.
    int layerCount = 0;
};

// Keeps what it saw in plain vectors that the tests read and clear directly. The functors made in
// Attach hold a pointer to this object, so it must not be moved or copied away while a picture can
// still call it.
class Recorder
{
  public:
    void OnCurrentLayer(Picture* picture)
    {
        // The three vectors grow together, so entry i of each describes the same call. Count and
        // index are sampled now because a later look at the picture would show only the final
        // state.
        currentCalls.push_back(picture);
        layerCountAtCurrentCall.push_back(picture->GetLayerCount());
        currentIndexAtCall.push_back(picture->GetCurrentLayerIndex());
    }
    void OnChanged(Picture* picture, PictureAction* action)
    {
        changedPictures.push_back(picture);
        // The values are copied out while the call lasts and the action pointer is not kept, so a
        // test can read the report after the action is gone.
        Report r;
        r.name = action->GetName();
        r.sizeChanged = action->ChangesPictureSize();
        r.paintMask = action->ChangesPaintMask();
        r.rects = action->GetTargetRects();
        r.layersChanges = action->GetLayersChanges().size();
        r.prepares = action->Prepare();
        r.layerCount = picture->GetLayerCount();
        reports.push_back(r);
    }
    // Each functor is handed over with new and belongs to the picture from then on; setting
    // another callback or null later ends the connection.
    void Attach(Picture& picture)
    {
        picture.SetCurrentLayerCallback(
            new GFunctor1_void<Recorder, Picture*>(this, &Recorder::OnCurrentLayer));
        picture.SetPictureChangedCallback(
            new GFunctor2_void<Recorder, Picture*, PictureAction*>(this, &Recorder::OnChanged));
    }

    std::vector<Picture*> currentCalls;
    std::vector<int> layerCountAtCurrentCall;
    std::vector<int> currentIndexAtCall;
    std::vector<Picture*> changedPictures;
    std::vector<Report> reports;
};

// Objects that count their deletions, to see what the picture owns.
struct Counter
{
    int deleted = 0;
};

// A session that does nothing but report its end. The order vector is optional: when given, the
// destructor adds the id to it, and the sequence of ids then shows the order of deletion.
class CountedSession : public ModalSession
{
  public:
    CountedSession(Picture* picture, Counter& counter, std::vector<int>* order = nullptr, int id = 0)
        : ModalSession(picture), m_counter(counter), m_order(order), m_id(id)
    {
    }
    ~CountedSession() override
    {
        ++m_counter.deleted;
        // The state of the picture is checked only together with the order. GetPicture() is used
        // here, so the picture must still exist when such a session is deleted.
        if (m_order)
        {
            m_order->push_back(m_id);
            // The picture is still whole while its sessions go.
            EXPECT_GE(GetPicture()->GetLayerCount(), 1);
            EXPECT_NE(GetPicture()->GetSelection(), nullptr);
        }
    }

    unsigned char GetType() const override { return BV::Session::TypeDefaultModal; }
    bool Start() override { return true; }
    GString GetTitle() const override { return GString(); }
    // Returns no action, so finishing this session gives the picture nothing to carry out or undo.
    PictureAction* Finish(bool, bool) override { return nullptr; }

  private:
    Counter& m_counter;
    std::vector<int>* m_order;
    int m_id;
};

// The destructor overrides a virtual one, so the count also rises when the picture deletes the
// record through a pointer to its base class. The other Counted classes work the same way.
class CountedJPX : public JPXRecord
{
  public:
    explicit CountedJPX(Counter& counter) : JPXRecord(GFileName("a.jpg")), m_counter(counter) {}
    ~CountedJPX() override { ++m_counter.deleted; }

  private:
    Counter& m_counter;
};

class CountedExifTags : public ExifTags
{
  public:
    explicit CountedExifTags(Counter& counter) : m_counter(counter) {}
    ~CountedExifTags() override { ++m_counter.deleted; }

  private:
    Counter& m_counter;
};

class CountedCallback : public BV::CurrentLayerCallback
{
  public:
    explicit CountedCallback(Counter& counter) : m_counter(counter) {}
    ~CountedCallback() override { ++m_counter.deleted; }
    // Equality is identity: two callbacks of this class are never equal, so a second one must
    // really replace the first, while the same pointer set twice compares equal to itself.
    bool IsEqual(const BV::CurrentLayerCallback& other) const override { return &other == this; }

  private:
    Counter& m_counter;
};

class CountedChangedCallback : public BV::PictureChangedCallback
{
  public:
    explicit CountedChangedCallback(Counter& counter) : m_counter(counter) {}
    ~CountedChangedCallback() override { ++m_counter.deleted; }

  private:
    Counter& m_counter;
};

// Reaches the state that the undo machinery fills, to see what the copy takes over.
class TestPicture : public Picture
{
  public:
    using Picture::Picture;
    // Writes the members directly, without any undo step having taken place, so the copy test can
    // choose values that differ from the defaults.
    void SetUndoState(const UndoSettings& settings, int32_t steps, int32_t bytes)
    {
        m_undoSettings = settings;
        m_undoSteps = steps;
        m_undoBytes = bytes;
    }
    // Takes ownership: the raw pointer goes straight into a unique_ptr, and the caller must not
    // delete the session afterwards.
    void PushSession(ModalSession* session)
    {
        m_modalSessions.push_back(std::unique_ptr<ModalSession>(session));
    }
    size_t SessionCount() const { return m_modalSessions.size(); }
};

} // namespace

// Pins down the state right after construction. Other tests build on it, above all on the
// background at index 0, which is the current layer and counts as one layer.
TEST_F(PictureTest, NewPictureHasItsDefaults)
{
    Picture picture(GPoint(640, 480));
    ASSERT_EQ(picture.GetLayerCount(), 1);
    Layer* background = picture.GetLayer(0);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetName(), GString("Background"));
    EXPECT_EQ(background->GetKind(), Layer::KindObject);
    EXPECT_EQ(background->GetPosition(), GPoint(0, 0));
    EXPECT_EQ(background->GetSize(), GPoint(640, 480));
    EXPECT_EQ(background->GetPicture(), &picture);
    EXPECT_EQ(background->GetIndex(), 0);

    EXPECT_EQ(picture.GetSize(), GPoint(640, 480));
    EXPECT_EQ(picture.GetWidth(), 640);
    EXPECT_EQ(picture.GetHeight(), 480);
    EXPECT_EQ(picture.GetRect(), GRect(0, 0, 640, 480));

    ASSERT_NE(picture.GetSelection(), nullptr);
    EXPECT_EQ(picture.GetSelection()->GetSize(), GPoint(640, 480));
    // The selection object exists from the start with the size of the picture, but nothing is
    // selected in it; HasSelection tells about the content, not about the pointer.
    EXPECT_FALSE(picture.HasSelection());
    // The argument true asks for the snapshot, which is null until TakeSelectionSnapshot has made
    // one.
    EXPECT_EQ(picture.GetSelection(true), nullptr);

    EXPECT_EQ(picture.GetResolutionX(), 72.0);
    EXPECT_EQ(picture.GetResolutionY(), 72.0);
    EXPECT_EQ(picture.GetKind(), 0);
    EXPECT_FALSE(picture.IsModified());
    EXPECT_EQ(picture.GetCurrentLayer(), background);
    // The background is the current layer but not an object, so this getter answers null while
    // GetCurrentLayer does not.
    EXPECT_EQ(picture.GetCurrentObject(), nullptr);
    EXPECT_EQ(picture.GetCurrentLayerIndex(), 0);
    EXPECT_TRUE(picture.GetFileName().IsEmpty());
    EXPECT_TRUE(picture.GetName().IsEmpty());
    EXPECT_EQ(picture.GetFormatId(), ImageFormatNone);
    EXPECT_EQ(picture.GetExifTags(), nullptr);
    EXPECT_EQ(picture.GetJPX(), nullptr);
    EXPECT_TRUE(picture.GetChangedArea().IsEmpty());
    EXPECT_TRUE(picture.GetBrushStroke().empty());
    EXPECT_TRUE(picture.GetShapeRects().empty());

    const UndoSettings& undo = picture.GetUndoSettings();
    EXPECT_TRUE(undo.undoOn);
    EXPECT_TRUE(undo.redoOn);
    EXPECT_FALSE(undo.limitSteps);
    EXPECT_FALSE(undo.limitMemory);
    EXPECT_EQ(undo.maxSteps, 0);
    EXPECT_EQ(undo.maxMB, 0);
    EXPECT_EQ(picture.GetUndoSteps(), 0);
    EXPECT_EQ(picture.GetUndoBytes(), 0);
}

TEST_F(PictureTest, SizeWithoutMemoryThrows)
{
    // 100000 by 100000 is 10,000,000,000 pixels, more than a 32-bit count can hold. The
    // constructor has to throw, not carry on with a wrapped or missing buffer.
    EXPECT_THROW({ Picture picture(GPoint(100000, 100000)); }, GExNoMemory);
}

TEST_F(PictureTest, AttributesAndName)
{
    Picture picture(GPoint(4, 4));
    picture.SetResolution(300.0, 150.5);
    EXPECT_EQ(picture.GetResolutionX(), 300.0);
    EXPECT_EQ(picture.GetResolutionY(), 150.5);
    picture.SetFileName("/pictures/holiday.jpg");
    // The name is the whole path as it was given; no directory or extension is cut off.
    EXPECT_EQ(picture.GetName(), GString("/pictures/holiday.jpg"));
    EXPECT_EQ(picture.GetFileName(), GString("/pictures/holiday.jpg"));
    picture.SetFormatId(ImageFormatJPG);
    EXPECT_EQ(picture.GetFormatId(), ImageFormatJPG);
    picture.SetModified(true);
    EXPECT_TRUE(picture.IsModified());
    // A layer whose visibility changes marks its picture modified.
    picture.SetModified(false);
    picture.GetLayer(0)->SetVisible(false);
    EXPECT_TRUE(picture.IsModified());
}

TEST_F(PictureTest, CopyTakesLayersAndAttributesButNoSessionState)
{
    // The original gets a value other than the default for each thing the copy is compared on,
    // otherwise a copy that was merely new would pass as well.
    TestPicture picture(GPoint(12, 10));
    Paint(*picture.GetLayer(0), 0);
    Object* first = AddObject(picture, GPoint(1, 2), GPoint(3, 4), 1);
    Object* second = AddObject(picture, GPoint(-2, 5), GPoint(6, 2), 2);
    second->SetVisible(false);
    second->SetMixOp(4);
    second->SetTransparency(30);
    picture.GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 3, 7, 9), 0);
    picture.SetModified(true);
    picture.SetResolution(200.0, 100.0);
    picture.SetFileName("/x/y.png");
    picture.SetFormatId(ImageFormatPNG);
    UndoSettings undo;
    undo.limitSteps = true;
    undo.maxSteps = 7;
    picture.SetUndoState(undo, 5, 1234);
    // Done before the recorder is attached, so its call is not recorded and the recorder's lists
    // start out empty.
    ASSERT_TRUE(picture.SetCurrentLayer(2));
    ASSERT_TRUE(picture.TakeSelectionSnapshot());
    picture.AddChangedRect(ClipRect(1, 1, 4, 4));
    picture.GetBrushStroke().push_back(BrushStrokePoint());
    // Counts deletions of the JPX record and the tags. It must still read 0 at the end, since the
    // copy neither takes these over nor releases them.
    Counter counter;
    picture.SetJPX(new CountedJPX(counter));
    picture.SetExifTags(new CountedExifTags(counter));
    Recorder recorder;
    recorder.Attach(picture);

    std::unique_ptr<Picture> copy(picture.Clone());
    ASSERT_NE(copy, nullptr);
    // An assertion rather than an expectation, because the loop below indexes three layers in both
    // pictures.
    ASSERT_EQ(copy->GetLayerCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        const Layer* a = picture.GetLayer(i);
        const Layer* b = copy->GetLayer(i);
        // The layers must be different objects, as both pictures delete their own. The comparisons
        // after it then show that the content is nevertheless the same.
        ASSERT_NE(a, b);
        EXPECT_EQ(b->GetPicture(), copy.get()) << i;
        EXPECT_EQ(b->GetIndex(), i);
        EXPECT_EQ(b->GetName(), a->GetName()) << i;
        EXPECT_EQ(b->GetPosition(), a->GetPosition()) << i;
        EXPECT_EQ(b->IsVisible(), a->IsVisible()) << i;
        EXPECT_EQ(b->GetMixOp(), a->GetMixOp()) << i;
        EXPECT_EQ(b->GetTransparency(), a->GetTransparency()) << i;
        EXPECT_EQ(PixelsOf(*b), PixelsOf(*a)) << i;
    }
    EXPECT_EQ(copy->GetSize(), GPoint(12, 10));
    EXPECT_NE(copy->GetSelection(), picture.GetSelection());
    EXPECT_EQ(copy->GetSelection()->GetBoundingRect(), GRect(2, 3, 7, 9));
    // The bounding rectangle alone would miss a difference inside it, so the mask bytes are
    // compared too.
    EXPECT_EQ(BytesOf(*copy->GetSelection()), BytesOf(*picture.GetSelection()));
    EXPECT_TRUE(copy->IsModified());
    EXPECT_EQ(copy->GetResolutionX(), 200.0);
    EXPECT_EQ(copy->GetResolutionY(), 100.0);
    EXPECT_EQ(copy->GetFileName(), GString("/x/y.png"));
    EXPECT_EQ(copy->GetFormatId(), ImageFormatPNG);
    EXPECT_TRUE(copy->GetUndoSettings().limitSteps);
    EXPECT_EQ(copy->GetUndoSettings().maxSteps, 7);
    EXPECT_EQ(copy->GetUndoSteps(), 5);
    EXPECT_EQ(copy->GetUndoBytes(), 1234);

    // What belongs to the windows and sessions of the original stays there.
    EXPECT_EQ(copy->GetCurrentObject(), nullptr);
    EXPECT_EQ(copy->GetSelection(true), nullptr);
    EXPECT_TRUE(copy->GetChangedArea().IsEmpty());
    EXPECT_TRUE(copy->GetBrushStroke().empty());
    EXPECT_EQ(copy->GetJPX(), nullptr);
    EXPECT_EQ(copy->GetExifTags(), nullptr);
    EXPECT_NE(copy->GetStreamRef(), picture.GetStreamRef());
    // These two calls would each reach a callback if the copy had one. The original's recorder
    // staying empty shows that the callbacks were neither copied nor shared.
    ASSERT_TRUE(copy->SetCurrentLayer(1));
    EXPECT_TRUE(copy->InsertLayer(new Object(GPoint(0, 0), GPoint(1, 1), copy.get()), -1));
    EXPECT_TRUE(recorder.currentCalls.empty());
    EXPECT_TRUE(recorder.changedPictures.empty());

    // The copy lives on its own.
    Paint(*copy->GetLayer(1), 9);
    EXPECT_EQ(PixelsOf(*first), PixelsOf(*picture.GetLayer(1)));
    // Layer 1 of the copy was repainted with seed 9 while the original keeps seed 1, so the two do
    // not share pixel memory.
    EXPECT_NE(PixelsOf(*first), PixelsOf(*copy->GetLayer(1)));
    EXPECT_EQ(counter.deleted, 0);
}

TEST_F(PictureTest, LayerAccessByIndex)
{
    Picture picture(GPoint(8, 8));
    Object* a = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 1);
    Object* b = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 2);
    // Index 0 is where the two getters differ: it is a layer but not an object. Index 3 equals the
    // layer count and is the first one out of range; the INT limits catch index arithmetic that
    // overflows.
    const struct
    {
        int index;
        Layer* layer;
        Layer* object;
    } cases[] = {{-1, nullptr, nullptr},
                 {0, picture.GetLayer(0), nullptr},
                 {1, a, a},
                 {2, b, b},
                 {3, nullptr, nullptr},
                 {INT_MIN, nullptr, nullptr},
                 {INT_MAX, nullptr, nullptr}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(picture.GetLayer(c.index), c.layer) << c.index;
        EXPECT_EQ(picture.GetObject(c.index), c.object) << c.index;
    }
    ASSERT_NE(picture.GetLayer(0), nullptr);

    Picture other(GPoint(8, 8));
    Object* foreign = AddObject(other, GPoint(0, 0), GPoint(1, 1), 3);
    // Null stands for the background and gives 0, unlike a layer of another picture, which gives
    // -1. A caller therefore cannot use the result to tell a null pointer from the background.
    EXPECT_EQ(picture.IndexOfLayer(nullptr), 0);
    EXPECT_EQ(picture.IndexOfLayer(picture.GetLayer(0)), 0);
    EXPECT_EQ(picture.IndexOfLayer(b), 2);
    EXPECT_EQ(picture.IndexOfLayer(foreign), -1);
    EXPECT_EQ(b->GetIndex(), 2);
    // An object that belongs to no picture has no stack to be found in, so its index is -1. It
    // lives on the test's stack frame and is never handed to a picture.
    Object loose(GPoint(0, 0), GPoint(1, 1), nullptr);
    EXPECT_EQ(loose.GetIndex(), -1);
}

TEST_F(PictureTest, InsertLayerPlacesAndReports)
{
    Picture picture(GPoint(30, 20));
    Recorder recorder;
    recorder.Attach(picture);
    Layer* background = picture.GetLayer(0);

    // Created without a picture; the insertion has to set the link, which the check after it
    // shows.
    Object* top = new Object(GPoint(0, 0), GPoint(2, 2), nullptr);
    ASSERT_TRUE(picture.InsertLayer(top, 1)); // index = count: on top
    EXPECT_EQ(top->GetPicture(), &picture);
    Object* appended = new Object(GPoint(0, 0), GPoint(2, 2), nullptr);
    ASSERT_TRUE(picture.InsertLayer(appended, -1));
    Object* beyond = new Object(GPoint(0, 0), GPoint(2, 2), nullptr);
    ASSERT_TRUE(picture.InsertLayer(beyond, 99));
    Object* below = new Object(GPoint(0, 0), GPoint(2, 2), nullptr);
    // Inserting at 1 moves the three objects already there up by one: background, top, appended,
    // beyond becomes background, below, top, appended, beyond.
    ASSERT_TRUE(picture.InsertLayer(below, 1));

    ASSERT_EQ(picture.GetLayerCount(), 5);
    EXPECT_EQ(picture.GetLayer(0), background);
    EXPECT_EQ(picture.GetLayer(1), below);
    EXPECT_EQ(picture.GetLayer(2), top);
    EXPECT_EQ(picture.GetLayer(3), appended);
    EXPECT_EQ(picture.GetLayer(4), beyond);

    // Each insertion reported a change of the whole picture, not of its size.
    ASSERT_EQ(recorder.reports.size(), 4u);
    for (size_t i = 0; i < recorder.reports.size(); ++i)
    {
        const Report& r = recorder.reports[i];
        EXPECT_EQ(recorder.changedPictures[i], &picture);
        // The stack starts with the background alone, so the first report (i = 0) must already see
        // 2 layers and the last (i = 3) must see 5.
        EXPECT_EQ(r.layerCount, int(i) + 2) << "reported after the layer was in";
        EXPECT_FALSE(r.sizeChanged);
        EXPECT_FALSE(r.paintMask);
        EXPECT_FALSE(r.prepares);
        EXPECT_TRUE(r.name.IsEmpty());
        EXPECT_EQ(r.layersChanges, 0u);
        ASSERT_EQ(r.rects.size(), 1u);
        ASSERT_EQ(r.rects.count(otPicture), 1u);
        EXPECT_EQ(r.rects.at(otPicture), GRect(0, 0, 30, 20));
    }
    // Inserting a layer does not make it current, and the background stays current throughout.
    EXPECT_TRUE(recorder.currentCalls.empty());
}

TEST_F(PictureTest, InsertLayerRefusesWhatWouldBreakTheStack)
{
    Picture picture(GPoint(10, 10));
    Object* object = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 1);
    Recorder recorder;
    // Attached only after the first object is in, so the list of reports stays empty if each
    // refusal is silent.
    recorder.Attach(picture);
    Layer* background = picture.GetLayer(0);

    EXPECT_FALSE(picture.InsertLayer(nullptr, 1));
    // Index 0 belongs to the background: a layer there would push it among the objects.
    Object* intruder = new Object(GPoint(0, 0), GPoint(3, 3), nullptr);
    EXPECT_FALSE(picture.InsertLayer(intruder, 0));
    EXPECT_EQ(intruder->GetPicture(), nullptr);
    delete intruder; // refused: still the caller's
    // A layer held twice would be deleted twice.
    EXPECT_FALSE(picture.InsertLayer(object, -1));
    // The background is already held as well, so it is refused even though index 1 would be a
    // valid place.
    EXPECT_FALSE(picture.InsertLayer(background, 1));

    ASSERT_EQ(picture.GetLayerCount(), 2);
    EXPECT_EQ(picture.GetLayer(0), background);
    EXPECT_EQ(picture.GetLayer(1), object);
    EXPECT_EQ(picture.GetSize(), GPoint(10, 10));
    EXPECT_TRUE(recorder.reports.empty());
}

TEST_F(PictureTest, RemoveLayer)
{
    Picture picture(GPoint(10, 10));
    Object* a = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 1);
    Object* b = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 2);
    Object* c = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 3);
    Layer* background = picture.GetLayer(0);
    // Makes the object b current before the recorder is attached. The first recorded call is then
    // the one caused by removing b.
    ASSERT_TRUE(picture.SetCurrentLayer(2));
    Recorder recorder;
    recorder.Attach(picture);

    // Nothing happens for indexes outside the objects; the background is never removed.
    for (int index : {-1, 0, 4, INT_MAX})
        EXPECT_FALSE(picture.RemoveLayerAt(index, true)) << index;
    EXPECT_FALSE(picture.RemoveLayer(background, true));
    EXPECT_FALSE(picture.RemoveLayer(nullptr, true));
    Picture other(GPoint(10, 10));
    Object* foreign = AddObject(other, GPoint(0, 0), GPoint(1, 1), 4);
    // The foreign layer must be looked up by identity: it sits at index 1 of its own picture, and
    // removing by that number here would take out a.
    EXPECT_FALSE(picture.RemoveLayer(foreign, true));
    EXPECT_EQ(picture.GetLayerCount(), 4);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(other.GetLayerCount(), 2);

    // Removing the current object makes the background current before the object goes.
    ASSERT_TRUE(picture.RemoveLayerAt(2, false));
    ASSERT_EQ(recorder.currentCalls.size(), 1u);
    // Still 4 layers at this call, against 3 in the change report below: the callback runs before
    // the object leaves the stack, the report after it.
    EXPECT_EQ(recorder.layerCountAtCurrentCall[0], 4);
    EXPECT_EQ(recorder.currentIndexAtCall[0], 0);
    EXPECT_EQ(picture.GetCurrentObject(), nullptr);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(recorder.reports[0].layerCount, 3);
    EXPECT_FALSE(recorder.reports[0].sizeChanged);
    ASSERT_EQ(picture.GetLayerCount(), 3);
    EXPECT_EQ(picture.GetLayer(1), a);
    // c was at index 3 and moves down to 2 when b leaves, which is why index 2 names c further
    // below.
    EXPECT_EQ(picture.GetLayer(2), c);
    // Not deleted: the caller took it over.
    EXPECT_EQ(b->GetIndex(), -1);
    EXPECT_EQ(b->GetSize(), GPoint(2, 2));
    // The removal was called with false, so the picture has let go of b and nobody else deletes
    // it.
    delete b;

    // Removing another object keeps the current layer.
    ASSERT_TRUE(picture.SetCurrentLayer(2));
    recorder.currentCalls.clear();
    // With true the picture deletes the object, so a must not be used after this line.
    ASSERT_TRUE(picture.RemoveLayer(a, true));
    EXPECT_TRUE(recorder.currentCalls.empty());
    EXPECT_EQ(picture.GetCurrentObject(), c);
    // c stays current although its index falls from 2 to 1. The current layer follows the object,
    // not the number it had when it was chosen.
    EXPECT_EQ(picture.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(picture.GetLayerCount(), 2);
    EXPECT_EQ(recorder.reports.size(), 2u);
}

TEST_F(PictureTest, CurrentLayer)
{
    Picture picture(GPoint(10, 10));
    Object* a = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 1);
    Object* b = AddObject(picture, GPoint(0, 0), GPoint(2, 2), 2);
    Recorder recorder;
    recorder.Attach(picture);

    // The rows run in order on one picture and depend on each other, and calls is a running total.
    // It goes up only when the current layer really changes: to b (1), to a (2) and back to the
    // background (3).
    const struct
    {
        int index;
        bool result;
        Layer* current; // null: the background
        size_t calls;   // callback calls so far
    } steps[] = {
        {0, true, nullptr, 0},                                      // already the background
        {3, false, nullptr, 0},                                     // = count
        {-1, false, nullptr, 0}, {2, true, b, 1},  {2, true, b, 1}, // same index: no call
        {1, true, a, 2},         {7, false, a, 2},                  // out of range keeps the current layer
        {0, true, nullptr, 3},
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ(picture.SetCurrentLayer(s.index), s.result) << s.index;
        EXPECT_EQ(picture.GetCurrentObject(), s.current) << s.index;
        // Null in the table stands for the background here, because GetCurrentObject answers null
        // for it while GetCurrentLayer and the index do not.
        EXPECT_EQ(picture.GetCurrentLayer(), s.current ? s.current : picture.GetLayer(0)) << s.index;
        EXPECT_EQ(picture.GetCurrentLayerIndex(), s.current ? s.current->GetIndex() : 0) << s.index;
        EXPECT_EQ(recorder.currentCalls.size(), s.calls) << s.index;
    }
    for (Picture* p : recorder.currentCalls)
        EXPECT_EQ(p, &picture);
}

TEST_F(PictureTest, FindObjectAtLooksThroughTransparentAndHiddenObjects)
{
    Picture picture(GPoint(20, 20));
    EXPECT_EQ(picture.FindObjectAt(GPoint(5, 5)), nullptr) << "only the background";
    Object* low = AddObject(picture, GPoint(2, 2), GPoint(6, 6), 1);  // 2..7
    Object* high = AddObject(picture, GPoint(4, 4), GPoint(6, 6), 2); // 4..9
    Object* hidden = AddObject(picture, GPoint(0, 0), GPoint(20, 20), 3);
    // The hidden object is the topmost and covers the whole picture, so a search that ignored
    // visibility would find it at every point inside.
    hidden->SetVisible(false);
    // A fully transparent pixel of the upper object at picture (5, 5).
    *high->GetPixels()->GetPixelPtr(1, 1) &= 0x00ffffffu;
    // Nearly transparent still counts as a hit.
    *high->GetPixels()->GetPixelPtr(2, 1) = 0x01000000u;

    // Points are in picture coordinates and the pixel test in those of the object: (5, 5) less the
    // position (4, 4) is pixel (1, 1), which is transparent, so the search goes on to low. Index 0
    // goes with a null object and means that none was hit.
    const struct
    {
        GPoint point;
        Layer* found;
        int index;
    } cases[] = {
        {GPoint(6, 6), high, 2}, // both objects there: the upper one
        {GPoint(5, 5), low, 1},  // transparent in the upper one: the one below
        {GPoint(6, 5), high, 2}, // alpha 1
        {GPoint(3, 3), low, 1},       {GPoint(9, 9), high, 2},
        {GPoint(10, 10), nullptr, 0},                               // right and bottom exclusive
        {GPoint(8, 3), nullptr, 0},   {GPoint(15, 15), nullptr, 0}, // only the hidden object covers it
        {GPoint(-1, 0), nullptr, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(picture.FindObjectAt(c.point), c.found) << c.point.x << "," << c.point.y;
        EXPECT_EQ(picture.GetObjectIndexAt(c.point), c.index) << c.point.x << "," << c.point.y;
    }

    // With the background hidden, a point without object answers the current object.
    ASSERT_TRUE(picture.SetCurrentLayer(1));
    EXPECT_EQ(picture.FindObjectAt(GPoint(15, 15)), nullptr);
    picture.GetLayer(0)->SetVisible(false);
    // low covers only 2 to 7 and does not reach (15, 15). It is the answer because it is the
    // current object and the background is hidden.
    EXPECT_EQ(picture.FindObjectAt(GPoint(15, 15)), low);
    EXPECT_EQ(picture.GetObjectIndexAt(GPoint(15, 15)), 1);
    // The fallback is used only when no object is hit; here high is found although low is current.
    EXPECT_EQ(picture.FindObjectAt(GPoint(6, 6)), high);
    ASSERT_TRUE(picture.SetCurrentLayer(0));
    // With the background current there is no current object to fall back on, so the answer is
    // null again.
    EXPECT_EQ(picture.FindObjectAt(GPoint(15, 15)), nullptr);
}

TEST_F(PictureTest, GetLayersAtListsVisibleLayersTopFirst)
{
    Picture picture(GPoint(20, 20));
    Layer* background = picture.GetLayer(0);
    Object* a = AddObject(picture, GPoint(2, 2), GPoint(6, 6), 1);
    Object* b = AddObject(picture, GPoint(4, 4), GPoint(6, 6), 2);
    Object* hidden = AddObject(picture, GPoint(0, 0), GPoint(20, 20), 3);
    hidden->SetVisible(false);
    *b->GetPixels()->GetPixelPtr(1, 1) = 0; // no pixel test here

    // The cleared pixel of b lies exactly at this point, yet b is listed. This list goes by
    // rectangle and visibility alone, unlike FindObjectAt.
    EXPECT_EQ(picture.GetLayersAt(GPoint(5, 5)), (LayerVector{b, a, background}));
    EXPECT_EQ(picture.GetLayersAt(GPoint(3, 3)), (LayerVector{a, background}));
    EXPECT_EQ(picture.GetLayersAt(GPoint(8, 8)), (LayerVector{b, background}));
    EXPECT_EQ(picture.GetLayersAt(GPoint(10, 10)), (LayerVector{background}));
    // x = 20 is just outside a picture 20 wide, so not even the background is listed.
    EXPECT_EQ(picture.GetLayersAt(GPoint(20, 5)), LayerVector{});
    background->SetVisible(false);
    EXPECT_EQ(picture.GetLayersAt(GPoint(5, 5)), (LayerVector{b, a}));
}

TEST_F(PictureTest, ColourSampling)
{
    Picture picture(GPoint(10, 10));
    Paint(*picture.GetLayer(0), 0);
    Object* object = AddObject(picture, GPoint(4, 4), GPoint(3, 3), 1);
    *object->GetPixels()->GetPixelPtr(0, 0) &= 0x00ffffffu; // see-through at picture (4, 4)

    const auto argb = [](const GColor& c) { return c.GetARGB(); };
    // With false the topmost object with a visible pixel is sampled: (5, 6) less the position (4,
    // 4) is its pixel (1, 2). With true the same point is read from the background.
    EXPECT_EQ(argb(picture.GetColorAt(GPoint(5, 6), false)), PixelOf(1, 1, 2));
    EXPECT_EQ(argb(picture.GetColorAt(GPoint(5, 6), true)), PixelOf(0, 5, 6));
    // The object's pixel here has alpha 0, so the colour comes from the background below.
    EXPECT_EQ(argb(picture.GetColorAt(GPoint(4, 4), false)), PixelOf(0, 4, 4));
    EXPECT_EQ(argb(picture.GetColorAt(GPoint(1, 2), false)), PixelOf(0, 1, 2));
    // A point outside the picture answers opaque black instead of reading beyond the pixels.
    EXPECT_EQ(argb(picture.GetColorAt(GPoint(10, 3), true)), 0xff000000u);

    // The mean over the chosen layer's pixels inside the rectangle, given in any corner order.
    const auto mean = [](const std::vector<uint32_t>& pixels)
    {
        uint32_t r = 0, g = 0, b = 0;
        for (uint32_t p : pixels)
        {
            r += p >> 16 & 0xff;
            g += p >> 8 & 0xff;
            b += p & 0xff;
        }
        const uint32_t n = static_cast<uint32_t>(pixels.size());
        // Each channel is divided by itself and rounded down. For the four object pixels below,
        // green sums to 10 + 17 + 10 + 17 = 54 and gives 13, blue sums to 86 and gives 21, and red
        // stays 41. Rounding to nearest would give 14 and 22. The list must not be empty, as n is
        // the divisor.
        return 0xff000000u | (r / n) << 16 | (g / n) << 8 | b / n;
    };
    // Top-left corner (5, 5) on the object: its pixels (1..2, 1..2) inside the picture rect
    // 5..8 (the object ends at 7).
    EXPECT_EQ(argb(picture.GetAverageColor(GRect(5, 5, 8, 8), false)),
              mean({PixelOf(1, 1, 1), PixelOf(1, 2, 1), PixelOf(1, 1, 2), PixelOf(1, 2, 2)}));
    // The layer is chosen at the corner given first, here (8, 8) off the object; the rectangle
    // is then normalised over the background.
    EXPECT_EQ(argb(picture.GetAverageColor(GRect(8, 8, 5, 5), false)),
              mean({PixelOf(0, 5, 5), PixelOf(0, 6, 5), PixelOf(0, 7, 5), PixelOf(0, 5, 6), PixelOf(0, 6, 6),
                    PixelOf(0, 7, 6), PixelOf(0, 5, 7), PixelOf(0, 6, 7), PixelOf(0, 7, 7)}));
    // Right and bottom are exclusive, so this rectangle holds just the pixels (5, 5) and (6, 5).
    // The object covers both, but true keeps the sampling on the background.
    EXPECT_EQ(argb(picture.GetAverageColor(GRect(5, 5, 7, 6), true)),
              mean({PixelOf(0, 5, 5), PixelOf(0, 6, 5)}));
    // The rectangle lies wholly outside the 10 by 10 picture. There is nothing to average, and the
    // answer is opaque black as for a single point outside.
    EXPECT_EQ(argb(picture.GetAverageColor(GRect(20, 20, 30, 30), false)), 0xff000000u);
}

TEST_F(PictureTest, MakeUniqueLayerNameNeverAnswersAnExistingName)
{
    // The rule behind the table: take the number of the last matching name from bottom to top, add
    // one, and go on to the next free number if that name exists. For B 1, B 3, B 2 the last match
    // is 2, 3 is taken, so the answer is B 4.
    const struct
    {
        std::vector<std::string> names; // bottom to top above the background
        std::string expected;
    } cases[] = {
        {{}, "B 1"},
        {{"B 1", "B 2"}, "B 3"},
        {{"B 7", "B 2"}, "B 3"}, // follows the last match, not the largest number
        {{"B 2", "B 1"}, "B 3"}, // the last match's follower exists: the next free one
        {{"B 1", "B 3", "B 2"}, "B 4"},
        {{"B x"}, "B 1"}, // no number reads as 0
        {{"B 1", "B x"}, "B 2"},
        {{"B 2147483647"}, "B 1"}, // no number beyond: the smallest free one
        {{"B 1", "B 2147483647"}, "B 2"},
        {{"B -3"}, "B -2"},
        {{"Bx 5", "B"}, "B 1"}, // not base and a space
        {{"B 5 B 6"}, "B 1"},   // the prefix twice does not match
    };
    for (const auto& c : cases)
    {
        Picture picture(GPoint(4, 4));
        // Sets the background's name explicitly, so that it cannot match the base B and the table
        // alone decides the result.
        picture.GetLayer(0)->SetName("Background");
        for (const std::string& name : c.names)
            AddObject(picture, GPoint(0, 0), GPoint(1, 1), 1)->SetName(name.c_str());
        const GString name = picture.MakeUniqueLayerName("B");
        EXPECT_EQ(name, GString(c.expected.c_str())) << c.expected;
        // Starts at 0 to include the background: the new name must differ from every layer's name,
        // whatever the table expects.
        for (int i = 0; i < picture.GetLayerCount(); ++i)
            EXPECT_NE(picture.GetLayer(i)->GetName(), name) << c.expected;
    }

    // New objects of one picture are named apart.
    Picture picture(GPoint(4, 4));
    const GString base = LoadRStrGString(49816);
    EXPECT_EQ(base, GString("Object"));
    Object* first = AddObject(picture, GPoint(0, 0), GPoint(1, 1), 1);
    Object* second = AddObject(picture, GPoint(0, 0), GPoint(1, 1), 1);
    EXPECT_EQ(first->GetName(), GString("Object 1"));
    EXPECT_EQ(second->GetName(), GString("Object 2"));
    // The stack now reads Object 3, Object 2. The last match gives 2, its follower 3 is taken by
    // the renamed object, and the next one becomes Object 4.
    first->SetName("Object 3");
    Object* third = AddObject(picture, GPoint(0, 0), GPoint(1, 1), 1);
    EXPECT_EQ(third->GetName(), GString("Object 4"));
}

TEST_F(PictureTest, SelectionSnapshot)
{
    Picture picture(GPoint(10, 8));
    Selection* selection = picture.GetSelection();
    EXPECT_EQ(picture.GetSelection(false), selection);
    EXPECT_FALSE(picture.HasSelection());
    selection->SelectRect(Selection::ModeNew, GRect(1, 1, 4, 4), 0);
    EXPECT_TRUE(picture.HasSelection());

    ASSERT_TRUE(picture.TakeSelectionSnapshot());
    Selection* snapshot = picture.GetSelection(true);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_NE(snapshot, selection);
    EXPECT_EQ(snapshot->GetBoundingRect(), GRect(1, 1, 4, 4));
    EXPECT_EQ(BytesOf(*snapshot), BytesOf(*selection));

    selection->SelectRect(Selection::ModeAdd, GRect(6, 5, 9, 7), 0);
    // The selection has grown but the snapshot has not, so the snapshot holds a mask of its own.
    EXPECT_EQ(snapshot->GetBoundingRect(), GRect(1, 1, 4, 4));

    // A second snapshot replaces the first (which goes) with the selection as it is now.
    const MemSrv* memory = PixChannel::GetMemSrv();
    // Measured while exactly one snapshot exists. The same total after the second one shows that
    // the first was released and not just replaced in the pointer.
    const uint64_t withOneSnapshot = memory->GetCurrentBytes();
    ASSERT_TRUE(picture.TakeSelectionSnapshot());
    Selection* second = picture.GetSelection(true);
    ASSERT_NE(second, nullptr);
    // The union of (1, 1, 4, 4) and (6, 5, 9, 7), which shows that the new snapshot was taken from
    // the present selection.
    EXPECT_EQ(second->GetBoundingRect(), GRect(1, 1, 9, 7));
    EXPECT_EQ(BytesOf(*second), BytesOf(*selection));
    EXPECT_EQ(memory->GetCurrentBytes(), withOneSnapshot);

    picture.DropSelectionSnapshot();
    EXPECT_EQ(picture.GetSelection(true), nullptr);
    // The mask takes one byte per pixel, so dropping the snapshot of a 10 by 8 picture frees 80
    // bytes.
    EXPECT_EQ(memory->GetCurrentBytes(), withOneSnapshot - 10 * 8);
    // Dropping when there is no snapshot changes nothing, so callers need not ask first.
    picture.DropSelectionSnapshot();
    EXPECT_EQ(picture.GetSelection(true), nullptr);
    EXPECT_EQ(picture.GetSelection(), selection);
}

TEST_F(PictureTest, ChangedAreaGrowsByUnion)
{
    Picture picture(GPoint(100, 100));
    EXPECT_TRUE(picture.GetChangedArea().IsEmpty());
    picture.AddChangedRect(ClipRect(50, 60, 55, 70)); // far from (0, 0): taken as it is
    EXPECT_EQ(picture.GetChangedArea(), GRect(50, 60, 55, 70));
    // An empty rectangle must not count as a point at the origin; a plain minimum and maximum
    // would stretch the area to (0, 0).
    picture.AddChangedRect(ClipRect());
    EXPECT_EQ(picture.GetChangedArea(), GRect(50, 60, 55, 70));
    picture.AddChangedRect(ClipRect(10, 65, 20, 90));
    // Smallest left and top, largest right and bottom: left is min(50, 10) = 10, top min(60, 65) =
    // 60, right max(55, 20) = 55 and bottom max(70, 90) = 90. The area also covers the gap between
    // the two rectangles.
    EXPECT_EQ(picture.GetChangedArea(), GRect(10, 60, 55, 90));
    picture.ClearChangedArea();
    EXPECT_TRUE(picture.GetChangedArea().IsEmpty());
}

TEST_F(PictureTest, NotifyReachesTheCallbacksOnlyWhenSet)
{
    Picture picture(GPoint(7, 5));
    picture.NotifyPictureChanged(true); // no callbacks: nothing to call
    picture.NotifyCurrentLayerChanged();

    Recorder recorder;
    recorder.Attach(picture);
    picture.NotifyPictureChanged(true);
    ASSERT_EQ(recorder.reports.size(), 1u);
    // The argument true arrives in the action as a change of size. This is the one place where a
    // report is expected to say so.
    EXPECT_TRUE(recorder.reports[0].sizeChanged);
    EXPECT_EQ(recorder.reports[0].rects.at(otPicture), GRect(0, 0, 7, 5));

    // The action lives on the test's stack frame, so NotifyChange may pass it on but must not
    // delete it.
    ActnPictureChanged action(&picture, false);
    picture.NotifyChange(&action);
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_FALSE(recorder.reports[1].sizeChanged);

    picture.NotifyCurrentLayerChanged();
    EXPECT_EQ(recorder.currentCalls.size(), 1u);

    // Null is allowed and takes the callback away; the counts below stay where they were.
    picture.SetCurrentLayerCallback(nullptr);
    picture.SetPictureChangedCallback(nullptr);
    picture.NotifyPictureChanged(false);
    picture.NotifyCurrentLayerChanged();
    EXPECT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.currentCalls.size(), 1u);
}

TEST_F(PictureTest, OwnsCallbacksRecordsAndSessions)
{
    // Declared outside the inner block, so the counts can still be read after the picture and all
    // it owned are gone.
    Counter callbacks, records, sessions;
    std::vector<int> sessionOrder;
    {
        TestPicture picture(GPoint(6, 6));
        CountedCallback* first = new CountedCallback(callbacks);
        picture.SetCurrentLayerCallback(first);
        // Setting the pointer that is already held must not delete it, or the picture would keep a
        // dangling callback. The JPX record and the tags are put to the same test below.
        picture.SetCurrentLayerCallback(first); // the same one stays
        EXPECT_EQ(callbacks.deleted, 0);
        picture.SetCurrentLayerCallback(new CountedCallback(callbacks));
        EXPECT_EQ(callbacks.deleted, 1);
        picture.SetPictureChangedCallback(new CountedChangedCallback(callbacks));
        picture.SetPictureChangedCallback(new CountedChangedCallback(callbacks));
        EXPECT_EQ(callbacks.deleted, 2);

        CountedJPX* jpx = new CountedJPX(records);
        picture.SetJPX(jpx);
        picture.SetJPX(jpx);
        EXPECT_EQ(records.deleted, 0);
        EXPECT_EQ(picture.GetJPX(), jpx);
        EXPECT_EQ(picture.GetJPX()->GetFileName(), GString("a.jpg"));
        picture.SetJPX(new CountedJPX(records));
        EXPECT_EQ(records.deleted, 1);
        CountedExifTags* tags = new CountedExifTags(records);
        picture.SetExifTags(tags);
        picture.SetExifTags(tags);
        EXPECT_EQ(records.deleted, 1);
        picture.SetExifTags(new CountedExifTags(records));
        EXPECT_EQ(records.deleted, 2);

        for (int id = 1; id <= 3; ++id)
            picture.PushSession(new CountedSession(&picture, sessions, &sessionOrder, id));
        EXPECT_EQ(picture.SessionCount(), 3u);
        ASSERT_TRUE(picture.TakeSelectionSnapshot());
    }
    // Two callbacks went when they were replaced and the two still held went with the picture,
    // which makes 4. The records add up the same way: one JPX record and one set of tags replaced,
    // one of each deleted at the end.
    EXPECT_EQ(callbacks.deleted, 4);
    EXPECT_EQ(records.deleted, 4);
    EXPECT_EQ(sessions.deleted, 3);
    EXPECT_EQ(sessionOrder, (std::vector<int>{3, 2, 1})) << "top session first";
}

TEST_F(PictureTest, SessionStackDeletesTopFirstAndHandsOverWhatItGives)
{
    // The picture must outlive the stack and the sessions taken from it, because each session's
    // destructor asks the picture for its layers and selection.
    Picture picture(GPoint(8, 8));
    Counter sessions;
    std::vector<int> order;
    {
        ModalSessionVector stack;
        for (int id = 1; id <= 4; ++id)
            stack.push_back(std::make_unique<CountedSession>(&picture, sessions, &order, id));
        ASSERT_EQ(stack.size(), 4u);
        ModalSession* second = stack[1];
        EXPECT_EQ(stack.back(), stack[3]);

        // Takes session 4 off the top, and the next line takes 2 out of the middle. Sessions 1 and
        // 3 remain, so Clear deletes 3 and then 1.
        const std::unique_ptr<ModalSession> top = stack.TakeBack();
        const std::unique_ptr<ModalSession> taken = stack.Take(second);
        EXPECT_EQ(taken.get(), second);
        EXPECT_EQ(sessions.deleted, 0) << "a session taken off the stack is the caller's";
        ASSERT_EQ(stack.size(), 2u);
        std::vector<ModalSession*> left(stack.begin(), stack.end());
        // Iterating gives plain pointers from bottom to top, in the same order as the index.
        EXPECT_EQ(left, (std::vector<ModalSession*>{stack[0], stack[1]}));
        EXPECT_NE(stack[0], second);
        EXPECT_NE(stack[1], second);

        stack.Clear();
        EXPECT_TRUE(stack.empty());
        EXPECT_EQ(order, (std::vector<int>{3, 1})) << "top first";
    }
    EXPECT_EQ(sessions.deleted, 4);
    // Locals are destroyed in reverse order of declaration, so taken (2) goes before top (4) at
    // the end of the block. The stack is empty by then and adds nothing.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 4}));
}

TEST_F(PictureTest, LayersGoWithThePictureWhileItAnswersOneByOne)
{
    // Filled while the picture is being destroyed and read afterwards, so it must live outside the
    // block that holds the picture.
    struct Seen
    {
        std::vector<std::string> names;
        std::vector<GPoint> sizes;
    } seen;
    class Listener : public BV::LayerListener
    {
      public:
        explicit Listener(Seen& seen) : m_seen(seen) {}
        void Invoke(Layer* layer) override
        {
            m_seen.names.push_back(layer->GetName().GetData());
            // Goes through the layer back to its picture during destruction, so the picture must
            // still answer at that point and the layer must still have its link.
            m_seen.sizes.push_back(layer->GetPicture()->GetSize());
        }
        bool IsEqual(const BV::LayerListener& other) const override { return &other == this; }

      private:
        Seen& m_seen;
    };
    {
        Picture picture(GPoint(9, 9));
        picture.GetLayer(0)->GetDestroyListeners().push_back(new Listener(seen));
        AddObject(picture, GPoint(0, 0), GPoint(2, 2), 1)
            ->GetDestroyListeners()
            .push_back(new Listener(seen));
        // The full size while the picture is alive, for comparison with what the listeners see
        // later.
        EXPECT_EQ(picture.GetSize(), GPoint(9, 9));
    }
    EXPECT_EQ(seen.names, (std::vector<std::string>{"Background", "Object 1"})) << "from index 0 up";
    // Once the layers are going, the picture answers (1, 1) instead of (9, 9), for the background
    // as well as for the object after it.
    EXPECT_EQ(seen.sizes, (std::vector<GPoint>{GPoint(1, 1), GPoint(1, 1)}));
}

// The host's hooks are what the picture asks: the session stack for every session that joins and
// leaves.
TEST_F(PictureTest, AsksItsHostForTheSessionStack)
{
    std::vector<BV::Session*> joined, left;
    // Both hooks capture local vectors by reference but sit in a global object, so they must be
    // taken out again before this test returns.
    g_pictureHost.sessionStarted = [&joined](BV::Session* session) { joined.push_back(session); };
    g_pictureHost.sessionEnded = [&left](BV::Session* session) { left.push_back(session); };
    {
        Picture picture(GPoint(4, 4));
        ASSERT_TRUE(picture.PushDefaultModalSession());
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_EQ(joined[0], picture.GetTopModalSession());
    }
    // Only after the inner block, since the picture's destructor is what calls sessionEnded.
    // Putting back a fresh host removes the references to the local vectors before they go.
    g_pictureHost = PictureHost{};
    // The picture's end takes its session off the stack (the session's own end tells again).
    ASSERT_FALSE(left.empty());
    // The session is already deleted here, so only the addresses are compared. Just the first
    // entry is checked because the same session may be reported more than once.
    EXPECT_EQ(left.front(), joined[0]);
}
