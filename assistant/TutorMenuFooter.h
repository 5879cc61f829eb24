// The task assistant's menu footer: its "Close" button ends working with the assistant.
#pragma once
#include "GcContainer.h"

class GcButton;
class Tutor;

class TutorMenuFooter : public GcContainer
{
  public:
    static constexpr int kWidth = 283;
    static constexpr int kHeight = 30;

    // The assistant is not owned.
    TutorMenuFooter(GcComponent* owner, Tutor* tutor);
    ~TutorMenuFooter() override;

    GcButton* GetCloseButton() const { return m_close; }

  private:
    void CloseClick(GcButton* button);

    Tutor* m_tutor;
    GcButton* m_close = nullptr;
};
