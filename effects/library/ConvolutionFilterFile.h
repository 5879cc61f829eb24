// The user's saved convolution matrices: one file in the effect user folder, a sequence of
// fixed-size records without a header, read and written whole. The file comes from disk and is
// checked record by record: a damaged record is refused rather than trusted, but its bytes are kept
// and written back as they were, so that saving the list loses nothing the list could not show.
#pragma once
#include "GFileName.h"
#include "GParamSet.h"

#include <vector>

enum class FilterFileResult
{
    Read,    // every record taken
    Missing, // no file (or it cannot be opened): no filters
    Damaged, // some bytes were refused: a record out of range, a short tail or too many records
};

class ConvolutionFilterFile
{
  public:
    static constexpr int kRecordSize = 368;
    static constexpr int kNameSize = 256;
    // A bound on what a file may make us allocate: this many records shown, and as many kept.
    static constexpr int kMaxRecords = 4096;

    // The file "filtermatrix.dat" in the folder.
    explicit ConvolutionFilterFile(const GFileName& folder);

    const GFileName& GetName() const { return m_name; }

    // Appends one set per sound record, named by the record, with "Kernel", "Divisor" and "Bias".
    // The records it refuses (and those beyond the bound) and a short last record are kept as they
    // are, for Write.
    FilterFileResult Read(GParamSetVector& filters);
    // Replaces the file with one record per set, then the bytes the last Read kept, unchanged,
    // creating the folder when needed. The new content goes to a file beside, which takes the
    // file's name only once complete: a write that fails part-way leaves the file as it was. False
    // when the file cannot be written, and when the last Read met more than it could keep (the
    // file is then not replaced). A set lacking a key writes the identity filter's value for it.
    bool Write(const GParamSetVector& filters) const;
    // What the last Read kept: the whole records it did not show, in file order, then the short
    // last record.
    const std::vector<unsigned char>& GetKeptRecords() const { return m_keptRecords; }
    const std::vector<unsigned char>& GetKeptTail() const { return m_keptTail; }

    // One record's bytes into a new set; null for a record out of range.
    static GParamSet* ParseRecord(const unsigned char* record);
    static void FormatRecord(const GParamSet& filter, unsigned char* record);

  private:
    GFileName m_name;
    std::vector<unsigned char> m_keptRecords;
    std::vector<unsigned char> m_keptTail;
    // False when the file held more than Read could keep.
    bool m_keptAll = true;
};
