// The base of every built-in effect: the neutral short cut of Apply, the cached parameter panel,
// copying parameters between two effects of one kind, presets, the panel refresh and progress
// through the effect's environment. Each effect is one class on this base that adds its
// parameters as members and declares them once in its parameter table, beside its id, names and
// category (GetInfo): this base answers for those, and saves, loads, resets and describes the
// parameters and tells whether they are neutral. The effect adds Render and, with a panel,
// CreatePanel, and overrides the parameter operations only for what a table cannot say (curves,
// matrices, file names), calling these for the rest.
#pragma once
#include "Effect.h"
#include "EffectEnvStd.h"
#include "EffectInfo.h"
#include "EffectParam.h"

#include <atomic>
#include <memory>
#include <span>

class InternEffectPanel;

class InternEffect : public Effect
{
  public:
    // Rectangles of more pixels than this report progress, once per row.
    static constexpr long long kProgressArea = 160000;

    InternEffect();
    // Deletes the panel before the rest of the effect.
    ~InternEffect() override;

    // Neutral parameters copy the rectangle's colours from the source (alpha of the destination
    // kept, mask ignored); otherwise Render. A cancelled render leaves the destination as it was.
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override;
    // The panel, made by CreatePanel on first use.
    TForm* GetPanel() override;
    InternEffectPanel* GetEffectPanel();
    void RestoreLastParams() override;
    // Sets the panel's controls from the parameters without telling the listener.
    void UpdatePanel() override;
    bool CopyParamsFrom(Effect* other) override;
    void SelectPreset(int preset) override;

    // The effect's id, names, category and parameter table, declared once in its file; none for an
    // effect that answers for each itself.
    virtual const EffectInfo* GetInfo() const { return nullptr; }
    // From the info (0, no names, no category without one).
    EffectId GetId() override;
    GString GetInternalName() override;
    int GetCategory() override;
    GString GetDisplayName() override;
    std::pair<int, int> GetInfoPair() override;

    // The effect's table of plain parameters (the info's); empty for an effect without any.
    virtual std::span<const EffectParam> GetParams() const;
    // The table's entry under the key; none for a key it does not have.
    const EffectParam* FindParam(const char* key) const;

    // From the table: every parameter under its key, as its kind is stored.
    void SaveParamsToSet(GParamSet& params) override;
    // From the table: each parameter whose key the set holds with the right type, kept as its
    // kind says (within the range, a colour's low 24 bits).
    void LoadParamsFromSet(const GParamSet& params) override;
    // From the table: the defaults.
    void ResetParams() override;
    bool HasParams() override { return !GetParams().empty(); }
    // From the table: the entries with a label, in table order; none when no entry has one.
    std::optional<EffectParamTable> GetParamDescriptors() override;
    // From the table: a described entry's value, scaled and kept within the parameter's range.
    void TakeDescriptorValues(const EffectParamTable& table) override;
    // From the table: every parameter with a neutral value is at it (false when none has one).
    bool IsNeutral() override;
    // From the table: the neutral values, and the defaults of the entries reset when neutral; the
    // others stay. False when no parameter has a neutral value.
    bool SetNeutralParams() override;

    // A total of 0 switches the progress display off for good (ProgressClear).
    void ProgressBegin(unsigned total) override;
    // Reports the steps of even percentages; false when the user cancels.
    bool ProgressStep(unsigned step) override;
    void ProgressEnd() override;
    void ProgressClear() override;

    // Called once by the effect service after creating the effect: the defaults (or, when wanted
    // and possible, neutral parameters) in both stored sets and the panel, then notifications on.
    // True when neutral parameters were set.
    bool InitParams(bool neutralWanted) override;

    // The localised text of the string id cut to 63 characters, NUL-padded; true when it fit.
    static bool LoadParamName(EffectParamTable::Label& field, int stringId);
    // The text cut to 63 characters, NUL-padded; true when it fit.
    static bool CopyParamName(EffectParamTable::Label& field, const GString& text);
    // The text of the string id as a new label.
    static EffectParamTable::Label ParamName(int stringId);

    EffectEnvStd& GetEnv() { return m_env; }

  protected:
    // The parameters of built-in preset n; indices without a preset change nothing.
    virtual void LoadPreset(int) {}
    // A new panel for this effect; none for an effect without one.
    virtual InternEffectPanel* CreatePanel() = 0;
    // Renders the rectangle (see Effect::Apply); never called with neutral parameters.
    virtual int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask) = 0;

    // Starts per-row progress for a render of the rectangle when it is large enough; the rows are
    // then reported by ProgressStep (row - top).
    void BeginRowProgress(const GRect& rect);

    // True when the table describes this effect's parameters (TakeDescriptorValues takes no
    // other).
    bool IsOwnTable(const EffectParamTable& table);

    // Readers for LoadParamsFromSet that keep a stored value within the panel's range, so that no
    // render divides by zero or overruns a table from a stored set. A missing key (or one of
    // another type) keeps the member.
    static void LoadInt(const GParamSet& params, const char* key, int& value, int minimum, int maximum);
    static void LoadBool(const GParamSet& params, const char* key, bool& value);
    static void LoadFloat(const GParamSet& params, const char* key, float& value, float minimum,
                          float maximum);

  private:
    EffectEnvStd m_env;
    std::unique_ptr<InternEffectPanel> m_panel;
    bool m_panelMade = false;
    // Set while Apply can put the destination back after a cancelled render.
    std::atomic<bool> m_cancelAllowed{false};
    std::atomic<unsigned> m_progressTotal{0};
};
