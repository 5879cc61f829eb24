// The real program on a private Xvfb, as a user meets it: started with a command line in a
// scratch home of its own, looked at through the X server (top-level windows, screen pixels,
// screenshots kept as test artefacts) and driven with input injected through XTEST.
#pragma once
#include "Png.h"
#include "TestEnv.h"
#include "XvfbServer.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace scenario
{

// The main window's picture area ends this far above the window's bottom edge: below it lie the
// browser panel with the open pictures' thumbnails and the status bar.
constexpr int kBelowPictureArea = 150;

// An ImageMagick rendering read from a binary PPM; reads outside it take the nearest edge pixel.
struct PpmPicture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[size_t(y) * width + x];
    }
};

// Empty when the file is no 8-bit binary PPM.
inline PpmPicture ReadPpm(const std::string& path)
{
    PpmPicture r;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> r.width >> r.height >> maximum;
    in.get();
    if (magic != "P6" || r.width <= 0 || r.height <= 0 || maximum != 255)
        return PpmPicture();
    r.pixels.resize(size_t(r.width) * r.height);
    for (uint32_t& p : r.pixels)
    {
        unsigned char rgb[3] = {};
        in.read(reinterpret_cast<char*>(rgb), 3);
        p = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    return in ? r : PpmPicture();
}

// The tools' test photo: ImageMagick's built-in rose enlarged 8 times (560 x 368), as a JPEG at
// that path; false when ImageMagick could not make it.
inline bool MakeRosePhoto(const std::string& path)
{
    int status = -1;
    testenv::RunCommand("convert-im6.q16 rose: -scale 800% '" + path + "' 2>&1", &status);
    return status == 0;
}

using Clock = std::chrono::steady_clock;

inline long MillisecondsSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Polls the condition every 20 ms; false when it did not come true in time.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (true)
    {
        if (condition())
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A rectangle of screen pixels, right and bottom exclusive; empty until a pixel widens it.
struct Box
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right <= left; }
    int Width() const { return Empty() ? 0 : right - left; }
    int Height() const { return Empty() ? 0 : bottom - top; }
    int Area() const { return Width() * Height(); }
    void Widen(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
};

// True when each of the three colour channels lies within the tolerance.
inline bool NearColour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The bounding box of the pixels inside the area further than the tolerance from the colour at its
// top left corner (the grey behind a picture).
inline Box PictureBox(const raster::Surface& s, const Box& area, int tolerance)
{
    const uint32_t background = s.Row(area.top)[area.left] & 0xFFFFFF;
    Box b;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (!NearColour(s.Row(y)[x] & 0xFFFFFF, background, tolerance))
                b.Widen(x, y);
    return b;
}

// True when the two screens show the same pixels inside the box.
inline bool SamePixels(const raster::Surface& a, const raster::Surface& b, const Box& box)
{
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (a.Row(y)[x] != b.Row(y)[x])
                return false;
    return true;
}

struct TopWindow
{
    Window id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class Scenario
{
  public:
    // home: an empty scratch folder, ending in a slash.
    explicit Scenario(const std::string& home, const std::string& screen = "1280x800x24")
        : m_server(screen), m_home(home)
    {
        m_runtime = m_home + "run";
        mkdir(m_runtime.c_str(), 0700);
        if (m_server.Running())
            m_x = XOpenDisplay(m_server.Name().c_str());
        // Windows come and go while they are looked at: a window gone between the listing and the
        // question about it is no error of the test.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~Scenario()
    {
        for (pid_t pid : m_started)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (m_x)
            XCloseDisplay(m_x);
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // False when Xvfb is missing or does not come up.
    bool Ready() const { return m_x != nullptr; }
    ::Display* X() const { return m_x; }
    // The X display's name, ":N".
    const std::string& DisplayName() const { return m_server.Name(); }
    // The scratch home of the program; its files and the working folder of the commands.
    const std::string& Home() const { return m_home; }
    const std::string& RuntimeDir() const { return m_runtime; }

    // The file that the error output of the programs started from now on goes to; none keeps the
    // test's own.
    void SetErrorOutput(const std::string& path) { m_errorOutput = path; }
    // The program that Start runs from now on; empty: the build's own.
    void SetProgram(const std::string& path) { m_program = path; }

    // Starts the program with the arguments in the scratch home as its working folder.
    pid_t Start(const std::vector<std::string>& arguments, uid_t uid = 0)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(m_home.c_str()) != 0)
                _exit(126);
            if (!m_errorOutput.empty())
            {
                const int fd = open(m_errorOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
                if (fd < 0 || dup2(fd, 2) < 0)
                    _exit(124);
            }
            setenv("DISPLAY", m_server.Name().c_str(), 1);
            setenv("BROVISTA_DISPLAY", "x11", 1);
            setenv("HOME", m_home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (m_home + ".config").c_str(), 1);
            setenv("XDG_DATA_HOME", (m_home + ".local/share").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
            unsetenv("BROVISTA_RUNTIME_DIR");
            unsetenv("BROVISTA_IPC_NAMESPACE");
            if (uid != 0 && setuid(uid) != 0)
                _exit(125);
            std::vector<char*> argv;
            std::string program = m_program.empty() ? std::string(BROVISTA_PROGRAM) : m_program;
            argv.push_back(program.data());
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (pid > 0)
            m_started.push_back(pid);
        return pid;
    }

    // Starts a window manager (openbox) on the display, as a user's desktop has one; false when it
    // is not installed or did not come up in time. Windows made before it are not managed.
    bool StartWindowManager(int milliseconds = 10000)
    {
        const std::string program = testenv::XvfbServer::FindProgram("openbox");
        if (program.empty() || !m_x)
            return false;
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(m_home.c_str()) != 0)
                _exit(126);
            setenv("DISPLAY", m_server.Name().c_str(), 1);
            setenv("HOME", m_home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (m_home + ".config").c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0)
            {
                dup2(null, 1);
                dup2(null, 2);
            }
            execl(program.c_str(), program.c_str(), "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid <= 0)
            return false;
        m_started.push_back(pid);
        // A window manager announces itself with a window of its own named on the root, and it
        // manages what is mapped from the moment it redirects the root's mapping requests to
        // itself. It may name its window first: a program started in between would show a window
        // of its own on the root, framed only later, and the test would take that for the window.
        const Atom check = XInternAtom(m_x, "_NET_SUPPORTING_WM_CHECK", False);
        return WaitFor(
            [&]
            {
                if (Exited(pid))
                    return false;
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                const bool found =
                    XGetWindowProperty(m_x, DefaultRootWindow(m_x), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &after, &data) == Success &&
                    type == XA_WINDOW && count == 1;
                if (data)
                    XFree(data);
                XWindowAttributes root{};
                return found && XGetWindowAttributes(m_x, DefaultRootWindow(m_x), &root) &&
                       (root.all_event_masks & SubstructureRedirectMask) != 0;
            },
            milliseconds);
    }

    // Whether the keyboard focus is in the top-level window (or in the window a window manager
    // framed in it).
    bool HasKeyboard(Window top)
    {
        Window focus = 0;
        int revert = 0;
        XSync(m_x, False);
        XGetInputFocus(m_x, &focus, &revert);
        const Window root = DefaultRootWindow(m_x);
        for (int level = 0; level < 16 && focus && focus != PointerRoot && focus != root; ++level)
        {
            if (focus == top)
                return true;
            Window rootOut = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_x, focus, &rootOut, &parent, &children, &count))
                return false;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    // The exit code of the process, -1 when it did not end in time or not normally.
    int WaitExit(pid_t pid, int milliseconds)
    {
        if (!WaitFor([&] { return Exited(pid); }, milliseconds))
            return -1;
        std::erase(m_started, pid);
        const int status = m_exited[pid];
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool Running(pid_t pid) { return kill(pid, 0) == 0 && !Exited(pid); }

    // The resident memory of the process in kilobytes; 0 when it cannot be read.
    static long ResidentKb(pid_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                return std::strtol(line.c_str() + 6, nullptr, 10);
        return 0;
    }

    void Kill(pid_t pid)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::erase(m_started, pid);
    }

    // The viewable top-level windows at least the size given, largest first.
    std::vector<TopWindow> TopWindows(int minWidth = 1, int minHeight = 1)
    {
        std::vector<TopWindow> out;
        Window root = DefaultRootWindow(m_x), parent = 0, *children = nullptr;
        unsigned int count = 0;
        XSync(m_x, False);
        if (!XQueryTree(m_x, root, &root, &parent, &children, &count))
            return out;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_x, children[i], &a) || a.map_state != IsViewable)
                continue;
            // A window manager may have framed the window since the list was read: it is viewable
            // inside its frame then, and no top-level window any more.
            if (!StillOnRoot(children[i]))
                continue;
            if (a.width >= minWidth && a.height >= minHeight)
                out.push_back({children[i], a.x, a.y, a.width, a.height});
        }
        if (children)
            XFree(children);
        std::sort(out.begin(), out.end(),
                  [](const TopWindow& a, const TopWindow& b)
                  { return a.width * a.height > b.width * b.height; });
        return out;
    }

    // The whole screen as it shows now.
    raster::OwnedSurface Screen()
    {
        const int w = DisplayWidth(m_x, DefaultScreen(m_x)), h = DisplayHeight(m_x, DefaultScreen(m_x));
        raster::OwnedSurface out(w, h, 0);
        XImage* image = XGetImage(m_x, DefaultRootWindow(m_x), 0, 0, w, h, AllPlanes, ZPixmap);
        if (!image)
            return out;
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int y = 0; y < h; ++y)
        {
            const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) *
                                                                                  image->bytes_per_line);
            for (int x = 0; x < w; ++x)
                out.Row(y)[x] =
                    0xFF000000u |
                    ((direct ? row[x] : static_cast<uint32_t>(XGetPixel(image, x, y))) & 0xFFFFFFu);
        }
        XDestroyImage(image);
        return out;
    }

    // Keeps the screen as a test artefact (and in $BROVISTA_SHOTS when set); false when it could
    // not be written.
    static bool Keep(const raster::Surface& screen, const std::string& name)
    {
        mkdir(BROVISTA_ARTIFACTS, 0755);
        const bool kept = display::SavePng(screen, std::string(BROVISTA_ARTIFACTS) + "/" + name + ".png",
                                           display::PngAlpha::Opaque);
        if (const char* shots = std::getenv("BROVISTA_SHOTS"); shots && *shots)
            display::SavePng(screen, std::string(shots) + "/" + name + ".png", display::PngAlpha::Opaque);
        return kept;
    }

    // Pixels within the rectangle whose colour is within tolerance of rgb in every channel.
    static int CountColour(const raster::Surface& s, uint32_t rgb, int tolerance, int left = 0, int top = 0,
                           int right = 1 << 30, int bottom = 1 << 30)
    {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(s.height, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(s.width, right); ++x)
            {
                const uint32_t p = s.Row(y)[x];
                bool near = true;
                for (int shift : {0, 8, 16})
                    near =
                        near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= tolerance;
                n += near;
            }
        return n;
    }

    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(m_x, DefaultScreen(m_x), x, y, 0);
        XFlush(m_x);
    }
    // Input comes at a person's pace: a button or key is held for a moment, as a hand does.
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }

    // A button (1 left, 2 middle, 3 right) or a key pressed or let go on its own, for gestures that
    // hold one while doing something else.
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(m_x, button, down ? True : False, 0);
        XFlush(m_x);
        Pause();
    }
    void HoldKey(KeySym sym, bool down)
    {
        XTestFakeKeyEvent(m_x, XKeysymToKeycode(m_x, sym), down ? True : False, 0);
        XFlush(m_x);
        Pause();
    }

    void Click(int x, int y)
    {
        MoveTo(x, y);
        Pause();
        XTestFakeButtonEvent(m_x, 1, True, 0);
        XFlush(m_x);
        Pause();
        XTestFakeButtonEvent(m_x, 1, False, 0);
        XFlush(m_x);
        Pause();
    }
    // One notch of the wheel with the pointer at the point: away from the user (up) or towards.
    void Wheel(int x, int y, bool up)
    {
        MoveTo(x, y);
        Pause();
        const unsigned button = up ? 4 : 5;
        XTestFakeButtonEvent(m_x, button, True, 0);
        XFlush(m_x);
        XTestFakeButtonEvent(m_x, button, False, 0);
        XFlush(m_x);
        Pause();
    }
    // Presses the left button at the first point, moves in steps to the second, releases there.
    void Drag(int x0, int y0, int x1, int y1, int steps = 8)
    {
        MoveTo(x0, y0);
        Pause();
        XTestFakeButtonEvent(m_x, 1, True, 0);
        XFlush(m_x);
        Pause();
        for (int i = 1; i <= steps; ++i)
        {
            MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
            Pause();
        }
        XTestFakeButtonEvent(m_x, 1, False, 0);
        XFlush(m_x);
        Pause();
    }
    // The key with the modifier held (0: none).
    void Key(KeySym sym, KeySym modifier)
    {
        const KeyCode mod = modifier ? XKeysymToKeycode(m_x, modifier) : 0;
        if (mod)
        {
            XTestFakeKeyEvent(m_x, mod, True, 0);
            XFlush(m_x);
            Pause();
        }
        Key(sym);
        if (mod)
        {
            XTestFakeKeyEvent(m_x, mod, False, 0);
            XFlush(m_x);
            Pause();
        }
    }
    void Key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_x, sym);
        XTestFakeKeyEvent(m_x, code, True, 0);
        XFlush(m_x);
        Pause();
        XTestFakeKeyEvent(m_x, code, False, 0);
        XFlush(m_x);
        Pause();
    }

    // The title of a top-level window; empty when it has none or is gone.
    std::string Title(Window id)
    {
        char* name = nullptr;
        std::string out;
        if (XFetchName(m_x, id, &name) && name)
        {
            out = name;
            XFree(name);
        }
        return out;
    }

    // Waits for a viewable top-level window the test accepts; id 0 when none came in time.
    TopWindow WaitForWindow(const std::function<bool(const TopWindow&)>& accept, int milliseconds)
    {
        TopWindow found;
        WaitFor(
            [&]
            {
                for (const TopWindow& w : TopWindows())
                    if (accept(w))
                    {
                        found = w;
                        return true;
                    }
                return false;
            },
            milliseconds);
        return found;
    }
    // The window with this title.
    TopWindow WaitForTitle(const std::string& title, int milliseconds)
    {
        return WaitForWindow([&](const TopWindow& w) { return Title(w.id) == title; }, milliseconds);
    }
    // A window at least the size given that is none of the known ones.
    TopWindow WaitForNewWindow(const std::set<Window>& known, int minWidth, int minHeight, int milliseconds)
    {
        return WaitForWindow([&](const TopWindow& w)
                             { return !known.count(w.id) && w.width >= minWidth && w.height >= minHeight; },
                             milliseconds);
    }
    // Waits until the window is no longer viewable.
    bool WaitGone(Window id, int milliseconds)
    {
        return WaitFor(
            [&]
            {
                for (const TopWindow& w : TopWindows())
                    if (w.id == id)
                        return false;
                return true;
            },
            milliseconds);
    }
    std::set<Window> TopWindowIds()
    {
        std::set<Window> ids;
        for (const TopWindow& w : TopWindows())
            ids.insert(w.id);
        return ids;
    }

    // Clicks the menu bar of the window x pixels in (the bar's middle is 34 pixels below its top)
    // and gives the popup that opens; id 0 when none does.
    TopWindow OpenMenu(const TopWindow& main, int x)
    {
        const std::set<Window> known = TopWindowIds();
        Click(main.x + x, main.y + 34);
        return WaitForNewWindow(known, 50, 20, 5000);
    }
    // Clicks the item whose middle lies y pixels below the top of the popup; when it opens a
    // submenu, gives that (else id 0, after a short look).
    TopWindow ClickMenuItem(const TopWindow& popup, int y, bool opensSubmenu = false)
    {
        const std::set<Window> known = TopWindowIds();
        Click(popup.x + 40, popup.y + y);
        if (!opensSubmenu)
            return {};
        return WaitForNewWindow(known, 50, 20, 5000);
    }

    // Types the text (UTF-8) as a person does, one key at a time, with Shift where the character
    // needs it. A character without a key in the server's keyboard map is typed as xdotool types
    // it: a key without symbols is given the character's symbol (and keeps it for later ones).
    // False when a character could not be typed (it types nothing).
    bool Type(const std::string& text)
    {
        bool all = true;
        for (size_t i = 0; i < text.size();)
        {
            const KeySym sym = NextSymbol(text, i);
            if (sym == NoSymbol)
            {
                all = false;
                continue;
            }
            KeyCode code = XKeysymToKeycode(m_x, sym);
            if (!code)
            {
                code = ExtraKey(sym);
                if (!code)
                {
                    all = false;
                    continue;
                }
                PressCode(code);
                continue;
            }
            const bool shifted = XkbKeycodeToKeysym(m_x, code, 0, 0) != sym;
            if (shifted && XkbKeycodeToKeysym(m_x, code, 0, 1) != sym)
            {
                all = false;
                continue;
            }
            Key(sym, shifted ? XK_Shift_L : 0);
        }
        return all;
    }

    // Drops the files on the top-level window at the screen point as a file manager does (XDND,
    // offering a URI list). True when the window said it took them; false when it refused them or
    // did not answer in time.
    bool DropFiles(Window target, int x, int y, const std::vector<std::string>& paths)
    {
        const auto atom = [this](const char* name) { return XInternAtom(m_x, name, False); };
        const Atom uriList = atom("text/uri-list"), copy = atom("XdndActionCopy"),
                   selection = atom("XdndSelection");
        std::string list;
        for (const std::string& path : paths)
        {
            list += "file://";
            for (const unsigned char c : path)
            {
                if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_')
                    list += static_cast<char>(c);
                else
                {
                    char escaped[4];
                    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                    list += escaped;
                }
            }
            list += "\r\n";
        }
        const Window source = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_x, selection, source, CurrentTime);
        const auto send = [&](const char* type, long l1, long l2, long l3, long l4)
        {
            XEvent message{};
            message.xclient.type = ClientMessage;
            message.xclient.window = target;
            message.xclient.message_type = atom(type);
            message.xclient.format = 32;
            message.xclient.data.l[0] = static_cast<long>(source);
            message.xclient.data.l[1] = l1;
            message.xclient.data.l[2] = l2;
            message.xclient.data.l[3] = l3;
            message.xclient.data.l[4] = l4;
            XSendEvent(m_x, target, False, NoEventMask, &message);
            XFlush(m_x);
        };
        // Serves the selection while waiting for the target's answer of the type.
        const auto await = [&](const char* type, XEvent& answer)
        {
            const Clock::time_point end = Clock::now() + std::chrono::milliseconds(10000);
            while (Clock::now() < end)
            {
                while (XPending(m_x))
                {
                    XNextEvent(m_x, &answer);
                    if (answer.type == SelectionRequest)
                    {
                        XSelectionRequestEvent& request = answer.xselectionrequest;
                        XChangeProperty(m_x, request.requestor, request.property, uriList, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(list.data()),
                                        static_cast<int>(list.size()));
                        XEvent reply{};
                        reply.xselection.type = SelectionNotify;
                        reply.xselection.requestor = request.requestor;
                        reply.xselection.selection = request.selection;
                        reply.xselection.target = request.target;
                        reply.xselection.property = request.property;
                        reply.xselection.time = request.time;
                        XSendEvent(m_x, request.requestor, False, NoEventMask, &reply);
                        XFlush(m_x);
                    }
                    else if (answer.type == ClientMessage && answer.xclient.message_type == atom(type))
                        return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
        send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy));
        XEvent answer{};
        bool taken = await("XdndStatus", answer) && (answer.xclient.data.l[1] & 1);
        if (taken)
        {
            send("XdndDrop", 0, CurrentTime, 0, 0);
            taken = await("XdndFinished", answer) && (answer.xclient.data.l[1] & 1);
        }
        else
            send("XdndLeave", 0, 0, 0, 0);
        XDestroyWindow(m_x, source);
        XFlush(m_x);
        return taken;
    }

  private:
    // The key symbol of the character at text[i] (Return for a line feed, the Latin-1 symbols
    // for those characters, the Unicode ones beyond); i moves past it. NoSymbol for bytes that
    // form no character.
    static KeySym NextSymbol(const std::string& text, size_t& i)
    {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (length == 0 || i + length > text.size())
        {
            ++i;
            return NoSymbol;
        }
        uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
        {
            if ((byte(i + k) & 0xC0) != 0x80)
            {
                ++i;
                return NoSymbol;
            }
            cp = cp << 6 | (byte(i + k) & 0x3F);
        }
        i += length;
        if (cp == '\n')
            return XK_Return;
        return cp < 0x100 ? KeySym(cp) : KeySym(0x01000000 + cp);
    }
    // A key of its own for a symbol the keyboard map lacks, taken from the keys without symbols.
    KeyCode ExtraKey(KeySym sym)
    {
        auto known = m_extraKeys.find(sym);
        if (known != m_extraKeys.end())
            return known->second;
        int minCode = 0, maxCode = 0;
        XDisplayKeycodes(m_x, &minCode, &maxCode);
        for (int code = maxCode; code >= minCode; --code)
        {
            int perCode = 0;
            KeySym* syms = XGetKeyboardMapping(m_x, KeyCode(code), 1, &perCode);
            bool empty = true;
            for (int k = 0; k < perCode; ++k)
                empty = empty && syms[k] == NoSymbol;
            XFree(syms);
            if (!empty)
                continue;
            KeySym mapped = sym;
            XChangeKeyboardMapping(m_x, code, 1, &mapped, 1);
            XSync(m_x, False);
            // The program reads the new map before the key comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            m_extraKeys[sym] = KeyCode(code);
            return KeyCode(code);
        }
        return 0;
    }
    // A key pressed and let go by its code.
    void PressCode(KeyCode code)
    {
        XTestFakeKeyEvent(m_x, code, True, 0);
        XFlush(m_x);
        Pause();
        XTestFakeKeyEvent(m_x, code, False, 0);
        XFlush(m_x);
        Pause();
    }

    bool StillOnRoot(Window window)
    {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_x, window, &rootOut, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        return parent == DefaultRootWindow(m_x);
    }

    // Reaps the process when it has ended; its status is kept for WaitExit.
    bool Exited(pid_t pid)
    {
        if (m_exited.count(pid))
            return true;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid)
            return false;
        m_exited[pid] = status;
        return true;
    }

    testenv::XvfbServer m_server;
    std::string m_home;
    std::map<pid_t, int> m_exited;
    ::Display* m_x = nullptr;
    std::string m_runtime;
    std::string m_errorOutput;
    std::string m_program;
    std::vector<pid_t> m_started;
    std::map<KeySym, KeyCode> m_extraKeys;
};

} // namespace scenario
