// The task assistant's menu header: the three tabs "Optimize", "Edit" and "Creative" that choose
// the menu group, one of them down at a time.
#pragma once
#include "GcContainer.h"

class GcButton;
class Tutor;

class TutorMenuHeader : public GcContainer
{
  public:
    static constexpr int kWidth = 283;
    static constexpr int kHeight = 30;

    // The tabs call back into the assistant, which is not owned.
    TutorMenuHeader(GcComponent* owner, Tutor* tutor);
    ~TutorMenuHeader() override;

    // Puts the tab of the group 1 to 3 down without running its click; other values do nothing.
    void SetActiveGroup(unsigned char group);

    GcButton* GetTab(int index) const;

  private:
    void OptimizeClick(GcButton* button);
    void EditClick(GcButton* button);
    void CreativeClick(GcButton* button);

    Tutor* m_tutor;
    GcButton* m_optimize = nullptr;
    GcButton* m_edit = nullptr;
    GcButton* m_creative = nullptr;
};
