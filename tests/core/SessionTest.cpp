// The session service: its stack and ownership, the rule that combines the sessions' answers,
// and the command and control filters of every session kind over stacks of sessions.
#include "CoreHost.h"
#include "CropModalSession.h"
#include "DefaultModalSession.h"
#include "DefaultSession.h"
#include "EffectModalSession.h"
#include "FullScreenSession.h"
#include "PaintModalSession.h"
#include "SessionTestSupport.h"
#include "TextToolModalSession.h"
#include "ToolModalSession.h"
#include "TutorMenuSession.h"
#include "TutorPageModalSession.h"
#include "windows.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

using namespace sessiontest;
using BV::Session;
using BV::SessionSrv;

namespace
{

// ---- A session that counts what happens to it

struct Trace
{
    // TracedSession raises these counters through a reference, so a test can read them after the
    // session itself is gone, which is the one way to check a deletion. Sessions that share a
    // Trace add up in it: two of them deleted give `deleted` 2.
    int started = 0;
    int ended = 0;
    int deleted = 0;
};

// Overrides none of the command and control filters, so it serves the tests of stack order and
// ownership. The type is handed in because the service looks sessions up by type, and two sessions
// of the same type are needed to see which one is found.
class TracedSession : public Session
{
  public:
    // `agree` is the answer Start will give; false plays a session that refuses to begin, which
    // the service then must not keep.
    TracedSession(Trace& trace, unsigned char type, bool agree = true)
        : m_trace(trace), m_type(type), m_agree(agree)
    {
    }
    // Counted apart from End, because the service can treat the two differently: RemoveSession
    // leaves both counters alone, while EndSession raises both.
    ~TracedSession() override { ++m_trace.deleted; }
    unsigned char GetType() const override { return m_type; }
    // The call is counted before the answer is given, so a refused start still shows as one start.
    // That lets a test tell "asked and refused" from "not asked at all".
    bool Start() override
    {
        ++m_trace.started;
        return m_agree;
    }
    void End() override { ++m_trace.ended; }

  private:
    Trace& m_trace;
    unsigned char m_type;
    bool m_agree;
};

// Forces command 3 and control 39 on, and blocks command 0 and control 30.
class OpinionSession : public Session
{
  public:
    unsigned char GetType() const override { return 1; }
    bool Start() override { return true; }
    void End() override {}
    // For other ids all four filters answer false, which means no opinion, not a refusal. That is
    // how command 5 comes out enabled with this session alone on a stack: nothing blocks it,
    // though nothing forces it on either.
    bool EnablesCommand(BV::CommandID command) const override { return command == 3; }
    bool DisablesCommand(BV::CommandID command) const override { return command == 0; }
    bool ShowsControl(BV::ControlID control) const override { return control == 39; }
    bool HidesControl(BV::ControlID control) const override { return control == 30; }
};

// Gives each test an empty service of its own and makes it the one that Core hands out. The tests
// call `m_sessions` directly, but code that asks Core for the service has to reach the same
// object.
class SessionSrvTest : public ::testing::Test
{
  protected:
    void SetUp() override { Core::SetSessionSrv(&m_sessions); }
    // Runs before the fixture's members are destroyed, so Core no longer points at `m_sessions` by
    // the time its destructor runs.
    void TearDown() override { Core::SetSessionSrv(nullptr); }

