// The header of a task page: the page's title, in bold, on the header's background.
#pragma once
#include "GcContainer.h"

class TutorPageHeader : public GcContainer
{
  public:
    static constexpr int kWidth = 283;
    static constexpr int kHeight = 30;

    explicit TutorPageHeader(GcComponent* owner);
    ~TutorPageHeader() override;

    void SetCaption(const GString& caption) override;
    // The background, then the caption in Arial, bold, 12 points at (10, 6).
    void Paint(GCanvas* canvas) override;
};
