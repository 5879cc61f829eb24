#include "TComponent.h"
#include "EComponentError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A component that writes its coming and going into a shared log.
class Probe : public TComponent
{
  public:
    Probe(TComponent* owner, std::string tag, std::vector<std::string>& log)
        : TComponent(owner), m_tag(std::move(tag)), m_log(log)
    {
    }
    ~Probe() override { m_log.push_back("~" + m_tag); }

    TComponent* watched = nullptr;

  protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == watched)
        {
            watched = nullptr;
            m_log.push_back(m_tag + " forgets");
        }
    }

  private:
    std::string m_tag;
    std::vector<std::string>& m_log;
};

} // namespace

TEST(TComponent, AnOwnerDestroysWhatItOwnsOnceLastFirst)
{
    std::vector<std::string> log;
    auto* owner = new Probe(nullptr, "owner", log);
    auto* a = new Probe(owner, "a", log);
    auto* b = new Probe(owner, "b", log);
    new Probe(a, "a1", log);
    ASSERT_EQ(owner->GetComponentCount(), 2);
    EXPECT_EQ(owner->GetComponent(1), b);
    EXPECT_EQ(b->GetComponentIndex(), 1);
    EXPECT_EQ(owner->GetComponent(2), nullptr);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"~owner", "~b", "~a", "~a1"}));
}

TEST(TComponent, OneDestroyedFirstLeavesItsOwner)
{
    std::vector<std::string> log;
    Probe owner(nullptr, "owner", log);
    auto* a = new Probe(&owner, "a", log);
    auto* b = new Probe(&owner, "b", log);
    b->watched = a; // b hears of a's removal as a fellow component of the owner
    delete a;
    ASSERT_EQ(owner.GetComponentCount(), 1);
    EXPECT_EQ(owner.GetComponent(0), b);
    EXPECT_EQ(b->watched, nullptr);
    // The derived destructor runs first; the owner's other components hear of it afterwards.
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "b forgets"}));
}

TEST(TComponent, FreeNotificationReachesAComponentOfAnotherOwner)
{
    std::vector<std::string> log;
    Probe left(nullptr, "left", log);
    Probe right(nullptr, "right", log);
    auto* target = new Probe(&left, "target", log);
    auto* listener = new Probe(&right, "listener", log);
    listener->watched = target;
    target->FreeNotification(listener);
    delete target;
    EXPECT_EQ(listener->watched, nullptr);
    // A listener that goes first is forgotten: the target's end no longer reaches it.
    auto* target2 = new Probe(&left, "target2", log);
    auto* listener2 = new Probe(&right, "listener2", log);
    target2->FreeNotification(listener2);
    delete listener2;
    delete target2; // must not touch the listener destroyed before
    SUCCEED();
}

TEST(TComponent, NamesAreUniquePerOwnerAndFoundWithoutCase)
{
    std::vector<std::string> log;
    Probe owner(nullptr, "owner", log);
    auto* a = new Probe(&owner, "a", log);
    auto* b = new Probe(&owner, "b", log);
    a->SetName("OkButton");
    EXPECT_EQ(owner.FindComponent("okbutton"), a);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    EXPECT_THROW(b->SetName("OKBUTTON"), EComponentError);
    EXPECT_EQ(b->GetName(), "");
    const char* bad[] = {"1st", "with space", "dash-ed"};
    for (const char* name : bad)
        EXPECT_THROW(b->SetName(name), EComponentError) << name;
    b->SetName("_second2");
    EXPECT_EQ(owner.FindComponent("_SECOND2"), b);
    // Moving a named component to an owner that has the name is refused; it keeps its owner.
    Probe other(nullptr, "other", log);
    auto* clash = new Probe(&other, "clash", log);
    clash->SetName("OkButton");
    EXPECT_THROW(owner.InsertComponent(clash), EComponentError);
    EXPECT_EQ(clash->GetOwner(), &other);
}

TEST(TComponent, TheTagHoldsAPointer)
{
    TComponent c(nullptr);
    int value = 0;
    c.SetTag(reinterpret_cast<intptr_t>(&value));
    EXPECT_EQ(reinterpret_cast<int*>(c.GetTag()), &value);
}
