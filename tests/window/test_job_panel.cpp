// The job panel on its own, without a main window: the count and the seed it reads, a job's
// run (its progress, the buttons while it runs and after it), "Przerwij", and an error in a
// poll, which goes through the guard and ends the job.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "TestApplication.h"
#include "text/Error.h"
#include "window/widgets/JobPanel.h"

namespace moravel::window::testing {
namespace {

// True while the test's guard runs a handler.
bool inGuard = false;

// What the test lets a job do and what the job went through; it outlives the job.
struct Script {
    int done = 0;
    bool ended = false;         // Step reports the end
    std::optional<int> result;  // what Take gives
    QString stepError;          // Step throws it
    bool cancelled = false;
    bool gone = false;  // the job has been destroyed
    int steps = 0;
    int stepsOutsideGuard = 0;
};

// A job of the model's kind (Step, Done, Cancel, Take) following its script. Cancelled, it
// ends at the next step without a result, as a series does.
class ScriptedJob {
public:
    explicit ScriptedJob(Script& script) : s_(script) {}
    ~ScriptedJob() { s_.gone = true; }
    bool Step(std::chrono::milliseconds)
    {
        ++s_.steps;
        if (!inGuard)
            ++s_.stepsOutsideGuard;
        if (!s_.stepError.isEmpty())
            throw Error(s_.stepError);
        return s_.ended;
    }
    int Done() const { return s_.done; }
    void Cancel()
    {
        s_.cancelled = true;
        s_.ended = true;
        s_.result.reset();
    }
    std::optional<int> Take() { return s_.result; }

private:
    Script& s_;
};

const QString kAlone = QStringLiteral("Próba przerwana.");
const QString kKeeping = QStringLiteral("Próba przerwana; pokazana jest poprzednia, pełna próba.");

class JobPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        host = std::make_unique<QWidget>();
        panel = new JobPanel(
            *host, QStringLiteral("Proba"), [this](const std::function<void()>& handler) { return Guard(handler); },
            {kAlone, kKeeping}, [this](bool running) { switched.push_back(running); });
        auto* layout = new QVBoxLayout(host.get());
        layout->addLayout(panel->NewFieldRow());
        layout->addWidget(panel->Progress());
        layout->addWidget(panel->Status());
        host->show();
    }

    // As the main window's Guarded: the program's error ends the handler and is shown.
    bool Guard(const std::function<void()>& handler)
    {
        inGuard = true;
        try {
            handler();
        } catch (const Error& e) {
            inGuard = false;
            errors << e.text();
            return false;
        }
        inGuard = false;
        return true;
    }

    // Starts a job of `total` steps following a new script; its result goes to `shown`
    // (an error there when `failShowing`).
    Script& Start(int total, bool failShowing = false)
    {
        Script& script = scripts.emplace_back();
        panel->Start(total, QStringLiteral("Liczenie..."),
                     RunOf(std::make_unique<ScriptedJob>(script), [this, failShowing](int result) {
                         if (failShowing)
                             throw Error(QStringLiteral("Wynik nie do pokazania"));
                         shown.push_back(result);
                     }));
        return script;
    }
    bool WaitForEnd()
    {
        return QTest::qWaitFor([this] { return !panel->Running(); }, 5000);
    }

    void ExpectRunning(bool running)
    {
        EXPECT_EQ(panel->Running(), running);
        EXPECT_EQ(panel->ComputeButton()->isEnabled(), !running);
        EXPECT_EQ(panel->CountBox()->isEnabled(), !running);
        EXPECT_EQ(panel->SeedEdit()->isEnabled(), !running);
        EXPECT_EQ(panel->CancelButton()->isEnabled(), running);
    }

    std::list<Script> scripts;  // destroyed after the panel and its jobs
    std::unique_ptr<QWidget> host;
    JobPanel* panel = nullptr;
    QStringList errors;
    std::vector<bool> switched;  // what the window's hook was told
    std::vector<int> shown;
};

