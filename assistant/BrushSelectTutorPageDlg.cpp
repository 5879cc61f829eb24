#include "BrushSelectTutorPageDlg.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "Tutor.h"

BrushSelectTutorPageDlg::BrushSelectTutorPageDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BrushButton1", BrushButton1);
    RequireComponent("BrushButton2", BrushButton2);
    RequireComponent("BrushButton3", BrushButton3);
    RequireComponent("BrushButton4", BrushButton4);
    BindOrThrow(templateName);
    using Click = GFunctor1_void<BrushSelectTutorPageDlg, GcButton*>;
    BrushButton1->SetOnClick(new Click(this, &BrushSelectTutorPageDlg::BrushButton1Click));
    BrushButton2->SetOnClick(new Click(this, &BrushSelectTutorPageDlg::BrushButton2Click));
    BrushButton3->SetOnClick(new Click(this, &BrushSelectTutorPageDlg::BrushButton3Click));
    BrushButton4->SetOnClick(new Click(this, &BrushSelectTutorPageDlg::BrushButton4Click));
    // The group belongs to its members and goes with the last of them.
    auto* group = new GcButtonGroup();
    for (GcButton* button : {BrushButton1, BrushButton2, BrushButton3, BrushButton4})
        button->SetGroup(group);
    // Down, with its brush on the tool. Called while this base is built, the click reaches this
    // class's BrushSizeChanged, not a derived page's.
    BrushButton3->Select();
}

BrushSelectTutorPageDlg::~BrushSelectTutorPageDlg() = default;

void BrushSelectTutorPageDlg::BrushSizeChanged(int) {}

GcButton* BrushSelectTutorPageDlg::GetBrushButton(int index) const
{
    switch (index)
    {
    case 0:
        return BrushButton1;
    case 1:
        return BrushButton2;
    case 2:
        return BrushButton3;
    case 3:
        return BrushButton4;
    default:
        return nullptr;
    }
}

void BrushSelectTutorPageDlg::BrushButtonClick(int index)
{
    if (Tutor* tutor = GetTutor())
        tutor->RunPageCommand(index);
    m_selectedBrush = index;
    BrushSizeChanged(index);
}
