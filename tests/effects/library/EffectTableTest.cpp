// The effects that the effect service makes from the library's table.
#include "EffectTable.h"
#include "EffectSrv.h"
#include "FxPaint.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

TEST(EffectTable, TheServiceMakesEveryRegisteredEffect)
{
    const auto table = GetLibraryEffects();
    // With an empty table the loop below would check nothing and the test would pass.
    ASSERT_FALSE(table.empty());
    EffectSrv effects(table);
    for (const EffectRegistration& entry : table)
    {
        // The smart pointer owns the new effect, so it is deleted even when the assertion below
        // leaves the test early.
        std::unique_ptr<Effect> effect(effects.CreateEffect(entry.id, true, -1));
        // The cast prints the one-byte id as a number, not as a character.
        ASSERT_NE(effect, nullptr) << int(entry.id);
        EXPECT_EQ(effect->GetId(), entry.id);
    }
}

TEST(EffectTable, ThePaintEffectIsFound)
{
    EffectSrv effects(GetLibraryEffects());
    std::unique_ptr<Effect> paint(effects.CreateEffect(kEffectIdPaint, true, -1));
    ASSERT_NE(paint, nullptr);
    EXPECT_NE(dynamic_cast<FxPaint*>(paint.get()), nullptr);
    EXPECT_EQ(paint->GetId(), kEffectIdPaint);
}

TEST(EffectTable, AnUnknownIdOrAnEmptyServiceMakesNothing)
{
    EffectSrv effects(GetLibraryEffects());
    // An id is one byte: 9999 would be 15, the box blur.
    EXPECT_EQ(effects.CreateEffect(EffectId(200), true, -1), nullptr);
    // Made without a table, so even the paint id, which the full table serves, yields null.
    EffectSrv none;
    EXPECT_EQ(none.CreateEffect(kEffectIdPaint, true, -1), nullptr);
}

} // namespace
