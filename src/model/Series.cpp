#include "model/Series.h"

#include "model/HydrographFigures.h"
#include "model/OpadEfektywnyObliczenia.h"
#include "text/Error.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <exception>
#include <functional>
#include <limits>

namespace moravel::model {

std::uint64_t SplitMix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

std::uint64_t RotateLeft(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

}  // namespace

SubstreamSource::SubstreamSource(std::uint64_t seed, std::uint64_t index)
{
    // Seed and index are mixed separately and then together, so neighbouring seeds or indices
    // start far apart; SplitMix64 then fills the state (never all zero).
    std::uint64_t a = seed;
    std::uint64_t b = index ^ 0x6A09E667F3BCC909ull;
    std::uint64_t start = SplitMix64(a) ^ RotateLeft(SplitMix64(b), 17);
    for (std::uint64_t& word : s_)
        word = SplitMix64(start);
    keyBase_ = SplitMix64(start);
}

double SubstreamSource::Draw(DrawPurpose purpose, int hour, int step)
{
    // Hours from the key origin; a dry hour before it gets a key of its own at or below 0.
    if (purpose != DrawPurpose::Retention)
        hour -= hourShift_;
    if (purpose == DrawPurpose::Weight)
        step -= hourShift_;
    // Purpose, hour and step (each within +-2^29 for any computation the state holds) side by
    // side in one counter; SplitMix64 at that position of this realisation's stream.
    std::uint64_t position =
        keyBase_ + ((static_cast<std::uint64_t>(purpose) << 60) |
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(hour) & 0x3FFFFFFFu) << 30) |
                    (static_cast<std::uint64_t>(static_cast<std::uint32_t>(step) & 0x3FFFFFFFu))) *
                       0x9E3779B97F4A7C15ull;
    const std::uint64_t result = SplitMix64(position);
    return static_cast<double>(result >> 11) * 0x1.0p-53;
}

