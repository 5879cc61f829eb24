// The effects menu built from a list of effects: one submenu per category in byte order, the basic
// effects lifted to the top, the repeat item, the function keys and the plug-in submenu.
#include "BuildEffectsMenu.h"

#include "Core.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FakeEffectFactory.h"
#include "GModule.h"
#include "GuiTestSupport.h"
#include "NcTextButton.h"
#include "TMainForm.h"
#include "TMenuItem.h"
#include "windows.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace testfx;

namespace
{

std::string Caption(const TMenuItem* item)
{
    return item->GetCaption().c_str();
}

std::vector<std::string> Captions(const TMenuItem* item)
{
    std::vector<std::string> captions;
    for (int i = 0; i < item->GetCount(); ++i)
        captions.push_back(Caption(item->GetItem(i)));
    return captions;
}

TMenuItem* Child(const TMenuItem* parent, const std::string& caption)
{
    for (int i = 0; i < parent->GetCount(); ++i)
        if (Caption(parent->GetItem(i)) == caption)
            return parent->GetItem(i);
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
}

class BuildEffectsMenuTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        InitModule(GetModuleHandleA(nullptr));
        ASSERT_EQ(Core::GetEffectSrv(), nullptr);
        m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
        // Without an effect service the constructor builds no effects menu of the form's own, so
        // what the tests read is their own build.
        ASSERT_EQ(m_form->PluginMenuItem, nullptr);
        ASSERT_EQ(m_form->EffectsMenuEnd, 0);
        m_effectsMI = new TMenuItem(m_form.get());
        m_effectsMI->SetCaption("Effects");
    }
    void TearDown() override
    {
        m_form.reset();
        GuiFixture::TearDown();
    }

    void Build(FakeFactory& factory, std::vector<EffectId> ids)
    {
        BuildEffectsMenu(*m_form, m_effectsMI, factory, ids);
        EXPECT_EQ(factory.alive, 0) << "every effect made is deleted";
    }

    std::unique_ptr<TMainForm> m_form;
    TMenuItem* m_effectsMI = nullptr;
};

} // namespace

TEST_F(BuildEffectsMenuTest, CategorySubmenusBetweenTheRepeatItemAndThePlugins)
{
    FakeFactory factory({{6, {"Brightness/Contrast", 1000}},
                         {9, {"Gamma", 1000}},
                         {7, {"RGB", 1100}},
                         {20, {"Oil painting", 2000}},
                         {21, {"Pencil", 3000}},
                         {22, {"Charcoal", 13000}},
                         {23, {"Mystery", 55555}},
                         {24, {"Wave", 7000}}});
    Build(factory, {6, 9, 7, 20, 21, 22, 23, 24, 99});
    // No category-0 effect: no separator of its own; the submenus start at index 2.
    EXPECT_EQ(Captions(m_effectsMI),
              (std::vector<std::string>{"", "-", "Art filter", "Color filter", "Distortion filter",
                                        "Drawing filter", "Other filters", "-", "Plug-in filter"}));
    EXPECT_EQ(m_form->EffectsMenuFirst, 2);
    EXPECT_EQ(m_form->EffectsMenuEnd, 7);
    // 13000 shares the 3000 submenu in this build.
    EXPECT_EQ(Captions(Child(m_effectsMI, "Drawing filter")),
              (std::vector<std::string>{"Charcoal", "Pencil"}));
    // The channels inside the colour submenu, sorted with the effects.
    TMenuItem* color = Child(m_effectsMI, "Color filter");
    EXPECT_EQ(Captions(color), (std::vector<std::string>{"Brightness/Contrast", "Channels", "Gamma"}));
    EXPECT_EQ(Captions(Child(color, "Channels")), (std::vector<std::string>{"RGB"}));
    // The plug-in submenu with its settings item and the separator the plug-ins follow.
    ASSERT_EQ(m_form->PluginMenuItem, m_effectsMI->GetItem(8));
    EXPECT_EQ(Captions(m_form->PluginMenuItem), (std::vector<std::string>{"Settings...", "-"}));
    EXPECT_EQ(factory.made, 8);
}

TEST_F(BuildEffectsMenuTest, EffectItemsCarryTheirIdsAndFunctionKeys)
{
    FakeFactory factory(
        {{6, {"Brightness", 1000}}, {9, {"Gamma", 1000}}, {7, {"RGB", 1000}}, {8, {"Hue", 1000}}});
    Build(factory, {6, 9, 7, 8});
    TMenuItem* color = Child(m_effectsMI, "Color filter");
    const struct
    {
        const char* caption;
        EffectId id;
        const char* key;
    } cases[] = {{"Brightness", 6, "F5"}, {"Gamma", 9, "F6"}, {"RGB", 7, "F7"}, {"Hue", 8, ""}};
    for (const auto& c : cases)
    {
        TMenuItem* item = Child(color, c.caption);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetTag(), c.id) << c.caption;
        EXPECT_EQ(std::string(ShortCutToText(item->GetShortCut()).c_str()), c.key) << c.caption;
        EXPECT_TRUE(static_cast<bool>(item->OnClick)) << c.caption;
    }
    // The repeat item starts without caption but with its handler.
    EXPECT_EQ(Caption(m_effectsMI->GetItem(0)), "");
    EXPECT_TRUE(static_cast<bool>(m_effectsMI->GetItem(0)->OnClick));
}

