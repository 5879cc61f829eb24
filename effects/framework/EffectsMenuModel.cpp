#include "EffectsMenuModel.h"

#include "EffectFactory.h"
#include "RStr.h"
#include "windows.h"

#include <cstring>
#include <memory>

namespace
{

constexpr int kBaseCategory = 0;
constexpr int kColorCategory = 1000;
constexpr int kChannelsCategory = 1100;

// Brightness and contrast, gamma and RGB have function keys; the red-eye tool's F8 never shows,
// as that effect is for tools only.
unsigned EffectShortCut(EffectId id)
{
    switch (id)
    {
    case 6:
        return VK_F5;
    case 9:
        return VK_F6;
    case 7:
        return VK_F7;
    case 38:
        return VK_F8;
    default:
        return 0;
    }
}

typedef std::vector<EffectsMenuModel::Item> ItemVector;

// Before the first item whose caption is not less than the new one, byte by byte (so of two equal
// captions the later stands first); else last. Returns the inserted item.
EffectsMenuModel::Item& InsertSorted(ItemVector& level, EffectsMenuModel::Item item)
{
    auto at = level.begin();
    while (at != level.end() && std::strcmp(at->caption.GetData(), item.caption.GetData()) < 0)
        ++at;
    return *level.insert(at, std::move(item));
}

ItemVector::iterator FindCaption(ItemVector& level, const GString& caption)
{
    for (auto it = level.begin(); it != level.end(); ++it)
        if (std::strcmp(it->caption.GetData(), caption.GetData()) == 0)
            return it;
    return level.end();
}

} // namespace

EffectsMenuModel::EffectsMenuModel(EffectFactory& effects, std::span<const EffectId> ids)
{
    for (EffectId id : ids)
    {
        std::unique_ptr<Effect> effect(effects.CreateEffect(id, true, -1));
        if (effect && !effect->IsMenuHidden())
            AddEffect(*effect);
    }
    LiftBaseEffects();
}

GString EffectsMenuModel::CategoryName(int category)
{
    return Effect::CategoryName(category);
}

void EffectsMenuModel::AddEffect(Effect& effect)
{
    Item item;
    item.kind = Item::kEffect;
    item.caption = effect.GetDisplayName();
    item.id = effect.GetId();
    item.shortCut = EffectShortCut(item.id);

    std::vector<GString> path;
    const int category = effect.GetCategory();
    // The channel effects form a submenu inside the colour submenu.
    if (category == kChannelsCategory)
        path.push_back(CategoryName(kColorCategory));
    path.push_back(CategoryName(category));

    // References into the levels stay valid: each level only grows after its submenu was found.
    ItemVector* level = &m_items;
    for (const GString& name : path)
    {
        auto found = FindCaption(*level, name);
        if (found == level->end())
        {
            Item submenu;
            submenu.kind = Item::kSubmenu;
            submenu.caption = name;
            level = &InsertSorted(*level, std::move(submenu)).items;
        }
        else
            level = &found->items;
    }
    InsertSorted(*level, std::move(item));
}

void EffectsMenuModel::LiftBaseEffects()
{
    auto base = FindCaption(m_items, Effect::CategoryName(kBaseCategory));
    if (base == m_items.end() || base->kind != Item::kSubmenu)
        return;
    ItemVector lifted = std::move(base->items);
    m_items.erase(base);
    Item separator;
    separator.kind = Item::kSeparator;
    separator.caption = "-";
    lifted.push_back(std::move(separator));
    m_items.insert(m_items.begin(), std::make_move_iterator(lifted.begin()),
                   std::make_move_iterator(lifted.end()));
}