double SubstreamSource::Next()
{
    const std::uint64_t result = RotateLeft(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = RotateLeft(s_[3], 45);
    // 53 random bits give a double uniform in [0, 1) that never rounds up to 1.
    return static_cast<double>(result >> 11) * 0x1.0p-53;
}

std::uint64_t ClockSeed()
{
    std::uint64_t t = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    return SplitMix64(t);
}

std::vector<double> BandLevelCurve(const SeriesResult& result, std::size_t level)
{
    std::vector<double> curve(static_cast<std::size_t>(result.bandHours));
    for (std::size_t h = 0; h < curve.size(); ++h)
        curve[h] = result.band[h][level];
    return curve;
}

RealisationWorkspace::RealisationWorkspace() : state(std::make_unique<ComputationState>()) {}

void KeyFromFirstRain(UniformSource& random, const ComputationInputs& inputs)
{
    const std::vector<float>& rain = inputs.directEffectiveRain ? inputs.effectiveRain : inputs.rainfall;
    const int hours = std::min(std::max(inputs.parameters.HourCount, 0), static_cast<int>(rain.size()));
    random.SetKeyOrigin(FirstRainHour(rain.data(), hours));
}

RealisationResult RunRealisation(const ComputationInputs& inputs, UniformSource& random, RealisationWorkspace& work)
{
    ComputationState& state = *work.state;
    const int hours = std::max(inputs.parameters.HourCount, 0);
    KeyFromFirstRain(random, inputs);
    if (inputs.directEffectiveRain)
        std::copy(inputs.effectiveRain.begin(), inputs.effectiveRain.begin() + hours, &state.EffectiveRain[1]);
    else
        ScsEffectiveRain(inputs.rainfall.data(), hours, inputs.curveNumber, random, &state.EffectiveRain[1]);

    PlainHydrographInputs hydrographInputs(inputs.parameters);
    ComputeHydrographCore(hydrographInputs, state, random, work.hydrograph);

    RealisationResult r;
    r.ordinates = state.HydrographOrdinates.data();
    r.length = state.HydrographLength;
    // The core's peak of an empty hydrograph is what an earlier run left; here it is 0.
    const HydrographFigures figures = FiguresOf(r.ordinates, r.length);
    r.peak = figures.peak;
    r.peakHour = figures.peakHour;
    r.volume = figures.volume;
    return r;
}

namespace {

// A source whose every draw is one value.
class ConstantSource : public UniformSource {
public:
    void Reseed() override {}
    double Next() override { return 0.5; }
    std::unique_ptr<UniformSource> Clone() const override { return std::make_unique<ConstantSource>(); }
};

}  // namespace

void CheckRealisationRuns(const ComputationInputs& inputs)
{
    ConstantSource middle;
    RealisationWorkspace work;
    RunRealisation(inputs, middle, work);
}

int SeriesWorkerCount()
{
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

SeriesJob::SeriesJob(ComputationInputs inputs, int count, std::uint64_t seed, int threads, std::size_t bandBudget)
    : inputs_(std::move(inputs)), count_(std::max(count, 0)), seed_(seed),
      threads_(std::max(1, std::min(threads, std::max(count, 1)))),
      share_(static_cast<std::int64_t>(
          std::clamp<std::size_t>(bandBudget / (sizeof(float) * static_cast<std::size_t>(std::max(count, 1))), 1,
                                  static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)))),
      capacity_(static_cast<std::int64_t>(
          std::min<std::size_t>(bandBudget / sizeof(float), std::numeric_limits<std::int64_t>::max() / 4))),
      kept_(static_cast<std::size_t>(count_)), lengths_(static_cast<std::size_t>(count_), 0),
      spare_(capacity_ - share_ * count_), workersRealising_(threads_), workersRunning_(threads_),
      stepped_(threads <= 0)
{
    result_.seed = seed_;
    result_.requested = count_;
    result_.realisations.resize(static_cast<std::size_t>(count_));
    if (stepped_)
        return;
    workers_.reserve(static_cast<std::size_t>(threads_));
    for (int i = 0; i < threads_; ++i)
        workers_.emplace_back([this] { Work(); });
}

SeriesJob::~SeriesJob()
{
    Cancel();
    for (std::thread& t : workers_)
        if (t.joinable())
            t.join();
}

std::optional<SeriesResult> SeriesJob::Take()
{
    for (std::thread& t : workers_)
        if (t.joinable())
            t.join();
    if (!complete_)
        return std::nullopt;
    return std::move(result_);
}

void SeriesJob::Keep(int index, const RealisationResult& r)
{
    // A realisation keeps its share of hours, and hours beyond it while the spare lasts; a
    // shorter one gives what it leaves of its share to the spare.
    std::int64_t kept = std::min<std::int64_t>(r.length, share_);
    if (r.length <= share_) {
        spare_.fetch_add(share_ - r.length, std::memory_order_relaxed);
    } else {
        const std::int64_t wanted = r.length - share_;
        std::int64_t spare = spare_.load(std::memory_order_relaxed);
        std::int64_t taken = 0;
        do
            taken = std::clamp<std::int64_t>(spare, 0, wanted);
        while (taken > 0 && !spare_.compare_exchange_weak(spare, spare - taken, std::memory_order_relaxed));
        kept += taken;
    }
    kept_[static_cast<std::size_t>(index)].assign(r.ordinates + 1, r.ordinates + 1 + kept);
    lengths_[static_cast<std::size_t>(index)] = r.length;
    const std::int64_t now = keptValues_.fetch_add(kept, std::memory_order_relaxed) + kept;
    std::int64_t peak = peakKept_.load(std::memory_order_relaxed);
    while (now > peak && !peakKept_.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {}
}

void SeriesJob::Unkeep(std::int64_t values)
{
    keptValues_.fetch_sub(values, std::memory_order_relaxed);
}

void SeriesJob::RunRealisations(RealisationWorkspace& work, std::vector<std::pair<int, QString>>& failures,
                                Clock::time_point until)
{
    while (!cancel_.load(std::memory_order_relaxed) && Clock::now() < until) {
        const int index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= count_)
            break;
        SubstreamSource random(seed_, static_cast<std::uint64_t>(index));
        RealisationSummary& summary = result_.realisations[static_cast<std::size_t>(index)];
        try {
            const RealisationResult r = RunRealisation(inputs_, random, work);
            summary.ok = true;
            summary.peak = r.peak;
            summary.peakHour = r.peakHour;
            summary.volume = r.volume;
            Keep(index, r);
            int longest = longest_.load(std::memory_order_relaxed);
            while (r.length > longest && !longest_.compare_exchange_weak(longest, r.length)) {}
        } catch (const Error& e) {
            failures.emplace_back(index, e.text());
            spare_.fetch_add(share_, std::memory_order_relaxed);
        } catch (const std::exception& e) {
            failures.emplace_back(index, QString::fromUtf8(e.what()));
            spare_.fetch_add(share_, std::memory_order_relaxed);
        }
        done_.fetch_add(1, std::memory_order_relaxed);
    }
}

void SeriesJob::Work()
{
    RealisationWorkspace work;
    std::vector<std::pair<int, QString>> failures;
    RunRealisations(work, failures, Clock::time_point::max());
    EndRealising(work, failures);
    ComputeBand(Clock::time_point::max());
    EndBand();
}

bool SeriesJob::Step(std::chrono::milliseconds budget)
{
    if (!stepped_ || Finished())
        return Finished();
    const Clock::time_point until = Clock::now() + budget;
    if (!bandPhase_) {
        if (!stepWork_)
            stepWork_ = std::make_unique<RealisationWorkspace>();
        RunRealisations(*stepWork_, stepFailures_, until);
        if (!cancel_.load() && next_.load() < count_)
            return false;
        EndRealising(*stepWork_, stepFailures_);
        bandPhase_ = true;
    }
    ComputeBand(until);
    if (!cancel_.load() && nextHour_.load() <= result_.bandHours)
        return false;
    EndBand();
    return true;
}

void SeriesJob::EndRealising(RealisationWorkspace& work, const std::vector<std::pair<int, QString>>& failures)
{
    std::unique_lock<std::mutex> lock(mutex_);
    failures_.insert(failures_.end(), failures.begin(), failures.end());
    if (--workersRealising_ == 0) {
        // The last worker out sets up the band for everyone.
        for (int i = 0; i < count_; ++i)
            if (result_.realisations[static_cast<std::size_t>(i)].ok)
                byLength_.push_back(i);
        result_.succeeded = static_cast<int>(byLength_.size());
        result_.failed = static_cast<int>(failures_.size());
        result_.longestHydrograph = longest_.load();
        std::stable_sort(byLength_.begin(), byLength_.end(), [this](int a, int b) {
            return lengths_[static_cast<std::size_t>(a)] > lengths_[static_cast<std::size_t>(b)];
        });
        for (int i : byLength_)
            lengthsDescending_.push_back(lengths_[static_cast<std::size_t>(i)]);
        result_.bandHours = cancel_.load() ? 0 : BandHours();
        result_.bandTruncated = result_.bandHours < result_.longestHydrograph;
        result_.band.resize(static_cast<std::size_t>(result_.bandHours));
        KeepBandHours(work);
        realised_.notify_all();
    } else {
        realised_.wait(lock, [this] { return workersRealising_ == 0; });
    }
}

int SeriesJob::BandHours() const
{
    // The most hours whose values, every hydrograph's up to its end, fit in the capacity; at
    // least the hours every realisation keeps of its own share.
    const std::int64_t most = std::min(result_.longestHydrograph, kMaxBandHours);
    const auto valuesUpTo = [this](std::int64_t hours) {
        std::int64_t values = 0;
        for (int length : lengthsDescending_)
            values += std::min<std::int64_t>(length, hours);
        return values;
    };
    std::int64_t low = std::min(most, share_);
    if (valuesUpTo(most) <= capacity_)
        return static_cast<int>(most);
    std::int64_t high = most;  // valuesUpTo(high) > capacity_
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (valuesUpTo(middle) <= capacity_ ? low : high) = middle;
    }
    return static_cast<int>(low);
}

