// Batch script files (".hnb"): the magic "HNB ", the number of records and the job's action
// records one after the other, each as it is held in memory (its first field is its size).
//
// Scripts are shared between users and versions, so reading trusts nothing: every record is read
// only as far as the file holds it and checked for its kind (BatchAction::FromBytes), an effect
// record must name an effect of this program and is laid out as that effect's table today, with
// its values kept where they still fit.
#pragma once
#include "BatchAction.h"
#include "GFileName.h"
#include "GString.h"

#include <span>
#include <vector>

class EffectFactory;

class BatchScript
{
  public:
    enum Result
    {
        kOk = 0,
        kOpenFailed,  // the file could not be opened or created
        kNotAScript,  // the file does not start with the magic
        kReadFailed,  // the file ends inside a record, or a record cannot be taken
        kWriteFailed, // a write failed part way
    };
    static constexpr unsigned char kMagic[4] = {'H', 'N', 'B', ' '};
    // A script is a few kilobytes; a file far larger is no script of this program.
    static constexpr size_t kMaxFileSize = 64u << 20;

    // Writes the records in list order; the file keeps what was written before a failure. The
    // name is used as it is (the caller gives it the extension).
    static Result Save(const GFileName& fileName, const BatchActionVector& actions, EffectFactory& effects);

    // Reads a script. On kOk and kReadFailed the magic was accepted: actions and
    // names hold the records read before the failure (the caller's list is replaced by them);
    // on kOpenFailed and kNotAScript they stay empty.
    static Result Load(const GFileName& fileName, EffectFactory& effects, BatchActionVector& actions,
                       std::vector<GString>& names);
    // The same on the bytes of a file.
    static Result Parse(std::span<const unsigned char> file, EffectFactory& effects,
                        BatchActionVector& actions, std::vector<GString>& names);
};
