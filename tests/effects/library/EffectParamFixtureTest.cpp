// Every library effect's parameters and panel against a record written once by an earlier build:
// the key/value bytes of its defaults, of each preset, of neutral parameters, of random sets loaded
// and reset, of descriptor values taken, its descriptor table's bytes, and of its panel the
// controls in order, their values, what each control writes into the effect and a checksum of the
// panel's pixels under the headless display.
//
// With BROVISTA_WRITE_EFFECT_FIXTURES set, the test writes the records instead of comparing them
// (run it so on a build that is known to be right).
#include "Effect.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GFunctor.h"
#include "GParam.h"
#include "GParamSet.h"
#include "Headless.h"
#include "InternEffect.h"
#include "InternEffectPanel.h"
#include "PixelMemory.h"
#include "ScopedEnv.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TCustomRadioGroup.h"
#include "TDirectionControl.h"
#include "TFloatEdit.h"
#include "TIntEdit.h"
#include "TRadioButton.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Ends in a slash because the file name is appended to it directly.
const std::string kFixtureDir = std::string(BROVISTA_TEST_DATA) + "/effects/params/";

// Deterministic on every platform: a 64-bit linear congruential generator's high bits.
class Random
{
  public:
    // Multiplying the seed spreads small, neighbouring seeds far apart before the first step. The
    // arithmetic is unsigned and wraps modulo 2 to the 64th, which is intended and well defined.
    explicit Random(uint64_t seed) : m_state(seed * 2862933555777941757ull + 3037000493ull) {}
    // Returns the upper half of the state, since the low bits of a generator with a power-of-two
    // modulus repeat after short cycles.
    uint32_t Next()
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(m_state >> 32);
    }
    // A value in [low, high].
    int Between(int low, int high) { return low + int(Next() % uint32_t(high - low + 1)); }

  private:
    // Every draw moves this on, so one draw more or less anywhere shifts all values after it and
    // changes the records.
    uint64_t m_state;
};

