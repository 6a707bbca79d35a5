#pragma once
// Simulated passengers in a run by the timetable: after each departure, someone on board
// asks to stop at the next stop the trip calls at with a chance per stop, at a random
// moment between the departure and kLeadMs (run time) before that stop; never where the
// timetable says nobody alights there (GTFS drop_off_type 1). Seeded, so a run can be
// played again with the same passengers.
#include <QObject>
#include <QTimer>
#include <optional>
#include <random>

#include "formats/DiaFile.h"

class DiaRun;
class StopRequest;

// The draw alone: one request or none for the way from stop `from` (left at departMs).
class PassengerDraw {
public:
    static constexpr qint64 kLeadMs = 15000;
    struct Request {
        int stop = -1;    // 0-based row the request is for
        qint64 atMs = 0;  // run time, in ms of the service day
        friend bool operator==(const Request&, const Request&) = default;
    };
    PassengerDraw(quint32 seed, int chancePercent);
    // Two numbers are drawn for every departure, whatever comes of them, so each stop's
    // outcome depends only on the seed and the departures before it.
    std::optional<Request> next(const dia::Trip& trip, int from, qint64 departMs);

private:
    std::mt19937 rng_;
    int chance_;
};

// The draw on a run: requests at their moments through the stop request, as a press.
class Passengers : public QObject {
    Q_OBJECT

public:
    Passengers(DiaRun& run, StopRequest& request, QObject* parent = nullptr);
    // On or off (off: nothing planned), with the chance per stop (0..100) and the seed.
    void setUp(bool on, int chancePercent, quint32 seed);
    bool isOn() const { return draw_.has_value(); }
    const std::optional<PassengerDraw::Request>& planned() const { return planned_; }
    // Presses when the run's clock has reached the planned moment; else waits again.
    void poll();

private:
    void departed(int stop, qint64 dueMs);
    void arm();

    DiaRun& run_;
    StopRequest& request_;
    std::optional<PassengerDraw> draw_;
    std::optional<PassengerDraw::Request> planned_;
    QTimer timer_;
};
