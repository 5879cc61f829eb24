// The host side of the filter plug-in interface for one run: fills the filter record, calls the
// plug-in's entry point with the selectors in order, serves its requests for image data through
// RGB buffers, writes its output to the job's destination and blends it with the selection.
// Every request is checked against the buffers and the layer; one that cannot be served fails
// the run, and a failed run leaves the destination to be discarded.
#pragma once
#include "PIFilter.h"
#include "PSFilterJob.h"
#include "PSMemoryBlocks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class PSFilterHost
{
  public:
    explicit PSFilterHost(const PSFilterJob& job);
    PSFilterHost(const PSFilterHost&) = delete;
    PSFilterHost& operator=(const PSFilterHost&) = delete;
    ~PSFilterHost();

    // Runs the plug-in; true when it filtered the destination. Runs are never nested.
    bool Run();

    // The host of the run in progress, for the plug-in's callbacks; null between runs.
    static PSFilterHost* Current();

    // The filter case for the job: 3 for an object, 2 with a selection, 1 without, each falling
    // back to a lower case its entry cannot filter; 0 when the plug-in cannot filter at all.
    static int ChooseFilterCase(const PSFilterJob& job);

    // Serves the record's current requests for input, output and mask data after writing a
    // pending output block; false when a request cannot be served.
    bool ServiceFilterRequests();

    const PSFilterJob& GetJob() const { return m_job; }
    PSMemoryBlocks& GetBlocks() { return m_blocks; }
    const FilterRecord& GetRecord() const { return m_record; }
    int GetFilterCase() const { return m_case; }

  private:
    struct FreeBytes
    {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    using Buffer = std::unique_ptr<uint8_t, FreeBytes>;

    // A rectangle of the record as 32-bit numbers, normalised.
    struct Box
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t Width() const { return right - left; }
        int32_t Height() const { return bottom - top; }
        bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    };
    static Box Normalised(const PSRect& rect);

    bool AllocateBuffers();
    void SetUpFilterRecord();
    bool ServeInput(const Box& in, Fixed rate);
    bool ServeMask(const Box& mask, Fixed rate);
    bool PresetOutput(const Box& out);
    void FlushFilterOutput();
    void BlendByMask();
    // A selector call; true when the plug-in reported no error.
    bool Call(int16_t selector);

    const PSFilterJob& m_job;
    FilterRecord m_record{};
    PlatformData m_platformData{};
    BufferProcs m_bufferProcs{};
    HandleProcs m_handleProcs{};
    ImageServicesProcs m_imageServicesProcs{};
    PropertyProcs m_propertyProcs{};
    ChannelPortProcs m_channelPortProcs{};
    Str255 m_errorString{};
    int m_case = 0;
    FilterCaseInfo m_caseInfo{};
    intptr_t m_data = 0;

    Buffer m_in, m_out, m_mask;
    size_t m_inSize = 0, m_outSize = 0, m_maskSize = 0;

    // The output block still to be written: its part inside the layer, and the requested
    // rectangle whose rows the output buffer holds.
    bool m_pending = false;
    Box m_pendingBox;
    Box m_pendingRequest;

    PSMemoryBlocks m_blocks;
    PSFilterHost* m_previous = nullptr;
};

// Runs the job's plug-in; true when it filtered the job's destination.
bool RunFilterPlugin(const PSFilterJob& job);
