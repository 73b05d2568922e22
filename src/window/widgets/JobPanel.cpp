#include "window/widgets/JobPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "window/widgets/SeriesCharts.h"

namespace moravel::window {

JobPanel::JobPanel(QWidget& window, const QString& names, Guard guard, CancelledTexts cancelled,
                   std::function<void(bool running)> running)
    : QObject(&window), guard_(std::move(guard)), cancelled_(std::move(cancelled)), running_(std::move(running)),
      count_(new QSpinBox), seed_(new QLineEdit), compute_(new QPushButton(QStringLiteral("Licz"))),
      cancel_(new QPushButton(QStringLiteral("Przerwij"))), progress_(new QProgressBar), status_(new QLabel),
      poll_(new QTimer(this))
{
    count_->setObjectName(names + QStringLiteral("Liczba"));
    seed_->setObjectName(names + QStringLiteral("Ziarno"));
    SetUpCountAndSeed(count_, seed_);
    compute_->setObjectName(names + QStringLiteral("Licz"));
    cancel_->setObjectName(names + QStringLiteral("Przerwij"));
    progress_->setObjectName(names + QStringLiteral("Postep"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    status_->setObjectName(names + QStringLiteral("Stan"));
    status_->setWordWrap(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { guard_([this] { PrzerwijClick(); }); });
    // One poll at a time: the next is timed from the end of the last, so that no poll runs
    // inside another while an error box waits for the user.
    poll_->setSingleShot(true);
    poll_->setInterval(kJobPollMilliseconds);
    connect(poll_, &QTimer::timeout, this, [this] { Tick(); });
    compute_->setEnabled(true);
    cancel_->setEnabled(false);
}

JobPanel::~JobPanel() = default;  // a running job is cancelled and its threads joined

QHBoxLayout* JobPanel::NewFieldRow(QWidget* besideSeed) const
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Liczba realizacji:")));
    row->addWidget(count_);
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Ziarno:")));
    row->addWidget(seed_, 1);
    if (besideSeed)
        row->addWidget(besideSeed);
    row->addSpacing(12);
    row->addWidget(compute_);
    row->addWidget(cancel_);
    return row;
}

QHBoxLayout* JobPanel::NewButtonRow() const
{
    auto* row = new QHBoxLayout;
    row->addWidget(compute_);
    row->addWidget(cancel_);
    return row;
}

int JobPanel::Count() const
{
    return count_->value();
}

std::uint64_t JobPanel::Seed() const
{
    return SeedOf(seed_);
}

void JobPanel::Start(int total, const QString& status, std::unique_ptr<Job> job)
{
    progress_->setRange(0, total);
    progress_->setValue(0);
    status_->setText(status);
    job_ = std::move(job);
    ShowRunning(true);
    poll_->start();
}

void JobPanel::Stop()
{
    if (job_)
        job_->Cancel();
}

void JobPanel::PrzerwijClick()
{
    if (!job_)
        return;
    job_->Cancel();
    status_->setText(QStringLiteral("Przerywanie..."));
}

void JobPanel::Tick()
{
    if (!guard_([this] { Poll(); })) {
        // The error has been shown; the job ends with it, as after a cancel.
        Idle();
        status_->setText(shown_ ? cancelled_.keeping : cancelled_.alone);
        return;
    }
    if (job_)
        poll_->start();
}

void JobPanel::Poll()
{
    if (!job_)
        return;
    const bool ended = job_->Step(kJobSlice);
    progress_->setValue(job_->Done());
    if (!ended)
        return;
    // The job is over from here on, whatever its end does.
    const std::unique_ptr<Job> job = std::move(job_);
    if (job->End())
        shown_ = true;
    else
        status_->setText(shown_ ? cancelled_.keeping : cancelled_.alone);
    ShowRunning(false);
}

void JobPanel::Idle()
{
    poll_->stop();
    job_.reset();
    ShowRunning(false);
}

void JobPanel::ShowRunning(bool running)
{
    compute_->setEnabled(!running);
    count_->setEnabled(!running);
    seed_->setEnabled(!running);
    cancel_->setEnabled(running);
    if (running_)
        running_(running);
}

}  // namespace moravel::window
