// One run of the panorama library, from InitPano to Release: the texts the program registered,
// the picture files it added, and the stitching. The pipeline works on a thread of its own
// while the calling thread tells the program the progress and asks it for a cancel every
// 100 ms (and at every step); a cancel answers the program at once and stops the pipeline at its
// next step.
#pragma once
#include "PanoFunctions.h"
#include "PanoPipeline.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PanoRun
{
  public:
    explicit PanoRun(const PanoFunctions& program);
    // Waits for the pipeline's thread.
    ~PanoRun();
    PanoRun(const PanoRun&) = delete;
    PanoRun& operator=(const PanoRun&) = delete;

    void SetText(int id, const char* text);
    int AddImage(const char* file);
    int Stitch(int* width, int* height);
    void GetResult(void* picture, PanoRowPointerFunc row);

    // The text of a step with its picture numbers put in for the "%d"s; empty when the program
    // registered none for the id.
    std::string StepText(int id, int first, int second) const;

    // How often the calling thread looks in while the pipeline works.
    static constexpr int kPollMilliseconds = 100;

  private:
    class Steps;
    void Work();

    PanoFunctions m_program;
    std::map<int, std::string> m_texts;
    std::vector<std::string> m_files;
    PanoResult m_result;
    bool m_haveResult = false;

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // What the pipeline last reported, under the mutex.
    int m_stepsDone = 0;
    int m_textId = 0;
    int m_first = 0;
    int m_second = 0;
    bool m_finished = false;
    bool m_succeeded = false;
    std::atomic<bool> m_cancel{false};
};

// Reads a BMP file into an input; false when it is no readable picture or exceeds the
// program's picture size.
bool ReadPanoImage(const std::string& file, PanoImage& image);
