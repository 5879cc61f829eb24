/*
 * Runs a page with three ways to remove something from a picture: manual cloning, a lasso line or
 * a rectangle. m_mode decides in UpdateMode which tool is active and which controls are enabled.
 * Drawn areas arrive through the DrawnAreaReceiver calls, are kept in m_line or m_objectRect and
 * passed to their overlay; the erase buttons hand them to the SmartErase engine. The guide lines
 * are computed from the rectangle overlay and the direction control, so both must exist before
 * UpdateAngleLines or UpdateMode runs.
 */
#include "CloneDlg.h"

#include "Core.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcCheckBox.h"
#include "GcPanel.h"
#include "LineOvOb.h"
#include "PolygonOvOb.h"
#include "RStr.h"
#include "RectOvOb.h"
#include "SmartErase.h"
#include "TDirectionControl.h"
#include "ToolMode.h"
#include "ToolModeHost.h"
#include "ToolModeSrv.h"
#include "ToolView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

CloneDlg* ActiveCloneDlg = nullptr;

namespace
{
constexpr ToolModeId kCloneTool = 104, kLassoTool = 6, kRectangleTool = 4;
constexpr int kBlurLineHint = 50472, kAngleHint = 50473, kBlurObjectHint = 50474;
constexpr int kDirectionX = 120, kDirectionY = 25, kDirectionSize = 39;

// Gives null when the service is absent, is of another type or does not know the tool; callers
// then skip that tool.
ToolMode* ToolOf(ToolModeId id)
{
    auto* tools = dynamic_cast<ToolModeSrv*>(Core::GetToolModeSrv());
    return tools ? tools->GetMode(id) : nullptr;
}

ToolView* ActiveView()
{
    return g_toolModeHost.GetActiveView();
}

} // namespace

// The page's overlays in the overlay lists of the tools that draw them, for as long as it lives.
class ToolOverlayRegistration
{
  public:
    // Records an entry only when the overlay really went into a tool's list, so the destructor
    // removes just what was added. The overlay is not owned and must outlive this object.
    void Add(ToolModeId tool, OverlayObject* overlay)
    {
        if (ToolMode* mode = ToolOf(tool))
        {
            mode->GetOverlays().push_back(overlay);
            m_entries.push_back({tool, overlay});
        }
    }
    ~ToolOverlayRegistration()
    {
        // The tool is looked up again: the service may have replaced it meanwhile.
        for (const Entry& entry : m_entries)
            if (ToolMode* mode = ToolOf(entry.tool))
                mode->GetOverlays().Remove(entry.overlay);
    }

  private:
    struct Entry
    {
        ToolModeId tool;
        OverlayObject* overlay;
    };
    std::vector<Entry> m_entries;
};

