// A layer of a picture: a 32-bit pixel map placed at a position, with a name, visibility, the mix
// operation and transparency with which it is merged onto the layers below, a four-corner
// deformation with the undeformed pixels behind it, an attachable live effect and callbacks for
// the tools and dialogs that watch it.
#pragma once
#include "GColor.h"
#include "GFunctor.h"
#include "GParamSet.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "GVector.h"
#include "LayerDeformation.h"

#include <cstdint>
#include <memory>

class LayerBrush;
class Effect;
class GProgressListener;
class GStream;
struct GradientFill;
class PixChannel;
class PixMapARGB32;
class Selection;

namespace BV
{

class Layer;
class Picture;

typedef GFunctorBase1_void<BV::Layer*> LayerListener;

class Layer
{
  public:
    // Layer kinds.
    enum
    {
        KindObject = 1,
        KindTextObject = 100
    };

    // Pixels of the size (contents undefined), visible, unnamed, mix operation and transparency 0,
    // the deformation the identity of the rectangle. Throws GExNoMemory without pixels.
    Layer(const GPoint& position, const GPoint& size, Picture* owner);
    // Pixels, name, visibility, position, mix settings and effect mix settings of the other; its
    // undeformed pixels with its whole deformation when it has them. No owner, no effect, masks
    // or listeners. Throws GExNoMemory when a copy fails.
    Layer(const Layer& other);
    Layer& operator=(const Layer&) = delete;
    // 1 x 1 at (0, 0) without owner.
    Layer();
    // Calls every destroy listener with the layer first.
    virtual ~Layer();

    // The layer record: owner reference, name, visibility, position, mix operation,
    // transparency, deformation, pixels, then the undeformed pixels when there are any. False
    // at the first field that does not go through.
    virtual bool Write(GStream& stream) const;
    // Reads the layer record. Nothing changes unless the whole record came through and holds
    // together (pixel maps of at least 1 x 1 whose byte counts fit their sizes, bytes 0 or 1
    // where a flag is stored); a failed read leaves the layer as it was. A record without
    // undeformed pixels keeps the ones the layer has.
    virtual bool Read(GStream& stream);
    virtual int GetKind() const = 0;
    // A new layer of the same kind copied from this one.
    virtual Layer* Clone() const = 0;

    // The picture sets itself when it takes the layer.
    void SetPicture(Picture* owner) { m_owner = owner; }
    Picture* GetPicture() const { return m_owner; }
    // Index in the owner (0 the background), -1 without owner.
    int GetIndex() const;

    GString GetName() const { return m_name; }
    void SetName(const GString& name) { m_name = name; }
    bool IsVisible() const { return m_visible; }
    // A change marks the owner modified.
    void SetVisible(bool visible);
    signed char GetMixOp() const { return m_mixOp; }
    void SetMixOp(signed char mixOp) { m_mixOp = mixOp; }
    int GetTransparency() const { return m_transparency; }
    void SetTransparency(int transparency) { m_transparency = transparency; }

    const GPoint& GetPosition() const { return m_position; }
    GRect GetRect() const;
    int GetWidth() const;
    int GetHeight() const;
    GPoint GetSize() const;
    // Nothing when unchanged. With moveCorners the deformation moves along and the deformation
    // listener is called; without, only the position changes.
    void SetPosition(const GPoint& position, bool moveCorners);

    // The pixels, or with preEffect the pixels from before the attached effect (null without).
    PixMapARGB32* GetPixels(bool preEffect = false) const;
    // Installs another pixel map and hands back the previous one, which the caller then owns.
    // A null map is refused (null returned, nothing changed): a layer always has pixels.
    PixMapARGB32* ReplacePixels(PixMapARGB32* pixels);

    // Pixel operations in layer coordinates; Fill exchanges red and blue as PixMapARGB32::Fill.
    void Fill(const GColor& color);
    GColor GetColorAt(const GPoint& p) const;
    GColor GetAverageColor(const GRect& rect) const;

