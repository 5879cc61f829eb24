/*
 * Joins the picture browser and the effect browser in one panel that shows one of them at a time.
 * The constructor builds a button and a container for each and then selects the picture tab; later
 * a button's click reaches SetActiveTab through TabClick. SetActiveTab switches visibility and
 * button state together, while DoLayout gives both containers the same area, so a change of tab
 * needs no new bounds.
 */
#include "GcUniBrowser.h"

#include "Core.h"
#include "FXBrowser.h"
#include "GFunctor.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcFormContainer.h"
#include "PicBrowser.h"
#include "RStr.h"
#include "SessionSrv.h"
#include "SkinSrv.h"

namespace
{

constexpr int kFilmstripHint = 50293;
constexpr int kEffectBrowserText = 49424;
constexpr int kImagesText = 50278;
constexpr int kPicturesCommand = 121;
constexpr int kEffectsCommand = 122;
constexpr int kButtonTop = 10;

// A tab button's click selects its tab.
class TabClick : public GFunctorBase1_void<GcButton*>
{
  public:
    TabClick(GcUniBrowser* panel, uint8_t tab) : m_panel(panel), m_tab(tab) {}
    void Invoke(GcButton*) override { m_panel->SetActiveTab(m_tab); }
    bool IsEqual(const GFunctorBase1_void<GcButton*>& other) const override
    {
        // The cast gives null for a functor of another class, which then counts as different; two
        // TabClicks are equal when panel and tab both match.
        auto* o = dynamic_cast<const TabClick*>(&other);
        return o && o->m_panel == m_panel && o->m_tab == m_tab;
    }

  private:
    GcUniBrowser* m_panel;
    uint8_t m_tab;
};

GcButton* MakeTabButton(GcUniBrowser* panel, const char* caption, int hint, const char* phases, uint8_t tab)
{
    auto* button = new GcButton(panel);
    button->SetCaption(GString(caption));
    button->SetHint(LoadRStrGString(hint));
    // The button images are optional: without the skin service or its tools skin the button keeps
    // its caption and hint and still works.
    if (SkinSrv* skins = SkinSrv::GetInstance())
        if (GSkin* tools = skins->GetToolsTbSkin())
            button->SetPhases(tools->GetButtonPhases(GString(phases)));
    button->SetOnClick(new TabClick(panel, tab));
    return button;
}

} // namespace

GcUniBrowser::GcUniBrowser(GcComponent* owner, PicBrowser* pictures, FXBrowser* effects)
    : GcPanel(owner, nullptr), m_pictures(pictures), m_effects(effects)
{
    // Its own size, not one its children would ask for.
    SetFixedSizeAdaption(true);
    SetPreferredSize(GPoint(0, kPreferredHeight));

    m_pictureButton = MakeTabButton(this, "Pic", kFilmstripHint, "PicBrowser", kPicturesTab);
    m_pictureButton->SetPosition(0, kButtonTop);
    Add(m_pictureButton);
    m_effectButton = MakeTabButton(this, "Fx", kEffectBrowserText, "FxBrowser", kEffectsTab);
    // Directly below the picture button: if that is 30 high, it spans 10 to 40 and this one starts
    // at 40.
    m_effectButton->SetPosition(0, m_pictureButton->GetHeight() + kButtonTop);
    Add(m_effectButton);
    // The group goes with its last member.
    auto* group = new GcButtonGroup();
    m_effectButton->SetGroup(group);
    m_pictureButton->SetGroup(group);

    m_pictureContainer = new GcFormContainer(this, pictures);
    m_pictureContainer->SetCaption(LoadRStrGString(kImagesText));
    Add(m_pictureContainer);
    m_effectContainer = new GcFormContainer(this, effects);
    m_effectContainer->SetCaption(LoadRStrGString(kEffectBrowserText));
    Add(m_effectContainer);
    // Has to come last, since it uses both buttons and both containers. The initial 0xFF matches
    // neither tab, so this first call is not skipped as a repeat.
    SetActiveTab(kPicturesTab);
}

GcUniBrowser::~GcUniBrowser() = default;

void GcUniBrowser::SetActiveTab(uint8_t tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    // Each side is compared with its own tab number, so a value other than 0 or 1 would hide both
    // containers and raise both buttons.
    m_effectContainer->SetVisible(tab == kEffectsTab);
    m_effectButton->SetDown(tab == kEffectsTab);
    m_pictureContainer->SetVisible(tab == kPicturesTab);
    m_pictureButton->SetDown(tab == kPicturesTab);
}

// Without a session service the buttons keep their last state. Only the buttons are enabled or
// disabled; the tab on show stays, even if its command is off.
void GcUniBrowser::UpdateCommandStates()
{
    const BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return;
    m_pictureButton->SetEnabled(sessions->IsCommandEnabled(static_cast<BV::CommandID>(kPicturesCommand)));
    m_effectButton->SetEnabled(sessions->IsCommandEnabled(static_cast<BV::CommandID>(kEffectsCommand)));
}

void GcUniBrowser::DoLayout()
{
    const GRect bounds(kTabColumnWidth, 0, GetWidth(), GetHeight());
    // The hidden container is sized as well, ready for when its tab is chosen. A panel of 800 x
    // 120 puts both at x = 42 with width 758 and height 120.
    for (GcFormContainer* container : {m_pictureContainer, m_effectContainer})
        container->SetBounds(bounds.left, bounds.top, bounds.GetWidth(), bounds.GetHeight());
}
