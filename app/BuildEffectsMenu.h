// The effects menu: one submenu per effect category, sorted, with the repeat item on top and the
// plug-in submenu at the end.
#pragma once
#include "Effect.h"
#include "GString.h"

#include <span>

class EffectFactory;
class TMainForm;
class TMenuItem;

// The caption of the category's submenu: "_base_" for 0 (its effects are lifted to the top of
// the menu), else the category's string.
GString CategoryPresetPrefix(int category);

// Builds the menu below effectsMI from the effects of the list, in list order; sets the form's
// EffectsMenuFirst, EffectsMenuEnd and PluginMenuItem. Ids the factory cannot make are left out.
void BuildEffectsMenu(TMainForm& form, TMenuItem* effectsMI, EffectFactory& effects,
                      std::span<const EffectId> ids);
// The same with the Core's effect service and the program's list of effects; nothing without an
// effect service.
void BuildEffectsMenu(TMainForm& form, TMenuItem* effectsMI);