    // On the pixels only; the picture turns the deformation itself.
    bool FlipHorizontal();
    bool FlipVertical();
    bool Rotate90();
    bool Rotate270();
    bool Rotate180();
    // By an angle in radians; nothing for 0. The mask turns along. Clears the progress display.
    bool Rotate(bool cropToFit, double angle, const GColor& background, Selection* mask);
    // These reset the deformation to the identity of the new rectangle on success; false, layer
    // unchanged, when no storage is had.
    bool Crop(const GRect& rect);
    bool ResizeCanvas(const GPoint& size, int anchor, const GColor& fill);
    // True at once for the current size; clears the progress display in both cases.
    bool Scale(const GPoint& size, unsigned char mode, GProgressListener* listener);
    // Contents undefined afterwards.
    bool SetSize(const GPoint& size);
    // The other's pixels copied in at (0, 0).
    void CopyPixelsFrom(const Layer& other);
    // The other's pixels blended in where they lie in the picture, with the other's transparency
    // and mix operation; true.
    bool MergeLayer(const Layer& other);

    LayerDeformation& GetDeformation() { return m_deformation; }
    const LayerDeformation& GetDeformation() const { return m_deformation; }
    // When it differs: takes corners, size, matrices and validity, then calls the deformation
    // listener.
    void SetDeformation(const LayerDeformation& deformation);
    // Renders the undeformed pixels (made from the pixels at the first deformation) through the
    // deformation into pixels of its bounds, nearest or bilinear. The caller moves the layer to
    // the bounds' top-left corner. False, layer unchanged, when no storage is had.
    bool ApplyDeformation(const LayerDeformation& deformation, bool nearest);
    PixMapARGB32* GetUndeformedPixels() const { return m_undeformedPixels.get(); }
    // Deletes the previous map and keeps the given one (null allowed).
    void SetUndeformedPixels(PixMapARGB32* pixels);
    // Deletes the previous listener and keeps the given one (null allowed).
    void SetDeformationListener(LayerListener* listener);

    // Called with the layer when it is destroyed; the vector owns them.
    GPtrOwnerVector<LayerListener*>& GetDestroyListeners() { return m_destroyListeners; }

    // ---- Live effect
    // An attached effect renders from a frozen copy of the pixels (the pre-effect pixels) into
    // pixels of its own (the effect pixels); the layer shows the two composed through a mask, the
    // effect mix operation and the effect transparency over the area last rendered. Rectangles are
    // in layer coordinates unless said otherwise.

    // Takes the effect over in every case. Refused (false, the effect deleted, the layer as it
    // was) for a null effect, while another effect is attached, or when the copies or the paint
    // mask find no memory. Renders nothing: the caller applies the effect.
    bool AttachEffect(Effect* effect, unsigned char paintMode);
    // Without commit the pixels go back to the pre-effect pixels. The copies and snapshots are
    // freed, the paint mask too unless it is to be kept; the effect is deleted when asked,
    // otherwise the caller takes it over. The layer no longer refers to it either way.
    void DetachEffect(bool commit, bool keepPaintMask, bool deleteEffect);
    Effect* GetEffect() const { return m_effect.get(); }
    // The attached effect's current parameters into the set (nothing without effect); true.
    bool GetEffectParams(GParamSet& params) const;
    // False without effect or when the set equals the parameters last given; otherwise the effect
    // takes the set (unless it holds it already, as after a change in its panel), renders over the
    // effect rectangle and the parameters listener is told.
    bool SetEffectParams(const GParamSet& params);
    // The parameters the effect last took through SetEffectParams (or had when attached).
    const GParamSet& GetStoredEffectParams() const { return m_effectParams; }

    // Renders the rectangle (grown by the effect's margin, clipped to the layer) and composes it.
    // FxPaint renders its colour only outside paint mode; in paint mode its pixels are the brush's.
    void ApplyEffect(const GRect& rect, const PixChannel* mask);
    void ApplyEffectToRect(const GRect& rect);
    void ApplyEffectToAll();
    // Only the compose step: the pixels from the pre-effect and effect pixels.
    void ComposeEffect(const GRect& rect, const PixChannel* mask);
    // The effect pixels of the rectangle become the paint colour (colour 0 of the configuration)
    // over the pre-effect pixels, weighted by the mask bytes; alpha 255.
    void FillPaintColor(const GRect& rect, const PixChannel* mask);
    void FillPaintColorAndCompose(const GRect& rect, const PixChannel* mask);
    // In paint mode the paint mask; else, on the background, the picture's selection when it is
    // not empty; else null (the whole area).
    Selection* GetEffectMask() const;
    // The whole layer; on the background the bounds of the effect mask when there is one.
    GRect GetEffectRect() const;
    // Only while an effect session runs: the pixels go back to the pre-effect pixels and the whole
    // picture is marked changed.
    void RevertEffectPreview();