CloneDlg::CloneDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : BrushSelectTutorPageDlg(parent, templateName, tutor)
{
    m_objectRect = GRect(0, 0, 0, 0);
    m_line.clear();
    RequireComponent("BtModeManual", BtModeManual);
    RequireComponent("BtModeLine", BtModeLine);
    RequireComponent("BtModeObject", BtModeObject);
    RequireComponent("BtEraseLine", BtEraseLine);
    RequireComponent("BtEraseObject", BtEraseObject);
    RequireComponent("PnParamsObject", PnParamsObject);
    RequireComponent("BtLeft", BtLeft);
    RequireComponent("BtTop", BtTop);
    RequireComponent("BtRight", BtRight);
    RequireComponent("BtBottom", BtBottom);
    RequireComponent("ChAngle", ChAngle);
    RequireComponent("ChBlurObject", ChBlurObject);
    RequireComponent("ChBlurLine", ChBlurLine);
    // Everything below dereferences the bound controls, so this has to come first.
    BindOrThrow(templateName);

    ChBlurLine->SetHint(LoadRStrGString(kBlurLineHint));
    ChAngle->SetHint(LoadRStrGString(kAngleHint));
    ChBlurObject->SetHint(LoadRStrGString(kBlurObjectHint));

    using Click = GFunctor1_void<CloneDlg, GcButton*>;
    using Change = GFunctor1_void<CloneDlg, GcCheckBox*>;
    BtModeManual->SetOnClick(new Click(this, &CloneDlg::ModeManualClick));
    BtModeLine->SetOnClick(new Click(this, &CloneDlg::ModeLineClick));
    BtModeObject->SetOnClick(new Click(this, &CloneDlg::ModeObjectClick));
    // The group belongs to its members and goes with the last of them.
    auto* modes = new GcButtonGroup();
    for (GcButton* button : {BtModeManual, BtModeLine, BtModeObject})
        button->SetGroup(modes);
    // Matches ModeManual, which m_mode is given below.
    BtModeManual->SetDown(true);

    BtEraseLine->SetOnClick(new Click(this, &CloneDlg::EraseLineClick));
    BtEraseObject->SetOnClick(new Click(this, &CloneDlg::EraseObjectClick));
    // The sides are toggles without a group, so two can be down together, such as left and right;
    // UpdateMode limits the combinations by disabling buttons.
    for (GcButton* side : {BtLeft, BtTop, BtRight, BtBottom})
    {
        side->SetToggle(true);
        side->SetOnClick(new Click(this, &CloneDlg::DirectionButtonClick));
    }
    ChAngle->SetOnChange(new Change(this, &CloneDlg::AngleClick));
    ChBlurLine->SetOnChange(new Change(this, &CloneDlg::BlurChange));
    ChBlurObject->SetOnChange(new Change(this, &CloneDlg::BlurChange));

    m_direction = std::make_unique<TDirectionControl>(nullptr, 1);
    // Set before OnChange is attached: DirectionChange reaches UpdateMode, which dereferences
    // overlays that are made only further down.
    m_direction->SetDirection(0);
    m_direction->SetBounds(kDirectionX, kDirectionY, kDirectionSize, kDirectionSize);
    m_direction->OnChange = [this](TObject* sender) { DirectionChange(sender); };
    PnParamsObject->AddControl(m_direction.get());

    m_mode = ModeManual;
    m_smartErase = std::make_unique<SmartErase>();
    m_lineOverlay = std::make_unique<PolygonOvOb>();
    m_rectOverlay = std::make_unique<RectOvOb>();
    for (auto& line : m_guideLines)
        line = std::make_unique<LineOvOb>();
    m_registration = std::make_unique<ToolOverlayRegistration>();
    m_registration->Add(kLassoTool, m_lineOverlay.get());
    m_registration->Add(kRectangleTool, m_rectOverlay.get());
    for (auto& line : m_guideLines)
        m_registration->Add(kRectangleTool, line.get());

    // The page makes itself known only now that its overlays exist, because an area handed to it
    // goes straight to them.
    ActiveCloneDlg = this;
    DrawnAreaReceiver::SetReceiver(this);
    UpdateAngleLines();
    UpdateMode();
}

CloneDlg::~CloneDlg()
{
    // Cleared only if still this page's own: a page built later may have taken over the pointer,
    // and likewise the receiver below.
    if (ActiveCloneDlg == this)
        ActiveCloneDlg = nullptr;
    if (DrawnAreaReceiver::GetReceiver() == this)
        DrawnAreaReceiver::SetReceiver(nullptr);
    m_smartErase.reset();
    // Out of the tools before the overlays go.
    m_registration.reset();
    m_line.clear();
    // The control belongs to this page, not to the panel, so it leaves the panel before it is
    // deleted.
    if (PnParamsObject && m_direction)
        PnParamsObject->RemoveControl(m_direction.get());
    m_direction.reset();
}

// The former engine is deleted here. Null is accepted: the erase buttons then only hide their
// overlay.
void CloneDlg::SetSmartErase(std::unique_ptr<SmartErase> engine)
{
    m_smartErase = std::move(engine);
}

// Index 1 is the line through the centre, 0 and 2 its neighbours; any other index gives null.
LineOvOb* CloneDlg::GetGuideLine(int index) const
{
    return index >= 0 && index < 3 ? m_guideLines[size_t(index)].get() : nullptr;
}

void CloneDlg::FlushActiveView()
{
    if (ToolView* view = ActiveView())
        view->FlushDamagedRect();
}