    // Held by value, so sessions still on the stack when a test body ends are left to the
    // service's destructor.
    SessionSrv m_sessions;
};

// Follows ownership through the two outcomes of StartSession. A null or refusing session gives
// false and leaves the stack empty; an agreeing one goes on the stack and belongs to the service
// until EndSession ends and deletes it.
TEST_F(SessionSrvTest, StartTakesOverOnlyWhatAgrees)
{
    Trace trace;
    EXPECT_FALSE(m_sessions.StartSession(nullptr));
    // Same type as the agreeing session below, so the later lookup of type 2 would expose a
    // refused session that had been kept.
    auto* refusing = new TracedSession(trace, 2, false);
    EXPECT_FALSE(m_sessions.StartSession(refusing));
    EXPECT_EQ(trace.started, 1);
    EXPECT_EQ(m_sessions.GetSessionCount(), 0);
    // The caller still owns a refused session.
    EXPECT_EQ(trace.deleted, 0);
    // Deleted by hand because the refusal left ownership here. This raises `deleted` to 1, which
    // counts in the total checked at the end.
    delete refusing;

    auto* agreeing = new TracedSession(trace, 2);
    EXPECT_TRUE(m_sessions.StartSession(agreeing));
    EXPECT_EQ(m_sessions.FindSession(2), agreeing);
    EXPECT_TRUE(m_sessions.HasSession(2));
    EXPECT_FALSE(m_sessions.HasSession(3));
    EXPECT_TRUE(m_sessions.EndSession(agreeing));
    EXPECT_EQ(trace.ended, 1);
    // Two deletions in all: the refused session deleted by this test and the agreeing one deleted
    // by EndSession. `ended` stays at 1 because the refused session was not ended.
    EXPECT_EQ(trace.deleted, 2);
    EXPECT_EQ(m_sessions.GetSessionCount(), 0);
    EXPECT_FALSE(m_sessions.EndSession(nullptr));
}

// EndSession does not need to find its argument on the stack: it still ends and deletes the
// session and answers true. So a caller must not touch the pointer afterwards, whether or not the
// session was ever started.
TEST_F(SessionSrvTest, EndingASessionOffTheStackStillEndsAndDeletesIt)
{
    // Two traces keep the sessions apart: `trace` must show one end and one deletion, while
    // `other` must show that the session on the stack was not ended in its place.
    Trace trace, other;
    auto* onStack = new TracedSession(other, 3);
    ASSERT_TRUE(m_sessions.StartSession(onStack));
    EXPECT_TRUE(m_sessions.EndSession(new TracedSession(trace, 2)));
    EXPECT_EQ(trace.ended, 1);
    EXPECT_EQ(trace.deleted, 1);
    EXPECT_EQ(m_sessions.GetSessionCount(), 1);
    EXPECT_EQ(other.deleted, 0);
}

// Two sessions of type 2 show the search direction: the lower one is found first, and the upper
// one only once the lower is off the stack. The type is therefore no unique key.
TEST_F(SessionSrvTest, FindsFromTheBottomAndRemovesTheFirstEntry)
{
    Trace trace;
    auto* lower = new TracedSession(trace, 2);
    auto* upper = new TracedSession(trace, 2);
    ASSERT_TRUE(m_sessions.StartSession(lower));
    ASSERT_TRUE(m_sessions.StartSession(upper));
    EXPECT_EQ(m_sessions.FindSession(2), lower);

    // Removal hands a started session back to the caller without ending it.
    m_sessions.RemoveSession(lower);
    EXPECT_EQ(m_sessions.FindSession(2), upper);
    EXPECT_EQ(trace.ended, 0);
    EXPECT_EQ(trace.deleted, 0);
    // A second removal of the same session finds nothing and must leave the count at 1. It
    // compares pointers that are still valid, since `lower` is not deleted until after this call.
    m_sessions.RemoveSession(lower);
    EXPECT_EQ(m_sessions.GetSessionCount(), 1);
    delete lower;
}

// Default sessions can be stacked, and the latest one answers as the default. Ending it brings the
// earlier one back, and with none left the answer is null, so callers have to allow for null
// before the first start and after the last end.
TEST_F(SessionSrvTest, TheDefaultSessionIsTheLastStartedOneStillThere)
{
    auto* first = new BV::DefaultSession();
    auto* second = new BV::DefaultSession();
    EXPECT_EQ(m_sessions.GetDefaultSession(), nullptr);
    ASSERT_TRUE(m_sessions.StartSession(first));
    EXPECT_EQ(m_sessions.GetDefaultSession(), first);
    ASSERT_TRUE(m_sessions.StartSession(second));
    EXPECT_EQ(m_sessions.GetDefaultSession(), second);
    // Each keeps its own map; the main window changes the default one.
    static_cast<BV::DefaultSession*>(m_sessions.GetDefaultSession())->SetControlVisible(37, true);
    // Control 37 was not stored in `first`, and GetControlVisible answers false for a control
    // without an entry. True here would mean that the two sessions share one map.
    EXPECT_FALSE(first->GetControlVisible(37));
    EXPECT_TRUE(second->GetControlVisible(37));

    ASSERT_TRUE(m_sessions.EndSession(second));
    EXPECT_EQ(m_sessions.GetDefaultSession(), first);
    ASSERT_TRUE(m_sessions.EndSession(first));
    EXPECT_EQ(m_sessions.GetDefaultSession(), nullptr);
}

// A session tied to a picture belongs to whoever created it, and the service merely lists it.
// EndSession therefore answers false and leaves it on the stack, unlike the plain sessions above,
// which it deletes.
TEST_F(SessionSrvTest, APictureSessionIsNeverEndedOrDeletedByTheService)
{
    UsePixelMemory();
    BV::Picture picture(GPoint(4, 4));
    auto* session = new DefaultModalSession(&picture);
    m_sessions.AddSession(session);
    // Adding the same session twice must leave one entry. A second entry would make the count 2
    // here, and one could stay behind as a dangling pointer once the owner deletes the session.
    m_sessions.AddSession(session);
    EXPECT_EQ(m_sessions.GetSessionCount(), 1);
    EXPECT_FALSE(m_sessions.EndSession(session));
    EXPECT_EQ(m_sessions.FindSession(Session::TypeDefaultModal), session);
    // Deleted by its owner, it leaves the stack with it.
    delete session;
    EXPECT_EQ(m_sessions.GetSessionCount(), 0);
}

// The stack holds a plain session, a picture session and another plain one, bottom first.
// Destroying the service must delete the two plain ones in that order and skip the picture session
// between them, so the skip is tested in the middle of the walk and not just at an end.
TEST(SessionSrvLifeTest, DestructionDeletesItsOwnSessionsBottomUpAndForgetsTheRest)
{
    UsePixelMemory();
    BV::Picture picture(GPoint(4, 4));
    std::vector<int> order;
    // Writes its id to the shared list from the destructor, so the list shows both which sessions
    // were deleted and in what order. Top-down deletion would give 2, 1 instead of 1, 2.
    struct Ordered : Session
    {
        Ordered(std::vector<int>& order, int id) : order(order), id(id) {}
        ~Ordered() override { order.push_back(id); }
        unsigned char GetType() const override { return 2; }
        bool Start() override { return true; }
        void End() override {}
        std::vector<int>& order;
        int id;
    };
    // Created before any service is registered and deleted after the service is gone, so both its
    // constructor and its destructor have to cope with Core having no service.
    auto* modal = new DefaultModalSession(&picture);
    {
        // On the heap so that the test picks the moment of destruction and can look at Core
        // afterwards. The destructor must clear Core's pointer itself, as nothing here resets it.
        auto* sessions = new SessionSrv();
        Core::SetSessionSrv(sessions);
        ASSERT_TRUE(sessions->StartSession(new Ordered(order, 1)));
        sessions->AddSession(modal);
        ASSERT_TRUE(sessions->StartSession(new Ordered(order, 2)));
        delete sessions;
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Nobody reaches the deleted service any more; the picture's session is still whole.
    EXPECT_EQ(Core::GetSessionSrv(), nullptr);
    // Reads through the picture session after the service's destruction; it would fail or crash if
    // the service had deleted that session along with its own.
    EXPECT_EQ(modal->GetPicture(), &picture);
    delete modal;
}

// The rule under test: the bottom session sets the base, which is on unless that session blocks
// the id. Sessions above can force an id on, but a block from any of them beats that, wherever it
// stands. For command 3 without a picture, the base is off and OpinionSession turns it on; for
// command 0 the base is on and OpinionSession blocks it.
TEST_F(SessionSrvTest, BlockingWinsWhereverItStandsAndOnlyTheBottomSessionGivesTheBase)
{
    auto* opinion = new OpinionSession();
    auto* bottom = new BV::DefaultSession();
    // No picture: the default session blocks 3; a session above gives it back.
    ASSERT_TRUE(m_sessions.StartSession(bottom));
    EXPECT_FALSE(m_sessions.IsCommandEnabled(3));
    ASSERT_TRUE(m_sessions.StartSession(opinion));
    EXPECT_TRUE(m_sessions.IsCommandEnabled(3));
    EXPECT_FALSE(m_sessions.IsCommandEnabled(0));
    EXPECT_TRUE(m_sessions.IsControlVisible(39));
    EXPECT_FALSE(m_sessions.IsControlVisible(30));

    // A blocking session below the forcing one still wins.
    auto* blocker = new BV::TutorMenuSession();
    // Taken off without being ended or deleted, so the same object can be started again above the
    // blocker. The order is then default, blocker, forcing session; if the topmost opinion simply
    // won, control 39 would be visible.
    m_sessions.RemoveSession(opinion);
    ASSERT_TRUE(m_sessions.StartSession(blocker));
    ASSERT_TRUE(m_sessions.StartSession(opinion));
    EXPECT_FALSE(m_sessions.IsControlVisible(39));

    // The forcing session at the bottom has no say beyond the base rule.
    SessionSrv alone;
    OpinionSession bottomOpinion;
    alone.AddSession(&bottomOpinion);
    // Commands 3 and 5 both come out enabled, one forced and one without an opinion. At the bottom
    // the forcing answer makes no difference; blocking command 0 still counts.
    EXPECT_TRUE(alone.IsCommandEnabled(3));
    EXPECT_FALSE(alone.IsCommandEnabled(0));
    EXPECT_TRUE(alone.IsCommandEnabled(5));
    // `bottomOpinion` is a local declared after `alone`, so it is destroyed first. Taking it off
    // here keeps the service from holding it at that point or trying to delete an object that is
    // not on the heap.
    alone.RemoveSession(&bottomOpinion);
}

// HidesControl and GetControlVisible differ for a control with no entry. Control 30 is at first
// neither hidden nor stored as visible, so both answer false; once false is stored, HidesControl
// turns true while GetControlVisible still says false. Controls 39 and 42 are hidden until
// something is stored for them.
TEST(DefaultSessionTest, StoredVisibilitiesAndTheirDefaults)
{
    BV::DefaultSession session;
    EXPECT_TRUE(session.HidesControl(39));
    EXPECT_TRUE(session.HidesControl(42));
    EXPECT_FALSE(session.HidesControl(30));
    EXPECT_FALSE(session.GetControlVisible(30));
    EXPECT_TRUE(session.SetControlVisible(42, true));
    EXPECT_FALSE(session.HidesControl(42));
    EXPECT_FALSE(session.SetControlVisible(30, false));
    EXPECT_TRUE(session.HidesControl(30));
    EXPECT_FALSE(session.GetControlVisible(30));
    // The two entries are 42 and 30, the controls that were set. Control 39 was only asked about,
    // so a query that inserted a default would make this 3.
    EXPECT_EQ(session.GetControlVisibilityMap().size(), 2u);
}

// ---- The filter tables over stacks of sessions

// What the active picture looks like.
enum class Scene
{
    // Leaves both picture pointers of Scenery null, so the sessions see no active picture. The
    // names tell scenes apart by layer count, current layer and selection, which the command rules
    // depend on.
    NoPicture,
    NoPictureClipboard, // no picture, a bitmap on the clipboard
    Plain,              // background only, current, no selection
    Selected,           // background only, with a selection
    ObjectOfTwo,        // background and one current object, with a selection
    ObjectOfThree,      // background and two objects, the first current
    BackgroundOfThree,  // three layers, the background current
    Kind1,              // a picture of kind 1
};

// Which sessions stand on the stack, bottom first (the default session always at the bottom).
enum class Stack
{
    // With nothing above it, the default session alone decides, so these rows give the base to
    // compare the other stacks with.
    Default,
    DefaultStored, // the user keeps the brush window shown and the standard tool bar hidden
    FullScreen,
    TutorMenu,
    TutorMenuPage,
    PictureDefault, // the picture's default modal session
    EffectOnBackground,
    EffectOnObject,
    EffectUnderTutorMenu,
    Paint,
    Crop,
    Text,
    Tool,
};

// One expectation: build `stack` on `scene`, ask about one id, compare with `expected`. Commands
// and controls are numbered separately, so `id` means nothing without `kind`: 39 as a command and
// 39 as a control are unrelated.
struct Row
{
    Stack stack;
    Scene scene;
    char kind; // 'c' command enabled, 'v' control visible
    int id;
    bool expected;
};

// Found by GoogleTest through the argument's namespace and used to print the parameter of a
// failing row. The enums print as their position, so the full-screen row for the status bar reads
// "stack 2 scene 2 control 41"; a new enumerator in the middle shifts these numbers.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << "stack " << int(row.stack) << " scene " << int(row.scene) << ' '
               << (row.kind == 'c' ? "command " : "control ") << row.id;
}

// A picture whose kind is 1 (the command rules only ask for the kind).
class KindOnePicture : public BV::Picture
{
  public:
    using BV::Picture::Picture;
    unsigned char GetKind() const override { return 1; }
};

// Empties the clipboard and, if asked, puts a small bitmap on it. It works on the real system
// clipboard, so whatever was there is lost. It is a void function of its own because ASSERT_TRUE
// returns from the function it stands in, which a constructor such as Scenery's does not allow.
void SetClipboardBitmap(bool present)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (present)
    {
        // Room for the 40-byte bitmap header and 3 x 2 pixels of 4 bytes, 64 bytes in all. The
        // block must be movable for the clipboard, and the zero fill covers the header fields not
        // set below as well as the pixels.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 3 * 2 * 4);
        auto* header = static_cast<unsigned char*>(GlobalLock(block));
        // Header size, width and height. The negative height marks a bitmap stored top row first,
        // two rows high.
        const int32_t values[] = {40, 3, -2};
        std::memcpy(header, values, sizeof(values));
        // Offsets 12 and 14 are the 16-bit plane count and bits per pixel. Writing the low byte is
        // enough, because the high byte is already zero and Windows is little-endian.
        header[12] = 1;
        header[14] = 32;
        GlobalUnlock(block);
        // Once this succeeds the system owns the block, which is why it is not freed here. It has
        // to be unlocked before it is handed over.
        SetClipboardData(CF_DIB, block);
    }
    CloseClipboard();
}