    // Setters return at once when the value is unchanged; otherwise they store it, compose again
    // over the effect rectangle (the effect does not run) and tell the listener. True.
    signed char GetFxMixOp() const { return m_fxMixOp; }
    bool SetFxMixOp(signed char mixOp);
    int GetFxMixTransparency() const { return m_fxTransparency; }
    bool SetFxMixTransparency(int transparency);
    unsigned char GetFxPaintMode() const { return m_fxPaintMode; }
    // Stores the mode, renders over the paint-mode rectangle with the new effect mask and tells
    // the listener.
    void SetFxPaintMode(unsigned char paintMode);
    // In picture coordinates: the layer's rectangle; on the background the union of the paint
    // mask's bounds and the selection's bounds (the whole selection when it is empty).
    GRect GetPaintModeRect() const;
    // Each deletes the previous listener and keeps the given one (null allowed).
    void SetFxMixOpListener(LayerListener* listener);
    void SetFxTransparencyListener(LayerListener* listener);
    void SetFxPaintModeListener(LayerListener* listener);
    // Told each time the effect took parameters through SetEffectParams (an undo step made, undone
    // or redone): the one notification on which parameter panels show the effect's parameters.
    void SetFxParamsListener(LayerListener* listener);

    // ---- Paint mask and painting
    // The live paint mask and effect pixels, or their snapshots from the start of a paint session.
    Selection* GetPaintMask(bool snapshot = false) const
    {
        return snapshot ? m_paintMaskSnapshot.get() : m_paintMask.get();
    }
    PixMapARGB32* GetFxPixels(bool snapshot = false) const
    {
        return snapshot ? m_effectPixelsSnapshot.get() : m_effectPixels.get();
    }
    // Snapshots of the paint mask and, for FxPaint only, of the effect pixels. False, and no
    // snapshot left, for any other effect or when a copy finds no memory.
    bool BeginPaintSnapshot();
    // Deletes both snapshots; true.
    bool EndPaintSnapshot();
    // One brush segment between two picture points, dabs centred on the path, painted with the
    // brush's target kind (0 paint, 1 erase the paint mask, 2 / 3 add to / take from the
    // selection). False without brush or when nothing could be painted.
    bool PaintStroke(const GPoint& from, const GPoint& to, LayerBrush* brush, unsigned char target);
    // Paints the fill's gradient, between two points in layer coordinates and shaped by the
    // settings, into the paint mask as opacity and, when asked, its colours into the effect
    // pixels. False without current gradient, paint mask or memory for the colour table (nothing
    // changed); true and nothing painted when the points give no length.
    bool FillGradient(const GPoint& start, const GPoint& end, const GradientFill& settings,
                      bool alsoEffectPixels);

  private:
    void ResetDeformation();
    void NotifyDeformation();
    bool IsFxPaint() const;
    bool IsBackground() const;
    // The rectangle clipped to the layer and the effect maps; empty when there are none.
    GRect ClipToEffectMaps(const GRect& rect) const;
    void DeleteEffectMaps();

    Picture* m_owner = nullptr;
    // Declared before the maps: the effect goes last, after the pixels it was rendering.
    std::unique_ptr<Effect> m_effect;
    std::unique_ptr<PixMapARGB32> m_pixels;
    std::unique_ptr<PixMapARGB32> m_preEffectPixels;
    std::unique_ptr<PixMapARGB32> m_effectPixels;
    std::unique_ptr<PixMapARGB32> m_effectPixelsSnapshot;
    std::unique_ptr<Selection> m_paintMask;
    std::unique_ptr<Selection> m_paintMaskSnapshot;
    LayerDeformation m_deformation;
    std::unique_ptr<PixMapARGB32> m_undeformedPixels;
    GString m_name;
    bool m_visible = true;
    GPoint m_position;
    signed char m_mixOp = 0;
    int m_transparency = 0;
    unsigned char m_fxPaintMode = 0;
    GParamSet m_effectParams;
    signed char m_fxMixOp = 0;
    int m_fxTransparency = 0;
    GPtrOwnerVector<LayerListener*> m_destroyListeners;
    std::unique_ptr<LayerListener> m_fxMixOpListener;
    std::unique_ptr<LayerListener> m_fxTransparencyListener;
    std::unique_ptr<LayerListener> m_fxPaintModeListener;
    std::unique_ptr<LayerListener> m_fxParamsListener;
    std::unique_ptr<LayerListener> m_deformationListener;
};

} // namespace BV
