// A finished main window with an effect service, a tool service and a Core of its own (so that no
// effect has run yet), for the tests of the window's effect commands. The service makes the
// library's effects and named stand-ins of its own for the ids the tests start.
#pragma once
#include "FileCommands.h"
#include "MainFormFixture.h"
#include "PlainToolMode.h"

#include "EffectCommands.h"
#include "EffectModalSession.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FakeEffectFactory.h"
#include "PixelMemory.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolModeSrv.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace effectstest
{

// The stand-ins' names and categories: the category decides the submenu (0 lifts the effect to
// the top of the menu, 1100 nests it in the channels submenu of the colour submenu).
inline testfx::FakeEffectInfo StandInInfo(EffectId id)
{
    switch (id)
    {
    case 0:
        return {"Negative", 0};
    case 6:
        return {"Brightness/Contrast", 1000};
    case 7:
        return {"RGB", 1100};
    case 8:
        return {"HSB", 1000};
    case 15:
        return {"Blur", 12000};
    case 22:
        return {"Remove spots", 5000};
    case 38:
        return {"Red eye", 3000, true};
    case 39:
        return {"Tone curve", 1000};
    case 41:
        return {"Color balance", 1000};
    case 47:
        return {"Painting", 2000};
    default:
        return {"?", -1};
    }
}

template <EffectId id> Effect* MakeStandIn()
{
    return new testfx::FakeEffect(id, StandInInfo(id));
}

// The effect service of the tests: runs no plug-in, but records what it was asked to run.
class RecordingEffectSrv : public EffectSrv
{
  public:
    using EffectSrv::EffectSrv;
    struct PluginRun
    {
        BV::Layer* layer;
        GRect rect;
        int index;
    };
    bool RunFilterPlugin(BV::Layer* layer, const GRect& rect, int index) override
    {
        pluginRuns.push_back({layer, rect, index});
        if (onRun)
            onRun();
        return true;
    }
    std::vector<PluginRun> pluginRuns;
    // Called while a plug-in runs.
    std::function<void()> onRun;
};

inline const std::vector<EffectRegistration>& TestEffects()
{
    static const std::vector<EffectRegistration> effects = []
    {
        // The stand-ins come first, so that they serve their ids also once the library has an
        // effect of the same id: the tests rely on their names and submenus.
        std::vector<EffectRegistration> table{
            {0, &MakeStandIn<0>},   {6, &MakeStandIn<6>},   {7, &MakeStandIn<7>},   {8, &MakeStandIn<8>},
            {15, &MakeStandIn<15>}, {22, &MakeStandIn<22>}, {38, &MakeStandIn<38>}, {39, &MakeStandIn<39>},
            {41, &MakeStandIn<41>}, {47, &MakeStandIn<47>}};
        table.insert(table.end(), GetLibraryEffects().begin(), GetLibraryEffects().end());
        return table;
    }();
    return effects;
}

class EffectCommandsFixture : public mainformtest::MainFormFixture
{
  protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        testenv::UsePixelMemory();
        // A Core of the test's own: no effect has run in this "program" yet.
        m_core = std::make_unique<Core>();
        Core::SetEffectSrv(&m_effects);
        Core::SetToolModeSrv(&m_tools);
        m_formServices.effects = &m_effects;
        m_formServices.tools = &m_tools;
        for (ToolModeId id : {1, 3, 9, 10, 11, 12, 13, 14, 15, 16, 100, 101, 102, 103, 104, 105, 106, 107})
            m_tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupView));
        for (ToolModeId id : {4, 5, 6, 7, 8})
            m_tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupSelection));
    }
    void TearDown() override
    {
        // A running effect would ask whether to apply it when its window closes.
        while (m_form && m_form->GetActivePicture() && Core::EndEffectSession(Core::EndDrop, false))
        {
        }
        if (m_form && m_form->FramePanel)
            for (SkinForm* form : m_form->FramePanel->GetFrames())
                if (auto* frame = dynamic_cast<TPicFrame*>(form); frame && frame->GetPicture())
                    frame->GetPicture()->SetModified(false);
        CloseForm();
        Core::SetToolModeSrv(nullptr);
        Core::SetEffectSrv(nullptr);
        m_core.reset();
        MainFormFixture::TearDown();
    }

    // The finished window, shown, with its effects menu built from the test's service.
    TMainForm& MakeEffectsForm()
    {
        TMainForm& form = MakeForm(10, 10, 800, 560);
        form.Show();
        Pump();
        return form;
    }
    // A picture window of a picture of the size, active.
    BV::Picture* OpenPicture(const GPoint& size)
    {
        TPicFrame* frame = m_form->Files().OpenPictureWindow(new BV::Picture(size));
        EXPECT_NE(frame, nullptr);
        return frame ? frame->GetPicture() : nullptr;
    }
    // The items of the effects menu (the menu bar's popup holds them).
    TMenuItem* EffectsItems() const
    {
        return m_form->PluginMenuItem ? m_form->PluginMenuItem->GetParent() : nullptr;
    }
    // The effect item of the id among the effects menu's effect items, at any depth; none when
    // there is none.
    TMenuItem* FindEffectItem(EffectId id) const
    {
        TMenuItem* items = EffectsItems();
        for (int i = m_form->EffectsMenuFirst; items && i < m_form->EffectsMenuEnd; ++i)
            if (TMenuItem* found = FindBelow(items->GetItem(i), id, true))
                return found;
        return nullptr;
    }
    static TMenuItem* FindBelow(TMenuItem* item, EffectId id, bool self)
    {
        if (self && item->GetCount() == 0)
            return item->GetTag() == id && item->GetCaption() != "-" ? item : nullptr;
        for (int i = 0; i < item->GetCount(); ++i)
            if (TMenuItem* found = FindBelow(item->GetItem(i), id, true))
                return found;
        return nullptr;
    }
    // The effect session on top of the picture; none when its top session is another.
    static const EffectModalSession* TopEffectSession(const BV::Picture* picture)
    {
        return picture ? dynamic_cast<const EffectModalSession*>(picture->GetTopModalSession()) : nullptr;
    }

    std::unique_ptr<Core> m_core;
    RecordingEffectSrv m_effects{TestEffects()};
    ToolModeSrv m_tools;
};

} // namespace effectstest
