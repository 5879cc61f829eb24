// The document: one picture that a window shows and the user edits. It owns a stack of layers
// (index 0 the background, the objects above it, bottom to top), the selection, the file name,
// format and resolution, the current layer, the modified flag and the stack of modal sessions
// whose undo and redo lists make up the picture's undo history. Windows follow its changes
// through two callbacks.
#pragma once
#include "BrushStroke.h"
#include "ClipRect.h"
#include "GColor.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "GVector.h"
#include "ModalSessionVector.h"
#include "OwnedLayers.h"
#include "PictureHost.h"
#include "ShapeRect.h"
#include "UndoSettings.h"

#include <cstdint>
#include <memory>

class LayerBrush;
class ExifTags;
class GStream;
class JPXRecord;
class LayerDeformation;
class ModalSession;
class PictureAction;
class PixChannel;
class Selection;
struct MagicWandParams;

namespace BV
{

class Layer;
class Object;
class Picture;

// Layers bottom to top, owned elsewhere: the vectors handed out (GetLayersAt). The picture holds
// its own in OwnedLayers.
class LayerVector : public GVector<Layer*>
{
  public:
    using GVector<Layer*>::GVector;
};

// Told when the current layer changes.
typedef GFunctorBase1_void<BV::Picture*> CurrentLayerCallback;
// Told of every action done, undone or redone, and of whole-picture changes.
typedef GFunctorBase2_void<BV::Picture*, PictureAction*> PictureChangedCallback;

class Picture
{
  public:
    // Picture kinds (GetKind); the plain picture is 0.
    enum : unsigned char
    {
        KindPlain = 0
    };

    // ---- Construction

    // A selection of the size and the background: an object at (0, 0) of the size, named
    // "Background". Resolution 72 x 72 dpi, not modified, undo and redo on without limits.
    // Throws GExNoMemory when either cannot be made.
    explicit Picture(const GPoint& size);
    // Selection, modified flag, undo settings with the step and byte counts, file format, file
    // name and resolution, and a clone of every layer; the background is current. No modal
    // sessions, callbacks, JPX record, EXIF tags, shape rectangles, brush stroke, snapshot or
    // changed area. Throws GExNoMemory when a copy fails.
    Picture(const Picture& other);
    Picture& operator=(const Picture&) = delete;
    // Ends the modal sessions (top first, with cancel, each leaving the session service), deletes
    // the callbacks, the view and the JPX record; then, with the size queries answering 1 x 1,
    // every layer from index 0 up, the EXIF tags and the selections.
    virtual ~Picture();

    // The picture state stream; false at the first part that does not go through.
    virtual bool Write(GStream& stream) const;
    // Reads a state stream that this picture wrote. Nothing changes unless the whole stream
    // came through and holds together.
    virtual bool Read(GStream& stream);
    // The name shown for the picture: the file name.
    virtual GString GetName() const;
    virtual unsigned char GetKind() const { return KindPlain; }

    // A copy made with the copy constructor; null when memory runs out.
    Picture* Clone() const;

    // ---- Size and attributes

    // The background's size; 1 x 1 while the picture is being destroyed.
    GPoint GetSize() const;
    int GetWidth() const { return GetSize().x; }
    int GetHeight() const { return GetSize().y; }
    // The background's rectangle.
    GRect GetRect() const;

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    double GetResolutionX() const { return m_resolutionX; }
    double GetResolutionY() const { return m_resolutionY; }
    void SetResolution(double x, double y);

    const GFileName& GetFileName() const { return m_fileName; }
    void SetFileName(const GString& fileName) { m_fileName = fileName; }
    // The id of the format the picture was last loaded from or saved as; 0 for a new picture.
    unsigned char GetFormatId() const { return m_formatId; }
    void SetFormatId(unsigned char formatId) { m_formatId = formatId; }

