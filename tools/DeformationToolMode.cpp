/*
 * Turns mouse and key input into live changes of one remembered object, m_object, and into undo
 * commands on release. A press records the starting shape, position and reference point. Each move
 * lets m_overlay work out the new frame and applies it to the picture, and the release compares
 * the frame with the start to record it, revert it or take it as a click. Panel operations skip
 * the drag and reach CommitDeformation through ApplyToActiveObject. A listener on the object
 * carries changes made elsewhere back to the frame.
 */
#include "DeformationToolMode.h"

#include "DropSourceBVLayer1Handler.h"
#include "DropSourceDIBHandler.h"
#include "GFunctor.h"
#include "Layer.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SkinForm.h"
#include "ToolModeHost.h"
#include "ToolView.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kSizeAllCursor = -8;
constexpr int kCrossCursor = -3;
// Compared with ToolKeyInfo::key. It is a key code, not the ShiftKey bit that ShiftState carries.
constexpr int kShiftKey = 16;
// The undo names of the kinds' drags.
constexpr int kKindNames[5] = {49841, 49824, 50310, 50389, 50390};

DeformationToolMode::Host& TheHost()
{
    // A local static is built on first use, so SetHost works even when called during static
    // initialisation of another source file.
    static DeformationToolMode::Host host;
    return host;
}

void SetCursor(int id)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(id));
}
} // namespace

// The object's deformation listener: reaches the tool only while it lives.
class DeformationToolMode::Listener : public BV::LayerListener
{
  public:
    explicit Listener(const std::shared_ptr<DeformationToolMode*>& tool) : m_tool(tool) {}
    void Invoke(BV::Layer* layer) override
    {
        // The weak pointer refers to m_self, which the tool alone owns. Once the tool is destroyed
        // lock() gives null, and a listener still attached to a layer does nothing.
        if (auto tool = m_tool.lock())
            (*tool)->OnObjectDeformed(layer);
    }
    bool IsEqual(const BV::LayerListener& other) const override { return this == &other; }

  private:
    std::weak_ptr<DeformationToolMode*> m_tool;
};

// Has to run before the tool is constructed, because makePanel is read only in the constructor.
// The other two hooks are looked up at each drag-out.
void DeformationToolMode::SetHost(Host host)
{
    TheHost() = std::move(host);
}

const DeformationToolMode::Host& DeformationToolMode::GetHost()
{
    return TheHost();
}

DeformationToolMode::DeformationToolMode() : m_self(std::make_shared<DeformationToolMode*>(this))
{
    // The factory gets the tool while its constructor is still running and m_panel is still null,
    // so GetPanel() returns null inside the factory.
    if (TheHost().makePanel)
        m_panel.reset(TheHost().makePanel(this));
    if (m_panel)
        m_panel->EnableControls(false);
    // Runs after the panel is made, so that the panel and the overlay both start out showing the
    // same kind.
    SetDeformKind(KindScale);
    m_overlay.SetVisible(false);
}

DeformationToolMode::~DeformationToolMode() = default;

ToolParamsDlg* DeformationToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

bool DeformationToolMode::SetDeformKind(unsigned char kind)
{
    // The check also keeps m_kind a valid index into kKindNames, which has five entries for the
    // kinds 0 to 4; OnMouseUp indexes it without a check of its own.
    if (kind > KindPerspective)
        return false;
    m_kind = kind;
    if (m_panel)
        m_panel->ShowDeformKind(kind);
    m_overlay.SetKind(kind);
    if (ToolView* view = g_toolModeHost.GetActiveView())
        view->DrawOverlays();
    return true;
}

// ---- Following the current object

void DeformationToolMode::SetupOverlay(ToolView* view, BV::Layer* object)
{
    if (!object)
    {
        m_overlay.SetVisible(false);
        return;
    }
    // A reference point dragged for the previous object must not carry over to this one. The
    // caller sets m_object itself; this method only prepares the frame.
    m_overlay.ResetRefPoint();
    m_overlay.SetKind(m_kind);
    m_overlay.SetDeformation(object->GetDeformation());
    m_overlay.SetVisible(true);
    // Undo, redo and changes made elsewhere move the frame along.
    object->SetDeformationListener(new (std::nothrow) Listener(m_self));
    if (view)
        view->InvalidateAll();
}