// One stack of sessions on one scene, taken apart again when it goes.
class Scenery
{
  public:
    // The order matters: the service is set in Core before any session exists, and the scene is
    // built before the stack because BuildStack takes its layers from the picture. The callback
    // captures `this` and reads the pointer when called, so it may be installed before there is a
    // picture, but the object must stay where it is.
    Scenery(Stack stack, Scene scene)
    {
        UsePixelMemory();
        Core::SetSessionSrv(&m_sessions);
        // The active picture, as the main window would answer it.
        g_coreHost.activePicture = [this] { return m_activePicture; };
        // Whatever an earlier test left on the clipboard is not part of the scene.
        if (scene != Scene::NoPictureClipboard)
            SetClipboardBitmap(false);
        BuildScene(scene);
        auto* bottom = new BV::DefaultSession();
        if (stack == Stack::DefaultStored)
        {
            // Stored before the session starts, one control each way: 37 shown and 30 hidden.
            // Control 30 is visible by default, so its row fails if stored values are ignored.
            bottom->SetControlVisible(37, true);
            bottom->SetControlVisible(30, false);
        }
        m_sessions.StartSession(bottom);
        BuildStack(stack);
    }
    // Goes in reverse: the picture sessions leave while both the picture and the service still
    // exist, then the callback and the picture, then Core's pointer. The plain sessions are
    // deleted last, when `m_sessions` itself is destroyed.
    ~Scenery()
    {
        m_modal.clear();
        g_coreHost.activePicture = nullptr;
        m_picture.reset();
        Core::SetSessionSrv(nullptr);
        if (m_clipboard)
            SetClipboardBitmap(false);
    }