// Mixes in one byte at a time, xor first and then the multiplication. Passing an earlier result as
// hash continues it, as if all the bytes had been in one block; PanelPixels builds on that. Size 0
// returns hash unchanged. Changing either constant invalidates every recorded checksum.
uint64_t Fnv(const void* data, size_t size, uint64_t hash = 1469598103934665603ull)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// Always 16 digits with leading zeros, so 255 gives 00000000000000ff; with the terminator that is
// 17 characters of the 20.
std::string Hex(uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

// Writes the exact bytes of a value, so that a difference in the last bit shows, which a rounded
// decimal could hide. Bytes go out from the highest address down, which on a little-endian machine
// reads as the usual hexadecimal number: 1.0f gives 3f800000.
template <class T> std::string Bits(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::string text;
    // The decrement sits in the condition because i is unsigned: a test for i >= 0 would never
    // fail. For four bytes the body sees 3, 2, 1, 0.
    for (size_t i = sizeof(T); i-- > 0;)
    {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", bytes[i]);
        text += b;
    }
    return text;
}

// One parameter's stored form: its type text and its values, floating-point ones bit for bit.
std::string ParamText(const GParam& param)
{
    // The type goes in front so that a parameter that changes its type but not its value still
    // differs in the record. The shortening below cuts at the first colon and so keeps this
    // prefix.
    std::string text = param.GetTypeText().GetData();
    text += ":";
    if (auto* f = dynamic_cast<const GParamValue<float>*>(&param))
        for (int i = 0; i < f->GetCount(); ++i)
            text += (i ? ";" : "") + Bits(f->GetValues()[i]);
    else if (auto* d = dynamic_cast<const GParamValue<double>*>(&param))
        for (int i = 0; i < d->GetCount(); ++i)
            text += (i ? ";" : "") + Bits(d->GetValues()[i]);
    else
        text += param.ToText().GetData();
    // Long arrays (maps, curve records) by their checksum.
    if (text.size() > 96)
        text = text.substr(0, text.find(':') + 1) + "#" + Hex(Fnv(text.data(), text.size()));
    // A shortened text reads as the type, a colon, # and 16 digits. Its checksum was taken over
    // the full text, type included, before the text was replaced.
    return text;
}

// Lists key=value pairs, parted by spaces, in the order the set iterates them, so that order is
// part of the record. An empty set gets a visible word instead of a blank.
std::string SetText(const GParamSet& set)
{
    std::string text;
    for (auto it = set.GetParams().begin(); it != set.GetParams().end(); ++it)
        text += std::string(text.empty() ? "" : " ") + it->first.GetData() + "=" + ParamText(*it->second);
    return text.empty() ? "(empty)" : text;
}

// Reads the effect's state the way it would be stored. Nearly every line of the record goes
// through here, so a value that SaveParamsToSet leaves out does not show up in those lines.
std::string Saved(Effect& effect)
{
    GParamSet set;
    effect.SaveParamsToSet(set);
    return SetText(set);
}

// A set with the keys and kinds of the model and random values: most near the usual ranges, some
// far outside them, so that loading shows its clamping.
GParamSet RandomSet(const GParamSet& model, Random& random)
{
    // Filled in the model's order from one generator, so adding a parameter to an effect changes
    // the random values of those after it. A parameter of a type that no branch below handles is
    // left out of the set.
    GParamSet set;
    for (auto it = model.GetParams().begin(); it != model.GetParams().end(); ++it)
    {
        const GString& key = it->first;
        const GParam& param = *it->second;
        // Captures the generator by reference: a copy would leave the caller's state unmoved and
        // repeat the same numbers for the next parameter.
        auto anInt = [&random]()
        {
            // The first draw picks the range and the second the value. Of the ten outcomes 0 to 5
            // stay within 300 of zero, 6 and 7 within 40000, 8 covers a 24-bit number and 9 any 32
            // bits, about half of those negative.
            const uint32_t kind = random.Next() % 10;
            if (kind < 6)
                return random.Between(-300, 300);
            if (kind < 8)
                return random.Between(-40000, 40000);
            if (kind < 9)
                return random.Between(0, 0xFFFFFF);
            return int(random.Next());
        };
        if (auto* p = dynamic_cast<const GParamValue<int>*>(&param))
        {
            // Keeps the model's element count, so that what is random is the contents and not the
            // array's length.
            std::vector<int> v(size_t(p->GetCount()));
            for (int& x : v)
                x = anInt();
            set.SetInts(key, v.data(), int(v.size()));
        }
        else if (auto* p = dynamic_cast<const GParamValue<unsigned int>*>(&param))
        {
            std::vector<unsigned> v(size_t(p->GetCount()));
            for (unsigned& x : v)
                x = random.Next();
            set.SetUInts(key, v.data(), int(v.size()));
        }
        else if (param.GetType() == GParam::TypeFloat)
            set.SetFloat(key, float(random.Between(-2000, 40000)) / 1000.0f);
        else if (auto* p = dynamic_cast<const GParamValue<double>*>(&param))
        {
            // Values run from -1.0 to 12.0 in steps of a thousandth; the single float above runs
            // from -2.0 to 40.0.
            std::vector<double> v(size_t(p->GetCount()));
            for (double& x : v)
                x = double(random.Between(-1000, 12000)) / 1000.0;
            set.SetDoubles(key, v.data(), int(v.size()));
        }
        else if (param.GetType() == GParam::TypeBool)
            set.SetBool(key, random.Next() % 2 != 0);
        else if (auto* p = dynamic_cast<const GParamValue<unsigned char>*>(&param))
        {
            // Each element takes the low byte of its own draw, so 0x12345678 would give 0x78.
            std::vector<unsigned char> v(size_t(p->GetCount()));
            for (unsigned char& x : v)
                x = (unsigned char)random.Next();
            set.SetUChars(key, v.data(), int(v.size()));
        }
        else if (param.GetType() == GParam::TypeString)
        {
            static const char* const names[] = {"t_brush1.bmp", "canvas.bmp", "", "paper2.bmp"};
            set.SetString(key, GString(names[random.Next() % 4]));
        }
    }
    return set;
}

// Stands in for the program as the effect's listener. The count is never set back while a panel is
// recorded, so each "told" figure is a running total and the difference between two lines is what
// matters.
struct Counter
{
    void Told(Effect*) { ++calls; }
    int calls = 0;
};

// The program's folders for the effects that read files: the media the build drew, and the
// default user content in the user's effect folder, as after a first start (removed again).
class Folders
{
  public:
    // The program folder is set in the initialiser list and thus already in force when the body
    // asks for the user folder.
    Folders() : m_program("BROVISTA_PROGRAM_DIR", ProgramDir().c_str())
    {
        // Leaves at once if the folder already exists, with m_made still false, so a developer's
        // own content is neither overwritten here nor deleted by the destructor.
        m_user = EffectSrv::GetUserFxFolder().GetData();
        if (m_user.empty() || std::filesystem::exists(m_user))
            return;
        std::filesystem::create_directories(m_user);
        // Copies the whole tree of the folder that contains the presets, not just the presets
        // themselves. The target is created first, along with any missing parents.
        std::filesystem::copy(std::filesystem::path(BROVISTA_ART_PRESETS_DIR).parent_path(), m_user,
                              std::filesystem::copy_options::recursive);
        m_made = true;
    }
    // Runs before the members are destroyed, so the program folder variable still has its test
    // value while the user folder is removed.
    ~Folders()
    {
        if (m_made)
            std::filesystem::remove_all(m_user);
    }

  private:
    // Goes two levels up and adds the slash again: /x/media/fx gives /x/. It is static because it
    // is called while the first member is still being initialised.
    static std::string ProgramDir()
    {
        return std::filesystem::path(BROVISTA_MEDIA_FX_DIR).parent_path().parent_path().string() + "/";
    }
    testenv::ScopedEnv m_program;
    std::string m_user;
    bool m_made = false;
};

using Factory = Effect* (*)();

// Pass false for init to get the object straight from its factory, for callers that run InitParams
// with other arguments. A null from the factory is passed on.
std::unique_ptr<Effect> Make(Factory factory, bool init = true)
{
    std::unique_ptr<Effect> effect(factory());
    if (effect && init)
        effect->InitParams(false);
    return effect;
}

// The parameters of the effect: defaults, neutral, presets, random sets, descriptors.
void RecordParams(Factory factory, std::ostringstream& out)
{
    // This object keeps its defaults throughout the function. Each case below works on a fresh
    // one, so that no line of the record depends on the cases before it.
    std::unique_ptr<Effect> effect = Make(factory);
    GParamSet defaults;
    effect->SaveParamsToSet(defaults);
    out << "effect " << int(effect->GetId()) << " " << effect->GetInternalName().GetData() << "\n";
    out << "has-params " << effect->HasParams() << "\n";
    out << "defaults " << SetText(defaults) << "\n";
    out << "defaults-neutral " << effect->IsNeutral() << "\n";

    // Created without InitParams, since the neutral form of that very call is what is recorded
    // here.
    std::unique_ptr<Effect> neutral = Make(factory, false);
    const bool set = neutral->InitParams(true);
    out << "neutral-init " << set << " " << neutral->IsNeutral() << " " << Saved(*neutral) << "\n";

    // Effect 47 has all of the presets 0 to 27 recorded. Any other is asked for 0 to 2 even if it
    // has no parameters, so its answer to such an index is recorded as well.
    const int presets = effect->GetId() == 47 ? 28 : 3;
    for (int p = 0; p < presets; ++p)
    {
        std::unique_ptr<Effect> e = Make(factory);
        e->SelectPreset(p);
        out << "preset " << p << " " << Saved(*e) << "\n";
    }

    // Seeded from the id, so an effect gets the same values whichever tests run and in whatever
    // order. Id 2 gives the seed 15855.
    Random random(uint64_t(effect->GetId()) * 7919 + 17);
    for (int k = 0; k < 3; ++k)
    {
        // The raw set is written out too: if a "random" line differs, the input has changed, and
        // the lines after it say nothing yet about the effect.
        const GParamSet raw = RandomSet(defaults, random);
        out << "random " << k << " " << SetText(raw) << "\n";
        std::unique_ptr<Effect> e = Make(factory);
        e->LoadParamsFromSet(raw);
        GParamSet loaded;
        e->SaveParamsToSet(loaded);
        out << "loaded " << k << " " << SetText(loaded) << "\n";
        out << "loaded-neutral " << k << " " << e->IsNeutral() << "\n";
        // Loads what was just saved. If limiting the values is stable, this line repeats the
        // "loaded" one.
        std::unique_ptr<Effect> again = Make(factory);
        again->LoadParamsFromSet(loaded);
        out << "reloaded " << k << " " << Saved(*again) << "\n";
        std::unique_ptr<Effect> copy = Make(factory);
        // Relies on the C++17 rule that the operands of << are evaluated from left to right: the
        // copy must have happened before Saved reads the result.
        out << "copied " << k << " " << copy->CopyParamsFrom(e.get()) << " " << Saved(*copy) << "\n";
        // Starts from the random values and not from the defaults, which shows the parameters that
        // the neutral setting leaves alone.
        std::unique_ptr<Effect> neutral = Make(factory);
        neutral->LoadParamsFromSet(raw);
        const bool set = neutral->SetNeutralParams();
        out << "neutral-over " << k << " " << set << " " << neutral->IsNeutral() << " " << Saved(*neutral)
            << "\n";
        // The same idea for presets: whatever preset 0 does not set still carries its random value
        // here.
        std::unique_ptr<Effect> preset = Make(factory);
        preset->LoadParamsFromSet(raw);
        preset->SelectPreset(0);
        out << "preset-over " << k << " " << Saved(*preset) << "\n";
        // Has to come last in the round, as it wipes the loaded values that the neutral check and
        // the copy above read from e.
        e->ResetParams();
        out << "reset " << k << " " << Saved(*e) << "\n";
    }

    const std::optional<EffectParamTable> table = effect->GetParamDescriptors();
    if (!table)
    {
        out << "descriptors none\n";
        return;
    }
    // The checksum covers the whole serialised table, so it also catches a change in something the
    // readable entries below do not print.
    const std::vector<unsigned char> bytes = table->ToBytes();
    out << "descriptors " << table->GetCount() << " #" << Hex(Fnv(bytes.data(), bytes.size())) << "\n";
    for (int i = 0; i < table->GetCount(); ++i)
    {
        const EffectParamTable::Entry& entry = table->GetEntry(i);
        out << "  entry " << i << " " << int(entry.type) << " " << entry.minimum << " " << entry.maximum
            << " " << entry.value << " " << entry.label.data() << "\n";
    }
    for (int k = 0; k < 3; ++k)
    {
        // A copy, so that ranges and labels stay while the values are replaced, and the next round
        // starts from the untouched table.
        EffectParamTable values = *table;
        for (int i = 0; i < values.GetCount(); ++i)
        {
            const EffectParamTable::Entry& entry = values.GetEntry(i);
            // Goes past both ends on purpose: a switch gets -1 to 2, and an entry with the range 1
            // to 100 gets -39 to 140.
            values.SetValue(i, entry.type == EffectParamTable::kSwitch
                                   ? random.Between(-1, 2)
                                   : random.Between(entry.minimum - 40, entry.maximum + 40));
        }
        std::unique_ptr<Effect> e = Make(factory);
        e->TakeDescriptorValues(values);
        out << "taken " << k << " " << Saved(*e) << "\n";
        // Over other values: what the table leaves, and what it sets back.
        std::unique_ptr<Effect> over = Make(factory);
        // Draws from the same generator as the descriptor values, so the number of parameters also
        // affects the values of the next round.
        over->LoadParamsFromSet(RandomSet(defaults, random));
        over->TakeDescriptorValues(values);
        out << "taken-over " << k << " " << Saved(*over) << "\n";
    }
}

// Collects depth first, each control ahead of its children, and leaves out the parent itself. The
// resulting order is recorded, and it numbers the "move" lines.
void Controls(TWinControl* parent, std::vector<TControl*>& list)
{
    for (int i = 0; i < parent->GetControlCount(); ++i)
    {
        TControl* control = parent->GetControl(i);
        list.push_back(control);
        if (auto* w = dynamic_cast<TWinControl*>(control))
            Controls(w, list);
    }
}

// Writes the part common to all controls, then the state of the first type that matches in the
// chain. A control of another kind gets just the common part and its text.
std::string ControlText(TControl* control)
{
    std::ostringstream out;
    out << control->ClassName().c_str() << " " << control->GetLeft() << "," << control->GetTop() << ","
        << control->GetWidth() << "," << control->GetHeight() << " v" << control->GetVisible() << " e"
        << control->GetEnabled();
    if (auto* w = dynamic_cast<TWinControl*>(control))
        out << " tab" << w->GetTabOrder();
    if (auto* bar = dynamic_cast<TTrackBar*>(control))
        out << " bar " << bar->GetMin() << ".." << bar->GetMax() << " @" << bar->GetPosition() << " f"
            << bar->GetFrequency() << " p" << bar->GetPageSize() << " l" << bar->GetLineSize() << " t"
            << int(bar->GetTickStyle());
    else if (auto* edit = dynamic_cast<TIntEdit*>(control))
        out << " int " << edit->GetMin() << ".." << edit->GetMax() << " @" << edit->GetPosition();
    else if (auto* edit = dynamic_cast<TFloatEdit*>(control))
        out << " float " << Bits(edit->GetMin()) << ".." << Bits(edit->GetMax()) << " @"
            << Bits(edit->GetPosition());
    else if (auto* box = dynamic_cast<TCheckBox*>(control))
        out << " checked " << box->GetChecked();
    else if (auto* button = dynamic_cast<TRadioButton*>(control))
        out << " checked " << button->GetChecked();
    else if (auto* group = dynamic_cast<TCustomRadioGroup*>(control))
        out << " index " << group->GetItemIndex() << " items " << group->GetItems()->GetCount();
    else if (auto* combo = dynamic_cast<TCustomComboBox*>(control))
        out << " index " << combo->GetItemIndex() << " items " << combo->GetItems()->GetCount();
    else if (auto* direction = dynamic_cast<TDirectionControl*>(control))
        out << " direction " << direction->GetDirection();
    const std::string text = control->GetText().c_str();
    if (!text.empty())
        out << " \"" << text << "\"";
    return out.str();
}

// Forces an immediate repaint of the panel and its children, then hashes what is in the window.
// The size goes in before the pixels, so a plain 2x3 image differs from a plain 3x2 one of the
// same colour.
std::string PanelPixels(TForm* panel, const std::string& shot)
{
    RedrawWindow(panel->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const raster::OwnedSurface pixels = win32::ReadWindowPixels(panel->GetHandle());
    uint64_t hash = Fnv(&pixels.width, sizeof pixels.width);
    hash = Fnv(&pixels.height, sizeof pixels.height, hash);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            // Drops the top byte, so that just the colour counts and not whatever the surface
            // holds in the unused bits.
            const uint32_t rgb = pixels.Row(y)[x] & 0xFFFFFFu;
            hash = Fnv(&rgb, sizeof rgb, hash);
        }
    // Saves a picture beside the comparison when a folder is given; the checksum is already
    // complete and does not change.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/" + shot + ".png");
    return std::to_string(pixels.width) + "x" + std::to_string(pixels.height) + " #" + Hex(hash);
}

// The panel: its controls, its pixels, and what each control does to the parameters.
void RecordPanel(Factory factory, std::ostringstream& out)
{
    // One effect and one panel go through all the stages: made, updated, refreshed, moved. Each
    // stage starts from the state the last one left, so their order is part of the record.
    std::unique_ptr<Effect> effect = Make(factory);
    Counter counter;
    // Set before the panel is asked for, so that notifications sent while it is being built are
    // counted too.
    effect->SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));
    TForm* panel = effect->GetPanel();
    if (!panel)
    {
        out << "panel none\n";
        return;
    }
    const std::string name = effect->GetInternalName().GetData();
    out << "panel " << panel->ClassName().c_str() << " " << panel->GetWidth() << "x" << panel->GetHeight()
        << " \"" << panel->GetCaption().c_str() << "\"\n";
    panel->Show();
    // Gathered once and used in every later stage, so a panel must keep its control objects alive
    // through UpdatePanel and through the moves; one that rebuilt them would leave dangling
    // pointers here.
    std::vector<TControl*> controls;
    Controls(panel, controls);
    for (TControl* control : controls)
        out << "  control " << ControlText(control) << "\n";
    out << "pixels " << PanelPixels(panel, "panel-" + name + "-made") << "\n";
    // As the effect service hands it out.
    effect->UpdatePanel();
    out << "updated told " << counter.calls << "\n";
    for (TControl* control : controls)
        out << "  control " << ControlText(control) << "\n";
    out << "pixels " << PanelPixels(panel, "panel-" + name) << "\n";

    // Refreshed from another set of values.
    Random random(uint64_t(effect->GetId()) * 104729 + 5);
    // Supplies the keys and types for the random set, whose seed differs from the one used in
    // RecordParams.
    GParamSet defaults;
    effect->SaveParamsToSet(defaults);
    effect->LoadParamsFromSet(RandomSet(defaults, random));
    effect->UpdatePanel();
    out << "refreshed " << Saved(*effect) << " told " << counter.calls << "\n";
    // Whether the refresh counted as told: a panel whose controls write back while it is
    // refreshed records the values, and the listener then hears nothing of them.
    effect->NotifyParamsChanged();
    out << "notified after refresh told " << counter.calls << "\n";
    for (TControl* control : controls)
        out << "  control " << ControlText(control) << "\n";
    out << "pixels " << PanelPixels(panel, "panel-" + name + "-refreshed") << "\n";

    // Each control moved as a user would, in order.
    size_t index = 0;
    for (TControl* control : controls)
    {
        // The moves are listed first and run afterwards, so the limits are read before the control
        // is touched. A bar from 0 to 100 goes to 0, 100 and 33; an edit from 1 to 100 goes to 100
        // and then 20. The closures capture pointer and value by copy, because the loop variables
        // are gone when they run.
        std::vector<std::pair<std::string, std::function<void()>>> moves;
        if (auto* bar = dynamic_cast<TTrackBar*>(control))
            for (int v : {bar->GetMin(), bar->GetMax(), bar->GetMin() + (bar->GetMax() - bar->GetMin()) / 3})
                moves.push_back({"bar " + std::to_string(v), [bar, v] { bar->SetPosition(v); }});
        else if (auto* edit = dynamic_cast<TIntEdit*>(control))
            for (int v : {edit->GetMax(), edit->GetMin() + (edit->GetMax() - edit->GetMin()) / 5})
                moves.push_back({"edit " + std::to_string(v), [edit, v]
                                 {
                                     edit->SetPosition(v);
                                     // Called by hand to play the part of the user's input, and
                                     // skipped if the panel has attached no handler.
                                     if (edit->OnChange)
                                         edit->OnChange(edit);
                                 }});
        else if (auto* edit = dynamic_cast<TFloatEdit*>(control))
            for (float v : {edit->GetMax(), edit->GetMin() + (edit->GetMax() - edit->GetMin()) / 5})
                moves.push_back({"float " + Bits(v), [edit, v]
                                 {
                                     edit->SetPosition(v);
                                     if (edit->OnChange)
                                         edit->OnChange(edit);
                                 }});
        else if (auto* box = dynamic_cast<TCheckBox*>(control))
            for (int i = 0; i < 2; ++i)
                moves.push_back({"toggle", [box] { box->SetChecked(!box->GetChecked()); }});
        else if (auto* button = dynamic_cast<TRadioButton*>(control))
            moves.push_back({"check", [button] { button->SetChecked(true); }});
        else if (auto* group = dynamic_cast<TCustomRadioGroup*>(control))
            for (int i = group->GetItems()->GetCount() - 1; i >= 0; --i)
                moves.push_back({"item " + std::to_string(i), [group, i] { group->SetItemIndex(i); }});
        else if (auto* combo = dynamic_cast<TCustomComboBox*>(control))
            for (int i = combo->GetItems()->GetCount() - 1; i >= 0 && i >= combo->GetItems()->GetCount() - 4;
                 --i)
                moves.push_back({"choose " + std::to_string(i), [combo, i]
                                 {
                                     // At most the last four items are tried, counting down: with
                                     // ten items 9, 8, 7 and 6. That bounds the record for long
                                     // lists.
                                     combo->SetItemIndex(i);
                                     if (combo->OnChange)
                                         combo->OnChange(combo);
                                 }});
        else if (auto* direction = dynamic_cast<TDirectionControl*>(control))
            for (int v : {9000, 27000})
                moves.push_back(
                    {"direction " + std::to_string(v), [direction, v] { direction->SetDirection(v); }});
        for (auto& move : moves)
        {
            // Moves add up: the effect is not reset in between, so a saved line reflects this move
            // and all those before it.
            move.second();
            out << "move " << index << " " << move.first << ": " << Saved(*effect) << " told "
                << counter.calls << "\n";
        }
        // Counts controls without any move as well, so the number is the control's place in the
        // lists above, starting at 0.
        ++index;
    }
    // Listed once more at the end to show the controls that changed because another one was moved.
    for (TControl* control : controls)
        out << "  control " << ControlText(control) << "\n";
    out << "pixels " << PanelPixels(panel, "panel-" + name + "-moved") << "\n";
    panel->Hide();
}

