// The footer of a task page: "Apply" keeps the page's work as one undo step, "Cancel" takes all of
// it back.
#pragma once
#include "GcContainer.h"

class GcButton;
class Tutor;

class TutorPageFooter : public GcContainer
{
  public:
    static constexpr int kWidth = 283;
    static constexpr int kHeight = 30;

    // The assistant is not owned.
    TutorPageFooter(GcComponent* owner, Tutor* tutor);
    ~TutorPageFooter() override;

    GcButton* GetApplyButton() const { return m_apply; }
    GcButton* GetCancelButton() const { return m_cancel; }

  private:
    void ApplyClick(GcButton* button);
    void CancelClick(GcButton* button);

    Tutor* m_tutor;
    GcButton* m_apply = nullptr;
    GcButton* m_cancel = nullptr;
};
