#pragma once
// The controls of a long job that a tool window runs on worker threads (a series, a table of
// design floods, a comparison of variants) and the rules they share: the count of
// realisations and the seed, "Licz" and "Przerwij", the progress bar and the status line, and
// the timer that polls the running job. The window lays the parts out where it wants them,
// builds the job on "Licz" and shows its result; the panel runs it.
//
// Every poll enters through the guard a user's event enters through: an error in a poll ends
// the job, is shown as every other error is, and leaves the panel ready for the next job.
// While a job runs, "Licz", the count and the seed are off and "Przerwij" is on; the window
// switches its own controls in the hook it gives.
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;

namespace moravel::window {

// How often a running job is polled.
inline constexpr int kJobPollMilliseconds = 40;
// The work a poll does on the window's thread when the job runs there (no worker threads): the
// window stays responsive and a cancel is seen within this time.
inline constexpr std::chrono::milliseconds kJobSlice(30);

class JobPanel : public QObject {
    Q_OBJECT
public:
    // Runs a handler as a user event's handler; false when an error ended it.
    using Guard = std::function<bool(const std::function<void()>&)>;

    // A job as the panel runs it.
    class Job {
    public:
        virtual ~Job() = default;  // stops the job's threads
        // Works for about `slice` when the job has no threads of its own; true once the job has
        // ended, finished or cancelled.
        virtual bool Step(std::chrono::milliseconds slice) = 0;
        // How far it has got, on the scale of the total given to Start.
        virtual int Done() const = 0;
        // Asks the job to stop after what it is doing.
        virtual void Cancel() = 0;
        // At its end: shows the result and gives true, or gives false when the job was
        // cancelled and has no result.
        virtual bool End() = 0;
    };

    // The status line once a job has ended without a result (cancelled, or stopped by an error
    // in a poll): when nothing complete has been shown yet, and when the last complete result
    // stays shown.
    struct CancelledTexts {
        QString alone;
        QString keeping;
    };

    // The parts' object names are `names` followed by Liczba, Ziarno, Licz, Przerwij, Postep
    // and Stan. `running` switches the window's own controls as a job starts and ends.
    JobPanel(QWidget& window, const QString& names, Guard guard, CancelledTexts cancelled,
             std::function<void(bool running)> running);
    ~JobPanel() override;

    // The parts, made without a parent: the window lays out every one of them.
    QSpinBox* CountBox() const { return count_; }
    QLineEdit* SeedEdit() const { return seed_; }
    QPushButton* ComputeButton() const { return compute_; }
    QPushButton* CancelButton() const { return cancel_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Status() const { return status_; }

    // The row "Liczba realizacji:" count, "Ziarno:" seed, `besideSeed` (if any), "Licz",
    // "Przerwij".
    QHBoxLayout* NewFieldRow(QWidget* besideSeed = nullptr) const;
    // "Licz" and "Przerwij" side by side.
    QHBoxLayout* NewButtonRow() const;

    int Count() const;
    // The seed as typed; a field that holds none throws the seed's message (SeedOf).
    std::uint64_t Seed() const;

    bool Running() const { return job_ != nullptr; }
    // Runs `job`: the bar from 0 to `total`, `status` on the status line, then a poll every
    // kJobPollMilliseconds until the job ends.
    void Start(int total, const QString& status, std::unique_ptr<Job> job);
    // Asks a running job to stop, as closing the window does; the status line stays.
    void Stop();

    // ---- Handlers
    void PrzerwijClick();

private:
    void Tick();
    void Poll();
    // The job gone, after its end or an error.
    void Idle();
    void ShowRunning(bool running);

    Guard guard_;
    CancelledTexts cancelled_;
    std::function<void(bool)> running_;
    QSpinBox* count_;
    QLineEdit* seed_;
    QPushButton* compute_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* status_;
    QTimer* poll_;
    std::unique_ptr<Job> job_;
    // A job has ended with a result, which the window shows until the next one.
    bool shown_ = false;
};

// The panel's parts as a window that runs its jobs through one shows them to its callers and
// tests (the window derives from it after QWidget).
class JobPanelAccess {
public:
    QSpinBox* CountBox() const { return jobs_->CountBox(); }
    QLineEdit* SeedEdit() const { return jobs_->SeedEdit(); }
    QPushButton* ComputeButton() const { return jobs_->ComputeButton(); }
    QPushButton* CancelButton() const { return jobs_->CancelButton(); }
    QProgressBar* Progress() const { return jobs_->Progress(); }
    QLabel* Status() const { return jobs_->Status(); }
    bool Running() const { return jobs_->Running(); }

protected:
    explicit JobPanelAccess(JobPanel* jobs) : jobs_(jobs) {}
    ~JobPanelAccess() = default;
    JobPanel* const jobs_;
};

// A job of the model on worker threads (model::SeriesJob, model::DesignFloodJob: Step, Done,
// Cancel and Take, which gives the result or nothing when the job was cancelled) as the panel
// runs it; `show` gets the result.
template <class ModelJob, class Show>
class ModelJobRun final : public JobPanel::Job {
public:
    ModelJobRun(std::unique_ptr<ModelJob> job, Show show) : job_(std::move(job)), show_(std::move(show)) {}
    bool Step(std::chrono::milliseconds slice) override { return job_->Step(slice); }
    int Done() const override { return job_->Done(); }
    void Cancel() override { job_->Cancel(); }
    bool End() override
    {
        auto result = job_->Take();
        if (!result)
            return false;
        show_(std::move(*result));
        return true;
    }

private:
    std::unique_ptr<ModelJob> job_;
    Show show_;
};

template <class ModelJob, class Show>
std::unique_ptr<JobPanel::Job> RunOf(std::unique_ptr<ModelJob> job, Show show)
{
    return std::make_unique<ModelJobRun<ModelJob, Show>>(std::move(job), std::move(show));
}

}  // namespace moravel::window
