// Files dropped on our windows by other programs (XDND): the drop is accepted for a URI list,
// whose files arrive as a DropFiles event.
#include "X11Impl.h"

namespace display
{

using namespace x11;

// Ends the exchange: the source, if there is one, hears whether the files were taken, and the
// cleared state makes OnDndMessage ignore further messages until a new XdndEnter.
void X11::Impl::DndFinish(bool accepted)
{
    if (dnd.source)
        SendClientMessage(dnd.source, A(A_XdndFinished), static_cast<long>(dnd.target), accepted ? 1 : 0,
                          accepted ? static_cast<long>(A(A_XdndActionCopy)) : 0, 0, 0);
    XFlush(dpy);
    dnd = {};
}

// Follows one drag at a time through dnd: Enter records the source and whether it offers a URI
// list, Position answers with a status, Leave forgets the drag, and Drop requests the data that
// OnSelectionNotify receives.
void X11::Impl::OnDndMessage(XClientMessageEvent& c)
{
    const long* l = c.data.l;
    if (c.message_type == A(A_XdndEnter))
    {
        dnd = {};
        dnd.source = static_cast<::Window>(l[0]);
        dnd.target = c.window;
        // The top byte holds the version and bit 0 the long-list flag: 0x05000001 means version 5
        // with the types in a property.
        dnd.version = static_cast<int>(static_cast<unsigned long>(l[1]) >> 24);
        std::vector<Atom> types;
        if (l[1] & 1) // more than three types: the list is on the source window
        {
            std::string list;
            Atom type = 0;
            int format = 0;
            // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, hence the
            // step of sizeof(long).
            if (ReadProperty(dnd.source, A(A_XdndTypeList), false, list, type, format) && format == 32)
                for (size_t i = 0; i + sizeof(long) <= list.size(); i += sizeof(long))
                    types.push_back(static_cast<Atom>(*reinterpret_cast<const long*>(list.data() + i)));
        }
        else
            for (int i = 2; i < 5; ++i)
                types.push_back(static_cast<Atom>(l[i]));
        dnd.uriList = std::find(types.begin(), types.end(), A(A_TEXT_URI_LIST)) != types.end();
        return;
    }
    // Messages from a source other than the one that entered, or outside a drag, are dropped.
    if (static_cast<::Window>(l[0]) != dnd.source || !dnd.source)
        return;
    if (c.message_type == A(A_XdndPosition))
    {
        dnd.target = c.window;
        // Root coordinates are packed x high, y low: 0x01F400C8 gives x 500, y 200.
        dnd.x = static_cast<int>((static_cast<unsigned long>(l[2]) >> 16) & 0xFFFF);
        dnd.y = static_cast<int>(static_cast<unsigned long>(l[2]) & 0xFFFF);
        // Accept files anywhere over our windows; an empty rectangle asks for every move.
        SendClientMessage(dnd.source, A(A_XdndStatus), static_cast<long>(c.window), dnd.uriList ? 1 : 0, 0, 0,
                          dnd.uriList ? static_cast<long>(A(A_XdndActionCopy)) : 0);
        XFlush(dpy);
    }
    else if (c.message_type == A(A_XdndLeave))
        dnd = {};
    else if (c.message_type == A(A_XdndDrop))
    {
        if (!dnd.uriList)
        {
            DndFinish(false);
            return;
        }
        // The data comes later as a SelectionNotify, so dnd must survive until then.
        dnd.awaitingData = true;
        XConvertSelection(dpy, A(A_XdndSelection), A(A_TEXT_URI_LIST), A(A_BROVISTA_DND), dnd.target,
                          static_cast<Time>(l[2]));
        XFlush(dpy);
    }
}

void X11::Impl::OnSelectionNotify(XSelectionEvent& s)
{
    if (s.selection != A(A_XdndSelection) || !dnd.awaitingData || s.requestor != dnd.target)
        return;
    std::vector<std::string> files;
    std::string list;
    Atom type = 0;
    int format = 0;
    // A property of None means the source could not convert the selection; the list stays empty
    // and the drop is refused.
    if (s.property != XNone && ReadProperty(dnd.target, s.property, true, list, type, format) && format == 8)
        files = FilesFromUriList(list, hostName);
    if (!files.empty())
    {
        Event e;
        e.kind = Event::Kind::DropFiles;
        e.window = static_cast<NativeId>(dnd.target);
        e.x = dnd.x;
        e.y = dnd.y;
        e.files = std::move(files);
        Push(std::move(e));
        // Must follow the filling of the event, since it clears the target and position.
        DndFinish(true);
    }
    else
        DndFinish(false);
}

} // namespace display