void SeriesJob::KeepBandHours(RealisationWorkspace& work)
{
    const std::int64_t hours = result_.bandHours;
    // Values past the band go first, so that the realisations that kept too few hours of it
    // (when the spare went to others before them) have room to keep them now.
    for (std::vector<float>& values : kept_)
        if (static_cast<std::int64_t>(values.size()) > hours) {
            Unkeep(static_cast<std::int64_t>(values.size()) - hours);
            values.resize(static_cast<std::size_t>(hours));
            values.shrink_to_fit();
        }
    for (int index : byLength_) {
        std::vector<float>& values = kept_[static_cast<std::size_t>(index)];
        const std::int64_t needed = std::min<std::int64_t>(lengths_[static_cast<std::size_t>(index)], hours);
        if (static_cast<std::int64_t>(values.size()) >= needed)
            continue;
        // Its draws depend only on (seed, index): the realisation comes out as it did.
        SubstreamSource random(seed_, static_cast<std::uint64_t>(index));
        try {
            const RealisationResult r = RunRealisation(inputs_, random, work);
            Unkeep(static_cast<std::int64_t>(values.size()));
            values.assign(r.ordinates + 1, r.ordinates + 1 + needed);
            const std::int64_t now = keptValues_.fetch_add(needed, std::memory_order_relaxed) + needed;
            peakKept_.store(std::max(peakKept_.load(std::memory_order_relaxed), now), std::memory_order_relaxed);
        } catch (const std::exception&) {
            // It ran once; should it not run again, the series has no band rather than a wrong one.
            cancel_.store(true);
            return;
        }
    }
}

void SeriesJob::EndBand()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (--workersRunning_ == 0) {
        if (!cancel_.load() && done_.load() == count_ && hoursDone_.load() == result_.bandHours)
            Assemble();
        finished_.store(true, std::memory_order_release);
    }
}

