// A libFuzzer target for the X11 driver's readers of other programs' selections: the clipboard's
// list of types and its data (whole or in INCR pieces), and files dropped by XDND (the source's
// type list and the dropped URI list). The target starts its own Xvfb; a second connection plays
// the other program, answering each request of the driver as the input says.
//
// The input is a script of answers, read front to back (Script below): the answer to the driver's
// TARGETS request, one answer for each clipboard read, then a drag: the source's type list, how
// it announces its types, and the answer to the drop's request. Answers run out as refusals.
//
// Beyond what the sanitizers catch, findings are: a drop that is never finished, a dropped path
// that is not absolute or holds a zero byte, and a type name that is empty.
#include "../tests/support/XvfbServer.h"
#include "Display.h"
#include "FuzzSupport.h"
#include "X11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

// Xlib keeps what it learns of the server (atom names, extensions) for the connection's life.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\n";
}

namespace
{
// Types the driver asks for beside those the clipboard lists.
const char* const kAskedTypes[] = {"UTF8_STRING", "image/bmp"};
constexpr size_t kMaxListedTypes = 4;
constexpr size_t kMaxTargetsBytes = 256;
constexpr int kDropTimeoutMs = 5000;

// One answer of the other program to a selection request.
struct Answer
{
    enum Kind
    {
        Whole,
        Refuse,
        Pieces
    } kind = Refuse;
    Atom type = XA_STRING;
    int format = 8;
    std::string data;
    size_t piece = 1;
};

// Reads the input front to back; past its end every read gives zeros.
class Script
{
  public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string Bytes(size_t n)
    {
        n = std::min(n, m_size - m_at);
        std::string out(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return out;
    }
    bool AtEnd() const { return m_at >= m_size; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class OtherProgram
{
  public:
    explicit OtherProgram(const std::string& display)
    {
        m_dpy = XOpenDisplay(display.c_str());
        if (!m_dpy)
            fuzz::Fail("connecting to", display);
        m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        for (const char* name : {"CLIPBOARD", "TARGETS", "INCR", "UTF8_STRING", "text/uri-list", "image/bmp",
                                 "XdndSelection", "XdndTypeList", "XdndEnter", "XdndPosition", "XdndDrop",
                                 "XdndFinished", "XdndActionCopy", "TIMESTAMP"})
            m_atoms.push_back(XInternAtom(m_dpy, name, False));
        XSetSelectionOwner(m_dpy, Atom_("CLIPBOARD"), m_window, CurrentTime);
        XSetSelectionOwner(m_dpy, Atom_("XdndSelection"), m_window, CurrentTime);
        XSync(m_dpy, False);
        m_thread = std::thread([this] { Serve(); });
    }

    Atom Atom_(const char* name) const { return XInternAtom(m_dpy, name, True); }

    // The atom of a type choice of the script: predefined atoms, ours, and None.
    Atom TypeOf(uint8_t choice) const
    {
        if (choice < m_atoms.size())
            return m_atoms[choice];
        if (choice == 255)
            return None;
        return Atom(choice - m_atoms.size() + 1); // the predefined atoms from XA_PRIMARY on
    }

    // An answer; its data at most `most` bytes long.
    Answer ReadAnswer(Script& s, size_t most = 65535) const
    {
        Answer a;
        const uint8_t kind = s.Byte();
        a.kind = kind % 3 == 0 ? Answer::Whole : kind % 3 == 1 ? Answer::Pieces : Answer::Refuse;
        a.type = TypeOf(s.Byte());
        static const int formats[4] = {8, 32, 16, 8};
        a.format = formats[s.Byte() % 4];
        const size_t length = size_t(s.Byte()) | size_t(s.Byte()) << 8;
        a.data = s.Bytes(std::min(length, most));
        // Pieces of a few bytes would make every input thousands of round trips.
        a.piece = 64 + s.Byte() * 64;
        return a;
    }

    void SetAnswers(std::deque<Answer> answers)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers = std::move(answers);
        m_transfer = {};
    }

    void SetTypeList(const Answer& list)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Put(m_window, Atom_("XdndTypeList"), list, list.data);
        XSync(m_dpy, False);
    }

    void SendDnd(::Window target, const char* message, long l1, long l2)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target;
        e.xclient.message_type = Atom_(message);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(m_window);
        e.xclient.data.l[1] = l1;
        e.xclient.data.l[2] = l2;
        e.xclient.data.l[3] = 0;
        e.xclient.data.l[4] = long(Atom_("XdndActionCopy"));
        XSendEvent(m_dpy, target, False, NoEventMask, &e);
        XFlush(m_dpy);
    }