void DeformationToolMode::OnObjectDeformed(BV::Layer* layer)
{
    // The tool's own live steps during a drag are already on the frame.
    if (!layer || layer != m_object || IsDragging())
        return;
    // Also the filter for layers the tool has left: their listener may still be attached, but the
    // test against m_object above drops its calls.
    if (layer->GetDeformation().IsDifferent(m_overlay.GetDeformation()))
    {
        m_overlay.SetDeformation(layer->GetDeformation());
        // The start shape moves along with the frame, so a later comparison or revert does not go
        // back to a shape that undo or redo has replaced.
        m_startDeformation = layer->GetDeformation();
    }
}

void DeformationToolMode::UpdatePanel(ToolView* view)
{
    if (!m_panel)
        return;
    m_panel->EnableControls(m_object != nullptr);
    if (m_object)
        m_panel->ShowObjectRect(m_object->GetRect());
    else if (const BV::Picture* picture = view ? view->GetPicture() : nullptr)
        m_panel->ShowObjectRect(picture->GetRect());
}

void DeformationToolMode::Activate(ToolView* view)
{
    BV::Picture* picture = view ? view->GetPicture() : nullptr;
    BV::Layer* object = picture ? picture->GetCurrentObject() : nullptr;
    SetupOverlay(view, object);
    m_object = object;
    UpdatePanel(view);
    if (view)
        view->DrawOverlays();
}

// Only hides the frame. m_object and its listener stay, and Activate reads the current object
// afresh when the tool comes back.
void DeformationToolMode::Deactivate(ToolView* view)
{
    m_overlay.SetVisible(false);
    if (view)
        view->DrawOverlays();
}

void DeformationToolMode::OnCurrentLayerChanged(ToolView* view)
{
    ToolMode::OnCurrentLayerChanged(view);
    BV::Picture* picture = view ? view->GetPicture() : nullptr;
    BV::Layer* object = picture ? picture->GetCurrentObject() : nullptr;
    SetupOverlay(view, object);
    m_object = object;
    UpdatePanel(view);
}

void DeformationToolMode::FollowPicture(ToolView* view, BV::Picture& picture)
{
    // The remembered object belongs to another picture (or is gone): the window's current one is
    // taken instead. Only the address is compared.
    if (m_object && picture.IndexOfLayer(m_object) > 0)
        return;
    // Covers the case where both are null too, so that plain mouse moves over a picture without a
    // current object do not set up the overlay again each time.
    if (m_object == picture.GetCurrentObject())
        return;
    m_object = picture.GetCurrentObject();
    SetupOverlay(view, m_object);
}

BV::Layer* DeformationToolMode::SelectObjectAtPoint(BV::Picture* picture, const GPoint& point)
{
    // Returns the object under the point, or null over empty picture, in which case OnMouseDown
    // starts no drag. m_object is read back from the picture after the selection, since that is
    // what the picture now holds as current.
    BV::Layer* object = picture ? picture->FindObjectAt(point) : nullptr;
    if (picture && object != m_object)
    {
        SelectObjectAt(picture, point);
        m_object = picture->GetCurrentObject();
        SetupOverlay(g_toolModeHost.GetActiveView(), m_object);
    }
    return object;
}

// ---- Mouse

