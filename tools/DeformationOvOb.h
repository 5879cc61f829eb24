// The frame with grips that the object and crop tools draw over an object or a crop area. It holds
// the four-corner deformation being edited and splits the window around it into grip zones (the
// corners, the edges, the inside, the outside and, while rotating, the reference point); the zone
// under the pointer names the cursor and, while a button is held, turns the pointer into a new
// deformation computed from the one of the press. Zones hit-test and draw in window coordinates and
// compute in picture coordinates.
#pragma once
#include "DeformationOverlay.h"
#include "GPoint.h"
#include "LayerDeformation.h"
#include "OverlayObject.h"
#include "P2D.h"

#include <vector>

class DeformationOvOb;

class GripperZone
{
  public:
    virtual bool HitTest(const DeformationOvOb& overlay, const GPoint& window) const = 0;
    virtual unsigned char GetCursor(const DeformationOvOb& overlay) const = 0;
    // The window area the zone draws in; empty for zones that draw nothing of their own.
    virtual GRect GetBounds(const DeformationOvOb&) const { return GRect(); }
    virtual void Draw(const DeformationOvOb&, const OverlayDrawContext&) const {}
    virtual void BeginDrag(DeformationOvOb&, const P2D&) {}
    // Writes the corners the zone moves into the current deformation, computed from the start one.
    virtual void Drag(DeformationOvOb&, LayerDeformation&, const LayerDeformation&, const P2D&, unsigned char)
    {
    }

    // A filled 7 x 7 square centred on the window point.
    static void DrawGrip(const OverlayDrawContext& context, const GPoint& window);
    // The resize code (0 to 3) of a direction given in compass degrees; opposite directions get
    // the same code.
    static unsigned char CursorForAngle(double degrees);
    // The compass angle of -v in degrees (0 up, 90 right, 180 down).
    static double AngleOf(const P2D& v);

  protected:
    GripperZone() = default;
    ~GripperZone() = default;
};

class OutsideGZ : public GripperZone
{
  public:
    bool HitTest(const DeformationOvOb&, const GPoint&) const override { return true; }
    unsigned char GetCursor(const DeformationOvOb&) const override;
};

class InsideGZ : public GripperZone
{
  public:
    bool HitTest(const DeformationOvOb& overlay, const GPoint& window) const override;
    unsigned char GetCursor(const DeformationOvOb&) const override;
    void BeginDrag(DeformationOvOb&, const P2D& p) override { m_grab = p; }
    void Drag(DeformationOvOb&, LayerDeformation& current, const LayerDeformation& start, const P2D& p,
              unsigned char) override;

  private:
    P2D m_grab;
};

class CornerGZ : public GripperZone
{
  public:
    explicit CornerGZ(int index) : m_index(index) {}
    bool HitTest(const DeformationOvOb& overlay, const GPoint& window) const override;
    unsigned char GetCursor(const DeformationOvOb& overlay) const override;
    GRect GetBounds(const DeformationOvOb& overlay) const override;
    void Draw(const DeformationOvOb& overlay, const OverlayDrawContext& context) const override;
    void BeginDrag(DeformationOvOb& overlay, const P2D& p) override;
    void Drag(DeformationOvOb& overlay, LayerDeformation& current, const LayerDeformation& start,
              const P2D& p, unsigned char flags) override;

  private:
    int m_index;
    P2D m_grab;
    double m_startAngle = 0.0;
};

class BorderGZ : public GripperZone
{
  public:
    explicit BorderGZ(int index) : m_index(index) {}
    bool HitTest(const DeformationOvOb& overlay, const GPoint& window) const override;
    unsigned char GetCursor(const DeformationOvOb& overlay) const override;
    void Draw(const DeformationOvOb& overlay, const OverlayDrawContext& context) const override;
    void BeginDrag(DeformationOvOb&, const P2D& p) override { m_grab = p; }
    void Drag(DeformationOvOb& overlay, LayerDeformation& current, const LayerDeformation& start,
              const P2D& p, unsigned char flags) override;

  private:
    int m_index;
    P2D m_grab;
};

