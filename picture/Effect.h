// The interface of an effect object as layers and sessions hold it. A layer that owns an attached
// effect deletes it through the virtual destructor.
//
// An effect keeps its parameters, stores them into parameter sets and reads them back, renders a
// rectangle of a layer and tells one listener when its parameters really changed. The built-in
// effects fill most operations in through their common base; the defaults here are what an effect
// without parameters, panel or progress answers.
#pragma once
#include "EffectParamTable.h"
#include "GFunctor.h"
#include "GParamSet.h"
#include "GProgressListener.h"
#include "GRect.h"
#include "GString.h"

#include <memory>
#include <optional>
#include <utility>

class PixMapARGB32;
class PixChannel;
class TForm;

// Built-in effects are numbered by one byte.
typedef unsigned char EffectId;

// FxPaint: no rendering of its own; a layer lays the paint colour (or the brush lays its dabs)
// into its effect pixels.
constexpr EffectId kEffectIdPaint = 36;

// The results of Effect::Apply and of a render.
constexpr int kEffectDone = 0;
constexpr int kEffectFailed = 1;
constexpr int kEffectCancelled = 2;

class Effect : public GProgressListener
{
  public:
    // Told with the effect when its parameters changed.
    using Listener = GFunctorBase1_void<Effect*>;

    Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Stores the current parameters into the set.
    virtual void SaveParamsToSet(GParamSet& params) = 0;
    // Takes the parameters from the set; keys that are missing keep their values.
    virtual void LoadParamsFromSet(const GParamSet& params) = 0;
    // The default parameters.
    virtual void ResetParams() {}
    ~Effect() override;
    virtual EffectId GetId() = 0;
    // The name that presets and thumbnails are stored under.
    virtual GString GetInternalName() { return GString(); }
    // The category that sorts the effect into its submenu of the effects menu; an effect without
    // one goes with the other filters.
    virtual int GetCategory() { return -1; }
    // True for the effects that are reached only through their tools, never through the menu.
    virtual bool IsMenuHidden() { return false; }
    // The name shown to the user.
    virtual GString GetDisplayName() = 0;
    virtual std::pair<int, int> GetInfoPair() { return {0, 0}; }
    // A new descriptor table of the parameters with their defaults, the caller's own; none for an
    // effect that has no table.
    virtual std::optional<EffectParamTable> GetParamDescriptors() { return std::nullopt; }
    // False when the effect cannot be used.
    virtual bool Init() { return true; }
    virtual bool HasParams() { return false; }
    // Pixels by which a layer grows every rectangle it asks the effect to render.
    virtual int GetInflate() { return 0; }
    // The margin the effect wants around a picture of the size; nobody asks it yet.
    virtual std::pair<int, int> GetMargin(const GPoint* /*size*/) { return {0, 0}; }
    // Further information of an effect; none for the built-in ones.
    virtual void* GetExtraInfo() { return nullptr; }
    virtual void Reserved() {}
    // Renders the rectangle (right and bottom exclusive) from the source into the destination,
    // limited by the mask when one is given. The maps are the whole layer's, all of one size.
    // kEffectDone, kEffectCancelled (the destination is left as it was) or kEffectFailed.
    virtual int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                      const PixChannel* mask) = 0;
    // Takes the value fields of a descriptor table of this effect into the parameters, each kept
    // within its entry's range; a table of another effect or layout changes nothing.
    virtual void TakeDescriptorValues(const EffectParamTable&) {}
    // The parameter panel, made on first use and owned by the effect; none without one.
    virtual TForm* GetPanel() { return nullptr; }
    // Back to the parameters of the first stored set, the panel following.
    virtual void RestoreLastParams() {}
    // Refreshes the parameter panel from the parameters.
    virtual void UpdatePanel() = 0;
    // Takes the parameters of another effect of the same kind without telling the listener;
    // false (nothing changed) for another kind or an effect without parameters.
    virtual bool CopyParamsFrom(Effect*) { return false; }
    // Sets the parameters of a built-in preset and refreshes the panel.
    virtual void SelectPreset(int) {}
    // True when the parameters would change nothing.
    virtual bool IsNeutral() = 0;
    // Sets parameters that change nothing; false when the effect has none.
    virtual bool SetNeutralParams() { return false; }
    // Tells the listener when the parameters differ from those it was last told of.
    virtual void NotifyParamsChanged();
    // Progress of a render: a total of 0 switches the progress display off for good.
    virtual void ProgressBegin(unsigned) {}
    // False asks the render to stop.
    virtual bool ProgressStep(unsigned) { return true; }
    // Ends the effect's progress display.
    virtual void ProgressEnd() = 0;
    virtual void ProgressClear() {}

    // The progress interface of pixel-map operations, passed on to the effect's own.
    void progressBegin(int total) override { ProgressBegin(unsigned(total)); }
    bool progressStep(int index) override { return ProgressStep(unsigned(index)); }
    void progressEnd() override { ProgressEnd(); }

    // Kind 1 or 2 keeps the current parameters in the first or second stored set; others nothing.
    void StoreParams(int kind);
    // Kind 0 resets the parameters; 1 or 2 reads the first or second stored set; others nothing.
    void RestoreParams(int kind);
    GString GetCategoryName();
    // The display name of a category code ("_base_" for 0, the other filters for unknown codes).
    static GString CategoryName(int category);

    // Sets the defaults (or, when wanted and possible, neutral parameters), keeps them as both
    // stored sets and lets changes reach the listener; true when neutral parameters were set. The
    // effect service calls it on every effect it makes; effects without parameters keep this.
    virtual bool InitParams(bool /*neutralWanted*/) { return false; }
    // The one listener, owned; none removes it.
    virtual void SetListener(std::unique_ptr<Listener> listener);
    // While locked, changes are recorded but the listener is not told.
    void SetNotificationLock(bool locked) { m_notificationLock = locked; }
    bool IsNotificationLocked() const { return m_notificationLock; }

  protected:
    // Records the current parameters as told, so that they are not reported as a change.
    void SetLastNotified(const GParamSet& params) { m_lastNotified = params; }

  private:
    GParamSet m_lastNotified;
    GParamSet m_stored1;
    GParamSet m_stored2;
    bool m_notificationLock = true;
    std::unique_ptr<Listener> m_listener;
};
