/*
 * Lays out two fixed-size buttons in a strip and turns their clicks into calls on the assistant.
 * The footer keeps no state of the page's work itself; keeping or taking back that work is left
 * entirely to the assistant.
 */
#include "TutorPageFooter.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "RStr.h"
#include "Tutor.h"

namespace
{
constexpr int kApplyText = 49232;
constexpr int kCancelText = 49185;
} // namespace

TutorPageFooter::TutorPageFooter(GcComponent* owner, Tutor* tutor)
    : GcContainer(owner, nullptr, 0), m_tutor(tutor)
{
    SetFixedSize(GPoint(kWidth, kHeight));
    SetSize(kWidth, kHeight);
    using Click = GFunctor1_void<TutorPageFooter, GcButton*>;
    m_apply = new GcButton(this);
    m_apply->SetCaption(LoadRStrGString(kApplyText));
    m_apply->SetBounds(10, 4, 80, 22);
    m_apply->SetFixedSize(GPoint(80, 22));
    m_apply->SetOnClick(new Click(this, &TutorPageFooter::ApplyClick));
    Add(m_apply);
    m_cancel = new GcButton(this);
    m_cancel->SetCaption(LoadRStrGString(kCancelText));
    // The first button ends at 10 + 80 = 90, which leaves a gap of 10; 4 + 22 + 4 fills the height
    // of 30.
    m_cancel->SetBounds(100, 4, 80, 22);
    m_cancel->SetFixedSize(GPoint(80, 22));
    m_cancel->SetOnClick(new Click(this, &TutorPageFooter::CancelClick));
    Add(m_cancel);
}

TutorPageFooter::~TutorPageFooter() = default;

void TutorPageFooter::ApplyClick(GcButton*)
{
    // Without an assistant the click does nothing.
    if (m_tutor)
        m_tutor->ApplyPage();
}

void TutorPageFooter::CancelClick(GcButton*)
{
    if (m_tutor)
        m_tutor->CancelPage();
}