// Builds the name from a fresh effect without InitParams, so id and name must be available right
// after creation. The id is padded to two digits: effect 2 gives 02-RGB2BRG.txt.
std::string FileName(Factory factory)
{
    std::unique_ptr<Effect> effect(factory());
    char id[8];
    std::snprintf(id, sizeof id, "%02d", int(effect->GetId()));
    return std::string(id) + "-" + effect->GetInternalName().GetData() + ".txt";
}

// The first lines that differ, for the failure message.
std::string Difference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string la, lb, text;
    int line = 1, shown = 0;
    // Adds the two results instead of joining them with ||, which would skip the second read
    // whenever the first succeeds. Both texts thus advance together, and the loop ends when both
    // have run out or six differences are listed.
    while (shown < 6 && (std::getline(a, la) ? 1 : 0) + (std::getline(b, lb) ? 1 : 0) > 0)
    {
        if (la != lb)
        {
            text += "line " + std::to_string(line) + "\n  was: " + la + "\n  now: " + lb + "\n";
            ++shown;
        }
        // A read at the end of a text leaves the string as it was, so without clearing, the last
        // line of the shorter text would be compared again and again.
        la.clear();
        lb.clear();
        ++line;
    }
    return text;
}

// The parameter is an index into GetLibraryEffects, not an effect id.
class EffectParamFixture : public ::testing::TestWithParam<size_t>
{
};

