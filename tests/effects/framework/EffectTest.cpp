// The effect interface's own behaviour: change notification, the stored sets, category names.
#include "TestEffect.h"

#include <gtest/gtest.h>

namespace
{

// Checks when NotifyParamsChanged reaches a listener, how StoreParams and RestoreParams keep sets
// apart by kind, and how category codes map to names. Counter is the listener's target, bound
// through a GFunctor1_void, and keeps the number of calls and the last effect. Listened joins it
// to an effect whose InitParams has already run, because a new effect starts with notifications
// locked.
class Counter
{
  public:
    void Told(Effect* effect)
    {
        ++count;
        last = effect;
    }
    int count = 0;
    Effect* last = nullptr;
};

// A new effect as the effect service hands it out: defaults, notifications on, a listener.
struct Listened
{
    TestEffect effect;
    Counter counter;

    Listened()
    {
        effect.InitParams(false);
        // The functor holds the address of this object's counter, so a copied Listened would still
        // report to the original's.
        effect.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));
    }
};

TEST(EffectNotify, TwoNotificationsWithoutAChangeTellTheListenerOnce)
{
    Listened l;
    l.effect.amount = 70;
    l.effect.NotifyParamsChanged();
    l.effect.NotifyParamsChanged();
    EXPECT_EQ(l.counter.count, 1);
    EXPECT_EQ(l.counter.last, &l.effect);
    l.effect.amount = 71;
    l.effect.NotifyParamsChanged();
    EXPECT_EQ(l.counter.count, 2);
}

TEST(EffectNotify, AChangeWhileLockedIsNeverReported)
{
    Listened l;
    l.effect.NotifyParamsChanged();
    // Taken as a baseline, so the test does not depend on whether the first notification after
    // InitParams reaches the listener.
    const int before = l.counter.count;
    l.effect.SetNotificationLock(true);
    l.effect.invert = false;
    l.effect.NotifyParamsChanged();
    EXPECT_EQ(l.counter.count, before);
    l.effect.SetNotificationLock(false);
    // The notification made under the lock already used up the change, so unlocking does not
    // deliver it late.
    l.effect.NotifyParamsChanged();
    EXPECT_EQ(l.counter.count, before);
}

TEST(EffectNotify, ANewEffectTellsNobodyUntilItsParametersAreSet)
{
    TestEffect effect;
    Counter counter;
    effect.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));
    EXPECT_TRUE(effect.IsNotificationLocked());
    effect.amount = 10;
    effect.NotifyParamsChanged();
    EXPECT_EQ(counter.count, 0);
    effect.InitParams(false);
    EXPECT_FALSE(effect.IsNotificationLocked());
}

TEST(EffectStoredSets, UnknownKindsChangeNothing)
{
    TestEffect effect;
    effect.InitParams(false);
    effect.amount = 12;
    // Kind 3 is neither stored nor restored: the amount stays 12 after both calls.
    effect.StoreParams(3);
    effect.RestoreParams(3);
    EXPECT_EQ(effect.amount, 12);
    // Kind 1 still holds the defaults: kind 3 stored nothing into it.
    effect.RestoreParams(1);
    EXPECT_EQ(effect.amount, 50);
}

TEST(EffectStoredSets, EachKindKeepsItsOwnSet)
{
    TestEffect effect;
    effect.InitParams(false);
    effect.amount = 11;
    effect.StoreParams(1);
    effect.amount = 22;
    effect.StoreParams(2);
    effect.amount = 33;
    effect.RestoreParams(1);
    EXPECT_EQ(effect.amount, 11);
    effect.RestoreParams(2);
    EXPECT_EQ(effect.amount, 22);
    // Changed after both stores, so only a restore of kind 0 can bring size back to 5. That kind
    // was not stored here and still holds the defaults from InitParams.
    effect.size = 9;
    effect.RestoreParams(0);
    EXPECT_EQ(effect.amount, 50);
    EXPECT_EQ(effect.size, 5);
}

TEST(EffectCategory, NamesByCode)
{
    const struct
    {
        int code;
        const char* name;
    } cases[] = {
        {0, "_base_"},
        {1000, "Color filter"},
        {1100, "Channels"},
        {7000, "Distortion filter"},
        {13000, "Drawing filter"},
        {14000, "Other filters"},
        {15000, "Other filters"},
        {-1, "Other filters"},
    };
    // Codes without a name of their own, such as 15000 and -1, fall back to the same name as
    // 14000.
    for (const auto& c : cases)
        EXPECT_STREQ(Effect::CategoryName(c.code).GetData(), c.name) << c.code;
    TestEffect effect;
    EXPECT_STREQ(effect.GetCategoryName().GetData(), "Distortion filter");
}

} // namespace
