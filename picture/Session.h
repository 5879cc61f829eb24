// A mode of the whole program (default, full screen, the task assistant's menu, a picture's
// modal session) that decides which commands and controls of the main window are available.
// The session service keeps the active ones on one stack and combines their answers.
#pragma once

namespace BV
{

// The main window's commands and its tool bars and windows, as the sessions filter them. The
// numbers 30 to 43 mean different things as commands and as controls.
typedef unsigned char CommandID;
typedef unsigned char ControlID;

class Session
{
  public:
    // Session types (GetType); 1 and 10 are not used.
    enum : unsigned char
    {
        TypeDefault = 0,
        TypeFullScreen = 2,
        TypeTutorMenu = 3,
        TypeDefaultModal = 4,
        TypeTutorPageModal = 5,
        TypeEffectModal = 6,
        TypePaintModal = 7,
        TypeTextToolModal = 8,
        TypeLassoToolModal = 9,
        TypeCropModal = 11,
        TypeToolModal = 12
    };

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session() = default;

    virtual bool IsModal() const { return false; }
    virtual unsigned char GetType() const = 0;
    // Begins the session; false refuses it.
    virtual bool Start() = 0;
    virtual void End() = 0;
    // True forces the command on (unless another session blocks it).
    virtual bool EnablesCommand(CommandID) const { return false; }
    // True blocks the command, whatever the other sessions say.
    virtual bool DisablesCommand(CommandID) const { return false; }
    // True forces the control visible (unless another session hides it).
    virtual bool ShowsControl(ControlID) const { return false; }
    // True hides the control, whatever the other sessions say.
    virtual bool HidesControl(ControlID) const { return false; }
};

} // namespace BV
