/*
 * Lays out a fixed-size bar with one button near its right edge, and passes a click on it to the
 * assistant's Close, which asks the main window to end the menu session. Without an assistant the
 * click does nothing.
 */
#include "TutorMenuFooter.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "RStr.h"
#include "Tutor.h"

namespace
{
constexpr int kCloseText = 49989;
constexpr int kCloseHint = 50338;
} // namespace

TutorMenuFooter::TutorMenuFooter(GcComponent* owner, Tutor* tutor)
    : GcContainer(owner, nullptr, 0), m_tutor(tutor)
{
    SetFixedSize(GPoint(kWidth, kHeight));
    SetSize(kWidth, kHeight);
    m_close = new GcButton(this);
    m_close->SetCaption(LoadRStrGString(kCloseText));
    m_close->SetHint(LoadRStrGString(kCloseHint));
    m_close->SetBounds(190, 4, 80, 22);
    m_close->SetFixedSize(GPoint(80, 22));
    m_close->SetOnClick(new GFunctor1_void<TutorMenuFooter, GcButton*>(this, &TutorMenuFooter::CloseClick));
    Add(m_close);
}

TutorMenuFooter::~TutorMenuFooter() = default;

void TutorMenuFooter::CloseClick(GcButton*)
{
    if (m_tutor)
        m_tutor->Close();
}