    // The EXIF tags of the file the picture came from, or null. The picture owns them; a
    // different record held before is deleted.
    ExifTags* GetExifTags() const { return m_exifTags.get(); }
    void SetExifTags(ExifTags* tags);
    // The JPX record of the picture's file, or null; owned as the EXIF tags.
    JPXRecord* GetJPX() const { return m_jpx.get(); }
    void SetJPX(JPXRecord* jpx);

    // ---- Layers

    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    // The layer at 0 .. count - 1, else null.
    Layer* GetLayer(int index) const;
    // The object at 1 .. count - 1, else null (also for 0).
    Layer* GetObject(int index) const;
    // Index of the first element equal to the pointer; -1 when it is not here; 0 for null.
    int IndexOfLayer(const Layer* layer) const;
    // Takes the layer at the index (1 .. count), or on top for a negative or too large index,
    // and reports a picture change. Refused (false, the caller keeps the layer) for null, for
    // index 0, which belongs to the background, and for a layer this picture already holds.
    bool InsertLayer(Layer* layer, int index);
    // Takes an object (index 1 .. count - 1) out of the stack, deleting it when asked (otherwise
    // the caller takes it over), and reports a picture change. A current object hands the
    // current layer to the background first. False for any other index: the background stays.
    bool RemoveLayerAt(int index, bool deleteLayer);
    // The same for a layer of this picture; false when it is not one of its objects.
    bool RemoveLayer(Layer* layer, bool deleteLayer);
    // base, a space and a number that no layer's name holds: one more than the number of the
    // last layer, in stack order, named base, a space and a number (1 when none is), or the
    // next one up that is free.
    GString MakeUniqueLayerName(const GString& base) const;

    // ---- Current layer

    // Makes the layer at the index (0 .. count - 1) current and tells the current-layer
    // callback when that changed anything; true for any valid index, false otherwise.
    bool SetCurrentLayer(int index);
    // The current object, or the background when none.
    Layer* GetCurrentLayer() const;
    // The current object, or null when the background is current.
    Layer* GetCurrentObject() const { return m_currentObject; }
    // The current object's index; 0 for the background.
    int GetCurrentLayerIndex() const;

    // ---- Hit tests and colour sampling (picture coordinates)

    // The topmost visible object whose rectangle holds the point and whose pixel there is not
    // fully transparent. None found: the current object when the background is hidden, else null.
    Layer* FindObjectAt(const GPoint& point) const;
    // The index of FindObjectAt's layer; 0 when there is none.
    int GetObjectIndexAt(const GPoint& point) const;
    // Every visible layer whose rectangle holds the point, topmost first, the background
    // included; the vector does not own them.
    LayerVector GetLayersAt(const GPoint& point) const;
    // The pixel colour of the background (backgroundOnly) or of the object under the point (the
    // background when none); opaque black outside the layer.
    GColor GetColorAt(const GPoint& point, bool backgroundOnly) const;
    // The mean colour of the layer chosen as above at the rectangle's top-left corner, over its
    // pixels inside the normalised rectangle; opaque black when none lies inside.
    GColor GetAverageColor(const GRect& rect, bool backgroundOnly) const;

    // ---- Selection

    // The selection, or with snapshot the selection snapshot (null when there is none).
    Selection* GetSelection(bool snapshot = false) const
    {
        return snapshot ? m_selectionSnapshot.get() : m_selection.get();
    }
    bool HasSelection() const;
    // Keeps a copy of the selection as the snapshot, in place of one taken before; false, the
    // previous snapshot kept, when the copy cannot be made.
    bool TakeSelectionSnapshot();
    void DropSelectionSnapshot();

    // ---- Changes and callbacks

    // Unites the area into the changed area that the picture windows repaint and clear.
    void AddChangedRect(const ClipRect& rect) { m_changedArea.Unite(rect); }
    const ClipRect& GetChangedArea() const { return m_changedArea; }
    void ClearChangedArea() { m_changedArea.Clear(); }
    // Passes the action to every modal session on the stack (ModalSession::OnPictureChange), then
    // to the picture-changed callback, when there is one.
    void NotifyChange(PictureAction* action);
    // Reports a change of the whole picture through a passing ActnPictureChanged.
    void NotifyPictureChanged(bool sizeChanged);
    // Tells the current-layer callback, when there is one.
    void NotifyCurrentLayerChanged();
    // The picture owns the callbacks (null allowed); a different one held before is deleted.
    void SetCurrentLayerCallback(CurrentLayerCallback* callback);
    void SetPictureChangedCallback(PictureChangedCallback* callback);