    const SessionSrv& Sessions() const { return m_sessions; }

  private:
    // Builds the picture for the scene and publishes it at the end. The two scenes without a
    // picture return early, so `m_activePicture` stays null for them.
    void BuildScene(Scene scene)
    {
        switch (scene)
        {
        case Scene::NoPicture:
            return;
        case Scene::NoPictureClipboard:
            SetClipboardBitmap(true);
            m_clipboard = true;
            return;
        case Scene::Kind1:
            m_picture = std::make_unique<KindOnePicture>(GPoint(16, 16));
            break;
        default:
            m_picture = std::make_unique<BV::Picture>(GPoint(16, 16));
            break;
        }
        if (scene == Scene::Selected || scene == Scene::ObjectOfTwo)
            m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 2, 6, 6), 0);
        // Each AddObject call adds one layer above the background: one call gives the two-layer
        // scene and both calls give the three-layer scenes.
        if (scene == Scene::ObjectOfTwo || scene == Scene::ObjectOfThree || scene == Scene::BackgroundOfThree)
            AddObject(m_picture.get(), GPoint(1, 1), GPoint(4, 4), 1);
        if (scene == Scene::ObjectOfThree || scene == Scene::BackgroundOfThree)
            AddObject(m_picture.get(), GPoint(5, 5), GPoint(4, 4), 2);
        // The `||` binds tighter than `?:`, so the two object scenes get layer 1 and the others
        // layer 0. Setting it in each scene with a picture keeps the result independent of which
        // layer AddObject leaves current.
        m_picture->SetCurrentLayer(scene == Scene::ObjectOfTwo || scene == Scene::ObjectOfThree ? 1 : 0);
        m_activePicture = m_picture.get();
    }

    // Keeps the session in `m_modal`, since the service does not own picture sessions. AddSession
    // is used in place of StartSession, so the filters are tested on sessions that were put on the
    // stack without asking them to start.
    void Add(ModalSession* session)
    {
        m_modal.emplace_back(session);
        m_sessions.AddSession(session);
    }

    // Adds sessions from the bottom up, above the default session that is already there. Plain
    // sessions go through StartSession and belong to the service; picture sessions go through Add.
    // In each case with picture sessions, the picture's default modal session comes before the
    // special one.
    void BuildStack(Stack stack)
    {
        BV::Picture* picture = m_picture.get();
        BV::Layer* background = picture ? picture->GetLayer(0) : nullptr;
        // Null unless the picture has a second layer, so EffectOnObject has to be paired with a
        // scene that contains an object, as its rows do with ObjectOfTwo.
        BV::Layer* object = picture && picture->GetLayerCount() > 1 ? picture->GetLayer(1) : nullptr;
        switch (stack)
        {
        case Stack::Default:
        case Stack::DefaultStored:
            break;
        case Stack::FullScreen:
            m_sessions.StartSession(new BV::FullScreenSession());
            break;
        case Stack::TutorMenu:
            m_sessions.StartSession(new BV::TutorMenuSession());
            break;
        case Stack::TutorMenuPage:
            m_sessions.StartSession(new BV::TutorMenuSession());
            Add(new DefaultModalSession(picture));
            Add(new TutorPageModalSession(picture, 3, nullptr));
            break;
        case Stack::PictureDefault:
            Add(new DefaultModalSession(picture));
            break;
        case Stack::EffectOnBackground:
            Add(new DefaultModalSession(picture));
            Add(new EffectModalSession(picture, background, false, kInvertId, -1));
            break;
        case Stack::EffectOnObject:
            Add(new DefaultModalSession(picture));
            Add(new EffectModalSession(picture, object, false, kInvertId, -1));
            break;
        // The menu stands above the effect here, whereas in TutorMenuPage it stands below the
        // page. Control 39 then meets all three answers: hidden by the default session, shown by
        // the effect, blocked by the menu, and the block wins.
        case Stack::EffectUnderTutorMenu:
            Add(new DefaultModalSession(picture));
            Add(new EffectModalSession(picture, background, false, kInvertId, -1));
            m_sessions.StartSession(new BV::TutorMenuSession());
            break;
        case Stack::Paint:
            Add(new DefaultModalSession(picture));
            Add(new PaintModalSession(picture, background, kEffectIdPaint, GParamSet(), nullptr,
                                      GString("Brush"), 0, 0));
            break;
        case Stack::Crop:
            Add(new DefaultModalSession(picture));
            Add(new CropModalSession(picture, nullptr));
            break;
        case Stack::Text:
            Add(new DefaultModalSession(picture));
            Add(new TextToolModalSession(picture));
            break;
        case Stack::Tool:
            Add(new DefaultModalSession(picture));
            Add(new ToolModalSession(picture, GString("Lasso mask")));
            break;
        }
    }

    // Declared first and so destroyed last, after the picture and the picture sessions that may
    // still refer to it.
    SessionSrv m_sessions;
    std::unique_ptr<BV::Picture> m_picture;
    // Not an owner: it mirrors `m_picture` once the scene is complete and is what the callback
    // returns.
    BV::Picture* m_activePicture = nullptr;
    std::vector<std::unique_ptr<ModalSession>> m_modal;
    // Set only by the scene that puts a bitmap on the clipboard, so that the destructor clears it
    // for that scene alone.
    bool m_clipboard = false;
};