void DeformationToolMode::OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture,
                                      ShiftState shift, int button)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    FollowPicture(view, *pic);
    // Handled before the m_last values are stored, so a right click during a left drag leaves the
    // drag's state alone.
    if (button == ButtonRight)
    {
        if (IsDragging() && m_object)
        {
            // A copy stays where the object is now; the drag goes on with the object.
            const int index = pic->IndexOfLayer(m_object);
            if (index > 0)
                PictureCommands::CreateObjectFromObject(*pic, index, index, 0, 0);
            view->FlushDamagedRect();
        }
        else
            view->ShowLayerMenu(window, false);
        return;
    }
    if (button != ButtonLeft)
        return;
    m_lastWindow = window;
    m_lastPicture = picture;
    m_lastShift = shift;
    // Remembered because SelectObjectAtPoint changes m_object; comparing with it below shows
    // whether this press picked a different object.
    BV::Layer* atPress = m_object;
    BV::Layer* target = nullptr;
    if (m_object)
    {
        const unsigned char code = m_overlay.HitTest(window, picture, false);
        if (code == DeformationOvOb::GripRefPoint || code == DeformationOvOb::GripInside)
        {
            // Set only for presses that move the object or its reference point. A grip drag leaves
            // it false, so pulling a grip past the window's edge keeps deforming instead of
            // starting a drag-out.
            m_dragOutArmed = true;
            target = m_object;
        }
        else if (code == DeformationOvOb::GripOutside)
            target = SelectObjectAtPoint(pic, picture);
        else
        {
            // Keeps the pixels of before the drag, for the undo step and for a revert.
            m_keptValid = false;
            if (const PixMapARGB32* pixels = m_object->GetPixels(false))
            {
                if (!m_keptPixels)
                {
                    try
                    {
                        m_keptPixels = std::make_unique<PixMapARGB32>(*pixels);
                    }
                    catch (...)
                    {
                        // Without a copy the drag goes on; a revert then keeps the dragged pixels.
                    }
                }
                else
                    m_keptPixels->Assign(pixels);
                // Pixels count as kept only if the copy has the object's size; otherwise
                // RestoreKeptPixels does nothing rather than write a copy of the wrong size back.
                m_keptValid = m_keptPixels && m_keptPixels->GetWidth() == pixels->GetWidth() &&
                              m_keptPixels->GetHeight() == pixels->GetHeight();
            }
            // First link of the chain of live steps: DeformObjectNow in OnMouseMove is given the
            // shape applied last and the new one.
            m_lastApplied = m_overlay.GetDeformation();
            target = m_object;
        }
    }
    else
        target = SelectObjectAtPoint(pic, picture);
    if (target)
    {
        // This state is what OnMouseUp compares with and reverts to, and m_startPosition is where
        // a drag-out puts the object back.
        m_object = target;
        m_startPosition = target->GetPosition();
        m_startDeformation = m_overlay.GetDeformation();
        m_startRefMode = m_overlay.GetRefPointMode();
        m_startRefPoint = m_overlay.GetRefPoint();
        // A press on another object starts moving it at once.
        if (target != atPress)
        {
            m_overlay.HitTest(window, picture, true);
            m_dragOutArmed = true;
        }
        BeginDrag();
    }
    UpdatePanel(view);
}

