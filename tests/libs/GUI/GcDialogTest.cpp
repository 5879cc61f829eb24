// Template dialogs built from the test program's RCDATA templates (tests/data/libs/GUI/templates):
// the tree they make, what they skip, what fails the whole dialog, and the binding of named
// components to typed members.
#include "GcDialog.h"
#include "ExGcDialogTemplateError.h"
#include "FlowLayout.h"
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcDialogTemplate.h"
#include "GcPanel.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinFixtures.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"

#include <cstdlib>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A dialog that asks for three buttons by name, as the derived dialogs do.
class ThreeButtonDialog : public GcDialog
{
  public:
    ThreeButtonDialog(const GString& resource, const char* a, const char* b, const char* c)
        : GcDialog(nullptr, resource)
    {
        RequireComponent(a, first);
        RequireComponent(b, second);
        RequireComponent(c, third);
    }

    GcButton* first = nullptr;
    GcButton* second = nullptr;
    GcButton* third = nullptr;
};

// Asks for a button and a panel under members of the classes given.
template <class A, class B> class TwoMemberDialog : public GcDialog
{
  public:
    TwoMemberDialog(const char* a, const char* b) : GcDialog(nullptr, "TEST_DIALOG")
    {
        RequireComponent(a, first);
        RequireComponent(b, second);
    }

    A* first = nullptr;
    B* second = nullptr;
};

class GcDialogTest : public guitest::GuiFixture
{
  protected:
    // Docks the dialog in the host at its preferred size, which lays it out.
    void Dock(GcDialog& dialog)
    {
        dialog.SetParentWindow(m_host.get());
        const GPoint size = dialog.GetPreferredSize();
        dialog.SetBounds(0, 0, size.x, size.y);
        dialog.Show();
        Pump();
    }

    static std::vector<std::string> ChildNames(const GcContainer& container)
    {
        std::vector<std::string> names;
        for (GcComponent* child : container.GetChildren())
            names.push_back(child->GetName().GetData());
        return names;
    }
};

TEST_F(GcDialogTest, BuildsTheTreeOfTheTemplateInDocumentOrder)
{
    GcDialog dialog(nullptr, "TEST_DIALOG");
    EXPECT_EQ(dialog.GetName(), "dialog");
    ASSERT_EQ(ChildNames(dialog), (std::vector<std::string>{"upper", "lower"}));
    auto* upper = dynamic_cast<GcPanel*>(dialog.GetChildren()[0]);
    auto* lower = dynamic_cast<GcPanel*>(dialog.GetChildren()[1]);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(ChildNames(*upper), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(ChildNames(*lower), (std::vector<std::string>{"gamma"}));
    // Nested components belong to their panel, captions pass through byte for byte.
    EXPECT_EQ(upper->GetChildren()[0]->GetOwner(), upper);
    auto* beta = dynamic_cast<GcButton*>(upper->GetChildren()[1]);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->GetButtonCaption(), "Gr\xC3\xB6\xC3\x9F"
                                        "e");
    auto* flow = dynamic_cast<FlowLayout*>(dialog.GetLayout());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetOrientation(), 1);
    EXPECT_EQ(flow->GetVGap(), 6);

    // Sized by its flow: gaps around and between the panels, each as wide as its buttons.
    EXPECT_EQ(dialog.GetPreferredSize(), GPoint(4 + (8 + 70 + 8 + 70 + 8) + 4, 6 + 24 + 6 + 30 + 6));
    // The panels take the dialog's colour, which its user sets.
    dialog.SetBackgroundColor(GColor(214, 217, 224, 255));
    Dock(dialog);
    GcComponent* alpha = upper->GetChildren()[0];
    EXPECT_EQ(alpha->GetSize(), GPoint(70, 24));
    EXPECT_EQ(beta->GetTop(), alpha->GetTop());
    EXPECT_EQ(beta->GetLeft() - (alpha->GetLeft() + alpha->GetWidth()), 8);
    EXPECT_EQ(lower->GetTop() - (upper->GetTop() + upper->GetHeight()), 6);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "template-dialog");
    EXPECT_EQ(PixelAt(shot, 2, 2), 0xD6D9E0u);
    EXPECT_EQ(PixelAt(shot, upper->GetLeft() + 2, upper->GetTop() + 2), 0xD6D9E0u);
}

