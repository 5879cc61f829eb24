// OLE drag and drop over our windows on the headless display: the drop-target registry and the
// modal DoDragDrop loop with its key states, target changes, drop and cancel.
#include "InputTestSupport.h"

#include "windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// One entry per target callback. A leave carries no arguments, so its keys, point and offer are
// stored as zeros.
struct Call
{
    std::string what; // "enter", "over", "leave", "drop"
    DWORD keys;
    POINTL pt;
    // The effect mask as it came in, saved before the target overwrote it with its answer.
    DWORD offered;
};

// A target that logs every call and answers with the effect its rule gives.
class LogTarget final : public IDropTarget
{
  public:
    std::vector<Call> calls;
    // Picks one bit out of the offer, so the answer never exceeds what the source allows. With
    // copy and move offered, Control gives copy and no Control gives move; with only copy offered
    // and no Control the result is 0, which is DROPEFFECT_NONE. A test may replace the rule before
    // its drag.
    std::function<DWORD(DWORD keys, DWORD offered)> rule = [](DWORD keys, DWORD offered)
    { return (keys & MK_CONTROL) ? (offered & DROPEFFECT_COPY) : (offered & DROPEFFECT_MOVE); };
    // Starts at 1 for the fixture that owns the object as a member. Release therefore never
    // deletes, and tests can compare the count at any point: 2 while registered once, 1 after the
    // revoke.
    ULONG refs = 1;

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT DragEnter(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override
    {
        return Log("enter", keys, pt, effect);
    }
    HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override { return Log("over", keys, pt, effect); }
    HRESULT DragLeave() override
    {
        calls.push_back({"leave", 0, {0, 0}, 0});
        return S_OK;
    }
    HRESULT Drop(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override
    {
        return Log("drop", keys, pt, effect);
    }

  private:
    // The effect pointer is both input and output, so the call is recorded first; after the
    // assignment the offered mask is gone.
    HRESULT Log(const char* what, DWORD keys, POINTL pt, DWORD* effect)
    {
        calls.push_back({what, keys, pt, *effect});
        *effect = rule(keys, *effect);
        return S_OK;
    }
};

// A source that behaves like the usual one and, after each feedback, plays the next step of a
// script of user input, so the modal loop is driven from inside.
class ScriptSource final : public IDropSource
{
  public:
    // Steps are played one per feedback call. The last one has to release the button or press
    // Escape, because nothing else makes QueryContinueDrag answer other than S_OK and so end the
    // loop.
    std::vector<std::function<void()>> script;
    size_t next = 0;
    std::vector<std::pair<BOOL, DWORD>> queries;
    std::vector<DWORD> feedback;

    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the object lives in the fixture or on a test's stack, so references do not
    // govern its lifetime.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // Escape is tested first, so it cancels even if the button went up at the same time. Otherwise
    // the drag goes on exactly as long as MK_LBUTTON is set.
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        queries.emplace_back(escape, keys);
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        feedback.push_back(effect);
        // The index moves on before the step runs, so a feedback call made from inside a step
        // would play the following step, not the same one again. Once the script is used up,
        // feedback is only recorded.
        if (next < script.size())
            script[next++]();
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

// The loop never asks the data object anything itself; the targets here do not either.
class NoData final : public IDataObject
{
  public:
    HRESULT QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

std::vector<std::string> Kinds(const std::vector<Call>& calls)
{
    std::vector<std::string> out;
    for (const Call& c : calls)
        out.push_back(c.what);
    return out;
}

class OleTest : public inputtest::InputFixture
{
  protected:
    // Each test starts with OLE initialised on this thread, both targets registered and the left
    // button held. The press comes last and is needed: without MK_LBUTTON the source would answer
    // the first query with a drop.
    void SetUp() override
    {
        InputFixture::SetUp();
        win32::ole::Reset();
        OleInitialize(nullptr);
        m_source = Make(10, 300, 100, 100);
        m_a = Make(10, 10, 100, 100);
        m_b = Make(300, 10, 100, 100);
        // Deliberately not registered, so a drag over it has to find the target of its parent.
        m_bChild = Make(10, 10, 40, 40, inputtest::kPlainClass, WS_CHILD | WS_VISIBLE, m_b);
        ASSERT_EQ(RegisterDragDrop(m_a, &m_targetA), S_OK);
        ASSERT_EQ(RegisterDragDrop(m_b, &m_targetB), S_OK);
        SetActiveWindow(m_source);
        SetFocus(m_source);
        Pump();
        // The user presses the left button on the source.
        Press(50, 350);
        Pump();
    }
    // Revoking comes first, while the windows still exist and OLE is still initialised. The
    // results are ignored because a test may already have revoked a window itself.
    void TearDown() override
    {
        RevokeDragDrop(m_a);
        RevokeDragDrop(m_b);
        OleUninitialize();
        InputFixture::TearDown();
    }

    HWND m_source = nullptr, m_a = nullptr, m_b = nullptr, m_bChild = nullptr;
    LogTarget m_targetA, m_targetB;
    ScriptSource m_drag;
    NoData m_data;
};

} // namespace

// Five steps give five feedback calls: one over the unregistered source window, two over A and two
// over B. The release played in the fifth ends the loop.
TEST_F(OleTest, DropOnSecondTargetWithControlCopies)
{
    m_drag.script = {
        [&] { Move(50, 50); },                            // over A
        [&] { m_display->InjectKey(VK_LCONTROL, true); }, // Control down: A gets DragOver
        [&] { Move(350, 50); },                           // over B: A leaves, B enters
        [&] { Move(325, 25); },                           // over B's child: still B
        [&] { Release(325, 25); },                        // the drop
    };
    // A value no effect has, so the check below proves that the loop wrote the result.
    DWORD effect = 12345;
    EXPECT_EQ(DoDragDrop(&m_data, &m_drag, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);

    EXPECT_EQ(Kinds(m_targetA.calls), (std::vector<std::string>{"enter", "over", "leave"}));
    ASSERT_EQ(m_targetA.calls.size(), 3u);
    EXPECT_EQ(m_targetA.calls[0].keys, DWORD(MK_LBUTTON));
    EXPECT_EQ(m_targetA.calls[0].pt.x, 50);
    EXPECT_EQ(m_targetA.calls[0].pt.y, 50);
    EXPECT_EQ(m_targetA.calls[0].offered, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(m_targetA.calls[1].keys, DWORD(MK_LBUTTON | MK_CONTROL));

    EXPECT_EQ(Kinds(m_targetB.calls), (std::vector<std::string>{"enter", "over", "drop"}));
    ASSERT_EQ(m_targetB.calls.size(), 3u);
    // The point stays in screen coordinates and is not made relative to the child or to B.
    EXPECT_EQ(m_targetB.calls[1].pt.x, 325) << "the child passes the drag to its registered parent";
    EXPECT_EQ(m_targetB.calls[2].keys, DWORD(MK_CONTROL)) << "the button is up at the drop";
    EXPECT_EQ(m_targetB.calls[2].pt.y, 25);

    // The source heard each state; the feedback carried the targets' answers.
    ASSERT_FALSE(m_drag.queries.empty());
    EXPECT_EQ(m_drag.queries.front().second, DWORD(MK_LBUTTON));
    EXPECT_EQ(m_drag.queries.back().second, DWORD(MK_CONTROL));
    // In order: no target under the source window, A without Control, A with Control, B entered, B
    // again through its child.
    EXPECT_EQ(m_drag.feedback, (std::vector<DWORD>{DROPEFFECT_NONE, DROPEFFECT_MOVE, DROPEFFECT_COPY,
                                                   DROPEFFECT_COPY, DROPEFFECT_COPY}));
    EXPECT_EQ(GetCapture(), nullptr) << "the loop gives the mouse back";
    // One reference is the fixture's own, the other belongs to the registration.
    EXPECT_EQ(m_targetA.refs, 2u) << "references taken during the drag are given back";
}

// A cancel reaches the current target as a leave, never as a drop, and the effect is overwritten
// with none.
TEST_F(OleTest, EscapeCancelsAndTheTargetIsLeft)
{
    m_drag.script = {
        [&] { Move(50, 50); },
        [&] { m_display->InjectKey(VK_ESCAPE, true); },
    };
    DWORD effect = 7;
    EXPECT_EQ(DoDragDrop(&m_data, &m_drag, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(Kinds(m_targetA.calls), (std::vector<std::string>{"enter", "leave"}));
    ASSERT_FALSE(m_drag.queries.empty());
    EXPECT_TRUE(m_drag.queries.back().first);
    EXPECT_TRUE(m_targetB.calls.empty());
}

// The return value reports the source's decision, so it is DRAGDROP_S_DROP even when no target
// accepts. The effect of none tells the caller that nothing happened, and A gets a leave in place
// of the drop.
TEST_F(OleTest, DropWhereNothingIsTakenReachesNoDrop)
{
    m_targetA.rule = [](DWORD, DWORD) { return DROPEFFECT_NONE; };
    m_drag.script = {
        [&] { Move(50, 50); },
        [&] { Release(50, 50); },
    };
    DWORD effect = 7;
    EXPECT_EQ(DoDragDrop(&m_data, &m_drag, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(Kinds(m_targetA.calls), (std::vector<std::string>{"enter", "leave"}));

    // Released over no window of ours at all: nothing is dropped either.
    m_targetA.calls.clear();
    // A fresh source is needed because m_drag has already played its whole script.
    ScriptSource outside;
    outside.script = {[&] { Move(600, 600); }, [&] { Release(600, 600); }};
    // The first drag ended with the button up, so it is pressed again before the second.
    Press(50, 350);
    Pump();
    effect = 7;
    EXPECT_EQ(DoDragDrop(&m_data, &outside, DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(m_targetA.calls.empty());
}

TEST_F(OleTest, RegistryRules)
{
    EXPECT_EQ(DoDragDrop(nullptr, &m_drag, DROPEFFECT_COPY, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(m_a, &m_targetB), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(m_source, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(reinterpret_cast<HWND>(uintptr_t(0x7ffffff0)), &m_targetB),
              DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RevokeDragDrop(m_source), DRAGDROP_E_NOTREGISTERED);
    // Still 2: the refused second registration of this window did not disturb the first.
    EXPECT_EQ(m_targetA.refs, 2u) << "registering takes a reference";
    EXPECT_EQ(RevokeDragDrop(m_a), S_OK);
    EXPECT_EQ(m_targetA.refs, 1u) << "revoking gives it back";
    EXPECT_EQ(RevokeDragDrop(m_a), DRAGDROP_E_NOTREGISTERED);
    // B keeps its target after A's revoke.
    EXPECT_EQ(win32::ole::RegisteredTarget(m_b), &m_targetB);

    // Without OLE on the thread, windows cannot take drops.
    HRESULT other = S_OK;
    // A was revoked above, so the error can only come from the thread's missing initialisation.
    // Joining first makes it valid to read the result.
    std::thread([&] { other = RegisterDragDrop(m_a, &m_targetA); }).join();
    EXPECT_EQ(other, CO_E_NOTINITIALIZED);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "already initialised on this thread";
    // S_FALSE still counts as an initialisation, so it is balanced here, leaving the one from
    // SetUp for TearDown.
    OleUninitialize();

    // External locks hold one reference each.
    EXPECT_EQ(CoLockObjectExternal(&m_targetA, TRUE, FALSE), S_OK);
    EXPECT_EQ(m_targetA.refs, 2u);
    EXPECT_EQ(CoLockObjectExternal(&m_targetA, FALSE, TRUE), S_OK);
    EXPECT_EQ(m_targetA.refs, 1u);
    EXPECT_EQ(CoLockObjectExternal(&m_targetA, FALSE, TRUE), S_OK);
    EXPECT_EQ(m_targetA.refs, 1u) << "an unlock without a lock takes nothing";
}
