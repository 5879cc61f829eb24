// The headless display grabs the pointer for the window a button was pressed over until the last
// button is up, as an X server does, so a drag that leaves every window still ends where it began.
#include "Headless.h"

#include <gtest/gtest.h>

#include <vector>

using namespace display;

namespace
{

std::vector<Event> Drain(Headless& d)
{
    std::vector<Event> events;
    Event e;
    while (d.Poll(e))
        events.push_back(e);
    return events;
}

// The pointer events only (leave notices are checked on their own).
std::vector<Event> PointerEvents(const std::vector<Event>& all)
{
    std::vector<Event> out;
    for (const Event& e : all)
        if (e.kind != Event::Kind::PointerLeave)
            out.push_back(e);
    return out;
}

NativeId Shown(Headless& d, const Rect& r)
{
    NativeId id = d.Create(r, {}, "w");
    d.SetVisible(id, true);
    return id;
}

TEST(HeadlessImplicitGrab, ReleaseOverNoWindowReachesThePressedWindow)
{
    Headless d;
    NativeId a = Shown(d, {0, 0, 100, 100});
    NativeId b = Shown(d, {200, 0, 300, 100});
    d.InjectMouseMove(10, 10);
    Drain(d);

    d.InjectButton(10, 10, 1, true);
    d.InjectMouseMove(600, 500); // over nothing of ours
    d.InjectMouseMove(250, 50);  // over b
    d.InjectButton(600, 500, 1, false);
    const std::vector<Event> all = Drain(d);
    const std::vector<Event> e = PointerEvents(all);
    ASSERT_EQ(e.size(), 5u);
    const Event::Kind kinds[] = {Event::Kind::ButtonDown, Event::Kind::MouseMove, Event::Kind::MouseMove,
                                 Event::Kind::MouseMove, Event::Kind::ButtonUp};
    for (size_t i = 0; i < e.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].kind, kinds[i]);
        EXPECT_EQ(e[i].window, a) << "the drag stays with the window it began in";
    }
    EXPECT_EQ(e[4].x, 600);
    EXPECT_EQ(e[4].y, 500);
    EXPECT_EQ(e[4].button, 1);
    EXPECT_EQ(e[4].state, 0u);
    EXPECT_EQ(d.GrabWindow(), 0u) << "the implicit grab is not an explicit one";
    // Leaving our windows is still told, as the X server tells it during such a grab.
    bool left = false;
    for (const Event& ev : all)
        left = left || ev.kind == Event::Kind::PointerLeave;
    EXPECT_TRUE(left);

    // With the button up the grab is over: events go by position again.
    d.InjectMouseMove(250, 50);
    d.InjectButton(600, 500, 1, true); // a press over nothing grabs nothing
    d.InjectMouseMove(50, 50);
    const std::vector<Event> after = PointerEvents(Drain(d));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].window, b);
    EXPECT_EQ(after[1].window, a);
    EXPECT_EQ(after[1].kind, Event::Kind::MouseMove);
}

TEST(HeadlessImplicitGrab, GrabLastsUntilTheLastButtonIsUp)
{
    Headless d;
    NativeId a = Shown(d, {0, 0, 100, 100});
    NativeId b = Shown(d, {200, 0, 300, 100});
    d.InjectButton(10, 10, 1, true);
    d.InjectButton(250, 50, 2, true); // over b, but a holds the pointer
    d.InjectButton(600, 500, 1, false);
    d.InjectMouseMove(250, 60); // the right button still holds it
    d.InjectButton(700, 500, 2, false);
    d.InjectMouseMove(250, 70);
    const std::vector<Event> e = PointerEvents(Drain(d));
    struct Want
    {
        Event::Kind kind;
        NativeId window;
        uint32_t state;
    } want[] = {
        {Event::Kind::MouseMove, a, 0},
        {Event::Kind::ButtonDown, a, kLeftButton},
        {Event::Kind::MouseMove, a, kLeftButton},
        {Event::Kind::ButtonDown, a, kLeftButton | kRightButton},
        {Event::Kind::MouseMove, a, kLeftButton | kRightButton},
        {Event::Kind::ButtonUp, a, kRightButton},
        {Event::Kind::MouseMove, a, kRightButton},
        {Event::Kind::MouseMove, a, kRightButton},
        {Event::Kind::ButtonUp, a, 0},
        {Event::Kind::MouseMove, b, 0},
    };
    ASSERT_EQ(e.size(), std::size(want));
    for (size_t i = 0; i < e.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].kind, want[i].kind);
        EXPECT_EQ(e[i].window, want[i].window);
        EXPECT_EQ(e[i].state, want[i].state);
    }
}

TEST(HeadlessImplicitGrab, ExplicitGrabTakesOverAndWindowLossEndsIt)
{
    Headless d;
    NativeId a = Shown(d, {0, 0, 100, 100});
    NativeId b = Shown(d, {200, 0, 300, 100});
    NativeId c = Shown(d, {400, 0, 500, 100});

    // An explicit grab during the drag wins, and its end ends the drag's grab as well.
    d.InjectMouseMove(10, 10);
    Drain(d);
    d.InjectButton(10, 10, 1, true);
    d.GrabPointer(b, true);
    d.InjectMouseMove(600, 500);
    d.GrabPointer(b, false);
    d.InjectMouseMove(450, 50);
    std::vector<Event> e = PointerEvents(Drain(d));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].window, a);
    EXPECT_EQ(e[1].window, b);
    EXPECT_EQ(e[2].window, c);
    d.InjectButton(450, 50, 1, false);
    Drain(d);

    // The pressed window going away ends the grab; nothing is sent to it afterwards.
    struct Case
    {
        const char* name;
        bool destroy;
    } cases[] = {{"hidden", false}, {"destroyed", true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        NativeId w = Shown(d, {0, 200, 100, 300});
        d.InjectMouseMove(10, 210);
        Drain(d);
        d.InjectButton(10, 210, 1, true);
        e = PointerEvents(Drain(d));
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].kind, Event::Kind::ButtonDown);
        EXPECT_EQ(e[0].window, w);
        if (k.destroy)
            d.Destroy(w);
        else
            d.SetVisible(w, false);
        d.InjectMouseMove(250, 50);
        d.InjectButton(600, 500, 1, false);
        e = PointerEvents(Drain(d));
        ASSERT_EQ(e.size(), 1u) << "the release over nothing goes nowhere";
        EXPECT_EQ(e[0].kind, Event::Kind::MouseMove);
        EXPECT_EQ(e[0].window, b) << "over b, with no grab left";
    }
}

} // namespace