    int Finished() const { return m_finished.load(); }

  private:
    // Sets the property of the requestor as the answer says (format 32 items are longs in Xlib).
    void Put(::Window w, Atom property, const Answer& a, const std::string& bytes)
    {
        if (a.format == 32)
        {
            std::vector<long> items(bytes.size() / 4);
            for (size_t i = 0; i < items.size(); ++i)
                items[i] = long(uint32_t(uint8_t(bytes[4 * i])) | uint32_t(uint8_t(bytes[4 * i + 1])) << 8 |
                                uint32_t(uint8_t(bytes[4 * i + 2])) << 16 |
                                uint32_t(uint8_t(bytes[4 * i + 3])) << 24);
            XChangeProperty(m_dpy, w, property, a.type, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(items.data()), int(items.size()));
        }
        else
            XChangeProperty(m_dpy, w, property, a.type, a.format, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            int(bytes.size() * 8 / a.format));
    }

    void Notify(const XSelectionRequestEvent& r, Atom property)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.property = property;
        reply.xselection.time = r.time;
        XSendEvent(m_dpy, r.requestor, False, NoEventMask, &reply);
    }

    void OnRequest(const XSelectionRequestEvent& r)
    {
        Answer a;
        if (!m_answers.empty())
        {
            a = std::move(m_answers.front());
            m_answers.pop_front();
        }
        if (a.kind == Answer::Refuse || r.property == None || a.type == None)
        {
            Notify(r, None);
            return;
        }
        if (a.kind == Answer::Pieces)
        {
            // INCR: the size, then a piece after each deletion of the property, then an empty one.
            XSelectInput(m_dpy, r.requestor, PropertyChangeMask);
            Answer header{Answer::Whole, Atom_("INCR"), 32, std::string(4, '\0'), 1};
            const uint32_t total = uint32_t(a.data.size());
            std::memcpy(header.data.data(), &total, 4);
            Put(r.requestor, r.property, header, header.data);
            m_transfer = Transfer{true, r.requestor, r.property, std::move(a), 0};
        }
        else
            Put(r.requestor, r.property, a, a.data);
        Notify(r, r.property);
    }

    void OnPropertyDelete(const XPropertyEvent& p)
    {
        Transfer& t = m_transfer;
        if (!t.active || p.window != t.requestor || p.atom != t.property)
            return;
        const size_t n = std::min(t.answer.piece, t.answer.data.size() - t.offset);
        Put(t.requestor, t.property, t.answer, t.answer.data.substr(t.offset, n));
        t.offset += n;
        if (n == 0)
        {
            XSelectInput(m_dpy, t.requestor, NoEventMask);
            t = {};
        }
    }

    void Serve()
    {
        for (;;)
        {
            // The test's thread talks on this connection too (atoms, client messages), and Xlib
            // then reads our events into its queue, where polling the socket does not see them:
            // events already queued are served at once, and the wait for new ones is short.
            bool queued;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                queued = XQLength(m_dpy) > 0;
            }
            if (!queued)
            {
                pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
                poll(&fd, 1, 2);
            }
            std::lock_guard<std::mutex> hold(m_lock);
            while (XPending(m_dpy))
            {
                XEvent e;
                XNextEvent(m_dpy, &e);
                if (e.type == SelectionRequest)
                    OnRequest(e.xselectionrequest);
                else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete)
                    OnPropertyDelete(e.xproperty);
                else if (e.type == ClientMessage && e.xclient.message_type == Atom_("XdndFinished"))
                    ++m_finished;
            }
            XFlush(m_dpy);
        }
    }

    struct Transfer
    {
        bool active = false;
        ::Window requestor = 0;
        Atom property = 0;
        Answer answer;
        size_t offset = 0;
    };

    ::Display* m_dpy = nullptr;
    ::Window m_window = 0;
    std::vector<Atom> m_atoms;
    std::mutex m_lock;
    std::deque<Answer> m_answers;
    Transfer m_transfer;
    std::atomic<int> m_finished{0};
    std::thread m_thread;
};

