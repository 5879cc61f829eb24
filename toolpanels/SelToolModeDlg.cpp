/*
 * Makes three buttons, joins them in one group and turns the question of which is down into a
 * combine mode and back. No mode is stored beside the buttons: they are the only record, so both
 * methods work on them directly.
 */
#include "SelToolModeDlg.h"

#include "GcButton.h"
#include "GcButtonGroup.h"
#include "SkinSrv.h"
#include "ToolParamsDlg.h"

SelToolModeDlg::SelToolModeDlg()
    : SelNew(ToolParamsDlg::NewButton("SelNew", 50302)), SelAdd(ToolParamsDlg::NewButton("SelAdd", 50304)),
      SelSub(ToolParamsDlg::NewButton("SelSub", 50315))
{
    if (const SkinSrv* skins = SkinSrv::GetInstance())
        m_skin = skins->GetToolParamsTbIconsSkin();
    SelNew->SetDown(true);
    // The buttons own the group together: it goes with the last of them.
    auto* group = new GcButtonGroup();
    SelNew->SetGroup(group);
    SelAdd->SetGroup(group);
    SelSub->SetGroup(group);
}

SelToolModeDlg::~SelToolModeDlg() = default;

int SelToolModeDlg::GetCombineMode() const
{
    if (SelNew->IsDown())
        return CombineNew;
    // SelSub is not asked: CombineSub is the answer whenever neither other button is down.
    return SelAdd->IsDown() ? CombineAdd : CombineSub;
}

void SelToolModeDlg::SetCombineMode(int mode)
{
    switch (mode)
    {
    case CombineNew:
        SelNew->SetDown(true);
        break;
    case CombineAdd:
        SelAdd->SetDown(true);
        break;
    case CombineSub:
        SelSub->SetDown(true);
        break;
    default:
        break;
    }
}
