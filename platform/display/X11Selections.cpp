// The X11 driver's selections: reading properties and converting selections, and the
// CLIPBOARD selection offered and served (INCR for large data) or read from its owner.
#include "X11Impl.h"

namespace display
{

using namespace x11;

// ---- properties and selections ----

bool X11::Impl::ReadProperty(::Window w, Atom property, bool remove, std::string& data, Atom& type,
                             int& format)
{
    // The outputs are reset first, so a failure on the first read leaves them empty. The loop then
    // collects the property in parts of at most 1 << 20 units of 32 bits, which is 4 MiB on the
    // wire.
    data.clear();
    type = 0;
    format = 0;
    long offset = 0;
    for (;;)
    {
        Atom actualType = 0;
        int actualFormat = 0;
        unsigned long items = 0, after = 0;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(dpy, w, property, offset, 1 << 20, False, AnyPropertyType, &actualType,
                               &actualFormat, &items, &after, &bytes) != Success)
            return false;
        // Only a missing property ends here. One that exists with no data still returns true with
        // data empty, and Convert needs that difference to see the end of an INCR transfer.
        if (actualType == XNone)
        {
            if (bytes)
                XFree(bytes);
            return false;
        }
        type = actualType;
        format = actualFormat;
        // Xlib hands 32-bit items as longs.
        size_t unit = actualFormat == 32 ? sizeof(long) : static_cast<size_t>(actualFormat / 8);
        // Where long has 8 bytes, three atoms make 24 bytes in data, though only 12 came over the
        // wire. Readers of format 32 must step by sizeof(long).
        size_t size = items * unit;
        if (bytes)
        {
            data.append(reinterpret_cast<const char*>(bytes), size);
            XFree(bytes);
        }
        // The offset counts 32-bit units whatever the format: 4194304 items of 8 bits move it on
        // by 1048576.
        offset += static_cast<long>(items * static_cast<unsigned long>(actualFormat) / 32);
        if (after == 0 || items == 0)
            break;
    }
    // Deleted only after the last part was read, since the deletion tells an INCR owner to
    // overwrite the property with the next piece.
    if (remove)
        XDeleteProperty(dpy, w, property);
    return true;
}

// Takes the first event that match accepts out of the queue and leaves the others there in their
// order for the normal event handling. Returns false once timeoutMs has passed without one.
bool X11::Impl::WaitForEvent(XEvent& out, Bool (*match)(::Display*, XEvent*, XPointer), XPointer arg,
                             int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XFlush(dpy);
    for (;;)
    {
        if (XCheckIfEvent(dpy, &out, match, arg))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        // The cast above drops fractions: 4.7 ms left counts as 4, and waiting 5 avoids waking
        // just before the deadline. An early wake does no harm, as the loop checks queue and clock
        // again.
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
        // Reads what has arrived into Xlib's queue without blocking, for XCheckIfEvent to search
        // in the next round.
        XEventsQueued(dpy, QueuedAfterReading);
    }
}

namespace
{

struct SelectionMatch
{
    ::Window requestor;
    Atom selection;
};

// Runs inside XCheckIfEvent, where Xlib must not be called, so it compares fields only.
Bool MatchSelectionNotify(::Display*, XEvent* e, XPointer arg)
{
    auto* m = reinterpret_cast<SelectionMatch*>(arg);
    return e->type == SelectionNotify && e->xselection.requestor == m->requestor &&
           e->xselection.selection == m->selection;
}

struct PropertyMatch
{
    ::Window window;
    Atom property;
    // PropertyNewValue or PropertyDelete. Our own deletions raise notices for the same window and
    // atom, and only the state tells them from new data.
    int state;
};

Bool MatchPropertyNotify(::Display*, XEvent* e, XPointer arg)
{
    auto* m = reinterpret_cast<PropertyMatch*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == m->window &&
           e->xproperty.atom == m->property && e->xproperty.state == m->state;
}

} // namespace

