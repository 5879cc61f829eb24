// The effects menu, built from the effect service's list.
#include "BuildEffectsMenu.h"

#include "Core.h"
#include "EffectCommands.h"
#include "EffectFactory.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "EffectsMenuModel.h"
#include "RStr.h"
#include "TMainForm.h"
#include "TMenuItem.h"

#include <vector>

namespace
{

constexpr int kPluginMenuCaption = 49904;
constexpr int kPluginSettingsCaption = 49453;

// The item shows up only once the caller has added it to a parent.
TMenuItem* NewItem(TMainForm& form, const AnsiString& caption)
{
    auto* item = new TMenuItem(&form);
    item->SetCaption(caption);
    return item;
}

// Calls itself for submenus, so the depth follows the model. Entries that are neither submenu nor
// effect get a caption and no click handler.
void AddItems(TMainForm& form, TMenuItem* parent, const std::vector<EffectsMenuModel::Item>& items)
{
    for (const EffectsMenuModel::Item& entry : items)
    {
        TMenuItem* item = NewItem(form, entry.caption.GetData());
        parent->Add(item);
        if (entry.kind == EffectsMenuModel::Item::kSubmenu)
            AddItems(form, item, entry.items);
        else if (entry.kind == EffectsMenuModel::Item::kEffect)
        {
            // The tag carries the effect id, by which CommandStates::CheckEffectMenuItems finds
            // the item to mark.
            item->SetTag(entry.id);
            // The form is captured by reference and has to outlive the item.
            item->OnClick = [&form](TObject* sender) { form.Effects().EffectMIClicked(sender); };
            item->SetShortCut(static_cast<TShortCut>(entry.shortCut));
        }
    }
}

} // namespace

GString CategoryPresetPrefix(int category)
{
    return EffectsMenuModel::CategoryName(category);
}

// The order of steps fixes the indices, which count on effectsMI being empty at the start. Five
// model items plus the two inserted on top give EffectsMenuFirst 2 and EffectsMenuEnd 7.
void BuildEffectsMenu(TMainForm& form, TMenuItem* effectsMI, EffectFactory& effects,
                      std::span<const EffectId> ids)
{
    const EffectsMenuModel model(effects, ids);
    AddItems(form, effectsMI, model.GetItems());

    TMenuItem* repeat = NewItem(form, "");
    repeat->OnClick = [&form](TObject*) { form.Effects().RepeatLastEffect(); };
    // The caption stays empty until CommandStates::EffectsMIClick fills it in; that method expects
    // the repeat item at index 0.
    effectsMI->Insert(0, repeat);
    effectsMI->Insert(1, NewItem(form, "-"));
    form.EffectsMenuFirst = 2;
    // Read before the separator and the plug-in submenu are added, so the range ends just after
    // the last effect entry.
    form.EffectsMenuEnd = effectsMI->GetCount();

    effectsMI->Add(NewItem(form, "-"));
    form.PluginMenuItem = NewItem(form, LoadRStr(kPluginMenuCaption));
    effectsMI->Add(form.PluginMenuItem);
    TMenuItem* settings = NewItem(form, LoadRStr(kPluginSettingsCaption) + "...");
    settings->OnClick = [&form](TObject* sender) { form.Effects().PluginPrefsItemClick(sender); };
    form.PluginMenuItem->Add(settings);
    // The plug-ins follow this separator (the effect service keeps the first two items).
    form.PluginMenuItem->Add(NewItem(form, "-"));
}

void BuildEffectsMenu(TMainForm& form, TMenuItem* effectsMI)
{
    if (!effectsMI)
        return;
    // The program's effect service gives its list in menu order.
    if (EffectSrv* service = form.GetServices().effects)
    {
        BuildEffectsMenu(form, effectsMI, *service, service->GetBuiltInEffects());
        return;
    }
    // A stand-in service of the core gets the ids of the library's table.
    EffectFactory* effects = Core::GetEffectSrv();
    if (!effects)
        return;
    // This service is known only as a factory, so the ids are collected in the order of the table.
    std::vector<EffectId> ids;
    for (const EffectRegistration& registration : GetLibraryEffects())
        ids.push_back(registration.id);
    BuildEffectsMenu(form, effectsMI, *effects, ids);
}
