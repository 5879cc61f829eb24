// One step page of the task assistant on a picture. The page takes a snapshot of the whole
// picture when it opens and starts its tool or effect; confirmed, everything the page did
// becomes one result action, cancelled, the picture is read back from the snapshot.
#pragma once
#include "GTmpFileStream.h"
#include "ModalSession.h"
#include "TutorSession.h"

#include <memory>

class TutorPages;

class TutorPageModalSession : public ModalSession, public BV::TutorSession
{
  public:
    // step: the page, 1 to 19. The task assistant is not owned.
    TutorPageModalSession(BV::Picture* picture, unsigned char step, TutorPages* tutor);
    // The snapshot goes with the session when the session never handed it on.
    ~TutorPageModalSession() override;

    unsigned char GetType() const override { return TypeTutorPageModal; }
    // Needs the active picture; writes the snapshot, starts the step's tool or effect and shows
    // its page. False, the snapshot deleted, when one of these fails.
    bool Start() override;
    // Ends the step; with commit the page's work becomes one result action, without it the
    // picture is read back from the snapshot.
    PictureAction* Finish(bool commit, bool undoable) override;
    GString GetTitle() const override;

    bool DisablesCommand(BV::CommandID command) const override;
    bool ShowsControl(BV::ControlID control) const override { return TutorSession::ShowsControl(control); }
    bool HidesControl(BV::ControlID control) const override;

    unsigned char GetStep() const { return m_step; }
    GTmpFileStream* GetSnapshot() const { return m_snapshot.get(); }

  private:
    bool StartStep();
    void EndStep(bool commit);

    unsigned char m_step;
    TutorPages* m_tutor;
    std::unique_ptr<GTmpFileStream> m_snapshot;
};
