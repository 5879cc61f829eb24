// The effect part of the Effects menu, built from a list of effect ids: one submenu per category,
// every level in byte order of its captions, the channel effects inside the colour submenu and the
// basic effects (category 0) lifted to the top above a separator. The main window turns it into
// menu items and adds its own repeat item and plug-in submenu around it.
#pragma once
#include "Effect.h"
#include "GString.h"

#include <span>
#include <vector>

class EffectFactory;

class EffectsMenuModel
{
  public:
    struct Item
    {
        enum Kind
        {
            kEffect,
            kSubmenu,
            kSeparator
        };
        Kind kind = kEffect;
        GString caption;
        // Effects only.
        EffectId id = 0;
        // The virtual key of the item's function key; 0 for none.
        unsigned shortCut = 0;
        // Submenus only.
        std::vector<Item> items;
    };

    // Makes each effect of the list in turn (initialised, no preset) to read its name and
    // category, and deletes it again. Ids the factory cannot make and the effects used by tools
    // only are left out.
    EffectsMenuModel(EffectFactory& effects, std::span<const EffectId> ids);

    // The top level in menu order.
    const std::vector<Item>& GetItems() const { return m_items; }

    // The caption of a category: the effects' own names (Effect::CategoryName).
    static GString CategoryName(int category);

  private:
    void AddEffect(Effect& effect);
    void LiftBaseEffects();

    std::vector<Item> m_items;
};