void DeformationToolMode::OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture,
                                      ShiftState shift)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    // During a drag the object must stay the same, so the picture's current object is followed
    // only between drags.
    if (!IsDragging())
        FollowPicture(view, *pic);
    m_lastWindow = window;
    m_lastPicture = picture;
    // Stored before the keep-proportions button flips the bit. OnKeyDown and OnKeyUp feed this
    // value through here again, and a flipped one would be turned round twice.
    m_lastShift = shift;
    const BV::Layer* under = pic->FindObjectAt(picture);
    if (m_object)
    {
        // With the button down, a drag without Shift gets the bit set and a drag with Shift gets
        // it cleared.
        if (m_panel && m_panel->IsKeepAspectRatio())
            shift ^= ShiftKey;
        LayerDeformation out;
        // Called on plain moves as well, with the drag argument false, because the returned code
        // picks the cursor.
        const unsigned char code = m_overlay.Drag(window, picture, IsDragging(), shift, out);
        if (!IsDragging() && code == DeformationOvOb::GripOutside)
            SetCursor(under ? kSizeAllCursor : kCrossCursor);
        else
            ShowGripCursor(code);
        const int index = pic->IndexOfLayer(m_object);
        // Index 0 is the background and a negative index means the object is not in this picture;
        // neither is moved or deformed.
        if (IsDragging() && index > 0)
        {
            const unsigned char mode = m_overlay.GetDragMode();
            if (mode == DeformationOvOb::DragMove)
            {
                const GRect bounds = m_overlay.GetDeformation().GetBounds();
                // Skips the move when the pointer step left the top left corner where it was.
                if (GPoint(bounds.left, bounds.top) != m_object->GetPosition())
                    pic->MoveObjectNow(index, 1, GPoint(bounds.left, bounds.top));
            }
            else if (mode == DeformationOvOb::DragGrip && out.IsValid())
            {
                // An invalid shape never gets this far, so the picture keeps showing the last
                // valid one while the frame may already be invalid. m_lastApplied has to be
                // updated with each step or the next one would start from the wrong shape.
                pic->DeformObjectNow(index, m_lastApplied, out);
                const GRect bounds = out.GetBounds();
                pic->MoveObjectNow(index, 0, GPoint(bounds.left, bounds.top));
                m_lastApplied = out;
            }
            view->FlushDamagedRect();
        }
    }
    else
        SetCursor(under ? kSizeAllCursor : kCrossCursor);
    UpdatePanel(view);
    ShowStatus(pic, picture);
}

void DeformationToolMode::ShowStatus(BV::Picture* picture, const GPoint& point)
{
    GString text = GetBaseStatusText(point);
    if (const BV::Layer* under = picture->FindObjectAt(point))
    {
        const GRect r = under->GetRect();
        GString object;
        // An object named "Sky" with the rectangle 10, 20, 110, 70 gives "Sky: (10, 20) - (110,
        // 70)   100x50" after four spaces.
        object.Format("    %s: (%d, %d) - (%d, %d)   %dx%d", under->GetName().GetData(), r.left, r.top,
                      r.right, r.bottom, r.right - r.left, r.bottom - r.top);
        text += object;
        if (IsDragging())
        {
            text += " - ";
            text += LoadRStrGString(kDuplicateHint);
        }
    }
    SetStatusText(text);
}

// Works once per kept copy: the flag is cleared afterwards, so a second call changes nothing. The
// buffer itself stays allocated for the next grip drag to reuse.
void DeformationToolMode::RestoreKeptPixels()
{
    if (!m_keptValid || !m_keptPixels || !m_object)
        return;
    if (PixMapARGB32* pixels = m_object->GetPixels(false))
        pixels->Assign(m_keptPixels.get());
    m_keptValid = false;
}