void SeriesJob::ComputeBand(Clock::time_point until)
{
    // A block of hours at a time: the values of the realisations still running at its first
    // hour, hour by hour (0 after a hydrograph's end), and the count of those that have ended.
    constexpr int kBlockHours = 16;
    const std::size_t succeeded = byLength_.size();
    std::vector<float> values;
    while (!cancel_.load(std::memory_order_relaxed) && Clock::now() < until) {
        const int first = nextHour_.fetch_add(kBlockHours, std::memory_order_relaxed);
        if (first > result_.bandHours)
            break;
        const int hours = std::min(kBlockHours, result_.bandHours - first + 1);
        const std::size_t running = static_cast<std::size_t>(
            std::upper_bound(lengthsDescending_.begin(), lengthsDescending_.end(), first, std::greater<int>()) -
            lengthsDescending_.begin());
        values.resize(running * static_cast<std::size_t>(hours));
        for (std::size_t k = 0; k < running; ++k) {
            const std::vector<float>& kept = kept_[static_cast<std::size_t>(byLength_[k])];
            const int end = std::min(lengthsDescending_[k], first + hours - 1);
            for (int h = 0; h < hours; ++h)
                values[static_cast<std::size_t>(h) * running + k] =
                    first + h <= end ? kept[static_cast<std::size_t>(first + h - 1)] : 0.0f;
        }
        for (int h = 0; h < hours; ++h)
            PercentilesWithZeros(values.data() + static_cast<std::size_t>(h) * running, running, succeeded - running,
                                 kSeriesLevels.data(), kSeriesLevels.size(),
                                 result_.band[static_cast<std::size_t>(first + h - 1)].data());
        hoursDone_.fetch_add(hours, std::memory_order_relaxed);
    }
}

void SeriesJob::Assemble()
{
    std::sort(failures_.begin(), failures_.end(),
              [](const std::pair<int, QString>& a, const std::pair<int, QString>& b) { return a.first < b.first; });
    if (!failures_.empty()) {
        result_.firstFailureIndex = failures_.front().first;
        result_.firstFailure = failures_.front().second;
    }
    std::vector<double> peak, time, volume;
    peak.reserve(static_cast<std::size_t>(result_.succeeded));
    time.reserve(peak.capacity());
    volume.reserve(peak.capacity());
    for (const RealisationSummary& r : result_.realisations) {
        if (!r.ok)
            continue;
        peak.push_back(r.peak);
        time.push_back(r.peakHour);
        volume.push_back(r.volume);
    }
    result_.peak = SpreadOf(std::move(peak));
    result_.peakHour = SpreadOf(std::move(time));
    result_.volume = SpreadOf(std::move(volume));
    RedrawRepresentative();
    complete_ = true;
    // The hourly values are not needed any more.
    std::vector<std::vector<float>>().swap(kept_);
    keptValues_.store(0, std::memory_order_relaxed);
}

int NearestPeakRealisation(const std::vector<RealisationSummary>& realisations, double medianPeak)
{
    int nearest = -1;
    double distance = 0;
    for (std::size_t i = 0; i < realisations.size(); ++i) {
        const RealisationSummary& r = realisations[i];
        if (!r.ok)
            continue;
        const double d = std::abs(static_cast<double>(r.peak) - medianPeak);
        if (nearest < 0 || d < distance) {
            nearest = static_cast<int>(i);
            distance = d;
        }
    }
    return nearest;
}

void SeriesJob::RedrawRepresentative()
{
    const int index = NearestPeakRealisation(result_.realisations, result_.peak.percentiles[kMedianSeriesLevel]);
    if (index < 0)
        return;
    // The realisation's draws depend only on (seed, index), so it comes out as it did in the
    // series; it ran then, so it runs now.
    SubstreamSource random(seed_, static_cast<std::uint64_t>(index));
    RealisationWorkspace work;
    try {
        const RealisationResult r = RunRealisation(inputs_, random, work);
        result_.representativeDischarge.assign(r.ordinates + 1, r.ordinates + 1 + r.length);
        result_.representative = index;
    } catch (const std::exception&) {
        // Left without a representative rather than with a wrong one.
    }
}

SeriesResult RunSeries(const ComputationInputs& inputs, int count, std::uint64_t seed, int threads,
                       std::size_t bandBudget)
{
    SeriesJob job(inputs, count, seed, threads, bandBudget);
    if (threads <= 0)
        while (!job.Step(std::chrono::seconds(1))) {}
    std::optional<SeriesResult> result = job.Take();
    return result ? std::move(*result) : SeriesResult{};
}

}  // namespace moravel::model
