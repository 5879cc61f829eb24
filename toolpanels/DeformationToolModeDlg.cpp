/*
 * Connects a row of buttons and an angle field to the deformation tool. The constructor gives the
 * buttons click actions that call the tool if there is one, and lists the controls in their order
 * on the panel. Choices travel both ways: a click on a kind button sets the tool's kind, and
 * ShowDeformKind presses the button for a given kind. The aspect button depends on the kind and on
 * whether the panel is enabled, so it is updated after either changes.
 */
#include "DeformationToolModeDlg.h"

#include "DeformationToolMode.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcImage.h"
#include "GcNumEdit.h"

#include <cstring>
#include <functional>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// A button click that runs an action of the panel.
class ClickAction : public GcButton::Callback
{
  public:
    explicit ClickAction(std::function<void()> action) : m_action(std::move(action)) {}
    void Invoke(GcButton*) override { m_action(); }
    // Functions held in std::function cannot be compared, so an action equals only itself.
    bool IsEqual(const GcButton::Callback& other) const override { return this == &other; }

  private:
    std::function<void()> m_action;
};
} // namespace

DeformationToolModeDlg::DeformationToolModeDlg(DeformationToolMode* tool)
    : m_tool(tool), ObjectScale(NewButton("ObjectScale", 49841)),
      ObjectRotate(NewButton("ObjectRotate", 49824)), ObjectSkew(NewButton("ObjectSkew", 50310)),
      ObjectDeformation(NewButton("ObjectDeformation", 50389)),
      ObjectPerspective(NewButton("ObjectPerspective", 50390)),
      ObjectRotate90Left(NewButton("ObjectRotate90Left", 49175)),
      ObjectRotate90Right(NewButton("ObjectRotate90Right", 49177)),
      ObjectRotate180(NewButton("ObjectRotate180", 49179)),
      ObjectMirrorHorz(NewButton("ObjectMirrorHorz", 50312)),
      ObjectMirrorVert(NewButton("ObjectMirrorVert", 50313)),
      ObjectRotateLeft(NewButton("ObjectRotateLeft", 49694)), m_angle(NewNumEdit(40, 23, 0, 360, 45, 49399)),
      ObjectRotateRight(NewButton("ObjectRotateRight", 49946)),
      KeepAspectRatio(NewButton("KeepAspectRatio", 50011)),
      ObjectOrderOneUp(NewButton("ObjectOrderOneUp", 50393)),
      ObjectOrderOneDown(NewButton("ObjectOrderOneDown", 50394))
{
    // Whole degrees are typed; the field reaches just short of a full turn.
    m_angle->SetRange(0, 359.99);
    m_angle->SetValue(45);
    // It gets no click action; its state is read through IsKeepAspectRatio.
    KeepAspectRatio->SetToggle(true);

    // The kind buttons own the group together: it goes with the last of them.
    auto* group = new GcButtonGroup();
    // The position in this array is the kind number passed to the tool, so the order must agree
    // with GetKindButton.
    GcButton* kinds[] = {ObjectScale.get(), ObjectRotate.get(), ObjectSkew.get(), ObjectDeformation.get(),
                         ObjectPerspective.get()};
    for (int kind = 0; kind < 5; ++kind)
    {
        kinds[kind]->SetGroup(group);
        // The kind is captured by value, since the loop variable is gone by the time of a click.
        // Clicking the kind the tool already has does nothing.
        kinds[kind]->SetOnClick(new ClickAction(
            [this, kind]
            {
                if (m_tool && m_tool->GetDeformKind() != kind)
                    m_tool->SetDeformKind(static_cast<unsigned char>(kind));
            }));
    }
    // Makes a click action from a tool method without arguments. The tool is tested at the click,
    // so a panel without a tool can be built and its buttons simply do nothing.
    auto onTool = [this](void (DeformationToolMode::*action)())
    {
        return new ClickAction(
            [this, action]
            {
                if (m_tool)
                    (m_tool->*action)();
            });
    };
    ObjectRotate90Left->SetOnClick(onTool(&DeformationToolMode::RotateObject90Left));
    ObjectRotate90Right->SetOnClick(onTool(&DeformationToolMode::RotateObject90Right));
    ObjectRotate180->SetOnClick(onTool(&DeformationToolMode::RotateObject180));
    ObjectMirrorHorz->SetOnClick(onTool(&DeformationToolMode::MirrorObjectHorz));
    ObjectMirrorVert->SetOnClick(onTool(&DeformationToolMode::MirrorObjectVert));
    ObjectOrderOneUp->SetOnClick(onTool(&DeformationToolMode::ObjectOrderOneUp));
    ObjectOrderOneDown->SetOnClick(onTool(&DeformationToolMode::ObjectOrderOneDown));
    // These two go through the panel because the angle has to be read from the field at the moment
    // of the click.
    ObjectRotateLeft->SetOnClick(new ClickAction([this] { OnRotateLeft(); }));
    ObjectRotateRight->SetOnClick(new ClickAction([this] { OnRotateRight(); }));

    // The list takes plain pointers; the panel's unique_ptr members keep owning these controls.
    GcComponentVector& list = Controls();
    for (GcButton* kind : kinds)
        list.push_back(kind);
    list.push_back(CreateDivider());
    list.push_back(ObjectRotate90Left.get());
    list.push_back(ObjectRotate90Right.get());
    list.push_back(ObjectRotate180.get());
    list.push_back(ObjectMirrorHorz.get());
    list.push_back(ObjectMirrorVert.get());
    list.push_back(CreateDivider());
    list.push_back(ObjectRotateLeft.get());
    list.push_back(m_angle.get());
    list.push_back(ObjectRotateRight.get());
    list.push_back(CreateDivider());
    list.push_back(KeepAspectRatio.get());
    list.push_back(CreateDivider());
    list.push_back(ObjectOrderOneUp.get());
    list.push_back(ObjectOrderOneDown.get());
}