class RefPointGZ : public GripperZone
{
  public:
    bool HitTest(const DeformationOvOb& overlay, const GPoint& window) const override;
    unsigned char GetCursor(const DeformationOvOb&) const override;
    GRect GetBounds(const DeformationOvOb& overlay) const override;
    void Draw(const DeformationOvOb& overlay, const OverlayDrawContext& context) const override;
    void BeginDrag(DeformationOvOb&, const P2D& p) override { m_grab = p; }
    void Drag(DeformationOvOb& overlay, LayerDeformation&, const LayerDeformation&, const P2D& p,
              unsigned char) override;

    void Reset() { m_mode = 1; }
    void Set(unsigned char mode, const P2D& free)
    {
        m_mode = mode;
        m_free = free;
    }
    unsigned char GetMode() const { return m_mode; }
    // Picture coordinates, from the overlay's current corners.
    P2D PositionOfMode(const DeformationOvOb& overlay, unsigned char mode) const;
    P2D GetPosition(const DeformationOvOb& overlay) const { return PositionOfMode(overlay, m_mode); }
    P2D GetViewPosition(const DeformationOvOb& overlay) const;

  private:
    unsigned char m_mode = 1;
    P2D m_free;
    P2D m_grab;
};

class DeformationOvOb : public OverlayObject, public DeformationOverlay
{
  public:
    enum DeformKind : unsigned char
    {
        KindScale = 0,
        KindRotate = 1,
        KindSkew = 2,
        KindDistort = 3,
        KindPerspective = 4
    };
    enum GripCode : unsigned char
    {
        GripSizeWE = 0,
        GripSizeNS = 1,
        GripSizeNWSE = 2,
        GripSizeNESW = 3,
        GripRotateN = 4,
        GripFree = 12,
        GripRefPoint = 13,
        GripInside = 14,
        GripOutside = 15,
        GripInvalid = 16
    };
    enum DragMode : unsigned char
    {
        DragMove = 0,
        DragRefPoint = 1,
        DragGrip = 2
    };

    DeformationOvOb();

    // Entering or leaving rotate adds or removes the reference-point zone and redraws; other
    // changes only store the kind.
    void SetKind(unsigned char kind);
    unsigned char GetKind() const { return m_kind; }
    // Shows the deformation.
    void SetDeformation(const LayerDeformation& deformation);
    const LayerDeformation& GetDeformation() const override { return m_current; }
    const LayerDeformation& GetStartDeformation() const { return m_start; }
    // A button went down at the window point (picture is its picture point): the drag starts from
    // the current deformation in the zone there, or inside when forced. Answers the grip code.
    unsigned char HitTest(const GPoint& window, const GPoint& picture, bool forceInside);
    // A pointer move: while dragging the active zone changes the deformation, which is copied to
    // out; otherwise the zone under the point becomes active. 16 while the shape is not valid.
    unsigned char Drag(const GPoint& window, const GPoint& picture, bool dragging, unsigned char flags,
                       LayerDeformation& out);
    // A shape that is not valid goes back to the one of the press.
    void RestoreIfInvalid();
    unsigned char GetDragMode() const { return m_dragMode; }

    void ResetRefPoint() { m_refPoint.Reset(); }
    void SetRefPoint(unsigned char mode, const P2D& point) override { m_refPoint.Set(mode, point); }
    unsigned char GetRefPointMode() const { return m_refPoint.GetMode(); }
    P2D GetRefPoint() const { return m_refPoint.GetPosition(*this); }

    GripperZone* ZoneAt(const GPoint& window) const;
    P2D GetCorner(int index) const { return m_current.GetCorner(index); }
    // The picture point in window coordinates (whole pixels); the point itself without a window.
    P2D PictureToView(const P2D& p) const;
    P2D GetCornerInView(int index) const { return PictureToView(GetCorner(index)); }

    GRect GetBounds() const override;
    void Draw(const OverlayDrawContext& context) override;

  private:
    unsigned char m_kind = KindScale;
    unsigned char m_dragMode = DragMove;
    LayerDeformation m_current;
    LayerDeformation m_start;
    GripperZone* m_active;
    std::vector<GripperZone*> m_zones;
    OutsideGZ m_outside;
    InsideGZ m_inside;
    CornerGZ m_corners[4] = {CornerGZ(0), CornerGZ(1), CornerGZ(2), CornerGZ(3)};
    BorderGZ m_borders[4] = {BorderGZ(0), BorderGZ(1), BorderGZ(2), BorderGZ(3)};
    RefPointGZ m_refPoint;
};
