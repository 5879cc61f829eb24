// Who deletes what among the undo actions: the action lists delete their actions first to last
// and hand single ones over without deleting them; a compound action deletes its parts, a
// PicOpAction its operation, and the deformation-base wrapper the wrapped action only once it
// has taken it.
#include "ActnBackupDeformationBaseWrapper.h"
#include "CompoundPictureAction.h"
#include "PicOp.h"
#include "PicOpAction.h"
#include "PictureActionVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Log = std::vector<std::string>;

// Writes its name into the log from its destructor, so the log shows the order in which actions
// died, and a second deletion would show as a repeated name. The log is borrowed and must outlive
// the action, which is why the tests declare it before any list or owner.
class TracedAction : public PictureAction
{
  public:
    TracedAction(const std::string& name, Log* log) : PictureAction(nullptr), m_name(name), m_log(log) {}
    ~TracedAction() override { m_log->push_back(m_name); }

    GString GetName() const override { return GString(m_name.c_str()); }
    bool Prepare() override { return true; }
    bool Toggle() override
    {
        m_done = !m_done;
        return true;
    }
    bool Apply(bool) override { return true; }
    OperationTargetRects GetTargetRects() const override { return OperationTargetRects(); }
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return false; }

  private:
    std::string m_name;
    Log* m_log;
};

// Reports its own deletion as "op". It calls itself reversible while Backup and Restore report
// failure, so the toggles expected to succeed below cannot depend on a stored backup.
class TracedOp : public PicOp
{
  public:
    explicit TracedOp(Log* log) : PicOp(nullptr), m_log(log) {}
    ~TracedOp() override { m_log->push_back("op"); }

    bool CanCalcReverse() const override { return true; }
    OperationTarget GetTarget() const override { return otPicture; }
    ClipRect GetTargetRect() const override { return ClipRect(); }
    bool Do() override { return true; }
    bool Undo() override { return true; }
    bool Backup(GStream&) override { return false; }
    bool Restore(GStream&) override { return false; }

  private:
    Log* m_log;
};

// Adds no parts of its own, so the list of sub-actions holds just what the test puts in, in that
// order.
class PartsAction : public CompoundPictureAction
{
  public:
    PartsAction() : CompoundPictureAction(nullptr) {}
    GString GetName() const override { return GString("parts"); }
    bool CreateSubActions() override { return true; }
};

// Reads through borrowed pointers; the list goes on owning its actions.
std::vector<std::string> Names(const PictureActionVector& list)
{
    std::vector<std::string> names;
    for (const PictureAction* action : list)
        names.push_back(action->GetName().GetData());
    return names;
}

TEST(ActionOwnership, ListDeletesItsActionsFirstToLastWhenClearedOrDestroyed)
{
    Log log;
    {
        // The block ends the list's life before the last check: a, b and c go with Clear, d and e
        // with the destructor. The list must therefore still be usable after Clear and must not
        // keep stale pointers.
        PictureActionVector list;
        list.push_back(std::make_unique<TracedAction>("a", &log));
        list.push_back(std::make_unique<TracedAction>("b", &log));
        list.push_back(std::make_unique<TracedAction>("c", &log));
        EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
        list.Clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(log, (Log{"a", "b", "c"}));

        list.push_back(std::make_unique<TracedAction>("d", &log));
        list.push_back(std::make_unique<TracedAction>("e", &log));
    }
    EXPECT_EQ(log, (Log{"a", "b", "c", "d", "e"}));
}

TEST(ActionOwnership, TakenActionsLeaveTheListAliveAndGoWithTheirNewOwner)
{
    Log log;
    PictureActionVector list;
    for (const char* name : {"a", "b", "c", "d"})
        list.push_back(std::make_unique<TracedAction>(name, &log));
    // Noted before anything is taken, so the checks compare identity and not just names.
    PictureAction* first = list.front();
    PictureAction* last = list.back();

    // From a, b, c, d this takes d and then a, leaving b and c. The empty log proves that taking
    // an action deletes nothing.
    std::unique_ptr<PictureAction> back = list.TakeBack();
    std::unique_ptr<PictureAction> front = list.TakeFront();
    EXPECT_EQ(back.get(), last);
    EXPECT_EQ(front.get(), first);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "c"}));
    std::vector<std::string> reversed;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        reversed.push_back((*it)->GetName().GetData());
    EXPECT_EQ(reversed, (std::vector<std::string>{"c", "b"}));

    // Handed from one list to another, as undo moves an action to the redo list.
    PictureActionVector other;
    other.push_back(std::move(back));
    EXPECT_EQ(other[0], last);
    front.reset();
    EXPECT_EQ(log, (Log{"a"}));
    // The second list now owns d, so clearing it logs d after a, while b and c stay alive in the
    // first list until the test ends.
    other.Clear();
    EXPECT_EQ(log, (Log{"a", "d"}));
    EXPECT_EQ(list.size(), 2u);
}

TEST(ActionOwnership, CompoundActionDeletesItsPartsAndTheirOperations)
{
    Log log;
    {
        PartsAction compound;
        EXPECT_TRUE(compound.AddSubAction(new TracedAction("part", &log)));
        // The compound wraps the bare operation in a PicOpAction, which the cast below finds at
        // index 1.
        EXPECT_TRUE(compound.AddPicOp(new TracedOp(&log)));
        // Null parts are refused and leave no entry, so the count stays at 2.
        EXPECT_FALSE(compound.AddSubAction(nullptr));
        EXPECT_FALSE(compound.AddPicOp(nullptr));
        ASSERT_EQ(compound.GetSubActions().size(), 2u);
        const auto* opAction = dynamic_cast<const PicOpAction*>(compound.GetSubActions()[1]);
        ASSERT_NE(opAction, nullptr);
        EXPECT_NE(opAction->GetOperation(), nullptr);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (Log{"part", "op"}));
}

TEST(ActionOwnership, PicOpActionDeletesItsOperation)
{
    Log log;
    {
        PicOpAction action(new TracedOp(&log));
        ASSERT_TRUE(action.Prepare());
        // The first toggle does the operation and the second undoes it; neither may delete or
        // replace it, so the log stays empty until the action leaves its block.
        EXPECT_TRUE(action.Toggle());
        EXPECT_TRUE(action.Toggle());
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (Log{"op"}));
}

TEST(ActionOwnership, WrapperOwnsTheWrappedActionOnlyOnceAppended)
{
    Log log;
    TracedAction* kept = new TracedAction("kept", &log);
    {
        ActnBackupDeformationBaseWrapper wrapper(nullptr, kept);
    }
    // Not appended: still the caller's.
    EXPECT_TRUE(log.empty());
    // The deletion belongs to the test because AppendWrapped was never called. Had the wrapper
    // deleted the action too, "kept" would already stand in the log.
    delete kept;
    EXPECT_EQ(log, (Log{"kept"}));

    {
        ActnBackupDeformationBaseWrapper wrapper(nullptr, new TracedAction("wrapped", &log));
        ASSERT_TRUE(wrapper.AppendWrapped());
        // GetWrapped still gives the pointer after the append, but ownership now lies with the
        // sub-actions, so the log gains "wrapped" just once.
        EXPECT_EQ(wrapper.GetSubActions().back(), wrapper.GetWrapped());
    }
    EXPECT_EQ(log, (Log{"kept", "wrapped"}));
}

} // namespace
