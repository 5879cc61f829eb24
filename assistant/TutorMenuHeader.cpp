/*
 * Shows three tab buttons that choose which categories the assistant's menu lists. A click goes to
 * the assistant's SetMenuGroup, which calls back SetActiveGroup to press the matching tab, so a
 * group set from code and one set by a click take the same path.
 */
#include "TutorMenuHeader.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "RStr.h"
#include "Tutor.h"

namespace
{
constexpr int kOptimizeText = 49866;
constexpr int kEditText = 49272;
constexpr int kCreativeText = 50443;

GcButton* MakeButton(GcContainer* owner, int text, int left, int top, int width, int height)
{
    auto* button = new GcButton(owner);
    button->SetCaption(LoadRStrGString(text));
    button->SetBounds(left, top, width, height);
    button->SetFixedSize(GPoint(width, height));
    owner->Add(button);
    return button;
}
} // namespace

TutorMenuHeader::TutorMenuHeader(GcComponent* owner, Tutor* tutor)
    : GcContainer(owner, nullptr, 0), m_tutor(tutor)
{
    SetFixedSize(GPoint(kWidth, kHeight));
    SetSize(kWidth, kHeight);
    using Click = GFunctor1_void<TutorMenuHeader, GcButton*>;
    // The tabs are 90 wide with gaps of 2: they start at 5, 97 and 189, and the last ends at 279
    // within the width of 283.
    m_optimize = MakeButton(this, kOptimizeText, 5, 2, 90, 26);
    m_optimize->SetOnClick(new Click(this, &TutorMenuHeader::OptimizeClick));
    m_edit = MakeButton(this, kEditText, 97, 2, 90, 26);
    m_edit->SetOnClick(new Click(this, &TutorMenuHeader::EditClick));
    m_creative = MakeButton(this, kCreativeText, 189, 2, 90, 26);
    m_creative->SetOnClick(new Click(this, &TutorMenuHeader::CreativeClick));
    // The group belongs to its members and goes with the last of them.
    auto* group = new GcButtonGroup();
    for (GcButton* tab : {m_optimize, m_edit, m_creative})
        tab->SetGroup(group);
}

TutorMenuHeader::~TutorMenuHeader() = default;

// Groups count from 1 and tabs from 0, so group 3 presses tab 2. Group 0 gives index -1, for which
// GetTab returns null, and no tab changes.
void TutorMenuHeader::SetActiveGroup(unsigned char group)
{
    if (GcButton* tab = GetTab(int(group) - 1))
        tab->SetDown(true);
}

GcButton* TutorMenuHeader::GetTab(int index) const
{
    switch (index)
    {
    case 0:
        return m_optimize;
    case 1:
        return m_edit;
    case 2:
        return m_creative;
    default:
        return nullptr;
    }
}

void TutorMenuHeader::OptimizeClick(GcButton*)
{
    if (m_tutor)
        m_tutor->SetMenuGroup(1);
}

void TutorMenuHeader::EditClick(GcButton*)
{
    if (m_tutor)
        m_tutor->SetMenuGroup(2);
}

void TutorMenuHeader::CreativeClick(GcButton*)
{
    if (m_tutor)
        m_tutor->SetMenuGroup(3);
}