void DeformationToolMode::OnMouseUp(ToolView* view, const GPoint&, const GPoint&, ShiftState, int)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (pic && m_object && IsDragging())
    {
        const int index = pic->IndexOfLayer(m_object);
        const LayerDeformation& now = m_overlay.GetDeformation();
        // Taken before any command runs, since the commands and the listener can change the frame.
        const bool changed = now.IsDifferent(m_startDeformation);
        // Ends the drag before the commands below, because OnObjectDeformed ignores the object's
        // changes for as long as IsDragging() is true.
        EndDrag();
        if (index > 0 && now.IsValid())
        {
            // The overlay still knows the mode of the drag just finished. A reference point move,
            // a grip drag and a plain move each record a different command.
            switch (m_overlay.GetDragMode())
            {
            case DeformationOvOb::DragRefPoint:
                if (m_overlay.GetRefPointMode() != m_startRefMode ||
                    m_overlay.GetRefPoint() != m_startRefPoint)
                    PictureCommands::MoveObjectRefPoint(*pic, &m_overlay, m_startRefMode, m_startRefPoint,
                                                        m_overlay.GetRefPointMode(), m_overlay.GetRefPoint());
                break;
            case DeformationOvOb::DragGrip:
                // A press and release that changed nothing records nothing.
                if (changed)
                    CommitDeformation(*pic, m_startDeformation, now, kKindNames[m_kind]);
                else
                    RestoreKeptPixels();
                break;
            // A move of the whole object ends here. Unchanged, it was a click: scale becomes
            // rotate and rotate becomes scale, while skew, distort and perspective stay.
            default:
                if (changed)
                    PictureCommands::MoveObject(*pic, index, m_startDeformation, now);
                else if (m_kind == KindScale || m_kind == KindRotate)
                    // A click on the object switches between scaling and turning.
                    SetDeformKind(m_kind == KindScale ? KindRotate : KindScale);
                break;
            }
        }
        else if (index > 0)
        {
            // A shape that is not convex goes back, pixels included; nothing is recorded.
            RestoreKeptPixels();
            // Pixels, shape, position and frame all have to go back together, as the live steps
            // have already changed each of them.
            m_object->SetDeformation(m_startDeformation);
            const GRect bounds = m_startDeformation.GetBounds();
            pic->MoveObjectNow(index, 0, GPoint(bounds.left, bounds.top));
            m_overlay.SetDeformation(m_startDeformation);
        }
        m_keptValid = false;
        view->FlushDamagedRect();
    }
    // Also ends a drag when the block above was skipped, for example because the view has no
    // picture any more.
    EndDrag();
    m_dragOutArmed = false;
}

void DeformationToolMode::CommitDeformation(BV::Picture& picture, const LayerDeformation& before,
                                            const LayerDeformation& after, int nameId)
{
    if (!m_object)
        return;
    // The undo step's backup must hold the pixels of before the drag.
    RestoreKeptPixels();
    // Looked up here because the layer order may differ from the time of the press; an object that
    // has left the picture gets no undo step.
    const int index = picture.IndexOfLayer(m_object);
    if (index > 0)
        PictureCommands::DeformObject(picture, index, LoadRStrGString(nameId), before, after);
}

// ---- Keys

bool DeformationToolMode::OnKeyDown(ToolView* view, const ToolKeyInfo& key)
{
    if (key.key == kShiftKey)
    {
        // Key repeat is ignored, so holding Shift down does not replay the move over and over.
        if (key.firstPress)
        {
            // The frame goes back to the start and the last pointer position is replayed with the
            // bit changed, so the proportions switch without the mouse moving.
            if (IsDragging())
                m_overlay.SetDeformation(m_startDeformation);
            OnMouseMove(view, m_lastWindow, m_lastPicture, m_lastShift | ShiftKey);
        }
        return true;
    }
    // The arrow keys do not scroll the window while the tool is current.
    return key.key >= 37 && key.key <= 40;
}

bool DeformationToolMode::OnKeyUp(ToolView* view, const ToolKeyInfo& key)
{
    if (key.key != kShiftKey)
        return false;
    if (IsDragging())
        m_overlay.SetDeformation(m_startDeformation);
    // OnMouseMove stores the cleared state in m_lastShift, so the next key event starts from the
    // right value.
    OnMouseMove(view, m_lastWindow, m_lastPicture, m_lastShift & ~ShiftKey);
    return true;
}

// ---- Drag-out

void DeformationToolMode::OnMouseLeaveClient(ToolView* view)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    // Only a press on the object itself drags it out; the blocks are made only then.
    if (!pic || !m_object || !m_dragOutArmed || !TheHost().dragOut)
        return;
    bool layerOk = false, dibOk = false;
    // Both blocks belong to these locals and are freed when the method returns, which is why
    // dragOut may return only once the drag is over.
    DropSourceBVLayer1Handler layer(pic, layerOk);
    DropSourceDIBHandler dib(m_object, dibOk);
    // Without both blocks (an object too large for one) the drag goes on inside the window.
    if (!layerOk || !dibOk)
        return;
    // A drop on another window makes that window, and so its object, the tool's before the drag
    // returns: the dragged object and its place are kept here.
    BV::Layer* const dragged = m_object;
    const GPoint start = m_startPosition;
    m_overlay.SetVisible(false);
    view->DrawOverlays();
    TheHost().dragOut(view, {&layer, &dib});
    EndDrag();
    m_dragOutArmed = false;
    // The source keeps the object where it was: the target got a copy.
    const int index = pic->IndexOfLayer(dragged);
    if (index > 0)
    {
        pic->MoveObjectNow(index, 1, start);
        // If the drop made another object the tool's, the frame now belongs to that one and must
        // not be overwritten.
        if (m_object == dragged)
        {
            m_overlay.SetDeformation(dragged->GetDeformation());
            m_overlay.SetVisible(true);
        }
        view->FlushDamagedRect();
    }
    if (TheHost().pictureDraggedOut)
        TheHost().pictureDraggedOut(pic);
}