TEST_F(GcDialogTest, LayoutAfterTheComponentsStillApplies)
{
    GcDialog dialog(nullptr, "LAYOUT_LAST");
    auto* flow = dynamic_cast<FlowLayout*>(dialog.GetLayout());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetOrientation(), 1);
    // The Layout element, visited as a component too, is skipped.
    ASSERT_EQ(ChildNames(dialog), (std::vector<std::string>{"first", "second"}));
    Dock(dialog);
    GcComponent* first = dialog.GetChildren()[0];
    GcComponent* second = dialog.GetChildren()[1];
    EXPECT_EQ(second->GetLeft(), first->GetLeft());
    EXPECT_EQ(second->GetTop() - (first->GetTop() + first->GetHeight()), 5);
}

TEST_F(GcDialogTest, UnknownClassesAndElementsBeforeTheFirstComponentAreSkipped)
{
    GcDialog dialog(nullptr, "SKIPPED_ELEMENTS");
    // "early" stands before the first Component; "gizmo", the classless one and a class name in the
    // wrong case are unknown; "widget" follows the first Component and is made whatever its element.
    EXPECT_EQ(ChildNames(dialog), (std::vector<std::string>{"a", "widget", "b"}));
    for (GcComponent* child : dialog.GetChildren())
        EXPECT_NE(dynamic_cast<GcButton*>(child), nullptr);
    // The skipped ones are not in the name map.
    ThreeButtonDialog named("SKIPPED_ELEMENTS", "a", "b", "widget");
    EXPECT_TRUE(named.BindComponents());
    for (const char* skipped : {"early", "gizmo", "classless", "lowercase"})
    {
        ThreeButtonDialog missing("SKIPPED_ELEMENTS", "a", "b", skipped);
        EXPECT_FALSE(missing.BindComponents()) << skipped;
    }
}

TEST_F(GcDialogTest, TemplatesThatCannotBeBuiltRaise)
{
    // Missing, empty, truncated, without a Dialog root, a name doubled across two panels.
    for (const char* resource : {"NO_SUCH_TEMPLATE", "EMPTY", "TRUNCATED", "NO_DIALOG_ROOT", "DOUBLE_NAME"})
        EXPECT_THROW(GcDialog(nullptr, resource), ExGcDialogTemplateError) << resource;
    EXPECT_NO_THROW(GcDialog(nullptr, "TEMPLATE_ONE"));
}

TEST_F(GcDialogTest, ADialogThatRaisesLeavesNothingWithItsOwner)
{
    GcPanel owner(nullptr, nullptr);
    EXPECT_THROW(GcDialog(&owner, "DOUBLE_NAME"), ExGcDialogTemplateError);
    // The owner destroys what it still owns at the end: the failed dialog must not be among it.
    GcDialog dialog(&owner, "TEST_DIALOG");
    EXPECT_EQ(dialog.GetOwner(), &owner);
}

TEST_F(GcDialogTest, LoadTemplateReportsFailureWithoutRaising)
{
    GcDialog dialog(nullptr, "TEMPLATE_ONE");
    EXPECT_FALSE(dialog.LoadTemplate(""));
    EXPECT_FALSE(dialog.LoadTemplate("<Dialog><Component class=\"Button\""));
    EXPECT_FALSE(dialog.LoadTemplate("<Other/>"));
    // A second template's names meet the first template's: "One" is taken.
    EXPECT_FALSE(dialog.LoadTemplate("<Dialog name=\"One\"/>"));
    EXPECT_TRUE(dialog.LoadTemplate("<Dialog><Component class=\"Button\" name=\"extra\"/></Dialog>"));
    EXPECT_EQ(ChildNames(dialog), (std::vector<std::string>{"extra"}));
}

TEST_F(GcDialogTest, TemplateDocumentRaisesOnBadText)
{
    EXPECT_THROW(GcDialogTemplate(""), ExGcDialogTemplateError);
    EXPECT_THROW(GcDialogTemplate("<Dialog>"), ExGcDialogTemplateError);
    GcDialogTemplate document("<?xml version=\"1.0\"?><!-- c --><Dialog name=\"x\"/>");
    ASSERT_NE(document.FirstChild("Dialog"), nullptr);
    EXPECT_STREQ(document.FirstChild("Dialog")->ToElement()->Attribute("name"), "x");
    // Bytes above 127 pass through as they stand, in the shipped code page as in UTF-8.
    for (const char* caption : {"Gr\xF6\xDF"
                                "e",
                                "Gr\xC3\xB6\xC3\x9F"
                                "e"})
        for (const char* encoding : {"iso-8859-1", "UTF-8"})
        {
            const GString text = GString("<?xml version=\"1.0\" encoding=\"") + encoding +
                                 "\"?><Dialog caption=\"" + caption + "\"/>";
            GcDialogTemplate coded(text);
            EXPECT_STREQ(coded.FirstChildElement("Dialog")->Attribute("caption"), caption) << encoding;
        }
}