class SessionFilterTest : public ::testing::TestWithParam<Row>
{
};

// Builds a fresh Scenery for each row, so no session, picture or stored visibility carries over to
// the next. A `kind` other than 'c' is treated as a control.
TEST_P(SessionFilterTest, CommandOrControlFollowsTheStack)
{
    const Row& row = GetParam();
    Scenery scenery(row.stack, row.scene);
    const bool actual = row.kind == 'c'
                            ? scenery.Sessions().IsCommandEnabled(static_cast<BV::CommandID>(row.id))
                            : scenery.Sessions().IsControlVisible(static_cast<BV::ControlID>(row.id));
    EXPECT_EQ(actual, row.expected);
}

// Many rows come in neighbouring pairs to pin the edges of a range: for an effect on the
// background, 12 is off, 13 to 15 are on and 16 is off. A row expecting false shows a session's
// own block only if the base would allow the id. That is why command 105 is tested under Crop with
// a selection: the default session already blocks it on a plain picture, but allows it on a
// selected one.
const Row kRows[] = {
    // The default session without a picture: what needs one is blocked, the rest is free.
    {Stack::Default, Scene::NoPicture, 'c', 0, true},
    {Stack::Default, Scene::NoPicture, 'c', 1, true},
    {Stack::Default, Scene::NoPicture, 'c', 2, true},
    {Stack::Default, Scene::NoPicture, 'c', 3, false},
    {Stack::Default, Scene::NoPicture, 'c', 4, false},
    {Stack::Default, Scene::NoPicture, 'c', 6, true},
    {Stack::Default, Scene::NoPicture, 'c', 7, false},
    {Stack::Default, Scene::NoPicture, 'c', 29, false},
    {Stack::Default, Scene::NoPicture, 'c', 30, true},
    {Stack::Default, Scene::NoPicture, 'c', 31, false},
    {Stack::Default, Scene::NoPicture, 'c', 32, true},
    {Stack::Default, Scene::NoPicture, 'c', 33, false},
    {Stack::Default, Scene::NoPicture, 'c', 36, false},
    {Stack::Default, Scene::NoPicture, 'c', 37, true},
    {Stack::Default, Scene::NoPicture, 'c', 48, true},
    {Stack::Default, Scene::NoPicture, 'c', 49, false},
    {Stack::Default, Scene::NoPicture, 'c', 50, false},
    {Stack::Default, Scene::NoPicture, 'c', 51, false},
    {Stack::Default, Scene::NoPicture, 'c', 53, true},
    {Stack::Default, Scene::NoPicture, 'c', 56, false},
    {Stack::Default, Scene::NoPicture, 'c', 59, true},
    {Stack::Default, Scene::NoPicture, 'c', 63, false},
    {Stack::Default, Scene::NoPicture, 'c', 65, false},
    {Stack::Default, Scene::NoPicture, 'c', 66, false},
    {Stack::Default, Scene::NoPicture, 'c', 67, false},
    {Stack::Default, Scene::NoPicture, 'c', 75, false},
    {Stack::Default, Scene::NoPicture, 'c', 76, false},
    {Stack::Default, Scene::NoPicture, 'c', 78, false},
    {Stack::Default, Scene::NoPicture, 'c', 80, false},
    {Stack::Default, Scene::NoPicture, 'c', 82, false},
    {Stack::Default, Scene::NoPicture, 'c', 97, false},
    {Stack::Default, Scene::NoPicture, 'c', 104, false},
    {Stack::Default, Scene::NoPicture, 'c', 105, false},
    {Stack::Default, Scene::NoPicture, 'c', 106, false},
    {Stack::Default, Scene::NoPicture, 'c', 109, false},
    {Stack::Default, Scene::NoPicture, 'c', 110, true},
    {Stack::Default, Scene::NoPicture, 'c', 121, true},
    {Stack::Default, Scene::NoPicture, 'c', 122, false},
    {Stack::Default, Scene::NoPicture, 'c', 123, true},
    {Stack::Default, Scene::NoPicture, 'c', 125, false},
    {Stack::Default, Scene::NoPicture, 'c', 126, true},
    {Stack::Default, Scene::NoPicture, 'c', 130, true},
    // Paste follows the clipboard, with or without a picture.
    {Stack::Default, Scene::NoPictureClipboard, 'c', 65, true},
    {Stack::Default, Scene::NoPictureClipboard, 'c', 3, false},
    {Stack::Default, Scene::Plain, 'c', 65, false},
    // With a plain picture: what needs a selection, an object or more layers is still blocked.
    {Stack::Default, Scene::Plain, 'c', 3, true},
    {Stack::Default, Scene::Plain, 'c', 29, true},
    {Stack::Default, Scene::Plain, 'c', 51, true},
    {Stack::Default, Scene::Plain, 'c', 52, true},
    {Stack::Default, Scene::Plain, 'c', 67, false},
    {Stack::Default, Scene::Plain, 'c', 105, false},
    {Stack::Default, Scene::Plain, 'c', 78, false},
    {Stack::Default, Scene::Plain, 'c', 91, false},
    {Stack::Default, Scene::Plain, 'c', 82, false},
    {Stack::Default, Scene::Selected, 'c', 67, true},
    {Stack::Default, Scene::Selected, 'c', 76, true},
    {Stack::Default, Scene::Selected, 'c', 96, true},
    {Stack::Default, Scene::Selected, 'c', 105, true},
    {Stack::Default, Scene::Selected, 'c', 78, false},
    {Stack::Default, Scene::ObjectOfTwo, 'c', 78, true},
    {Stack::Default, Scene::ObjectOfTwo, 'c', 87, true},
    {Stack::Default, Scene::ObjectOfTwo, 'c', 106, true},
    {Stack::Default, Scene::ObjectOfTwo, 'c', 80, false},
    {Stack::Default, Scene::ObjectOfTwo, 'c', 82, true},
    {Stack::Default, Scene::ObjectOfThree, 'c', 80, true},
    {Stack::Default, Scene::BackgroundOfThree, 'c', 80, false},
    {Stack::Default, Scene::BackgroundOfThree, 'c', 82, true},
    {Stack::Default, Scene::Kind1, 'c', 51, false},
    {Stack::Default, Scene::Kind1, 'c', 52, false},
    {Stack::Default, Scene::Kind1, 'c', 50, true},
    // Controls of the default session.
    {Stack::Default, Scene::NoPicture, 'v', 30, true},
    {Stack::Default, Scene::NoPicture, 'v', 37, true},
    {Stack::Default, Scene::NoPicture, 'v', 39, false},
    {Stack::Default, Scene::NoPicture, 'v', 42, false},
    {Stack::Default, Scene::NoPicture, 'v', 128, true},
    {Stack::DefaultStored, Scene::NoPicture, 'v', 37, true},
    {Stack::DefaultStored, Scene::NoPicture, 'v', 30, false},
    // Full screen hides the status bar and blocks nothing.
    {Stack::FullScreen, Scene::Plain, 'v', 41, false},
    {Stack::FullScreen, Scene::Plain, 'v', 40, true},
    {Stack::FullScreen, Scene::Plain, 'c', 3, true},
    {Stack::FullScreen, Scene::Plain, 'c', 0, true},
    // The task assistant's menu.
    {Stack::TutorMenu, Scene::Plain, 'c', 0, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 7, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 10, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 34, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 36, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 52, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 59, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 66, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 99, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 100, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 110, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 120, false},
    {Stack::TutorMenu, Scene::Plain, 'c', 121, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 125, true},
    {Stack::TutorMenu, Scene::Plain, 'c', 127, false},
    {Stack::TutorMenu, Scene::Plain, 'v', 42, true},
    {Stack::TutorMenu, Scene::Plain, 'v', 35, false},
    {Stack::TutorMenu, Scene::Plain, 'v', 38, false},
    {Stack::TutorMenu, Scene::Plain, 'v', 40, true},
    {Stack::DefaultStored, Scene::NoPicture, 'v', 42, false},
    // A page on top of the menu takes more away; the brush window the user keeps goes too.
    {Stack::TutorMenuPage, Scene::Plain, 'c', 0, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 1, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 2, true},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 45, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 48, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 59, true},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 63, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 121, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 125, false},
    {Stack::TutorMenuPage, Scene::Plain, 'c', 130, true},
    {Stack::TutorMenuPage, Scene::Plain, 'v', 42, true},
    {Stack::TutorMenuPage, Scene::Plain, 'v', 36, false},
    {Stack::TutorMenuPage, Scene::Plain, 'v', 37, false},
    {Stack::TutorMenuPage, Scene::Plain, 'v', 128, false},
    {Stack::TutorMenuPage, Scene::Plain, 'v', 41, true},
    // The picture's default modal session changes nothing.
    {Stack::PictureDefault, Scene::Plain, 'c', 0, true},
    {Stack::PictureDefault, Scene::Plain, 'c', 67, false},
    {Stack::PictureDefault, Scene::Plain, 'v', 39, false},
    // An effect session on the background.
    {Stack::EffectOnBackground, Scene::Plain, 'c', 0, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 2, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 5, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 12, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 13, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 14, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 15, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 16, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 23, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 24, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 33, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 58, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 59, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 87, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 88, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 90, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 91, false},
    {Stack::EffectOnBackground, Scene::Selected, 'c', 92, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 97, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 99, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 110, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 111, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 121, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 123, true},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 127, false},
    {Stack::EffectOnBackground, Scene::Plain, 'c', 130, true},
    {Stack::EffectOnBackground, Scene::Plain, 'v', 39, true},
    {Stack::EffectOnBackground, Scene::Plain, 'v', 43, false},
    {Stack::EffectOnBackground, Scene::Plain, 'v', 40, true},
    // On an object the selection tools and commands go too.
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 14, false},
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 15, false},
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 88, false},
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 89, false},
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 96, false},
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 13, true},
    {Stack::EffectOnObject, Scene::ObjectOfTwo, 'c', 97, true},
    // The task assistant hides the effect-parameter window that the effect shows.
    {Stack::EffectUnderTutorMenu, Scene::Plain, 'v', 39, false},
    {Stack::EffectUnderTutorMenu, Scene::Plain, 'v', 42, true},
    {Stack::EffectUnderTutorMenu, Scene::Plain, 'c', 97, false},
    // A paint stroke takes only the shortcuts and the undo buttons.
    {Stack::Paint, Scene::Plain, 'c', 129, false},
    {Stack::Paint, Scene::Plain, 'c', 130, false},
    {Stack::Paint, Scene::Plain, 'c', 0, true},
    {Stack::Paint, Scene::Plain, 'c', 128, true},
    {Stack::Paint, Scene::Plain, 'v', 39, false},
    // A tool session leaves the zoom, the exit and the two bars; the text tool also the undo
    // buttons.
    {Stack::Crop, Scene::Plain, 'c', 0, false},
    {Stack::Crop, Scene::Plain, 'c', 30, false},
    {Stack::Crop, Scene::Plain, 'c', 31, true},
    {Stack::Crop, Scene::Plain, 'c', 36, true},
    {Stack::Crop, Scene::Plain, 'c', 58, false},
    {Stack::Crop, Scene::Plain, 'c', 59, true},
    {Stack::Crop, Scene::Plain, 'c', 99, false},
    {Stack::Crop, Scene::Plain, 'c', 100, true},
    {Stack::Crop, Scene::Plain, 'c', 104, true},
    {Stack::Crop, Scene::Selected, 'c', 105, false},
    {Stack::Crop, Scene::Plain, 'c', 107, true},
    {Stack::Crop, Scene::Plain, 'c', 129, false},
    {Stack::Crop, Scene::Plain, 'c', 130, true},
    {Stack::Crop, Scene::Plain, 'v', 35, true},
    {Stack::Tool, Scene::Plain, 'c', 130, true},
    {Stack::Tool, Scene::Plain, 'c', 65, false},
    {Stack::Tool, Scene::Plain, 'c', 101, true},
    {Stack::Text, Scene::Plain, 'c', 130, false},
    {Stack::Text, Scene::Plain, 'c', 129, false},
    {Stack::Text, Scene::Plain, 'c', 100, true},
    {Stack::Text, Scene::Plain, 'c', 31, true},
    {Stack::Text, Scene::Plain, 'c', 0, false},
};

// Makes one test per row, named by its index in the table. A row inserted in the middle renumbers
// the tests after it, which matters to anyone who runs or filters them by name.
INSTANTIATE_TEST_SUITE_P(Tables, SessionFilterTest, ::testing::ValuesIn(kRows));

} // namespace
