// The brush library: every brush of the user's brush file, in file order, and the listeners
// told when brushes are added or removed. Tools paint with copies (Brush::Clone), never with the
// library's own brushes.
//
// The file "brshs.dat" in the brushes folder is a plain run of records: a 64-byte name field, the
// 140-byte parameter block and the maskSize x maskSize tip mask.
#pragma once
#include "Brush.h"
#include "GFunctor.h"
#include "GString.h"

#include <filesystem>
#include <memory>
#include <vector>

class BrushSrv
{
  public:
    using ChangedCallback = GFunctorBase1_void<BrushSrv*>;
    static constexpr int kRecordHead = Brush::kNameLength + int(sizeof(BrushParams));
    // The brushes that tools take by index; the shipped file holds at least this many.
    static constexpr int kToolBrushes = 24;

    // An empty library on the brush file of the given folder.
    explicit BrushSrv(std::filesystem::path folder);
    BrushSrv(const BrushSrv&) = delete;
    BrushSrv& operator=(const BrushSrv&) = delete;
    virtual ~BrushSrv();

    std::filesystem::path GetFilePath() const { return m_folder / "brshs.dat"; }
    std::filesystem::path GetTempPath() const { return m_folder / "brshs.da_"; }

    // Reads the brush file; false when it cannot be opened. A record with a mask side outside
    // 1..1024 or cut short ends the load; the brushes before it stay. Listeners are not told.
    bool Load();
    // Writes the whole library to the temporary file, flushes it to disk and renames it over
    // the brush file; on any failure the brush file stays as it was and the temporary file goes.
    bool Save();

    const std::vector<std::unique_ptr<Brush>>& GetBrushes() const { return m_brushes; }
    size_t GetCount() const { return m_brushes.size(); }
    // Throws std::out_of_range past the end.
    Brush& GetBrush(size_t index) const { return *m_brushes.at(index); }
    // The brush a tool starts with at its fixed index; brush 0 when the library has no brush
    // there, none when it is empty.
    Brush* GetToolBrush(size_t index) const;
    // First brush of exactly that name (case-sensitive), or none.
    Brush* FindBrush(const GString& name) const;
    void AddBrush(std::unique_ptr<Brush> brush);
    void RemoveBrush(const GString& name);
    void AddChangedCallback(ChangedCallback* callback);
    // Deletes the callback that was added (the same object); nothing for any other.
    void RemoveChangedCallback(const ChangedCallback* callback);
    void NotifyChanged();

  private:
    std::filesystem::path m_folder;
    std::vector<std::unique_ptr<Brush>> m_brushes;
    std::vector<std::unique_ptr<ChangedCallback>> m_callbacks;
};