// Returns the known server time, or fetches one when there is none yet. If the notice does not
// come within the timeout, the result is still CurrentTime.
Time X11::Impl::ServerTime()
{
    if (serverTime != CurrentTime)
        return serverTime;
    // A zero-length append to our own window costs nothing and comes back with the server's time.
    XChangeProperty(dpy, utility, A(A_BROVISTA_TIME), XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    PropertyMatch match{utility, A(A_BROVISTA_TIME), PropertyNewValue};
    XEvent e;
    if (WaitForEvent(e, MatchPropertyNotify, reinterpret_cast<XPointer>(&match), kSelectionTimeoutMs))
        serverTime = e.xproperty.time;
    return serverTime;
}

// Asks the selection's owner to store its data on our utility window and reads it from there. It
// must not be used for a selection we own: the request would sit in our own queue while this
// waits, and time out. The clipboard functions below answer from the offer in that case.
bool X11::Impl::Convert(Atom selection, Atom target, std::string& data, Atom& type, int& format)
{
    Atom property = A(A_BROVISTA_SELECTION);
    // Clears what an earlier conversion that timed out may have left, so it cannot be taken for
    // this answer.
    XDeleteProperty(dpy, utility, property);
    XConvertSelection(dpy, selection, target, property, utility, ServerTime());
    SelectionMatch match{utility, selection};
    XEvent e;
    if (!WaitForEvent(e, MatchSelectionNotify, reinterpret_cast<XPointer>(&match), kSelectionTimeoutMs))
        return false;
    // The owner refused this target, or the selection has no owner.
    if (e.xselection.property == XNone)
        return false;
    if (!ReadProperty(utility, property, true, data, type, format))
        return false;
    if (type != A(A_INCR))
        return true;
    // Large data comes in pieces: each deletion of the property asks the owner for the next one.
    // A notice may still be queued from the INCR header itself, whose property is gone by now:
    // such a stale notice finds nothing and is passed over.
    data.clear();
    PropertyMatch next{utility, property, PropertyNewValue};
    for (;;)
    {
        // The timeout applies to each wait and not to the whole transfer, so large data may take
        // longer in total as long as pieces keep coming.
        if (!WaitForEvent(e, MatchPropertyNotify, reinterpret_cast<XPointer>(&next), kSelectionTimeoutMs))
            return false;
        std::string piece;
        if (!ReadProperty(utility, property, true, piece, type, format))
            continue;
        // An empty piece is the owner's sign that all data was sent. By now type and format are
        // those of this last piece.
        if (piece.empty())
            return true;
        data += piece;
    }
}

void X11::Impl::OnSelectionRequest(XSelectionRequestEvent& r, std::unique_lock<std::recursive_mutex>& held)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // Refusal is the default. A branch names the property only after storing something in it, and
    // each path reaches the reply below, so the requestor is not left waiting.
    reply.xselection.property = XNone;
    Atom property = r.property != XNone ? r.property : r.target; // clients before ICCCM 2 name none
    // A request dated before we took the selection was meant for the owner before us: with
    // ownedSince at 5000, a request of time 4000 is refused. CurrentTime carries no date and is
    // accepted.
    bool ours = r.selection == A(A_CLIPBOARD) && r.owner == utility && ownedSince != CurrentTime &&
                (r.time == CurrentTime || r.time >= ownedSince);
    if (ours && r.target == A(A_TARGETS))
    {
        // For format 32 Xlib reads an array of longs, even where a long has 64 bits.
        std::vector<long> targets = {static_cast<long>(A(A_TARGETS)), static_cast<long>(A(A_TIMESTAMP))};
        for (const std::string& t : offerTypes)
            targets.push_back(static_cast<long>(XInternAtom(dpy, t.c_str(), False)));
        XChangeProperty(dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        reply.xselection.property = property;
    }
    else if (ours && r.target == A(A_TIMESTAMP))
    {
        long t = static_cast<long>(ownedSince);
        XChangeProperty(dpy, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
        reply.xselection.property = property;
    }
    else if (ours && offerSource)
    {
        char* name = XGetAtomName(dpy, r.target);
        std::string type = name ? name : "";
        if (name)
            XFree(name);
        if (std::find(offerTypes.begin(), offerTypes.end(), type) != offerTypes.end())
        {
            // The data is made outside our lock: the clipboard's owner may call the driver.
            ClipboardSource source = offerSource;
            std::string data;
            // SetClipboardOffer may replace offerSource in this gap, which is why a copy is
            // called. The mutex is recursive and one unlock gives up one level, so the caller must
            // hold it exactly once for others to get in.
            held.unlock();
            bool made = source(type, data);
            held.lock();
            if (made && data.size() > maxChunk)
            {
                // Too large for one request: INCR, the requestor takes it piece by piece.
                XSelectInput(dpy, r.requestor, PropertyChangeMask);
                // Property notices are selected before this property is written, or the requestor
                // could delete it unnoticed and the transfer would never start. The value
                // announces the total size; the data itself follows from OnPropertyNotify.
                long size = static_cast<long>(data.size());
                XChangeProperty(dpy, r.requestor, property, A(A_INCR), 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&size), 1);
                incrSends.push_back(
                    {r.requestor, property, r.target, std::move(data), 0, std::chrono::steady_clock::now()});
                reply.xselection.property = property;
            }
            else if (made)
            {
                XChangeProperty(dpy, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
                reply.xselection.property = property;
            }
        }
    }
    // Sent after the property is in place, because the requestor reads it as soon as the notice
    // arrives.
    XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

// Drives the INCR transfers that OnSelectionRequest queued: each time a requestor deletes the
// property, it has taken a piece and gets the next one.
void X11::Impl::OnPropertyNotify(XPropertyEvent& p)
{
    if (p.state != PropertyDelete || incrSends.empty())
        return;
    auto now = std::chrono::steady_clock::now();
    for (auto it = incrSends.begin(); it != incrSends.end();)
    {
        if (now - it->started > std::chrono::seconds(30)) // a requestor that went away
        {
            it = incrSends.erase(it);
            continue;
        }
        if (it->requestor != p.window || it->property != p.atom)
        {
            ++it;
            continue;
        }
        // With maxChunk at 100, data of 250 bytes goes out as 100, 100, 50 and then 0. The entry
        // therefore has to outlive its last bytes, so that one more deletion can bring the empty
        // piece.
        size_t chunk = std::min(maxChunk, it->data.size() - it->offset);
        XChangeProperty(dpy, it->requestor, it->property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->data.data() + it->offset),
                        static_cast<int>(chunk));
        it->offset += chunk;
        XFlush(dpy);
        if (chunk == 0) // the empty piece ends the transfer
        {
            XSelectInput(dpy, it->requestor, NoEventMask);
            it = incrSends.erase(it);
        }
        else
            ++it;
    }
}

// ---- clipboard ----

void X11::SetClipboardOffer(const std::vector<std::string>& types, ClipboardSource source)
{
    // This only stores the offer; ClaimClipboard takes the selection. The offer should be in place
    // first, since requests can come in as soon as we own it.
    Impl::Hold hold(*m);
    m->offerTypes = types;
    m->offerSource = std::move(source);
}

void X11::ClaimClipboard()
{
    Impl::Hold hold(*m);
    // A real time is needed here: OnSelectionRequest compares the times of requests with it, and
    // CurrentTime would read as not owning.
    Time t = m->ServerTime();
    XSetSelectionOwner(m->dpy, m->A(A_CLIPBOARD), m->utility, t);
    // XSetSelectionOwner reports nothing back, and the server ignores a claim older than the
    // present owner's. Asking for the owner is how we learn whether it took effect.
    m->ownedSince = XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility ? t : CurrentTime;
}

bool X11::OwnsClipboard() const
{
    Impl::Hold hold(*m);
    // ownedSince alone is not enough, as another program may have taken the selection since; the
    // server has the last word.
    return m->ownedSince != CurrentTime && XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility;
}

std::vector<std::string> X11::ClipboardTypes()
{
    Impl::Hold hold(*m);
    if (m->ownedSince != CurrentTime && XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility)
        return m->offerTypes;
    std::vector<std::string> types;
    std::string data;
    Atom type = 0;
    int format = 0;
    if (!m->Convert(m->A(A_CLIPBOARD), m->A(A_TARGETS), data, type, format) || format != 32)
        return types;
    // Steps by longs, as ReadProperty delivers 32-bit items; an incomplete one at the end is not
    // read.
    for (size_t i = 0; i + sizeof(long) <= data.size(); i += sizeof(long))
    {
        Atom atom = static_cast<Atom>(*reinterpret_cast<const long*>(data.data() + i));
        // TARGETS and TIMESTAMP tell about the selection and are no data a reader could want.
        if (atom == m->A(A_TARGETS) || atom == m->A(A_TIMESTAMP) || atom == XNone)
            continue;
        // An atom may have an empty name: that is no type one could ask for.
        if (char* name = XGetAtomName(m->dpy, atom))
        {
            if (*name)
                types.emplace_back(name);
            XFree(name);
        }
    }
    return types;
}

bool X11::ReadClipboard(const std::string& type, std::string& data)
{
    Impl::Hold hold(*m);
    data.clear();
    if (m->ownedSince != CurrentTime && XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility)
    {
        if (std::find(m->offerTypes.begin(), m->offerTypes.end(), type) == m->offerTypes.end() ||
            !m->offerSource)
            return false;
        ClipboardSource source = m->offerSource;
        // The source runs without the lock, as in OnSelectionRequest, and on a copy for the same
        // reason. Nothing of m is used after this point.
        hold.Lock().unlock();
        return source(type, data);
    }
    Atom actual = 0;
    int format = 0;
    // Only format 8 is plain bytes. Items of 32 bits would have been widened to longs, so data
    // would not be what the owner stored.
    return m->Convert(m->A(A_CLIPBOARD), XInternAtom(m->dpy, type.c_str(), False), data, actual, format) &&
           format == 8;
}

} // namespace display
