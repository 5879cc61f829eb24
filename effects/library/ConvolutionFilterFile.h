// The user's saved convolution matrices: one file in the effect user folder, a sequence of
// fixed-size records without a header, read and written whole. The file comes from disk and is
// checked record by record: a damaged record is refused rather than trusted.
#pragma once
#include "GFileName.h"
#include "GParamSet.h"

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
    // A bound on what a file may make us allocate.
    static constexpr int kMaxRecords = 4096;

    // The file "filtermatrix.dat" in the folder.
    explicit ConvolutionFilterFile(const GFileName& folder);

    const GFileName& GetName() const { return m_name; }

    // Appends one set per sound record, named by the record, with "Kernel", "Divisor" and "Bias".
    FilterFileResult Read(GParamSetVector& filters) const;
    // Replaces the file with one record per set, creating the folder when needed; false when the
    // file cannot be written. A set lacking a key writes the identity filter's value for it.
    bool Write(const GParamSetVector& filters) const;

    // One record's bytes into a new set; null for a record out of range.
    static GParamSet* ParseRecord(const unsigned char* record);
    static void FormatRecord(const GParamSet& filter, unsigned char* record);

  private:
    GFileName m_name;
};
