// A mode of the whole program (default, full screen, a picture's modal session) that decides
// which commands and controls of the main window are available. The session service keeps the
// active ones on one stack.
#pragma once

namespace BV
{

class Session
{
  public:
    // Session types (GetType).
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
};

} // namespace BV