    // ---- Further state

    // The points of the selection-painting stroke in progress.
    BrushStroke& GetBrushStroke() { return m_brushStroke; }
    // Rectangles the picture windows draw over the picture; the picture does not own them.
    ShapeRectVectors& GetShapeRects() { return m_shapeRects; }
    const UndoSettings& GetUndoSettings() const { return m_undoSettings; }
    // The actions on the undo lists of the modal sessions, and the bytes of their backups. Both
    // follow the lists: an undone action leaves the count and a redone one comes back.
    int32_t GetUndoSteps() const { return m_undoSteps; }
    int64_t GetUndoBytes() const { return m_undoBytes; }

    // ---- Undo history and modal sessions
    // Every undoable change comes as an action, which the picture keeps on the undo list of its
    // top modal session; each session hides the history below it while it is on top.

    // Modes of PopModalSession.
    enum : unsigned char
    {
        PopAsk = 0,
        PopCommit = 1,
        PopCancel = 2
    };

    // Does the action and keeps it for undo (with undo off: does it once and deletes it). The
    // picture owns the action from this call on, also when it refuses it. False, nothing changed
    // and nothing reported, without a modal session or when the action cannot be prepared or
    // done.
    bool Execute(PictureAction* action);
    // Takes back the last action of the top session, which goes to the redo list (or is deleted
    // with redo off); Redo does it again. A toggle that fails leaves the action where it was.
    bool Undo();
    bool Redo();
    // The top session's undo (redo) list is not empty; the settings are not looked at.
    bool CanUndo() const;
    bool CanRedo() const;
    // The name of the action that Undo (Redo) would take; empty when there is none.
    GString GetUndoName() const;
    GString GetRedoName() const;
    // Takes the settings over and trims the history to them; true.
    bool SetUndoSettings(const UndoSettings& settings);
    // Deletes the oldest undo actions, from the bottom session up, while the history is over its
    // step or memory limit. Redo lists are never trimmed.
    void TrimUndoHistory();
    // An action that changed layers' own pixels is put into a wrapper that gives up and backs up
    // those layers' deformation bases; the wrapper then takes the action's place in the variable.
    // False, the action unchanged and still the caller's, when the wrapping fails.
    bool WrapDeformationBackup(PictureAction*& action);

    // Puts the session on top and starts it; on success it joins the session service. Refused
    // (false, the session deleted) for a null or non-modal session, a type already on the stack,
    // or a failed start.
    bool PushModalSession(ModalSession* session);
    // Ends the top session (PopAsk asks its close question first; answered Cancel, false and
    // nothing changes). A committed session leaves its result action on the session below.
    bool PopModalSession(unsigned char mode);
    bool PushDefaultModalSession();
    // Null without sessions.
    ModalSession* GetTopModalSession() const;
    // The first session from the bottom of the type; null when there is none.
    ModalSession* FindModalSession(unsigned char type) const;
    int GetModalSessionCount() const { return static_cast<int>(m_modalSessions.size()); }

    // ---- Whole-picture operations
    // Done at once, without undo and without calling the picture-changed callback: the caller
    // reports the change. Every change of the picture's size changes the selection with it, and
    // the objects follow every change of the background's geometry.

