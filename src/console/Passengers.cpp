#include "console/Passengers.h"

#include <algorithm>

#include "console/DiaRun.h"
#include "console/StopRequest.h"

PassengerDraw::PassengerDraw(quint32 seed, int chancePercent) : rng_(seed), chance_(std::clamp(chancePercent, 0, 100)) {}

std::optional<PassengerDraw::Request> PassengerDraw::next(const dia::Trip& trip, int from, qint64 departMs) {
    const int roll = int(rng_() % 100);
    const quint32 moment = rng_();
    int to = from + 1;
    while (to < int(trip.times.size()) && trip.times[size_t(to)] == dia::kNoTime) ++to;
    if (to >= int(trip.times.size()) || roll >= chance_ || trip.noDropOff(to)) return std::nullopt;
    const qint64 latest = qint64(trip.times[size_t(to)]) * 1000 - kLeadMs;
    // A stop too close to leave the lead: the request comes as the bus leaves.
    const qint64 span = std::max<qint64>(0, latest - departMs);
    return Request{to, departMs + (span == 0 ? 0 : qint64(moment % quint64(span + 1)))};
}

Passengers::Passengers(DiaRun& run, StopRequest& request, QObject* parent)
    : QObject(parent), run_(run), request_(request) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Passengers::poll);
    connect(&run_, &DiaRun::departed, this, &Passengers::departed);
    connect(&run_, &DiaRun::ended, this, [this](const QString& why) {
        planned_.reset();
        timer_.stop();
        // At the terminus the bus has stopped for everyone.
        if (why.isEmpty()) request_.clear(QStringLiteral("end"));
    });
}

void Passengers::setUp(bool on, int chancePercent, quint32 seed) {
    planned_.reset();
    timer_.stop();
    draw_.reset();
    if (on) draw_.emplace(seed, chancePercent);
}

void Passengers::departed(int stop, qint64 dueMs) {
    planned_.reset();
    timer_.stop();
    const dia::Trip* trip = run_.trip();
    if (!draw_ || !trip) return;
    planned_ = draw_->next(*trip, stop, std::max(dueMs, run_.runMs()));
    arm();
}

void Passengers::arm() {
    if (!planned_) return;
    // Real time to the moment at the run's speed; looked at again then, as the run may
    // have paused or changed speed meanwhile.
    const qint64 left = planned_->atMs - run_.runMs();
    timer_.start(int(std::clamp<qint64>(left / std::max(1, run_.speed()), 0, 60000)));
}

void Passengers::poll() {
    if (!planned_) return;
    if (run_.state() == DiaRun::State::Paused) {
        timer_.start(500);  // the clock stands still: look again later
        return;
    }
    if (run_.state() != DiaRun::State::Running) {
        planned_.reset();
        return;
    }
    if (run_.runMs() < planned_->atMs) {
        arm();
        return;
    }
    planned_.reset();
    request_.request(StopRequest::By::Passenger);
}
