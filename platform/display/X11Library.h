// The Xlib and X extension functions the X11 driver calls, taken from libX11 and libXext when the
// driver first connects rather than linked: a program that never opens an X display (the command
// line tools, the tests on the headless display) does not pay for loading them at start.
// Included after the Xlib headers; each function's name then calls through the table, so the
// driver's code reads as plain Xlib.
#pragma once
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#ifdef BROVISTA_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif
#ifdef BROVISTA_HAVE_XFIXES
#include <X11/extensions/Xfixes.h>
#endif

#include <string>

// clang-format off
#define BROVISTA_X11_FUNCTIONS(F) \
    F(XAllocSizeHints) \
    F(XChangeActivePointerGrab) \
    F(XChangeProperty) \
    F(XChangeWindowAttributes) \
    F(XCheckIfEvent) \
    F(XCloseDisplay) \
    F(XCloseIM) \
    F(XConvertSelection) \
    F(XCreateBitmapFromData) \
    F(XCreateColormap) \
    F(XCreateFontCursor) \
    F(XCreateGC) \
    F(XCreateIC) \
    F(XCreateImage) \
    F(XCreatePixmapCursor) \
    F(XCreateWindow) \
    F(XDefineCursor) \
    F(XDeleteProperty) \
    F(XDestroyIC) \
    F(XDestroyWindow) \
    F(XDisplayKeycodes) \
    F(XEventsQueued) \
    F(XExtendedMaxRequestSize) \
    F(XFilterEvent) \
    F(XFlush) \
    F(XFree) \
    F(XFreeColormap) \
    F(XFreeCursor) \
    F(XFreeGC) \
    F(XFreePixmap) \
    F(XGetAtomName) \
    F(XGetGeometry) \
    F(XGetICValues) \
    F(XGetImage) \
    F(XGetInputFocus) \
    F(XGetSelectionOwner) \
    F(XGetWindowAttributes) \
    F(XGetWindowProperty) \
    F(XGrabKey) \
    F(XGrabPointer) \
    F(XIconifyWindow) \
    F(XInitImage) \
    F(XInitThreads) \
    F(XInternAtom) \
    F(XInternAtoms) \
    F(XListPixmapFormats) \
    F(XLookupKeysym) \
    F(XLookupString) \
    F(XMapRaised) \
    F(XMapWindow) \
    F(XMatchVisualInfo) \
    F(XMaxRequestSize) \
    F(XMoveResizeWindow) \
    F(XNextEvent) \
    F(XOpenDisplay) \
    F(XOpenIM) \
    F(XPeekEvent) \
    F(XPending) \
    F(XPutImage) \
    F(XQueryPointer) \
    F(XQueryTree) \
    F(XRaiseWindow) \
    F(XRefreshKeyboardMapping) \
    F(XRestackWindows) \
    F(XSelectInput) \
    F(XSendEvent) \
    F(XSetClassHint) \
    F(XSetErrorHandler) \
    F(XSetICFocus) \
    F(XSetInputFocus) \
    F(XSetLocaleModifiers) \
    F(XSetSelectionOwner) \
    F(XSetTransientForHint) \
    F(XSetWMHints) \
    F(XSetWMName) \
    F(XSetWMNormalHints) \
    F(XSetWMProtocols) \
    F(XSync) \
    F(XTranslateCoordinates) \
    F(XUngrabKey) \
    F(XUngrabPointer) \
    F(XUnmapWindow) \
    F(XUnsetICFocus) \
    F(XWarpPointer) \
    F(XWithdrawWindow) \
    F(XkbKeycodeToKeysym) \
    F(XkbSetDetectableAutoRepeat) \
    F(Xutf8LookupString) \
    F(Xutf8TextListToTextProperty)

// Looked up in libXext, so a name goes here or in the list above according to the library that
// exports it: an XShm name in the Xlib list would not be found in libX11, and Load() would return
// null.
#define BROVISTA_XEXT_FUNCTIONS(F) \
    F(XShapeCombineMask) \
    F(XShapeCombineRectangles) \
    F(XShapeGetRectangles) \
    F(XShapeQueryExtension) \
    F(XShapeQueryExtents) \
    F(XShmAttach) \
    F(XShmCreateImage) \
    F(XShmDetach) \
    F(XShmPutImage) \
    F(XShmQueryVersion)

#ifdef BROVISTA_HAVE_XINERAMA
// This list only declares the members; LoadOnce() fetches the two functions by hand. A name added
// here needs a dlsym of its own there, or its pointer stays null.
#define BROVISTA_XINERAMA_FUNCTIONS(F) \
    F(XineramaIsActive) \
    F(XineramaQueryScreens)