    // Draws every visible object onto the background, bottom to top, and deletes all objects;
    // the background becomes current.
    bool FlattenLayers();
    // New size with the old content placed by the anchor (0 .. 8 down the columns; any other
    // anchor acts as 0), new pixels of the fill colour, new selection bytes 0; the objects move
    // with the content. False, picture unchanged, for a size below 1 x 1 or without memory.
    bool ResizeCanvas(const GPoint& size, unsigned char anchor, const GColor& fill);
    // Resamples the selection, the background and every object (mode 0 nearest, 1 linear,
    // 2 cubic); objects keep their places relative to the picture. False, picture unchanged,
    // for a size below 1 x 1 or when the selection or background gets no memory; an object that
    // cannot be scaled keeps its pixels and still moves.
    bool Scale(const GPoint& size, unsigned char mode);
    // Turns the picture by an angle in radians (positive clockwise on the screen); with crop the
    // result is the largest centred part without uncovered corners. Uncovered pixels are opaque
    // black; the selection turns along and the objects are turned and rendered anew. False,
    // picture unchanged, when the background gets no memory.
    bool ApplyRotation(bool crop, double angle);
    // Quarter and half turns of the background, the selection and every object. False, picture
    // unchanged, when the background or the selection gets no memory; an object that cannot be
    // turned stays as it was.
    bool ApplyRotate90Left();
    bool ApplyRotate90Right();
    bool ApplyRotate180();
    // Mirror images of the whole picture: a point at x goes to width - x (or y to height - y).
    bool ApplyFlipHorizontal();
    bool ApplyFlipVertical();
    // Keeps the part inside the rectangle (cut to the picture) and empties the selection; the
    // objects move with it. False, picture unchanged, when nothing of the picture lies inside
    // or without memory.
    bool Crop(const GRect& rect);

    // ---- New objects (owned by this picture, not inserted; the caller takes them over)

    // The background's pixels inside the selection's bounds with the selection as their alpha,
    // placed where they were; null for an empty selection or without memory.
    Object* MakeObjectFromSelection();
    // A copy of the object at the index, visible, moved 10 pixels toward the picture's centre
    // with offset; for index 0 an object of the background's pixels at (0, 0). Null for no such
    // layer or without memory.
    Object* CopyLayerAsObject(int index, bool offset);
    // A copy of the layer in the opaque colour (0xRRGGBB) with the layer's alpha, named after it,
    // softened by the softness and placed the distance away in the direction of the angle
    // (degrees, 0 up, 90 right), at the transparency; null for a null layer or without memory.
    Object* MakeShadowObject(Layer* layer, int distance, int angle, int transparency, int colour,
                             int softness);

    // ---- Selection and fills

    // The selection becomes the alpha of the object at the index, where the object lies; false
    // for the background or no such layer.
    bool MakeSelectionFromLayer(int index);
    // Fills, with the current paint colour, the area of similar colour around the point (layer
    // coordinates) of the layer at the index; on the background with a selection, the selection
    // instead (nothing when the point lies outside it). False when apply is false.
    bool FloodFillNow(bool apply, int index, const GPoint& point, const MagicWandParams& params,
                      signed char mixOp, int transparency);
    // Paints the current paint colour over the layer at the index through the mask (null: the
    // whole layer), with the mix operation and transparency; false when the paint effect cannot
    // be had or attached.
    bool FillThroughMask(int index, const PixChannel* mask, signed char mixOp, int transparency);

    // ---- Live steps of the tools (no undo; the tool records one action at the end)

    // One brush segment on the current layer (targets 0 and 1) or into the selection (2 and 3),
    // appended to the brush stroke; false, nothing drawn, when it cannot be drawn.
    bool DrawLine(const GPoint& from, const GPoint& to, LayerBrush* brush, unsigned char target);
    // Moves the object at the index (with its deformation corners when flag is set).
    bool MoveObjectNow(int index, unsigned char flag, const GPoint& position);
    // Renders the object at the index through the new deformation.
    bool DeformObjectNow(int index, const LayerDeformation& oldDeformation,
                         const LayerDeformation& newDeformation);
    // Renders the object at the index anew through the deformation (nearest with flag set) and
    // moves it to the deformation's bounds; false for no such object or without memory.
    bool SetObjectDeformation(int index, const LayerDeformation& deformation, bool flag);
    // Takes the layer at from out of the stack and inserts it at to (counted after the removal);
    // both must lie in 0 .. count - 1.
    bool MoveLayer(int from, int to);
    bool ClearSelectionNow();
    // A rectangle selection with the mode (new, add, subtract) and soft-edge width.
    bool SelectRectangleNow(unsigned char mode, const GRect& rect, int value);

