#pragma once
// A passenger's stop request (降車ボタン): pressed, it plays the chime, speaks the request
// announcement and lights the とまります lamp until the bus has stopped (the next data step
// forward), a route is set or the display is erased. A request while one is lit does
// nothing more, as on a bus. Its options live in a side file beside the settings file.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "platform/scoped.h"

class StopRequest : public QObject {
    Q_OBJECT

public:
    enum class By { Button, Key, Remote, Passenger };
    static QString byName(By by);  // "button", "key", "remote", "passenger"

    struct Options {
        QString chime;         // a sound file; empty: no chime
        QString announcement;  // spoken in the chosen voice; empty: nothing spoken
        bool strip = false;    // the lamp strip below the board
        bool passengers = false;  // simulated passengers press it in a run by the timetable
        int chance = 30;          // their chance per stop, in percent
        friend bool operator==(const Options&, const Options&) = default;
    };
    static QString defaultAnnouncement() { return QStringLiteral("次、止まります。"); }
    // The chime shipped with the sample sounds, where one is found; empty otherwise.
    static QString defaultChime();

    // The side file "<model>request.ini": [request] chime, announcement, strip, passengers,
    // chance (0..100) and seed (passengers' draw; none: a new one each run). A key left
    // out takes its default; an empty chime or announcement stays empty.
    static QString sideFileName();
    static Options loadOptions();
    static std::optional<quint32> passengerSeed();
    static bool saveOptions(const Options& options);
    class ScopedSideFile : platform::ScopedReplace<std::optional<QString>> {
    public:
        explicit ScopedSideFile(const QString& path);
    };

    // What a request says: the announcement is given to `say` once the chime has had
    // `chimeMs` to sound (the chime plays at once on a channel of its own).
    using Say = std::function<void(const QString& text)>;
    explicit StopRequest(QObject* parent = nullptr);
    void setSay(Say say) { say_ = std::move(say); }

    const Options& options() const { return options_; }
    void setOptions(const Options& options) { options_ = options; }

    bool isLit() const { return lit_; }
    // False (and nothing happens) while a request is lit.
    bool request(By by);
    // The lamp goes out ("step", "route", "erase", "cancel"); false when it was not lit.
    bool clear(const QString& why);

signals:
    void lit(StopRequest::By by);
    void cleared(const QString& why);
    void changed(bool lit);

private:
    Options options_;
    bool lit_ = false;
    Say say_;
    QTimer announce_;
};