TEST_F(BuildEffectsMenuTest, BasicEffectsAreLiftedToTheTopAboveASeparator)
{
    FakeFactory factory({{30, {"Invert", 0}}, {31, {"Blur", 12000}}, {32, {"Auto", 0}}, {33, {"Gray", 0}}});
    Build(factory, {30, 31, 32, 33});
    EXPECT_EQ(Captions(m_effectsMI), (std::vector<std::string>{"", "-", "Auto", "Gray", "Invert", "-",
                                                               "Soften filter", "-", "Plug-in filter"}));
    EXPECT_EQ(m_form->EffectsMenuEnd, 7);
    EXPECT_EQ(m_effectsMI->GetItem(2)->GetTag(), 32);
}

TEST_F(BuildEffectsMenuTest, ByteOrderAndEqualNames)
{
    FakeFactory factory(
        {{40, {"bright", 5000}}, {41, {"Zebra", 5000}}, {42, {"Same", 5000}}, {43, {"Same", 5000}}});
    Build(factory, {40, 41, 42, 43});
    TMenuItem* sharpen = Child(m_effectsMI, "Sharpen filter");
    ASSERT_NE(sharpen, nullptr);
    // Upper case before lower case; the later of two equal names comes first.
    EXPECT_EQ(Captions(sharpen), (std::vector<std::string>{"Same", "Same", "Zebra", "bright"}));
    EXPECT_EQ(sharpen->GetItem(0)->GetTag(), 43);
    EXPECT_EQ(sharpen->GetItem(1)->GetTag(), 42);
}

TEST_F(BuildEffectsMenuTest, MenuHiddenEffectsNeverShow)
{
    // The clone and the red-eye removal, whatever their category.
    FakeFactory factory({{50, {"Clone", 0, true}}, {51, {"Red eye", 3000, true}}, {52, {"Emboss", 6000}}});
    Build(factory, {50, 51, 52});
    EXPECT_EQ(Captions(m_effectsMI),
              (std::vector<std::string>{"", "-", "Stylization filter", "-", "Plug-in filter"}));
    EXPECT_EQ(factory.made, 3);
}

TEST_F(BuildEffectsMenuTest, CategoryNames)
{
    const std::pair<int, const char*> cases[] = {
        {0, "_base_"},
        {1000, "Color filter"},
        {1100, "Channels"},
        {2000, "Art filter"},
        {3000, "Drawing filter"},
        {4000, "Rendering filter"},
        {5000, "Sharpen filter"},
        {6000, "Stylization filter"},
        {7000, "Distortion filter"},
        {8000, "Structuring filter"},
        {9000, "Coarsening filter"},
        {10000, "Deformation filter"},
        {11000, "Video filter"},
        {12000, "Soften filter"},
        {13000, "Drawing filter"},
        {1, "Other filters"},
        {-1, "Other filters"},
    };
    for (const auto& [category, name] : cases)
        EXPECT_EQ(std::string(CategoryPresetPrefix(category).GetData()), name) << category;
}

