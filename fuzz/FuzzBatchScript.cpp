// A libFuzzer target for batch scripts (".hnb"): each input is read as a script against the
// program's own effects; what was taken is checked, written as a script again and read back.
//
// Beyond what the sanitizers catch, findings are: a record taken whose fields a reader would read
// past its end, an effect record that is not laid out as its effect's table, a picture-action size
// below 1, and a script that does not read back as it was written.
#include "BatchAction.h"
#include "BatchOperations.h"
#include "BatchScript.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "FuzzSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

EffectSrv& Effects()
{
    static EffectSrv effects(GetLibraryEffects());
    return effects;
}

void Check(const BatchAction& action)
{
    if (action.GetInt(0) != action.GetSize() || action.GetSize() < BatchAction::kHeaderSize)
        fuzz::Finding("a record of %d bytes says %d", action.GetSize(), action.GetInt(0));
    const int fixed = BatchAction::SizeOfKind(action.GetKind());
    if (fixed != 0 && action.GetSize() != fixed)
        fuzz::Finding("a record of kind %d with %d bytes", action.GetKind(), action.GetSize());
    for (const BatchAction::Descriptor& d : action.GetDescriptors())
        if (d.offset + d.size > action.GetSize() || action.GetName(d).GetLength() >= BatchAction::kNameSize)
            fuzz::Finding("a descriptor at %d past a record of %d bytes", d.offset, action.GetSize());
    if (action.GetKind() == BatchAction::kEffect)
    {
        std::unique_ptr<Effect> effect(Effects().CreateEffect(action.GetEffectId(), false, -1));
        if (!effect)
            fuzz::Finding("a record of effect %d taken that the program lacks", action.GetEffectId());
        if (effect->GetParamDescriptors()->GetSize() != action.GetSize())
            fuzz::Finding("effect %d's record is not its table's size", action.GetEffectId());
    }
    if (action.GetKind() == BatchAction::kScale || action.GetKind() == BatchAction::kPageSize)
    {
        const GPoint size = BatchTargetSize(4000, 3000, action);
        if (size.x < 1 || size.y < 1)
            fuzz::Finding("a target size of %d x %d", size.x, size.y);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BatchActionVector actions;
    std::vector<GString> names;
    const BatchScript::Result result = BatchScript::Parse(std::span(data, size), Effects(), actions, names);
    if (result != BatchScript::kOk && result != BatchScript::kReadFailed &&
        result != BatchScript::kNotAScript)
        fuzz::Finding("result %d of a read", int(result));
    if (actions.size() != names.size())
        fuzz::Finding("%zu records and %zu names", actions.size(), names.size());
    for (const auto& action : actions)
        Check(*action);
    if (result != BatchScript::kOk)
        return 0;

    static const std::string file = fuzz::SubFolder("scripts") + "/again.hnb";
    if (BatchScript::Save(file.c_str(), actions, Effects()) != BatchScript::kOk)
        fuzz::Finding("a script read could not be written");
    BatchActionVector again;
    std::vector<GString> againNames;
    if (BatchScript::Load(file.c_str(), Effects(), again, againNames) != BatchScript::kOk ||
        again.size() != actions.size())
        fuzz::Finding("a script written does not read back");
    for (size_t i = 0; i < again.size(); ++i)
    {
        const auto a = actions[i]->GetBytes();
        const auto b = again[i]->GetBytes();
        if (!std::equal(a.begin(), a.end(), b.begin(), b.end()) || names[i].Compare(againNames[i]) != 0)
            fuzz::Finding("record %zu does not read back as it was written", i);
    }
    return 0;
}
