// The object tool's option panel: the five deform kinds (one of them down), quarter and half turns,
// mirrors, a turn by a typed angle to either side, keeping proportions while scaling, and moving
// the object one layer up or down. Its controls are enabled only while an object is current.
#pragma once
#include "DeformationPanel.h"
#include "ToolParamsDlg.h"

#include <memory>

class DeformationToolMode;
class GcButton;
class GcNumEdit;

class DeformationToolModeDlg : public ToolParamsDlg, public DeformationPanel
{
  public:
    // The panel of the tool (not owned; may be none).
    explicit DeformationToolModeDlg(DeformationToolMode* tool = nullptr);
    ~DeformationToolModeDlg() override;

    ToolParamsDlg* GetDialog() override { return this; }
    void ShowDeformKind(unsigned char kind) override;
    bool IsKeepAspectRatio() override;
    // The panel shows nothing of it.
    void ShowObjectRect(const GRect&) override {}
    // Keeping proportions stays off while another kind than scaling is chosen.
    void EnableControls(bool enable) override;

    // The typed angle in radians to the tool, turning left or right.
    void OnRotateLeft();
    void OnRotateRight();

    GcButton* GetKindButton(int kind) const;
    GcButton* GetKeepAspectRatio() const { return KeepAspectRatio.get(); }
    GcNumEdit* GetAngleEdit() const { return m_angle.get(); }
    GcButton* GetButton(const char* name) const;

  private:
    void UpdateKeepAspectRatio();

    DeformationToolMode* m_tool;
    unsigned char m_kind = 0;
    std::unique_ptr<GcButton> ObjectScale;
    std::unique_ptr<GcButton> ObjectRotate;
    std::unique_ptr<GcButton> ObjectSkew;
    std::unique_ptr<GcButton> ObjectDeformation;
    std::unique_ptr<GcButton> ObjectPerspective;
    std::unique_ptr<GcButton> ObjectRotate90Left;
    std::unique_ptr<GcButton> ObjectRotate90Right;
    std::unique_ptr<GcButton> ObjectRotate180;
    std::unique_ptr<GcButton> ObjectMirrorHorz;
    std::unique_ptr<GcButton> ObjectMirrorVert;
    std::unique_ptr<GcButton> ObjectRotateLeft;
    std::unique_ptr<GcNumEdit> m_angle;
    std::unique_ptr<GcButton> ObjectRotateRight;
    std::unique_ptr<GcButton> KeepAspectRatio;
    std::unique_ptr<GcButton> ObjectOrderOneUp;
    std::unique_ptr<GcButton> ObjectOrderOneDown;
};
