// A mode that one picture enters for a while (a live effect, a painting stroke, a tool waiting for
// confirmation, a task-assistant page). It sits on its picture's stack of modal sessions, which
// owns it.
#pragma once

namespace BV
{
class Picture;
}

class ModalSession
{
  public:
    // The picture is not owned.
    explicit ModalSession(BV::Picture* picture) : m_picture(picture) {}
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;
    virtual ~ModalSession();

    BV::Picture* GetPicture() const { return m_picture; }

  protected:
    BV::Picture* m_picture;
};