#else
// Empty, so that the class can use the list without a condition. The members do not exist then,
// and code that names them must stand under the same BROVISTA_HAVE_XINERAMA.
#define BROVISTA_XINERAMA_FUNCTIONS(F)
#endif
#ifdef BROVISTA_HAVE_XFIXES
// XFixesQueryExtension is the one to test for null: LoadOnce() clears it when either function is
// missing, while XFixesGetCursorImage may keep its address.
#define BROVISTA_XFIXES_FUNCTIONS(F) \
    F(XFixesGetCursorImage) \
    F(XFixesQueryExtension)
#else
// Files that include this header must be built with the same BROVISTA_HAVE_ settings: these decide
// which members the class has, and so its size and layout.
#define BROVISTA_XFIXES_FUNCTIONS(F)
#endif
// clang-format on

namespace display
{
namespace x11
{

// A table with one function pointer for each name in the lists, filled by LoadOnce() and const for
// its users. A new Xlib function needs two entries, one in its list and one among the macros
// below. With the macro alone a call fails to compile for want of the member; with the list alone
// a plain call bypasses the table and needs the symbol at link time.
class X11Library
{
  public:
// decltype takes the exact signature from the X headers without needing the function at link time.
// For XFree the line becomes a pointer member named XFree with the type of ::XFree. The macros
// below must come after the class, or they would rewrite these names as well.
#define BROVISTA_X11_MEMBER(name) decltype(&::name) name = nullptr;
    // Xlib's own macros, such as DefaultColormap and NextRequest, read the display structure
    // directly and need no entry.
    BROVISTA_X11_FUNCTIONS(BROVISTA_X11_MEMBER)
    BROVISTA_XEXT_FUNCTIONS(BROVISTA_X11_MEMBER)
    // Null when libXinerama is missing (one screen then): called through the table by name.
    BROVISTA_XINERAMA_FUNCTIONS(BROVISTA_X11_MEMBER)
    // Null when libXfixes is missing (the pointer image of other programs is not known then).
    BROVISTA_XFIXES_FUNCTIONS(BROVISTA_X11_MEMBER)
#undef BROVISTA_X11_MEMBER

    // The functions, loaded on the first call; null when a library or a function is missing, and
    // then Error() says which, with the package that brings it.
    static const X11Library* Load();
    // Runs the load if nothing has yet, so it may be called before Load(). The text is empty after
    // a successful load, even when an optional library is missing.
    static const std::string& Error();
    // The loaded functions: callers are inside a driver that Load() let open. Ends the process
    // with the reason when they are missing.
    static const X11Library& Get();
};

} // namespace x11
} // namespace display

