// GOwnedVector: owns what it holds, deletes in its order, hands objects over without deleting them.
#include "GOwnedVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Writes its name into the log when it is deleted.
struct Item
{
    // Keeps a reference to the log, so the log has to outlive the items. The tests declare it
    // before the vector, which makes it go last.
    Item(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    ~Item() { log.push_back(name); }
    std::string name;
    std::vector<std::string>& log;
};

template <class V> void Fill(V& v, std::vector<std::string>& log)
{
    for (const char* name : {"a", "b", "c", "d"})
        v.push_back(std::make_unique<Item>(name, log));
}

} // namespace

TEST(GOwnedVector, DeletesFirstToLastOrLastToFirst)
{
    std::vector<std::string> log;
    {
        GOwnedVector<Item> forward;
        Fill(forward, log);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "d"}));
    log.clear();
    {
        GOwnedVector<Item, true> backward;
        Fill(backward, log);
        // Clear deletes at once, so the destructor at the closing brace finds nothing left: the
        // log holds four names, not eight.
        backward.Clear();
        EXPECT_TRUE(backward.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"d", "c", "b", "a"}));
}

TEST(GOwnedVector, TakesHandObjectsOverWithoutDeletingThem)
{
    std::vector<std::string> log;
    GOwnedVector<Item> v;
    Fill(v, log);
    Item* c = v[2];
    // After the front and back are taken, c has moved from index 2 to 1, yet Take finds it by its
    // address. The log stays empty because the three objects now belong to the unique_ptrs.
    std::unique_ptr<Item> front = v.TakeFront();
    std::unique_ptr<Item> back = v.TakeBack();
    std::unique_ptr<Item> byPointer = v.Take(c);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(front->name, "a");
    EXPECT_EQ(back->name, "d");
    EXPECT_EQ(byPointer.get(), c);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.front()->name, "b");

    // Insert takes ownership back, giving a, b. The forward and backward walks together read a, b,
    // b, a.
    v.Insert(0, std::move(front));
    std::vector<std::string> walked;
    for (Item* item : v)
        walked.push_back(item->name);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        walked.push_back((*it)->name);
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "b", "b", "a"}));
    // The size_t cast selects the Take by index instead of the one by pointer.
    std::unique_ptr<Item> second = v.Take(size_t(1));
    EXPECT_EQ(second->name, "b");
    EXPECT_TRUE(log.empty());
}
