// The X11 driver and the other programs: the clipboard between two programs and the files they drop.
#include "X11Fixture.h"

using namespace display;
using namespace x11test;

// ---- clipboard ----

TEST_F(X11Test, ClipboardBetweenTwoPrograms)
{
    // A second driver on a connection of its own plays the other program, so both ends of the
    // transfer are tested.
    std::unique_ptr<X11> other = X11::Open(DisplayName().c_str());
    ASSERT_NE(other, nullptr);
    std::string large(1500 * 1000, '\0'); // beyond one request: goes in pieces
    // The bytes change with their position (16, 32 and 49 for i = 1, 2 and 3), so misplaced pieces
    // are likely to show in the comparison.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 131) >> 3);
    // Counted in the callback, which runs while the pump thread serves the other driver, and read
    // by the test thread, hence atomic.
    std::atomic<int> asked{0};
    other->SetClipboardOffer({"UTF8_STRING", "image/png"},
                             [&](const std::string& type, std::string& data)
                             {
                                 ++asked;
                                 data = type == "UTF8_STRING" ? std::string("gr\xC3\xBC\xC3\x9F") : large;
                                 return true;
                             });
    other->ClaimClipboard();
    EXPECT_TRUE(other->OwnsClipboard());
    EXPECT_FALSE(D().OwnsClipboard());

    std::atomic<bool> stop{false};
    std::atomic<int> changed{0};
    // A read blocks this thread until the owner answers, so the owner needs a thread that keeps
    // handling its events. Without it the requests below would get no reply.
    std::thread pump(
        [&]
        {
            while (!stop)
            {
                // The short time-out lets the loop notice `stop` even when no event comes.
                other->Wait(50);
                Event e;
                while (other->Poll(e))
                    if (e.kind == Event::Kind::ClipboardChanged)
                        ++changed;
            }
        });
    std::vector<std::string> types = D().ClipboardTypes();
    EXPECT_EQ(types, (std::vector<std::string>{"UTF8_STRING", "image/png"}));
    std::string data;
    EXPECT_TRUE(D().ReadClipboard("UTF8_STRING", data));
    EXPECT_EQ(data, "gr\xC3\xBC\xC3\x9F");
    EXPECT_TRUE(D().ReadClipboard("image/png", data));
    EXPECT_TRUE(data == large) << "large data arrives whole (" << data.size() << " bytes)";
    EXPECT_FALSE(D().ReadClipboard("text/html", data)) << "not offered";
    // One call for each successful read: neither listing the types nor asking for one that is not
    // offered makes the owner produce data.
    EXPECT_EQ(asked.load(), 2);

    // We take it over: the other program hears of it.
    D().SetClipboardOffer({"STRING"},
                          [](const std::string&, std::string& d)
                          {
                              d = "ours";
                              return true;
                          });
    D().ClaimClipboard();
    EXPECT_TRUE(D().OwnsClipboard());
    auto start = Clock::now();
    // The notice arrives on the pump thread, so its moment is unknown here; five seconds bound the
    // wait.
    while (changed == 0 && ElapsedMs(start) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(changed.load(), 1);
    EXPECT_FALSE(other->OwnsClipboard());
    EXPECT_TRUE(D().ReadClipboard("STRING", data)) << "our own offer, without a round trip to ourselves";
    EXPECT_EQ(data, "ours");
    // The thread uses locals by reference and must be finished before they go out of scope;
    // destroying a thread that was not joined would also end the program.
    stop = true;
    pump.join();
}

// Another program may list a type whose atom has an empty name: it is no type to ask for.
TEST_F(X11Test, AClipboardTypeWithoutANameIsLeftOut)
{
    std::unique_ptr<X11> other = X11::Open(DisplayName().c_str());
    ASSERT_NE(other, nullptr);
    other->SetClipboardOffer({"", "UTF8_STRING"},
                             [](const std::string&, std::string& data)
                             {
                                 data = "text";
                                 return true;
                             });
    other->ClaimClipboard();
    std::atomic<bool> stop{false};
    // Even the list of types comes from the owner, so the other driver has to be served during the
    // call below.
    std::thread pump(
        [&]
        {
            while (!stop)
            {
                other->Wait(50);
                Event e;
                while (other->Poll(e))
                {
                }
            }
        });
    // The nameless entry disappears and the rest stays, so the list has one element, not two.
    EXPECT_EQ(D().ClipboardTypes(), (std::vector<std::string>{"UTF8_STRING"}));
    stop = true;
    pump.join();
}

// ---- drag and drop from other programs ----

TEST_F(X11Test, FilesDroppedByAnotherProgram)
{
    NativeId target = ShownWindow(R(100, 100, 300, 300));
    ::Window source = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
    Atom selection = AtomOf("XdndSelection"), uriList = AtomOf("text/uri-list"),
         copy = AtomOf("XdndActionCopy");
    // The messages carry no file names. The driver fetches them by asking the owner of this
    // selection, which the source window becomes here and `await` answers for.
    XSetSelectionOwner(m_x, selection, source, CurrentTime);
    // Sends one message of the XDND protocol to the target. The first value is the source window,
    // which is where the driver sends its replies; the other four depend on the message type.
    auto send = [&](const char* type, long l1, long l2, long l3, long l4)
    {
        XEvent msg{};
        msg.xclient.type = ClientMessage;
        msg.xclient.window = target;
        msg.xclient.message_type = AtomOf(type);
        msg.xclient.format = 32;
        msg.xclient.data.l[0] = static_cast<long>(source);
        msg.xclient.data.l[1] = l1;
        msg.xclient.data.l[2] = l2;
        msg.xclient.data.l[3] = l3;
        msg.xclient.data.l[4] = l4;
        // With an empty event mask the message goes to the client that created the window, which
        // is the driver.
        XSendEvent(m_x, target, False, NoEventMask, &msg);
        XSync(m_x, False);
    };
    // Pumps the driver while waiting for a client message of `type` to the source.
    auto await = [&](const char* type, XEvent& out)
    {
        auto start = Clock::now();
        while (ElapsedMs(start) < 5000)
        {
            Event e;
            while (D().Poll(e))
                seen.push_back(e);
            while (XPending(m_x))
            {
                XNextEvent(m_x, &out);
                if (out.type == SelectionRequest)
                {
                    XSelectionRequestEvent& r = out.xselectionrequest;
                    std::string list = "file:///tmp/dropped%20one.png\r\nfile:///home/u/second\r\n";
                    // The data must be in the requestor's property before the notice is sent,
                    // since the notice tells it to read.
                    XChangeProperty(m_x, r.requestor, r.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()),
                                    static_cast<int>(list.size()));
                    XEvent reply{};
                    // The reply repeats the fields of the request, by which the requestor
                    // recognises the transfer it asked for.
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = r.requestor;
                    reply.xselection.selection = r.selection;
                    reply.xselection.target = r.target;
                    reply.xselection.property = r.property;
                    reply.xselection.time = r.time;
                    XSendEvent(m_x, r.requestor, False, NoEventMask, &reply);
                    XSync(m_x, False);
                }
                else if (out.type == ClientMessage && out.xclient.message_type == AtomOf(type))
                    return true;
            }
            // Events for the source arrive on the other connection and do not end this wait, so it
            // is kept short.
            D().Wait(20);
        }
        return false;
    };
    // The top byte is the protocol version, 5. Bit 0 is clear, which means that the offered types,
    // at most three, stand in the message itself.
    send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
    // The position is in root coordinates, x in the upper 16 bits and y in the lower: (150, 160)
    // lies inside the target window.
    send("XdndPosition", 0, (150L << 16) | 160, CurrentTime, static_cast<long>(copy));
    XEvent status;
    ASSERT_TRUE(await("XdndStatus", status));
    EXPECT_EQ(status.xclient.data.l[0], static_cast<long>(target));
    EXPECT_EQ(status.xclient.data.l[1] & 1, 1) << "files are accepted";
    EXPECT_EQ(status.xclient.data.l[4], static_cast<long>(copy));

    // Sent only after the status has come back, as a source has to know whether the target accepts
    // before it drops.
    send("XdndDrop", 0, CurrentTime, 0, 0);
    XEvent finished;
    ASSERT_TRUE(await("XdndFinished", finished));
    EXPECT_EQ(finished.xclient.data.l[1] & 1, 1);
    Event drop;
    // `await` polls the driver too and may already have put the event into `seen`; only otherwise
    // is there something left to wait for.
    auto found = std::find_if(seen.begin(), seen.end(),
                              [](const Event& e) { return e.kind == Event::Kind::DropFiles; });
    if (found != seen.end())
        drop = *found;
    else
        ASSERT_TRUE(PumpFor(Event::Kind::DropFiles, target, drop, 1000));
    EXPECT_EQ(drop.window, target);
    // Each file URI loses its scheme, the line ends separate the entries, and %20 becomes a space.
    EXPECT_EQ(drop.files, (std::vector<std::string>{"/tmp/dropped one.png", "/home/u/second"}));
    // The point stays in screen coordinates; relative to the window it would be (50, 60).
    EXPECT_EQ(drop.x, 150);
    EXPECT_EQ(drop.y, 160);

    // Something that is not files is refused.
    seen.clear();
    send("XdndEnter", 5L << 24, static_cast<long>(AtomOf("UTF8_STRING")), 0, 0);
    send("XdndPosition", 0, (150L << 16) | 160, CurrentTime, static_cast<long>(copy));
    ASSERT_TRUE(await("XdndStatus", status));
    EXPECT_EQ(status.xclient.data.l[1] & 1, 0);
    send("XdndDrop", 0, CurrentTime, 0, 0);
    // The driver has to answer even a drop it refused, with bit 0 clear, so that the source learns
    // the exchange is over.
    ASSERT_TRUE(await("XdndFinished", finished));
    EXPECT_EQ(finished.xclient.data.l[1] & 1, 0);
    for (const Event& e : seen)
        EXPECT_NE(e.kind, Event::Kind::DropFiles);
    XDestroyWindow(m_x, source);
}