// The loader itself names the table's members.
#ifndef BROVISTA_X11_LIBRARY_LOADER
// clang-format off
#define XAllocSizeHints (::display::x11::X11Library::Get().XAllocSizeHints)
// The macros take no arguments, so a name also works where a function's address is wanted. The
// preprocessor does not expand a name again inside its own expansion, so the last word here is the
// member. Because of the outer brackets a qualified call such as ::XFree(p) does not compile.
#define XChangeActivePointerGrab (::display::x11::X11Library::Get().XChangeActivePointerGrab)
// With format 32 Xlib reads an array of long, even where long has 64 bits. SetLayering() therefore
// passes an unsigned long: alpha 128 gives 128 * 0xFFFFFFFF / 255 = 0x80808080.
#define XChangeProperty (::display::x11::X11Library::Get().XChangeProperty)
#define XChangeWindowAttributes (::display::x11::X11Library::Get().XChangeWindowAttributes)
#define XCheckIfEvent (::display::x11::X11Library::Get().XCheckIfEvent)
#define XCloseDisplay (::display::x11::X11Library::Get().XCloseDisplay)
#define XCloseIM (::display::x11::X11Library::Get().XCloseIM)
#define XConvertSelection (::display::x11::X11Library::Get().XConvertSelection)
#define XCreateBitmapFromData (::display::x11::X11Library::Get().XCreateBitmapFromData)
// A window needs a colormap of its own visual. FindArgbVisual() makes one for the 32-bit visual,
// and the windows with alpha share it.
#define XCreateColormap (::display::x11::X11Library::Get().XCreateColormap)
#define XCreateFontCursor (::display::x11::X11Library::Get().XCreateFontCursor)
#define XCreateGC (::display::x11::X11Library::Get().XCreateGC)
#define XCreateIC (::display::x11::X11Library::Get().XCreateIC)
#define XCreateImage (::display::x11::X11Library::Get().XCreateImage)
#define XCreatePixmapCursor (::display::x11::X11Library::Get().XCreatePixmapCursor)
// Takes the new window's id from the display's resource_alloc hook, which CreateWithId() replaces
// for this one call to make a window under a given id. The hook must be put back afterwards, or
// the next resource would be given the same id.
#define XCreateWindow (::display::x11::X11Library::Get().XCreateWindow)
#define XDefineCursor (::display::x11::X11Library::Get().XDefineCursor)
#define XDeleteProperty (::display::x11::X11Library::Get().XDeleteProperty)
#define XDestroyIC (::display::x11::X11Library::Get().XDestroyIC)
#define XDestroyWindow (::display::x11::X11Library::Get().XDestroyWindow)
#define XDisplayKeycodes (::display::x11::X11Library::Get().XDisplayKeycodes)
// Impl::Hold calls this with QueuedAlready, which counts the events in Xlib's queue without
// reading the connection, so the check neither blocks nor pulls in more events.
#define XEventsQueued (::display::x11::X11Library::Get().XEventsQueued)
#define XExtendedMaxRequestSize (::display::x11::X11Library::Get().XExtendedMaxRequestSize)
#define XFilterEvent (::display::x11::X11Library::Get().XFilterEvent)
#define XFlush (::display::x11::X11Library::Get().XFlush)
#define XFree (::display::x11::X11Library::Get().XFree)
#define XFreeColormap (::display::x11::X11Library::Get().XFreeColormap)
#define XFreeCursor (::display::x11::X11Library::Get().XFreeCursor)
#define XFreeGC (::display::x11::X11Library::Get().XFreeGC)
#define XFreePixmap (::display::x11::X11Library::Get().XFreePixmap)
#define XGetAtomName (::display::x11::X11Library::Get().XGetAtomName)
#define XGetGeometry (::display::x11::X11Library::Get().XGetGeometry)
#define XGetICValues (::display::x11::X11Library::Get().XGetICValues)
#define XGetImage (::display::x11::X11Library::Get().XGetImage)
#define XGetInputFocus (::display::x11::X11Library::Get().XGetInputFocus)
#define XGetSelectionOwner (::display::x11::X11Library::Get().XGetSelectionOwner)
#define XGetWindowProperty (::display::x11::X11Library::Get().XGetWindowProperty)
#define XGetWindowAttributes (::display::x11::X11Library::Get().XGetWindowAttributes)
#define XGrabKey (::display::x11::X11Library::Get().XGrabKey)
#define XGrabPointer (::display::x11::X11Library::Get().XGrabPointer)
#define XIconifyWindow (::display::x11::X11Library::Get().XIconifyWindow)
// Gives an XImage filled in by hand its pixel functions and checks its layout fields.
// PresentWithAlpha() puts the image only when this succeeds.
#define XInitImage (::display::x11::X11Library::Get().XInitImage)
#define XInitThreads (::display::x11::X11Library::Get().XInitThreads)
#define XInternAtom (::display::x11::X11Library::Get().XInternAtom)
#define XInternAtoms (::display::x11::X11Library::Get().XInternAtoms)
#define XListPixmapFormats (::display::x11::X11Library::Get().XListPixmapFormats)
#define XLookupKeysym (::display::x11::X11Library::Get().XLookupKeysym)
#define XLookupString (::display::x11::X11Library::Get().XLookupString)
#define XMapRaised (::display::x11::X11Library::Get().XMapRaised)
#define XMapWindow (::display::x11::X11Library::Get().XMapWindow)
#define XMatchVisualInfo (::display::x11::X11Library::Get().XMatchVisualInfo)
#define XMaxRequestSize (::display::x11::X11Library::Get().XMaxRequestSize)
#define XMoveResizeWindow (::display::x11::X11Library::Get().XMoveResizeWindow)
#define XNextEvent (::display::x11::X11Library::Get().XNextEvent)
#define XOpenDisplay (::display::x11::X11Library::Get().XOpenDisplay)
#define XOpenIM (::display::x11::X11Library::Get().XOpenIM)
#define XPeekEvent (::display::x11::X11Library::Get().XPeekEvent)
#define XPending (::display::x11::X11Library::Get().XPending)
#define XPutImage (::display::x11::X11Library::Get().XPutImage)
#define XQueryTree (::display::x11::X11Library::Get().XQueryTree)
#define XQueryPointer (::display::x11::X11Library::Get().XQueryPointer)
#define XRaiseWindow (::display::x11::X11Library::Get().XRaiseWindow)
#define XRefreshKeyboardMapping (::display::x11::X11Library::Get().XRefreshKeyboardMapping)
#define XRestackWindows (::display::x11::X11Library::Get().XRestackWindows)
// Replaces this connection's whole event mask on the window rather than adding to it.
// RecreateWithAlpha() relies on that to silence the old window before it is destroyed.
#define XSelectInput (::display::x11::X11Library::Get().XSelectInput)
#define XSendEvent (::display::x11::X11Library::Get().XSendEvent)
#define XSetClassHint (::display::x11::X11Library::Get().XSetClassHint)
// Xlib keeps one handler for the whole process, not one for each connection, so it also receives
// the errors of other displays opened in the program.
#define XSetErrorHandler (::display::x11::X11Library::Get().XSetErrorHandler)
#define XSetICFocus (::display::x11::X11Library::Get().XSetICFocus)
#define XSetInputFocus (::display::x11::X11Library::Get().XSetInputFocus)
#define XSetLocaleModifiers (::display::x11::X11Library::Get().XSetLocaleModifiers)
#define XSetSelectionOwner (::display::x11::X11Library::Get().XSetSelectionOwner)
#define XSetTransientForHint (::display::x11::X11Library::Get().XSetTransientForHint)
#define XSetWMHints (::display::x11::X11Library::Get().XSetWMHints)
#define XSetWMName (::display::x11::X11Library::Get().XSetWMName)
#define XSetWMNormalHints (::display::x11::X11Library::Get().XSetWMNormalHints)
#define XSetWMProtocols (::display::x11::X11Library::Get().XSetWMProtocols)
#define XShapeCombineMask (::display::x11::X11Library::Get().XShapeCombineMask)
#define XShapeCombineRectangles (::display::x11::X11Library::Get().XShapeCombineRectangles)
#define XShapeGetRectangles (::display::x11::X11Library::Get().XShapeGetRectangles)
// A loaded function says nothing about the server, which may lack the extension. That is why
// RecreateWithAlpha() looks at the driver's shape flag before it asks for a window's shape.
#define XShapeQueryExtension (::display::x11::X11Library::Get().XShapeQueryExtension)
#define XShapeQueryExtents (::display::x11::X11Library::Get().XShapeQueryExtents)
// Returns before the server has tried to attach the segment. A refusal arrives later as an X
// error, so success is known only after an XSync.
#define XShmAttach (::display::x11::X11Library::Get().XShmAttach)
#define XShmCreateImage (::display::x11::X11Library::Get().XShmCreateImage)
#define XShmDetach (::display::x11::X11Library::Get().XShmDetach)
// The server reads the shared memory when it reaches the request, not during the call: pixels
// changed before then may show up in the put.
#define XShmPutImage (::display::x11::X11Library::Get().XShmPutImage)
#define XShmQueryVersion (::display::x11::X11Library::Get().XShmQueryVersion)
// Waits until the server has handled the requests sent so far, so their errors have arrived.
// CreateWithId() needs this before FailedSince() can tell whether the window was made.
#define XSync (::display::x11::X11Library::Get().XSync)
#define XTranslateCoordinates (::display::x11::X11Library::Get().XTranslateCoordinates)
#define XUngrabKey (::display::x11::X11Library::Get().XUngrabKey)
#define XUngrabPointer (::display::x11::X11Library::Get().XUngrabPointer)
#define XUnmapWindow (::display::x11::X11Library::Get().XUnmapWindow)
#define XUnsetICFocus (::display::x11::X11Library::Get().XUnsetICFocus)
#define XWarpPointer (::display::x11::X11Library::Get().XWarpPointer)
#define XWithdrawWindow (::display::x11::X11Library::Get().XWithdrawWindow)
// The Xkb functions are exported by libX11 itself, so they stand in the Xlib list and need no
// further library.
#define XkbKeycodeToKeysym (::display::x11::X11Library::Get().XkbKeycodeToKeysym)
#define XkbSetDetectableAutoRepeat (::display::x11::X11Library::Get().XkbSetDetectableAutoRepeat)
#define Xutf8LookupString (::display::x11::X11Library::Get().Xutf8LookupString)
// No macros follow for Xinerama and XFixes: their pointers may be null, so callers reach them
// through Get() and test them first.
#define Xutf8TextListToTextProperty (::display::x11::X11Library::Get().Xutf8TextListToTextProperty)
// clang-format on
#endif
