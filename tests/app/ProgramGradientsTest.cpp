// The gradient choice as the main window installs it for the effects and for the tool panel's
// picker: the dialog opens on the current gradient, Cancel hands nothing and changes nothing, a
// picked gradient reaches an effect as its 256-entry table (entry i the colour at i * 257) while
// the current gradient stays, and the tool panel's picker makes the pick current.
#include "ProgramGradients.h"

#include "EffectEnvProcs.h"
#include "GcButton.h"
#include "GcGradientPicker.h"
#include "GradientLibrary.h"
#include "Gradients.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "TGradientDialog.h"
#include "TStringGrid.h"

#include <array>
#include <cstring>

namespace
{

class ProgramGradientsTest : public apptest::MainFormFilesFixture
{
  protected:
    // Three gradients in the user's folder before the main window reads it: Alpha red to blue,
    // Beta white to black, Gamma one green stop.
    void BeforeMainForm() override
    {
        GFileName folder = GetUserDataFolder();
        folder.AppendDirectory("gradients");
        std::filesystem::create_directories(folder.GetData());
        Gradients seed{folder};
        delete seed.RemoveAt(0);
        const auto add = [&](const char* name, std::initializer_list<GradientStop> stops)
        {
            Gradient* g = Gradients::CreateDefault();
            std::strcpy(g->name, name);
            while (g->firstStop->next)
                Gradients::DeleteStop(g, g->firstStop->next);
            GradientStop* first = g->firstStop;
            GradientStop** tail = &g->firstStop;
            for (const GradientStop& stop : stops)
            {
                *tail = new GradientStop(stop);
                tail = &(*tail)->next;
            }
            delete first;
            g->modified = true;
            seed.Append(g);
        };
        add("Alpha", {{0, 0x8000, 0x000000ff, 0}, {0xffff, 0x8000, 0x00ff0000, 0}});
        add("Beta", {{0, 0x8000, 0x00ffffff, 0}, {0xffff, 0x8000, 0x00000000, 0}});
        add("Gamma", {{0, 0x8000, 0x0000ff00, 0}});
        ASSERT_TRUE(seed.SaveModified());
    }
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_library = m_form->GetGradients();
        ASSERT_NE(m_library, nullptr);
        ASSERT_EQ(m_library->GetCount(), 3);
        // Gamma current: the choice must open on its row, not on the first.
        Gradients::SetCurrentGradient(m_library->GetGradient(2));
    }

    static TGradientDialog* Picker(TCustomForm* form)
    {
        auto* dialog = dynamic_cast<TGradientDialog*>(form);
        EXPECT_NE(dialog, nullptr) << "the gradient dialog did not open";
        return dialog;
    }
    void Click(const GPoint& screen)
    {
        m_display->InjectMouseMove(screen.x, screen.y);
        m_display->InjectButton(screen.x, screen.y, 1, true);
        m_display->InjectButton(screen.x, screen.y, 1, false);
        Pump();
    }
    void ClickButton(GcButton* button)
    {
        Click(button->ClientToScreen({button->GetWidth() / 2, button->GetHeight() / 2}));
    }
    // A click on the name cell of the gradient's row.
    void ClickRow(TGradientDialog* dialog, int index)
    {
        const TRect cell = dialog->GradientGrid->CellRect(1, index + 1);
        POINT p = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(dialog->GradientGrid->GetHandle(), &p);
        Click({p.x, p.y});
    }

    Gradients* m_library = nullptr;
};

TEST_F(ProgramGradientsTest, TheEffectsChoiceOpensOnTheCurrentGradientAndCancelHandsNothing)
{
    std::array<uint32_t, 256> table;
    table.fill(0x12345678u);
    int row = -1;
    EXPECT_EQ(WhileModal([&] { PickGradientProc(table.data()); },
                         [&](TCustomForm* form)
                         {
                             if (TGradientDialog* dialog = Picker(form))
                             {
                                 row = dialog->GradientGrid->GetRow();
                                 // Another row highlighted, then Cancel.
                                 ClickRow(dialog, 0);
                                 ClickButton(dialog->CancelButton.get());
                             }
                         }),
              1);
    EXPECT_EQ(row, 3) << "the choice does not open on the current gradient";
    for (uint32_t entry : table)
        ASSERT_EQ(entry, 0x12345678u) << "Cancel changed the effect's table";
    EXPECT_EQ(Gradients::GetCurrentGradient(), m_library->GetGradient(2));
}

TEST_F(ProgramGradientsTest, APickedGradientReachesTheEffectAsItsTableAndTheCurrentOneStays)
{
    // Each pick overwrites every entry of the table the effect hands in.
    struct Case
    {
        int index;
        uint32_t first, middle, last; // entries 0, 128 and 255
    };
    // Alpha: red to blue, even blend. Entry 128 is value 0x8080, t = 0x807f, h = 0x807f: red and
    // blue both 0x7f. Entry 255 is t = 0xfffe: h = 0xfffe, red 0 and blue 0xfe. Beta: white to
    // black. Gamma: its one stop everywhere.
    const Case cases[] = {{0, 0x000000ff, 0x007f007f, 0x00fe0000},
                          {1, 0x00ffffff, 0x007f7f7f, 0x00000000},
                          {2, 0x0000ff00, 0x0000ff00, 0x0000ff00}};
    for (const Case& c : cases)
    {
        std::array<uint32_t, 256> table;
        table.fill(0xDEADBEEFu);
        WhileModal([&] { PickGradientProc(table.data()); },
                   [&](TCustomForm* form)
                   {
                       if (TGradientDialog* dialog = Picker(form))
                       {
                           ClickRow(dialog, c.index);
                           ClickButton(dialog->OkButton.get());
                       }
                   });
        const Gradient* picked = m_library->GetGradient(c.index);
        EXPECT_EQ(table[0], c.first) << picked->name;
        EXPECT_EQ(table[128], c.middle) << picked->name;
        EXPECT_EQ(table[255], c.last) << picked->name;
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(table[i], Gradients::GetColorAt(picked, 0, 0xffff, i * 257))
                << picked->name << " " << i;
        EXPECT_EQ(Gradients::GetCurrentGradient(), m_library->GetGradient(2))
            << "the effects' choice changed the current gradient";
    }
}

TEST_F(ProgramGradientsTest, TheToolPanelsPickerMakesThePickCurrentAndCancelKeepsIt)
{
    GradientLibrary* library = GcGradientPicker::GetGradientLibrary();
    ASSERT_NE(library, nullptr) << "the main window installed no library for the picker";
    for (const bool ok : {false, true})
    {
        int result = 0;
        WhileModal([&] { result = library->ChooseCurrentGradient(); },
                   [&](TCustomForm* form)
                   {
                       if (TGradientDialog* dialog = Picker(form))
                       {
                           ClickRow(dialog, 1);
                           ClickButton(ok ? dialog->OkButton.get() : dialog->CancelButton.get());
                       }
                   });
        EXPECT_EQ(result, ok ? 1 : 2);
        EXPECT_EQ(Gradients::GetCurrentGradient(), m_library->GetGradient(ok ? 1 : 2)) << "OK " << ok;
    }
}

} // namespace
