// The object tool (tool 1), the mover: drags the current object and deforms it by the kind chosen,
// 0 scale, 1 rotate, 2 skew, 3 distort, 4 perspective, through the grips of the deformation frame.
// The kind lasts across drags and windows. Every finished change is one undo step; a right click
// during a drag leaves a copy behind, and dragging the object out of the window hands a copy of it
// to the drop target.
#pragma once
#include "DeformToolMode.h"
#include "DeformationPanel.h"
#include "LayerDeformation.h"
#include "PixMapARGB32.h"

#include <functional>
#include <memory>
#include <new>
#include <vector>

class GDropSourceTypeHandler;

class DeformationToolMode : public DeformToolMode
{
  public:
    static constexpr ToolModeId kId = 1;
    enum : unsigned char
    {
        KindScale = 0,
        KindRotate = 1,
        KindSkew = 2,
        KindDistort = 3,
        KindPerspective = 4
    };
    // Undo names and the status hint.
    enum : int
    {
        kRotate90LeftName = 49175,
        kRotate90RightName = 49177,
        kRotate180Name = 49179,
        kRotateLeftName = 50391,
        kRotateRightName = 50392,
        kMirrorHorzName = 50312,
        kMirrorVertName = 50313,
        kDuplicateHint = 50439
    };

    // What the tool asks of the program; the start-up fills it in. An empty hook does nothing.
    struct Host
    {
        // A new panel for the tool, which owns it; none leaves the tool without one.
        std::function<DeformationPanel*(DeformationToolMode* tool)> makePanel;
        // Runs a drag of the handlers' data out of the window; returns when it is over.
        std::function<void(ToolView* view, const std::vector<GDropSourceTypeHandler*>& handlers)> dragOut;
        // The picture's entry in the browser is drawn anew after a drag-out.
        std::function<void(BV::Picture* picture)> pictureDraggedOut;
    };
    static void SetHost(Host host);
    static const Host& GetHost();

    DeformationToolMode();
    ~DeformationToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) DeformationToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupObject; }
    GString GetToolName() const override { return GString("Mover"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // A click on an object selects it without moving it.
    bool HasDragThreshold() const override { return true; }

    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    // Hands a copy of the object to the drop target when the press was on the object.
    void OnMouseLeaveClient(ToolView* view) override;
    // Shift switches the proportions at once; the arrow keys are kept from scrolling.
    bool OnKeyDown(ToolView* view, const ToolKeyInfo& key) override;
    bool OnKeyUp(ToolView* view, const ToolKeyInfo& key) override;
    void Activate(ToolView* view) override;
    void Deactivate(ToolView* view) override;
    void OnCurrentLayerChanged(ToolView* view) override;

    // Kinds beyond the last are refused; false then and the kind stays.
    bool SetDeformKind(unsigned char kind);
    unsigned char GetDeformKind() const { return m_kind; }

    // Turns and mirrors of the current object of the active picture window, each one undo step.
    void RotateObject90Left();
    void RotateObject90Right();
    void RotateObject180();
    // Radians; positive turns clockwise on screen.
    virtual void RotateObjectLeft(double angle);
    virtual void RotateObjectRight(double angle);
    void MirrorObjectHorz();
    void MirrorObjectVert();
    // One step up or down in the layer order, staying above the background.
    void ObjectOrderOneUp();
    void ObjectOrderOneDown();

    DeformationPanel* GetPanel() const { return m_panel.get(); }
    BV::Layer* GetCurrentObject() const { return m_object; }

  private:
    class Listener;
    friend class Listener;

    void SetupOverlay(ToolView* view, BV::Layer* object);
    // Keeps the remembered object one of the window's picture.
    void FollowPicture(ToolView* view, BV::Picture& picture);
    void OnObjectDeformed(BV::Layer* layer);
    void UpdatePanel(ToolView* view);
    BV::Layer* SelectObjectAtPoint(BV::Picture* picture, const GPoint& point);
    // The deformation goes to the object as one undo step of the name.
    void CommitDeformation(BV::Picture& picture, const LayerDeformation& before,
                           const LayerDeformation& after, int nameId);
    // The change goes to the current object of the active window's picture.
    void ApplyToActiveObject(const LayerDeformation& deformation, int nameId);
    void RotateActiveObject(double angle, int nameId);
    void ChangeOrder(unsigned char how);
    // Puts the kept pixels back into the object.
    void RestoreKeptPixels();
    void ShowStatus(BV::Picture* picture, const GPoint& point);

    std::unique_ptr<DeformationPanel> m_panel;
    unsigned char m_kind = KindScale;
    LayerDeformation m_startDeformation;
    unsigned char m_startRefMode = 1;
    P2D m_startRefPoint;
    GPoint m_startPosition;
    BV::Layer* m_object = nullptr;
    bool m_dragOutArmed = false;
    // Made at the first grip drag.
    std::unique_ptr<PixMapARGB32> m_keptPixels;
    bool m_keptValid = false;
    LayerDeformation m_lastApplied;
    // The last pointer position and shift state, for Shift pressed or released mid-drag.
    GPoint m_lastWindow;
    GPoint m_lastPicture;
    ShiftState m_lastShift = 0;
    // Lets the object's deformation listener outlive the tool safely.
    std::shared_ptr<DeformationToolMode*> m_self;
};