// ---- Panel operations

void DeformationToolMode::ApplyToActiveObject(const LayerDeformation& deformation, int nameId)
{
    ToolView* view = g_toolModeHost.GetActiveView();
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    // The new shape was worked out from the overlay, which follows m_object. If the active
    // window's current object is a different one, the shape would not fit it, so nothing happens.
    if (!pic || !m_object || pic->GetCurrentObject() != m_object)
        return;
    // The shape to undo to comes from the object itself, not from the frame.
    CommitDeformation(*pic, m_object->GetDeformation(), deformation, nameId);
    view->FlushDamagedRect();
}

void DeformationToolMode::RotateActiveObject(double angle, int nameId)
{
    // Works on a copy of the frame's shape; the frame itself follows once the object has changed.
    // The turn is about the reference point, so a point the user has dragged becomes the centre.
    LayerDeformation d = m_overlay.GetDeformation();
    d.Rotate(angle, m_overlay.GetRefPoint());
    ApplyToActiveObject(d, nameId);
}

void DeformationToolMode::RotateObject90Left()
{
    // Angles are in radians and negative ones turn anticlockwise, so this is about -1.5708.
    RotateActiveObject(-kPi / 2, kRotate90LeftName);
}

void DeformationToolMode::RotateObject90Right()
{
    RotateActiveObject(kPi / 2, kRotate90RightName);
}

void DeformationToolMode::RotateObject180()
{
    RotateActiveObject(kPi, kRotate180Name);
}

void DeformationToolMode::RotateObjectLeft(double angle)
{
    // Callers pass a positive angle for a left turn; the sign is changed here.
    RotateActiveObject(-angle, kRotateLeftName);
}

void DeformationToolMode::RotateObjectRight(double angle)
{
    RotateActiveObject(angle, kRotateRightName);
}

void DeformationToolMode::MirrorObjectHorz()
{
    // Same path as a turn, but without the reference point: the flip gets no centre.
    LayerDeformation d = m_overlay.GetDeformation();
    d.FlipHorizontal();
    ApplyToActiveObject(d, kMirrorHorzName);
}

void DeformationToolMode::MirrorObjectVert()
{
    LayerDeformation d = m_overlay.GetDeformation();
    d.FlipVertical();
    ApplyToActiveObject(d, kMirrorVertName);
}

void DeformationToolMode::ChangeOrder(unsigned char how)
{
    ToolView* view = g_toolModeHost.GetActiveView();
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic || !pic->GetCurrentObject())
        return;
    const int index = pic->GetCurrentLayerIndex();
    // The target index serves only the range check; the command gets how itself. 2 means up and
    // any other value counts as down. With four layers, index 3 going up gives 4 and is refused,
    // and index 1 going down gives 0, the background's place, and is refused too.
    const int to = how == 2 ? index + 1 : index - 1;
    if (to < 1 || to > pic->GetLayerCount() - 1)
        return;
    PictureCommands::ChangeLayerOrder(*pic, index, how);
    view->FlushDamagedRect();
}

void DeformationToolMode::ObjectOrderOneUp()
{
    ChangeOrder(2);
}

void DeformationToolMode::ObjectOrderOneDown()
{
    ChangeOrder(3);
}
