// The effects menu, built from the effect service's list.
#include "TMainForm.h"

void TMainForm::EffectMIClicked(TObject*)
{
}

void TMainForm::RepeatEffectClick(TObject*)
{
}
