// The batch run window: carries out one job, one input file per tick of a 100 ms timer, so the
// window repaints and Cancel is handled between files. Per file it loads the picture, flattens it
// when the output format cannot keep layers, applies the job's actions in order, writes it into the
// destination folder under the input's name with the format's extension and logs every step. A
// file that fails is logged and skipped. OK closes the window once the run has finished.
//
// During the run the process's current folder is the destination; it is restored at the end.
#pragma once
#include "DialogSkinForm.h"
#include "GFileName.h"
#include "GImageFormat.h"
#include "GString.h"

#include <memory>

class BatchJob;
class EffectFactory;
class GcButton;
class LoaderSrv;
class TLabel;
class TMemo;
class TProgressBar;
class TStaticText;
class TTimer;

class TBatchStatusDialog : public DialogSkinForm
{
  public:
    TBatchStatusDialog(TComponent* owner, GImageFormat format, LoaderSrv& loader, EffectFactory& effects);
    ~TBatchStatusDialog() override;
    AnsiString ClassName() const override { return "TBatchStatusDialog"; }

    // Set by the creator before the window is shown.
    void SetJob(BatchJob* job) { m_job = job; }

    void FormShow(TObject* sender);
    void TimerTimer(TObject* sender);
    // Checks or creates the destination folder and starts the timer.
    void StartBatch();
    // Processes the input file of the index.
    void RunBatch(int index);
    void FinishBatch();
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);

    // The output file of an input: the destination (ending in "/"), the input's file name
    // without its last extension (a leading dot is no extension), "." and the extension.
    static GFileName OutputName(const GString& input, const GFileName& destination, const GString& extension);

    bool IsRunning() const;
    bool IsFinished() const { return m_finished; }
    int GetTotal() const { return m_total; }
    int GetNext() const { return m_next; }
    unsigned GetConverted() const { return m_converted; }

    TMemo* Log = nullptr;
    TLabel* StateLabel = nullptr;
    TProgressBar* ProgressBar = nullptr;
    TStaticText* StatusLine = nullptr;
    TTimer* Timer = nullptr;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void AddLog(const GString& line);
    // A name the job gives, relative ones taken from the folder the run started in (the run
    // changes into the destination, where they would name other files).
    GFileName FromStart(const GString& name) const;
    void SetStatus(const GString& text);
    // The output would replace a file: asked when the user wants that or when the file is one of
    // this job's inputs (writing over the originals is never done unasked).
    bool MayReplace(const GFileName& output);

    BatchJob* m_job = nullptr;
    LoaderSrv& m_loader;
    EffectFactory& m_effects;
    int m_total = 0;
    int m_next = 0;
    unsigned m_converted = 0;
    GImageFormat m_format;
    bool m_started = false;
    bool m_finished = false;
    GFileName m_savedFolder;
    GFileName m_destination;
};
