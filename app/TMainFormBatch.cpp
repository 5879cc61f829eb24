// The batch processing command of the main window.
#include "TMainForm.h"

#include "CommandStates.h"
#include "Core.h"
#include "EffectFactory.h"
#include "LoaderSrv.h"
#include "TBatchDialog.h"

#include <memory>

// Runs the batch converter modally with the loader, the effect factory and the items found under
// EffectsMI, frees it when it closes, and does nothing when either service is absent.
void TMainForm::BatchItemClick(TObject*)
{
    EffectFactory* effects = Core::GetEffectSrv();
    if (!m_services.loader || !effects)
        return;
    std::unique_ptr<TBatchDialog> dialog(
        new TBatchDialog(this, *m_services.loader, *effects, GetEffectsMenuItems()));
    dialog->RunModal();
}

TMenuItem* TMainForm::GetEffectsMenuItems() const
{
    return States().SubItems(FindMenuItem("EffectsMI"));
}