void CloneDlg::RepaintActiveView()
{
    if (ToolView* view = ActiveView())
    {
        view->InvalidateAll();
        view->FlushDamagedRect();
    }
}

// Brings the tool, the enabled state of the controls and the overlays in line with m_mode. It may
// be called repeatedly; besides mode changes, the side buttons, blur boxes, angle, direction and
// brush size lead here.
void CloneDlg::UpdateMode()
{
    // Erasing hides the overlay of the erased area, so the next call here shows it again.
    m_lineOverlay->SetVisible(true);
    m_rectOverlay->SetVisible(true);
    FlushActiveView();
    const auto enableSides = [this](bool left, bool top, bool right, bool bottom)
    {
        BtLeft->SetEnabled(left);
        BtTop->SetEnabled(top);
        BtRight->SetEnabled(right);
        BtBottom->SetEnabled(bottom);
    };
    switch (m_mode)
    {
    case ModeManual:
        Core::SetToolMode(kCloneTool, false);
        BtEraseLine->SetEnabled(false);
        BtEraseObject->SetEnabled(false);
        ChBlurLine->SetEnabled(false);
        enableSides(false, false, false, false);
        ChAngle->SetEnabled(false);
        ChBlurObject->SetEnabled(false);
        m_direction->SetEnabled(false);
        break;
    case ModeLine:
        Core::SetToolMode(kLassoTool, false);
        BtEraseLine->SetEnabled(true);
        ChBlurLine->SetEnabled(true);
        BtEraseObject->SetEnabled(false);
        enableSides(false, false, false, false);
        ChAngle->SetEnabled(false);
        ChBlurObject->SetEnabled(false);
        m_direction->SetEnabled(false);
        break;
    case ModeObject:
    {
        const bool angle = ChAngle->IsChecked();
        const bool l = BtLeft->IsDown(), t = BtTop->IsDown(), r = BtRight->IsDown(), b = BtBottom->IsDown();
        Core::SetToolMode(kRectangleTool, false);
        BtEraseLine->SetEnabled(false);
        ChBlurLine->SetEnabled(false);
        BtEraseObject->SetEnabled(true);
        ChAngle->SetEnabled(true);
        ChBlurObject->SetEnabled(true);
        m_direction->SetEnabled(angle);
        // Straight, the copy runs either across or along; along an angle only from one side.
        if (angle)
            enableSides(!r, false, !l, false);
        else
            enableSides(!t && !b, !l && !r, !t && !b, !l && !r);
        break;
    }
    default:
        break;
    }
}

// Each selection tool draws its own overlays, so a change of mode repaints the whole view.
void CloneDlg::SetMode(Mode mode)
{
    m_mode = mode;
    UpdateMode();
    RepaintActiveView();
}

void CloneDlg::SetLine(const GPolygon& points)
{
    m_line = points;
    m_lineOverlay->SetPolygon(m_line);
    m_lineOverlay->SetVisible(true);
}

// The overlay gets the rectangle before UpdateAngleLines runs, because the guides are computed
// from the overlay and not from m_objectRect. With the angle off they are left as they are;
// AngleClick recomputes them when it is turned on.
void CloneDlg::SetObjectRect(const GRect& rect)
{
    m_objectRect = rect;
    m_rectOverlay->SetRect(rect);
    m_rectOverlay->SetVisible(true);
    if (ChAngle->IsChecked())
        UpdateAngleLines();
    RepaintActiveView();
}

// m_line is kept after erasing, so another click passes the same line to the engine again.
void CloneDlg::EraseLineClick(GcButton*)
{
    m_lineOverlay->SetVisible(false);
    if (m_smartErase)
        m_smartErase->EraseLine(m_line, GetSelectedBrush(), ChBlurLine->IsChecked());
}

