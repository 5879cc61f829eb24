// The effects menu, built from the effect service's list.
#include "BuildEffectsMenu.h"

#include "Core.h"
#include "EffectFactory.h"
#include "EffectTable.h"
#include "RStr.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "windows.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kChannelsCategory = 1100;
constexpr int kColorCategory = 1000;
constexpr int kPluginMenuCaption = 49904;
constexpr int kPluginSettingsCaption = 49453;
// The effect started last is none yet.
constexpr EffectId kNoEffect = 100;

struct CategoryName
{
    int category;
    int stringId;
};

const CategoryName kCategoryNames[] = {
    {1000, 49476},  {1100, 49622},  {2000, 49661},  {3000, 49707},  {4000, 49952},
    {5000, 49982},  {6000, 50058},  {7000, 50060},  {8000, 50065},  {9000, 50131},
    {10000, 50155}, {11000, 50156}, {12000, 50177}, {13000, 50202},
};
constexpr int kOtherFilters = 50025;

// Brightness and contrast, gamma and RGB have the function keys.
TShortCut EffectShortCut(EffectId id)
{
    switch (id)
    {
    case 6:
        return VK_F5;
    case 9:
        return VK_F6;
    case 7:
        return VK_F7;
    default:
        return 0;
    }
}

// Before the first child whose caption is not less than the new one, byte by byte; else last.
void InsertSorted(TMenuItem* parent, TMenuItem* item)
{
    const AnsiString caption = item->GetCaption();
    for (int i = 0; i < parent->GetCount(); ++i)
        if (std::strcmp(parent->GetItem(i)->GetCaption().c_str(), caption.c_str()) >= 0)
        {
            parent->Insert(i, item);
            return;
        }
    parent->Add(item);
}

TMenuItem* FindChild(TMenuItem* parent, const AnsiString& caption)
{
    for (int i = 0; i < parent->GetCount(); ++i)
        if (parent->GetItem(i)->GetCaption() == caption)
            return parent->GetItem(i);
    return nullptr;
}

TMenuItem* NewItem(TMainForm& form, const AnsiString& caption)
{
    auto* item = new TMenuItem(&form);
    item->SetCaption(caption);
    return item;
}

void AddEffectItem(TMainForm& form, TMenuItem* effectsMI, Effect& effect)
{
    const EffectId id = effect.GetId();
    TMenuItem* item = NewItem(form, effect.GetDisplayName().GetData());
    item->SetTag(id);
    item->OnClick = [&form](TObject* sender) { form.EffectMIClicked(sender); };
    item->SetShortCut(EffectShortCut(id));

    std::vector<GString> path;
    const int category = effect.GetCategory();
    // The channel effects form a submenu inside the colour submenu.
    if (category == kChannelsCategory)
        path.push_back(CategoryPresetPrefix(kColorCategory));
    path.push_back(CategoryPresetPrefix(category));

    TMenuItem* parent = effectsMI;
    for (const GString& name : path)
    {
        TMenuItem* sub = FindChild(parent, name.GetData());
        if (!sub)
        {
            sub = NewItem(form, name.GetData());
            InsertSorted(parent, sub);
        }
        parent = sub;
    }
    InsertSorted(parent, item);
}

} // namespace

GString CategoryPresetPrefix(int category)
{
    if (category == 0)
        return "_base_";
    for (const CategoryName& name : kCategoryNames)
        if (name.category == category)
            return LoadRStrGString(name.stringId);
    return LoadRStrGString(kOtherFilters);
}

void BuildEffectsMenu(TMainForm& form, TMenuItem* effectsMI, EffectFactory& effects,
                      std::span<const EffectId> ids)
{
    for (EffectId id : ids)
    {
        std::unique_ptr<Effect> effect(effects.CreateEffect(id, true, -1));
        if (!effect || effect->IsMenuHidden())
            continue;
        AddEffectItem(form, effectsMI, *effect);
    }

    // The basic effects stand at the top of the menu, above a separator.
    if (TMenuItem* base = FindChild(effectsMI, "_base_"))
    {
        int index = 0;
        while (base->GetCount() > 0)
        {
            TMenuItem* item = base->GetItem(0);
            base->Remove(item);
            effectsMI->Insert(index++, item);
        }
        effectsMI->Remove(base);
        delete base;
        effectsMI->Insert(index, NewItem(form, "-"));
    }

    TMenuItem* repeat = NewItem(form, "");
    repeat->OnClick = [&form](TObject* sender) { form.RepeatEffectClick(sender); };
    effectsMI->Insert(0, repeat);
    effectsMI->Insert(1, NewItem(form, "-"));
    form.EffectsMenuFirst = 2;
    form.EffectsMenuEnd = effectsMI->GetCount();

    effectsMI->Add(NewItem(form, "-"));
    form.PluginMenuItem = NewItem(form, LoadRStr(kPluginMenuCaption));
    effectsMI->Add(form.PluginMenuItem);
    form.PluginMenuItem->Add(NewItem(form, LoadRStr(kPluginSettingsCaption) + "..."));
    effectsMI->Add(NewItem(form, "-"));
}

void BuildEffectsMenu(TMainForm& form, TMenuItem* effectsMI)
{
    EffectFactory* effects = Core::GetEffectSrv();
    if (!effects || !effectsMI)
        return;
    std::vector<EffectId> ids;
    for (const EffectRegistration& registration : GetLibraryEffects())
        ids.push_back(registration.id);
    BuildEffectsMenu(form, effectsMI, *effects, ids);
}

void TMainForm::EffectMIClicked(TObject* sender)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        Core::StartEffectSession(GetSelectedToolButton(), static_cast<EffectId>(item->GetTag()), -1);
}

void TMainForm::RepeatEffectClick(TObject*)
{
    const EffectId last = Core::GetLastEffect();
    if (last != kNoEffect)
        Core::StartEffectSession(GetSelectedToolButton(), last, -1);
}