    // ---- Stream forms

    // One layer entry: the kind byte, then the layer record; false without such a layer.
    bool WriteLayer(GStream& stream, int index) const;
    // One layer entry into a new layer that the caller takes over; null on failure.
    Layer* ReadLayer(GStream& stream);
    // The pixel backup: picture size, selection bounds and mask, every layer's size and pixels
    // from the top down. No layer attributes.
    bool BackupPixels(GStream& stream) const;
    // Restores a pixel backup into the same layers. A backup that the stream does not wholly
    // hold, or whose sizes do not fit the picture, is refused before anything changes.
    bool RestorePixels(GStream& stream);
    // The pixel rows of the rectangle (picture coordinates) of the layer's pixels, or of its
    // pre-effect copy; the rectangle must lie wholly inside the map.
    bool WriteLayerRect(GStream& stream, int index, const GRect& rect, bool preEffect) const;
    // Reads such rows into the layer's pixels.
    bool ReadLayerRect(GStream& stream, int index, const GRect& rect);
    // The bounds of the selection (or the snapshot), then the mask rows of the rectangle.
    bool WriteSelectionRect(GStream& stream, const GRect& rect, bool snapshot) const;
    // Reads such a record into the selection.
    bool ReadSelectionRect(GStream& stream, const GRect& rect);

    // The 4-byte reference by which layer records name this picture within the running program,
    // never 0; and the living picture of a reference (null for 0 or one no longer alive).
    uint32_t GetStreamRef() const { return m_streamRef; }
    static Picture* FromStreamRef(uint32_t ref);

  protected:
    OwnedLayers m_layers;
    Layer* m_background = nullptr;
    GFileName m_fileName;
    std::unique_ptr<Selection> m_selection;
    std::unique_ptr<Selection> m_selectionSnapshot;
    bool m_modified = false;
    Layer* m_currentObject = nullptr;
    bool m_closing = false;
    ClipRect m_changedArea;
    BrushStroke m_brushStroke;
    std::unique_ptr<JPXRecord> m_jpx;
    double m_resolutionX = 72.0;
    double m_resolutionY = 72.0;
    unsigned char m_formatId = 0;
    std::unique_ptr<CurrentLayerCallback> m_currentLayerCallback;
    std::unique_ptr<PictureChangedCallback> m_pictureChangedCallback;
    ShapeRectVectors m_shapeRects;
    std::unique_ptr<ExifTags> m_exifTags;
    UndoSettings m_undoSettings;
    int32_t m_undoSteps = 0;
    // 64 bits: backups of large pictures add up beyond 2 GiB.
    int64_t m_undoBytes = 0;
    ModalSessionVector m_modalSessions;

  private:
    // A new empty layer of a stream kind; null for an unknown kind or without memory.
    static Layer* NewLayerOfKind(int kind);
    // True when the stream, from its position on, holds a whole pixel backup whose sizes fit
    // this picture's layers. Leaves the position anywhere.
    bool HoldsPixelBackup(GStream& stream) const;
    // The quarter and half turns (1 a quarter anticlockwise, 2 a half, 3 a quarter clockwise).
    bool TurnQuarters(int quarters);
    bool Mirror(bool horizontal);
    // A copy of the selection kept while an operation changes the picture's size; null without
    // memory.
    std::unique_ptr<Selection> KeepSelection() const;
    // Puts the kept copy back as the selection after a failed step; the changed one goes.
    void PutBackSelection(std::unique_ptr<Selection> kept);
    // Counts the undo steps and bytes from the undo lists.
    void CountUndoHistory();
    // Ends every modal session, top first, with cancel and takes it off the session service:
    // the picture is going away.
    void EndModalSessions();

    uint32_t m_streamRef;
};

} // namespace BV