void CloneDlg::EraseObjectClick(GcButton*)
{
    m_rectOverlay->SetVisible(false);
    // The direction counts 36000 to a full turn and the engine gets the fraction: 9000 becomes
    // 0.25. Without the angle it gets 0.
    const double turn = ChAngle->IsChecked() ? m_direction->GetDirection() / 36000.0 : 0.0;
    if (m_smartErase)
        m_smartErase->EraseObject(m_objectRect, turn, ChBlurObject->IsChecked(), BtLeft->IsDown(),
                                  BtTop->IsDown(), BtRight->IsDown(), BtBottom->IsDown());
}

// Releases all sides first, since a pair allowed without an angle, such as left and right, would
// leave both buttons disabled with one and neither could be released.
void CloneDlg::AngleClick(GcCheckBox*)
{
    for (GcButton* side : {BtLeft, BtTop, BtRight, BtBottom})
        side->SetDown(false);
    UpdateMode();
    const bool angle = ChAngle->IsChecked();
    if (angle)
        UpdateAngleLines();
    for (auto& line : m_guideLines)
        line->SetVisible(angle);
    RepaintActiveView();
}

void CloneDlg::DirectionChange(TObject*)
{
    UpdateMode();
    UpdateAngleLines();
    FlushActiveView();
}

// Lays three parallel lines in the chosen direction across the rectangle and cuts each to its
// sides. For a rectangle from 0,0 to 300,150 and direction 0, the centre is 150,75 and the spacing
// 100, giving upright lines at x 50, 150 and 250, each from y 0 to 150.
void CloneDlg::UpdateAngleLines()
{
    const GRect& r = m_rectOverlay->GetRect();
    const int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const GPoint centre((left + right) / 2, (top + bottom) / 2);
    const double theta = m_direction->GetDirection() / 36000.0 * 2.0 * std::numbers::pi;
    // Direction 0 points up, as y grows downwards, and 9000 points right. The length of 1000 does
    // not matter, because only the ratio of dx to dy is used.
    const double dx = std::sin(theta) * 1000.0, dy = -std::cos(theta) * 1000.0;
    const int s = std::max(right - left, bottom - top) / 3;
    // The step from one line to the next, at right angles to the direction; its length is a third
    // of the longer side.
    const double nx = std::cos(theta) * s, ny = std::sin(theta) * s;
    // Lets a crossing on a corner count even when rounding puts it a hair outside.
    constexpr double kSlack = 1e-10;
    const auto within = [](double v, double a, double b)
    { return v >= std::min(a, b) - kSlack && v <= std::max(a, b) + kSlack; };
    for (int k = -1; k <= 1; ++k)
    {
        const double px = centre.x + k * nx, py = centre.y + k * ny;
        std::vector<std::pair<double, double>> hits;
        // Left, top, right, bottom; a side parallel to the line is skipped.
        const struct
        {
            bool vertical;
            double at;
        } sides[] = {
            {true, double(left)}, {false, double(top)}, {true, double(right)}, {false, double(bottom)}};
        for (const auto& side : sides)
        {
            if (hits.size() == 2)
                break;
            double x = 0, y = 0;
            if (side.vertical)
            {
                // Avoids a division by zero for direction 0. At 9000 the cosine is only nearly
                // zero, so the centre line's crossings with top and bottom land far outside and
                // within drops them.
                if (dx == 0.0)
                    continue;
                x = side.at;
                y = py + (side.at - px) / dx * dy;
            }
            else
            {
                if (dy == 0.0)
                    continue;
                y = side.at;
                x = px + (side.at - py) / dy * dx;
            }
            if (within(x, left, right) && within(y, top, bottom))
                hits.emplace_back(x, y);
        }
        LineOvOb& line = *m_guideLines[size_t(k + 1)];
        // A line that misses the rectangle shrinks to a point at the centre. With 150 by 300 and
        // direction 0 the spacing is 100 around x 75, so the outer lines at -25 and 175 both miss.
        if (hits.size() == 2)
            line.SetLine(GPoint(int(std::lround(hits[0].first)), int(std::lround(hits[0].second))),
                         GPoint(int(std::lround(hits[1].first)), int(std::lround(hits[1].second))));
        else
            line.SetLine(centre, centre);
        // Setting a line shows it; the guides show only with the free angle.
        line.SetVisible(ChAngle->IsChecked());
    }
}