struct Setup
{
    testenv::XvfbServer server{"320x240x24"};
    std::unique_ptr<display::X11> driver;
    std::unique_ptr<OtherProgram> other;
    display::NativeId target = 0;
};

Setup& TheSetup()
{
    static Setup* setup = []
    {
        auto* s = new Setup;
        if (!s->server.Running())
            fuzz::Fail("starting", "Xvfb");
        s->driver = display::X11::Open(s->server.Name().c_str());
        if (!s->driver)
            fuzz::Fail("opening the X11 driver on", s->server.Name());
        s->other = std::make_unique<OtherProgram>(s->server.Name());
        s->target = s->driver->Create(display::Rect{10, 10, 110, 110}, {}, "drop target");
        s->driver->SetVisible(s->target, true);
        return s;
    }();
    return *setup;
}

void CheckFiles(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
        if (f.empty() || f[0] != '/' || f.find('\0') != std::string::npos)
            fuzz::Finding("a dropped path \"%s\"", f.c_str());
}

void Drain(display::Driver& driver)
{
    display::Event e;
    while (driver.Poll(e))
        if (e.kind == display::Event::Kind::DropFiles)
            CheckFiles(e.files);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& setup = TheSetup();
    display::X11& driver = *setup.driver;
    OtherProgram& other = *setup.other;
    Script script(data, size);

    // The clipboard: the list of types, then the data of some of them.
    std::deque<Answer> answers;
    // The driver asks the server for the name of every type listed, one round trip each: a
    // clipboard offers a handful.
    answers.push_back(other.ReadAnswer(script, kMaxTargetsBytes));
    for (int i = 0; i < int(kMaxListedTypes) + 2 && !script.AtEnd(); ++i)
        answers.push_back(other.ReadAnswer(script));
    other.SetAnswers(std::move(answers));
    std::vector<std::string> types = driver.ClipboardTypes();
    if (types.size() > kMaxListedTypes)
        types.resize(kMaxListedTypes);
    for (const char* type : kAskedTypes)
        types.push_back(type);
    for (const std::string& type : types)
    {
        if (type.empty())
            fuzz::Finding("a clipboard type without a name");
        std::string bytes;
        driver.ReadClipboard(type, bytes);
    }
    Drain(driver);

    // A drag: the source's types, announced in the message or as the list on its window, and the
    // answer to the drop's request for the URI list.
    const Answer typeList = other.ReadAnswer(script);
    other.SetTypeList(typeList);
    const uint8_t announce = script.Byte();
    std::deque<Answer> drop;
    drop.push_back(other.ReadAnswer(script));
    other.SetAnswers(std::move(drop));
    // Bit 0: more than three types, listed on the source's window; bit 1: the URI list among the
    // three announced in the message.
    const long inlineType = long(other.Atom_(announce & 2 ? "text/uri-list" : "UTF8_STRING"));
    const int finished = other.Finished();
    other.SendDnd(setup.target, "XdndEnter", (5L << 24) | (announce & 1), inlineType);
    other.SendDnd(setup.target, "XdndPosition", 0, (50L << 16) | 50);
    other.SendDnd(setup.target, "XdndDrop", 0, CurrentTime);
    const auto start = std::chrono::steady_clock::now();
    while (other.Finished() == finished)
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kDropTimeoutMs))
            fuzz::Finding("a drop was never finished");
        driver.Wait(5);
        Drain(driver);
    }
    Drain(driver);
    return 0;
}
