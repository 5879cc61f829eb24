/*
 * Exercises ownership in the pointer containers, then functor comparison, change notification and
 * slab allocation. Ownership is observed by counting: constructing a Counted adds one to an int
 * the test supplies and destroying it takes one away, so the count after a scope closes shows what
 * was deleted. Listener records the calls it receives, and several can share one vector to reveal
 * their order.
 */
#include "GFunctor.h"
#include "GMap.h"
#include "GObsBool.h"
#include "GSet.h"
#include "GSlabCache.h"
#include "GSmartPtr.h"
#include "GVector.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The counter must outlive the object, since the destructor writes through the pointer.
struct Counted
{
    explicit Counted(int* live) : live(live) { ++*live; }
    virtual ~Counted() { --*live; }
    int* live;
};

struct Derived : Counted
{
    using Counted::Counted;
};

struct Listener
{
    std::vector<bool> seen;
    // When null, calls are recorded in seen alone.
    std::vector<int>* order = nullptr;
    int id = 0;
    void OnChange(bool v)
    {
        seen.push_back(v);
        if (order)
            order->push_back(id);
    }
    void Other(bool) {}
};

} // namespace

TEST(Containers, OwnerVectorDeletesOnlyWhenOwning)
{
    int live = 0;
    {
        GPtrOwnerVector<Counted*> v(false);
        v.push_back(new Counted(&live));
        EXPECT_EQ(live, 1);
        // The vector was built with false and will not delete its element, so the test keeps the
        // pointer to do so itself.
        Counted* keep = v[0];
        {
            GPtrOwnerVector<Counted*> owning;
            owning.push_back(new Derived(&live)); // deleted through the virtual destructor
            owning.push_back(nullptr);
            owning.push_back(new Counted(&live));
            EXPECT_EQ(live, 3);
        }
        // The owning vector deleted its two objects and coped with the null entry: 3 - 2 = 1.
        EXPECT_EQ(live, 1);
        delete keep;
    }
    EXPECT_EQ(live, 0);
}

TEST(Containers, OwnerMapAndSetDeleteTheirObjects)
{
    int live = 0;
    {
        GPtrOwnerMap<int, Counted*> m;
        m[2] = new Counted(&live);
        m[1] = new Counted(&live);
        GPtrOwnerSet<Counted*> s;
        s.insert(new Counted(&live));
        EXPECT_EQ(live, 3);
        // Key 2 went in first, yet iteration begins at 1: the map is ordered by key.
        EXPECT_EQ(m.begin()->first, 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(Containers, SmartPtrOwnsExactlyOne)
{
    int live = 0;
    {
        GSmartPtr<Counted> p(new Counted(&live));
        // The count rises to 2 while the argument is built, then falls to 1 as Set deletes the old
        // object.
        p.Set(new Derived(&live));
        EXPECT_EQ(live, 1);
        // Release gives the object up undeleted; the assignment below hands the same pointer back
        // to p.
        Counted* raw = p.Release();
        EXPECT_FALSE(p);
        p = raw;
        p.Set(p.Get()); // setting the same object keeps it
        EXPECT_EQ(live, 1);
        // Moving empties p, so the object is deleted once, by q.
        GSmartPtr<Counted> q(std::move(p));
        EXPECT_TRUE(q);
        EXPECT_FALSE(p);
    }
    EXPECT_EQ(live, 0);
}

TEST(Containers, FunctorEquality)
{
    Listener a, b;
    GFunctor1_void<Listener, bool> f1(&a, &Listener::OnChange);
    GFunctor1_void<Listener, bool> f2(&a, &Listener::OnChange);
    GFunctor1_void<Listener, bool> f3(&b, &Listener::OnChange);
    // Other has the same signature as OnChange, so f4 differs from f1 in the method alone, as f3
    // does in the object.
    GFunctor1_void<Listener, bool> f4(&a, &Listener::Other);
    EXPECT_TRUE(f1.IsEqual(f2));
    EXPECT_FALSE(f1.IsEqual(f3));
    EXPECT_FALSE(f1.IsEqual(f4));
    f1.Invoke(true);
    EXPECT_EQ(a.seen, std::vector<bool>{true});

    struct Pair
    {
        int sum = 0;
        void Add(int x, int y) { sum += x + y; }
    } pair;
    GFunctor2_void<Pair, int, int> f5(&pair, &Pair::Add);
    GFunctorBase2_void<int, int>& base = f5;
    base.Invoke(2, 3);
    EXPECT_EQ(pair.sum, 5);
}

TEST(Containers, ObsBoolTellsListenersInOrderOnlyOnChange)
{
    std::vector<int> order;
    Listener l1, l2;
    l1.order = l2.order = &order;
    l1.id = 1;
    l2.id = 2;
    GObsBool flag;
    flag.AddListener(new GFunctor1_void<Listener, bool>(&l1, &Listener::OnChange));
    flag.AddListener(new GFunctor1_void<Listener, bool>(&l2, &Listener::OnChange));
    // A new flag is already false, so this is no change and nobody is called.
    flag.Set(false);
    EXPECT_TRUE(order.empty());
    flag.Toggle();
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(l1.seen, std::vector<bool>{true});
    // Assigning the value it already has adds no calls: order keeps its two entries.
    flag = true;
    EXPECT_EQ(order.size(), 2u);
    flag = false;
    EXPECT_EQ(l2.seen, (std::vector<bool>{true, false}));
}

TEST(Containers, SlabCacheGrowsInDoublingBlocks)
{
    struct Node
    {
        void* a;
        int b;
    };
    GSlabCache<Node> cache;
    std::vector<Node*> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(cache.Alloc());
    EXPECT_EQ(cache.GetBlockCount(), 2); // 2 + 4 nodes
    EXPECT_EQ(cache.GetFreeCount(), 0);
    got.push_back(cache.Alloc()); // the seventh takes a third block of 8
    EXPECT_EQ(cache.GetBlockCount(), 3);
    EXPECT_EQ(cache.GetTotal(), 14);
    // Blocks of 2, 4 and 8 make 14 nodes, of which 7 are handed out.
    EXPECT_EQ(cache.GetFreeCount(), 7);
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t j = i + 1; j < got.size(); ++j)
            EXPECT_NE(got[i], got[j]);
    // A freed node is the next one handed out.
    cache.Free(got[3]);
    EXPECT_EQ(cache.Alloc(), got[3]);
    // Nodes of one block come in address order.
    Node* n1 = cache.Alloc();
    // The first two blocks are used up, so both nodes come from the third and must be neighbours.
    Node* n2 = cache.Alloc();
    EXPECT_EQ(n2, n1 + 1);
}