TEST_P(EffectParamFixture, ParametersAndPanelAsRecorded)
{
    // Must live until both recordings are done, since its destructor takes the folders away again.
    const Folders folders;
    // Comes before any panel is created, as the windows have to be made on the headless display.
    display::UseHeadless();
    testenv::UsePixelMemory();
    // Pins the dialog background to one colour before painting, because the pixel checksums take
    // in every visible colour.
    g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
    const EffectRegistration& registration = GetLibraryEffects()[GetParam()];
    std::ostringstream out;
    RecordParams(registration.create, out);
    RecordPanel(registration.create, out);
    const std::string path = kFixtureDir + FileName(registration.create);
    // Being set is enough, whatever the value, so 0 also switches to writing. Nothing is compared
    // in that mode; the test fails only if the file cannot be written.
    if (std::getenv("BROVISTA_WRITE_EFFECT_FIXTURES"))
    {
        std::filesystem::create_directories(kFixtureDir);
        ASSERT_TRUE(testenv::WriteFile(path, out.str())) << path;
        return;
    }
    const std::string expected = testenv::ReadFile(path);
    // An empty text counts as a missing record and ends the test here, before every line would be
    // listed as a difference.
    ASSERT_FALSE(expected.empty()) << "no record " << path;
    // Compares with == inside EXPECT_TRUE so that a failure prints the short list from Difference
    // and not both records in full.
    EXPECT_TRUE(expected == out.str()) << path << "\n" << Difference(expected, out.str());
}

INSTANTIATE_TEST_SUITE_P(EveryLibraryEffect, EffectParamFixture,
                         ::testing::Range(size_t(0), GetLibraryEffects().size()),
                         [](const ::testing::TestParamInfo<size_t>& info)
                         {
                             // GoogleTest asks for these names while registering the tests, before
                             // any test body has run, so FileName has to work without the folders
                             // and the headless display.
                             std::string name = FileName(GetLibraryEffects()[info.param].create);
                             // Cuts off the four characters of ".txt".
                             name = name.substr(0, name.size() - 4);
                             // Test names may hold just letters, digits and underscores:
                             // 02-RGB2BRG becomes 02_RGB2BRG. The id at the front keeps the names
                             // distinct.
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

} // namespace
