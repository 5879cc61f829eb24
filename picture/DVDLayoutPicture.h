// The base of the two picture kinds that the DVD layout program hands to us. The layout
// program waits on a named event of its own while the user edits; the picture signals it when
// it goes, so the layout program knows the picture is done.
#pragma once
#include "GString.h"
#include "Picture.h"

class DVDLayoutPicture : public BV::Picture
{
  public:
    // Every event name the layout program may give starts with this; the rest is made of
    // letters, digits, '-', '_' and '.'.
    static constexpr const char* EventNamePrefix = "Brovista.DVDLayout.";
    // Longest event name taken: the request's name field less its terminating zero.
    static constexpr int MaxEventNameLength = 255;

    // A plain picture of the size without event name. Made directly only as the base of the
    // layout kinds.
    explicit DVDLayoutPicture(const GPoint& size);
    // Signals the named event, when one is set and exists; then the picture goes.
    ~DVDLayoutPicture() override;

    // The name arrives in another program's message, and the picture signals that event when
    // it goes: only names of our own prefix are taken, so a peer cannot make us signal an event
    // of another program. False, name unchanged, for any other name; the empty name clears it.
    bool SetEventName(const GString& name);
    const GString& GetEventName() const { return m_eventName; }
    static bool IsAcceptedEventName(const GString& name);

    // "DVD layout".
    GString GetName() const override;

  private:
    GString m_eventName;
};