TEST_F(GcDialogTest, BindComponentsStopsAtTheFirstMissingName)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* c;
        bool result;
        // The names the three members end up with ("" for unbound).
        const char* first;
        const char* second;
        const char* third;
    };
    // Visited in byte order of the names: "alpha" < "beta" < "delta" < "gamma".
    const Case cases[] = {
        {"alpha", "beta", "gamma", true, "alpha", "beta", "gamma"},
        {"alpha", "delta", "gamma", false, "alpha", "", ""},
        {"gamma", "alpha", "delta", false, "", "alpha", ""},
        {"delta", "alpha", "beta", false, "", "alpha", "beta"},
    };
    for (const Case& c : cases)
    {
        ThreeButtonDialog dialog("TEST_DIALOG", c.a, c.b, c.c);
        EXPECT_EQ(dialog.BindComponents(), c.result) << c.a << c.b << c.c;
        EXPECT_EQ(dialog.first ? dialog.first->GetName() : GString(""), c.first) << c.a << c.b << c.c;
        EXPECT_EQ(dialog.second ? dialog.second->GetName() : GString(""), c.second) << c.a << c.b << c.c;
        EXPECT_EQ(dialog.third ? dialog.third->GetName() : GString(""), c.third) << c.a << c.b << c.c;
    }
}

TEST_F(GcDialogTest, BindComponentsRefusesAComponentOfAnotherClass)
{
    // "upper" is a panel: a button member does not take it, and the later name stays unbound.
    TwoMemberDialog<GcButton, GcButton> wrong("upper", "zeta");
    EXPECT_FALSE(wrong.BindComponents());
    EXPECT_EQ(wrong.first, nullptr);
    EXPECT_EQ(wrong.second, nullptr);
    // Names before the mismatch stay bound.
    TwoMemberDialog<GcButton, GcButton> later("alpha", "lower");
    EXPECT_FALSE(later.BindComponents());
    ASSERT_NE(later.first, nullptr);
    EXPECT_EQ(later.first->GetName(), "alpha");
    EXPECT_EQ(later.second, nullptr);
    // A member of a base class takes any component that derives from it.
    TwoMemberDialog<GcComponent, GcContainer> base("alpha", "lower");
    EXPECT_TRUE(base.BindComponents());
    ASSERT_NE(base.second, nullptr);
    EXPECT_EQ(base.second->GetName(), "lower");
    EXPECT_EQ(base.first->GetName(), "alpha");
}

TEST_F(GcDialogTest, NothingRequiredBindsTrue)
{
    GcDialog dialog(nullptr, "TEST_DIALOG");
    EXPECT_TRUE(dialog.BindComponents());
}

using testenv::SkinsFolder;

TEST_F(GcDialogTest, ButtonsTakeTheirPhasesFromTheRealTutorSkin)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Tutor.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    GcButton::SetSkinService(&skins);
    {
        ThreeButtonDialog page("TUTOR_BUTTONS", "brush1", "apply", "undo");
        ASSERT_TRUE(page.BindComponents());
        GButtonPhases* phases = skins.GetTutorSkin()->GetButtonPhases("BrushButton1");
        ASSERT_NE(phases, nullptr);
        EXPECT_EQ(page.first->GetPhases(), phases);
        const GBitmap* normal = phases->Get(GButtonPhases::Normal);
        EXPECT_EQ(page.first->GetSize(), GPoint(normal->GetWidth(), normal->GetHeight()));
        // A phases name the skin lacks leaves a text button of the template's size.
        EXPECT_EQ(page.second->GetPhases(), nullptr);
        EXPECT_EQ(page.second->GetSize(), GPoint(64, 22));
        page.SetBackgroundColor(GColor(238, 238, 238, 255));
        Dock(page);
        page.first->MouseMove(TShiftState(), GPoint(3, 3));
        const raster::OwnedSurface shot = Shot();
        Save(shot, "template-dialog-tutor");
        // The hot brush shows its skin image.
        const GBitmap* hot = phases->Get(GButtonPhases::Hot);
        ASSERT_NE(hot, nullptr);
        const int x = hot->GetWidth() / 2;
        const int y = hot->GetHeight() / 2;
        const GPoint at = page.first->ClientToScreen(GPoint(x, y));
        EXPECT_EQ(PixelAt(shot, at.x - kHostX, at.y - kHostY), skintest::PixelAt(*hot, x, y) & 0xFFFFFFu);
    }
    GcButton::SetSkinService(nullptr);
}

} // namespace