namespace
{

// The effects menu's own items: after the previous-effect item and its separator, and outside
// the plug-in submenu (whose items carry plug-in indices).
void CollectTags(const TMenuItem* item, const TMenuItem* plugins, std::vector<intptr_t>& tags, int first = 2)
{
    for (int i = first; i < item->GetCount(); ++i)
    {
        const TMenuItem* child = item->GetItem(i);
        if (child == plugins)
            continue;
        // Effect items by what they are, not by a tag other than 0: the negative's id is 0.
        if (child->GetCount() == 0 && child->OnClick && !(child->GetCaption() == ""))
            tags.push_back(child->GetTag());
        CollectTags(child, plugins, tags, 0);
    }
}

// The ids of the program's effects that show in menus, sorted: those on the service's menu list
// that are not for tools only.
std::vector<intptr_t> ShownLibraryEffects()
{
    std::vector<intptr_t> ids;
    const EffectSrv service(GetLibraryEffects());
    const EffectIdVector& listed = service.GetBuiltInEffects();
    for (const EffectRegistration& registration : GetLibraryEffects())
    {
        std::unique_ptr<Effect> effect(registration.create());
        EXPECT_NE(effect, nullptr) << registration.id;
        const bool onList = std::find(listed.begin(), listed.end(), registration.id) != listed.end();
        if (effect && onList && !effect->IsMenuHidden())
            ids.push_back(registration.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// The program's own list through the window's effect service: every effect that shows in menus is
// there once, under its id; without a service nothing is built.
TEST_F(BuildEffectsMenuTest, TheProgramsEffectsThroughTheWindowsService)
{
    ASSERT_EQ(Core::GetEffectSrv(), nullptr);
    BuildEffectsMenu(*m_form, m_effectsMI);
    EXPECT_EQ(m_effectsMI->GetCount(), 0);
    EXPECT_EQ(m_form->PluginMenuItem, nullptr);

    m_form.reset();
    EffectSrv service(GetLibraryEffects());
    m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{.effects = &service});
    auto* effectsMI = new TMenuItem(m_form.get());
    BuildEffectsMenu(*m_form, effectsMI);
    const std::vector<intptr_t> expected = ShownLibraryEffects();
    ASSERT_FALSE(expected.empty());
    std::vector<intptr_t> tags;
    CollectTags(effectsMI, m_form->PluginMenuItem, tags);
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, expected);
    ASSERT_NE(m_form->PluginMenuItem, nullptr);
    EXPECT_EQ(m_form->PluginMenuItem->GetParent(), effectsMI);
    m_form.reset();
}

// Without the program's effect service, a stand-in effect factory of the core gets the ids of the
// library's table.
TEST_F(BuildEffectsMenuTest, AStandInFactoryOfTheCoreGetsTheLibrarysIds)
{
    EffectSrv service(GetLibraryEffects());
    Core::SetEffectSrv(&service);
    BuildEffectsMenu(*m_form, m_effectsMI);
    Core::SetEffectSrv(nullptr);
    std::vector<intptr_t> tags;
    CollectTags(m_effectsMI, m_form->PluginMenuItem, tags);
    std::sort(tags.begin(), tags.end());
    std::vector<intptr_t> library;
    for (const EffectRegistration& registration : GetLibraryEffects())
    {
        std::unique_ptr<Effect> effect(registration.create());
        if (effect && !effect->IsMenuHidden())
            library.push_back(registration.id);
    }
    std::sort(library.begin(), library.end());
    EXPECT_EQ(tags, library);
}

// The window's constructor builds its own effects menu from its service before the bar is made:
// the bar's effects popup holds it.
TEST_F(BuildEffectsMenuTest, TheConstructorBuildsTheFormsEffectsMenu)
{
    m_form.reset();
    EffectSrv service(GetLibraryEffects());
    TMainForm form(nullptr, MainFormServices{.effects = &service});
    TMenuItem* effectsMI = form.FindMenuItem("EffectsMI");
    ASSERT_NE(effectsMI, nullptr);
    EXPECT_EQ(effectsMI->GetCount(), 0) << "the bar's popup holds the items";
    ASSERT_GT(form.GetMenuButtons().size(), 5u);
    EXPECT_EQ(std::string(static_cast<const NcTextButton*>(form.GetMenuButtons()[5])->GetText().GetData()),
              "Effects");
    TMenuItem* items = form.GetMenuButtonItems(5);
    // The batch dialog takes its effect categories from there.
    EXPECT_EQ(form.GetEffectsMenuItems(), items);
    std::vector<intptr_t> tags;
    CollectTags(items, form.PluginMenuItem, tags);
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, ShownLibraryEffects());
    ASSERT_NE(form.PluginMenuItem, nullptr);
    EXPECT_EQ(form.PluginMenuItem->GetParent(), items);
    EXPECT_EQ(form.EffectsMenuFirst, 2);
    EXPECT_EQ(form.EffectsMenuEnd, items->IndexOf(form.PluginMenuItem) - 1);
}

namespace
{

template <EffectId id> Effect* MakeSharpen()
{
    return new FakeEffect(id, {"Sharpen", 5000});
}

// The plain sharpen (13) and the bidirectional one (57) under one caption.
const EffectRegistration kSharpenEffects[] = {{13, &MakeSharpen<13>}, {57, &MakeSharpen<57>}};

} // namespace

// The window's effect service gives the menu its own list: an effect it makes but does not list
// (the plain sharpen, reached through tools) stays out of the menu.
TEST_F(BuildEffectsMenuTest, TheServiceGivesItsListOfMenuEffects)
{
    m_form.reset();
    EffectSrv service(kSharpenEffects);
    std::unique_ptr<Effect> plain(service.CreateEffect(13, true, -1));
    ASSERT_NE(plain, nullptr);
    m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{.effects = &service});
    m_effectsMI = new TMenuItem(m_form.get());
    BuildEffectsMenu(*m_form, m_effectsMI);
    EXPECT_EQ(Captions(m_effectsMI),
              (std::vector<std::string>{"", "-", "Sharpen filter", "-", "Plug-in filter"}));
    TMenuItem* sharpen = Child(m_effectsMI, "Sharpen filter");
    ASSERT_NE(sharpen, nullptr);
    ASSERT_EQ(sharpen->GetCount(), 1);
    EXPECT_EQ(sharpen->GetItem(0)->GetTag(), 57);
    // The window goes before the service it was given.
    m_form.reset();
}