TEST_F(JobPanelTest, CountAndSeedAreReadFromTheirFields)
{
    EXPECT_EQ(panel->CountBox()->objectName(), QStringLiteral("ProbaLiczba"));
    EXPECT_EQ(panel->SeedEdit()->objectName(), QStringLiteral("ProbaZiarno"));
    EXPECT_EQ(panel->ComputeButton()->text(), QStringLiteral("Licz"));
    EXPECT_EQ(panel->CancelButton()->text(), QStringLiteral("Przerwij"));
    EXPECT_EQ(panel->Count(), 1000);
    EXPECT_FALSE(panel->SeedEdit()->text().isEmpty());  // from the clock
    panel->CountBox()->setValue(250);
    EXPECT_EQ(panel->Count(), 250);

    const struct {
        const char* typed;
        std::optional<std::uint64_t> seed;
    } cases[] = {
        {"0", 0u},
        {"20261210", 20261210u},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"", std::nullopt},
        {"18446744073709551616", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        panel->SeedEdit()->setText(QString::fromLatin1(c.typed));
        if (c.seed) {
            EXPECT_EQ(panel->Seed(), *c.seed);
            continue;
        }
        try {
            (void)panel->Seed();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Wprowadź ziarno: liczbę całkowitą od 0 do 18446744073709551615"));
        }
    }
}

// The bar follows the job, every poll runs inside the guard, the buttons and fields are off
// while it runs, and the result goes to the window once it ends.
TEST_F(JobPanelTest, AJobShowsItsProgressAndEndsWithItsResult)
{
    ExpectRunning(false);
    EXPECT_EQ(panel->Progress()->value(), 0);

    Script& job = Start(10);
    ExpectRunning(true);
    EXPECT_EQ(switched, std::vector<bool>{true});
    EXPECT_EQ(panel->Status()->text(), QStringLiteral("Liczenie..."));
    EXPECT_EQ(panel->Progress()->maximum(), 10);
    job.done = 4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Progress()->value() == 4; }, 5000));
    ExpectRunning(true);

    job.done = 10;
    job.result = 42;
    job.ended = true;
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(shown, std::vector<int>{42});
    EXPECT_EQ(panel->Progress()->value(), 10);
    ExpectRunning(false);
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
    EXPECT_TRUE(job.gone);
    EXPECT_GT(job.steps, 1);
    EXPECT_EQ(job.stepsOutsideGuard, 0);
    // The line is the window's to write with the result.
    EXPECT_EQ(panel->Status()->text(), QStringLiteral("Liczenie..."));
    EXPECT_TRUE(errors.isEmpty());
}

// "Przerwij" (and closing the window, through Stop) ends the job without a result; the line
// says so, and whether the last complete result is still shown.
TEST_F(JobPanelTest, ACancelledJobSaysSo)
{
    Script& first = Start(10);
    QTest::mouseClick(panel->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(first.cancelled);
    EXPECT_EQ(panel->Status()->text(), QStringLiteral("Przerywanie..."));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(panel->Status()->text(), kAlone);
    EXPECT_TRUE(shown.empty());
    ExpectRunning(false);

    Script& second = Start(10);
    second.result = 7;
    second.ended = true;
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(shown, std::vector<int>{7});

    Script& third = Start(10);
    third.done = 3;
    panel->Stop();
    EXPECT_TRUE(third.cancelled);
    EXPECT_EQ(panel->Status()->text(), QStringLiteral("Liczenie..."));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(panel->Status()->text(), kKeeping);
    EXPECT_EQ(panel->Progress()->value(), 3);
    EXPECT_EQ(shown, std::vector<int>{7});
    ExpectRunning(false);
    EXPECT_TRUE(errors.isEmpty());
}

// An error in a poll, in the job's step or in showing its result, is shown once through the
// guard and ends the job: nothing polls it again and the next job runs as usual.
TEST_F(JobPanelTest, AnErrorInAPollEndsTheJob)
{
    // The second error comes after a complete result, which stays shown.
    const struct {
        bool inShowing;
        QString status;
    } cases[] = {{false, kAlone}, {true, kKeeping}};
    for (const auto& [inShowing, status] : cases) {
        SCOPED_TRACE(inShowing ? "showing the result" : "a step");
        errors.clear();
        Script& failing = Start(10, inShowing);
        if (inShowing) {
            failing.result = 1;
            failing.ended = true;
        } else {
            failing.stepError = QStringLiteral("Błąd w trakcie");
        }
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(errors,
                  QStringList{inShowing ? QStringLiteral("Wynik nie do pokazania") : QStringLiteral("Błąd w trakcie")});
        EXPECT_TRUE(failing.gone);
        ExpectRunning(false);
        EXPECT_EQ(switched.back(), false);
        EXPECT_EQ(panel->Status()->text(), status);

        Script& next = Start(10);
        ASSERT_TRUE(QTest::qWaitFor([&] { return next.steps >= 3; }, 5000));
        next.result = 5;
        next.ended = true;
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(shown.back(), 5);
        EXPECT_EQ(errors.size(), 1);
        shown.clear();
    }
}

}  // namespace
}  // namespace moravel::window::testing