DeformationToolModeDlg::~DeformationToolModeDlg() = default;

// Returns null for a number outside 0 to 4, which ShowDeformKind relies on.
GcButton* DeformationToolModeDlg::GetKindButton(int kind) const
{
    switch (kind)
    {
    case 0:
        return ObjectScale.get();
    case 1:
        return ObjectRotate.get();
    case 2:
        return ObjectSkew.get();
    case 3:
        return ObjectDeformation.get();
    case 4:
        return ObjectPerspective.get();
    default:
        return nullptr;
    }
}

// Finds a button by its exact name, or returns null. The five kind buttons are not in the table;
// GetKindButton gives those. The name must not be null.
GcButton* DeformationToolModeDlg::GetButton(const char* name) const
{
    const std::pair<const char*, GcButton*> buttons[] = {
        {"ObjectRotate90Left", ObjectRotate90Left.get()}, {"ObjectRotate90Right", ObjectRotate90Right.get()},
        {"ObjectRotate180", ObjectRotate180.get()},       {"ObjectMirrorHorz", ObjectMirrorHorz.get()},
        {"ObjectMirrorVert", ObjectMirrorVert.get()},     {"ObjectRotateLeft", ObjectRotateLeft.get()},
        {"ObjectRotateRight", ObjectRotateRight.get()},   {"ObjectOrderOneUp", ObjectOrderOneUp.get()},
        {"ObjectOrderOneDown", ObjectOrderOneDown.get()}, {"KeepAspectRatio", KeepAspectRatio.get()}};
    for (const auto& b : buttons)
        if (std::strcmp(b.first, name) == 0)
            return b.second;
    return nullptr;
}

void DeformationToolModeDlg::ShowDeformKind(unsigned char kind)
{
    // Stored before the update below, which reads it. An unknown kind presses no button but still
    // disables the aspect button.
    m_kind = kind;
    if (GcButton* button = GetKindButton(kind))
        if (!button->IsDown())
            button->SetDown(true);
    UpdateKeepAspectRatio();
}

void DeformationToolModeDlg::UpdateKeepAspectRatio()
{
    // The scale button's enabled state stands in for that of the whole panel.
    KeepAspectRatio->SetEnabled(m_kind == 0 && ObjectScale->IsEnabled());
}

bool DeformationToolModeDlg::IsKeepAspectRatio()
{
    // Looks only at the pressed state; a button disabled for another kind can still answer true.
    return KeepAspectRatio->IsDown();
}

void DeformationToolModeDlg::EnableControls(bool enable)
{
    // The base call goes first, so that the update sees the new state of the scale button and has
    // the last word on the aspect button.
    ToolParamsDlg::EnableControls(enable);
    UpdateKeepAspectRatio();
}

void DeformationToolModeDlg::OnRotateLeft()
{
    // The field holds degrees from 0 to 359.99 and the tool takes radians: 45 becomes about 0.785.
    // The angle is never negative; the method called decides the direction.
    if (m_tool)
        m_tool->RotateObjectLeft(m_angle->GetValue() * kPi / 180);
}

void DeformationToolModeDlg::OnRotateRight()
{
    if (m_tool)
        m_tool->RotateObjectRight(m_angle->GetValue() * kPi / 180);
}
