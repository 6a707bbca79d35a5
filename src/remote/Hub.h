#pragma once
// The one place the remote interface meets the program: a command line in, a reply out;
// the state as one JSON object; every change the outside may follow as an event. The local
// socket, D-Bus and other front ends all go through it. Commands work the console only
// as a click or a key does, so a disabled button refuses a command as it refuses a click.
#include <QElapsedTimer>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "remote/Command.h"

class DiaRun;

namespace remote {

struct Reply {
    bool ok = false;
    QString text;
};

class Hub : public QObject {
    Q_OBJECT

public:
    // The first hub made is the process's own until it is destroyed.
    explicit Hub(QObject* parent = nullptr);
    ~Hub() override;
    static Hub* instance();

    // After the windows exist: follows the console, the board and the sound, and takes
    // commands. Until then every command is refused as "starting".
    void attach();
    bool attached() const { return attached_; }

    // One command line of the vocabulary.
    Reply execute(const QString& line);
    // The same for front ends that must not wait: `done` gets the reply once the command
    // has done what it shows. A long stop name scrolls inside the click that showed it
    // until the next name comes; such a command is answered as soon as its stop is shown,
    // and commands coming meanwhile run inside that scroll, as clicks do.
    void execute(const QString& line, std::function<void(const Reply&)> done);
    // True while a command is being carried out (a lamp test, a box it opened): front ends
    // hold further lines until it has ended.
    bool busy() const { return depth_ > 0; }

    QJsonObject state() const;

    // Extensions: a new command word (or one taking a built-in word's place), a field of
    // the state, an event of its own (named ahead, so that the bus's introspection shows it
    // before it is first sent).
    void addCommand(QString word, std::function<Reply(const QStringList& args)> fn);
    void addStateField(QString name, std::function<QJsonValue()> fn);
    void addEvent(const QString& name);
    void emitEvent(QString name, QJsonObject fields);

    // Every command word, built-in and added, and every event name known so far.
    QStringList commandWords() const;
    QStringList eventNames() const;

    // Milliseconds since the hub was made (the "t" of events).
    qint64 sinceStartMs() const { return clock_.elapsed(); }

    // What "quit" does; the start-up module installs it (save, then end as はい does).
    void setQuitHandler(std::function<Reply()> fn) { quit_ = std::move(fn); }

signals:
    void event(const QJsonObject& e);
    // A command has ended and nothing else is being carried out.
    void idle();

private:
    Reply earlyReply(const Command& c);
    Reply runCommand(const Command& c);
    void connectConsole();
    void connectRun(DiaRun& run);
    void connectSound();
    void detachSound();
    void pollSpeech();

    QElapsedTimer clock_;
    bool attached_ = false;
    int depth_ = 0;
    std::map<QString, std::function<Reply(const QStringList&)>> commands_;
    std::vector<std::pair<QString, std::function<QJsonValue()>>> fields_;
    QStringList events_;
    std::function<Reply()> quit_;

    // What the console did that an event reports once the board shows it.
    bool stepPending_ = false;
    bool routePending_ = false;
    // Commands under way that answer from outside execute(): innermost last.
    struct Pending {
        std::function<void(const Reply&)> done;
        std::function<Reply()> early;  // the reply once its stop is shown
        bool started = false;
        bool shown = false;
        bool replied = false;
    };
    std::vector<std::shared_ptr<Pending>> pending_;
    void answerShown();
    // The announcement being spoken (its line), -1 when none.
    int speakingLine_ = -1;
    QString speakingText_;
    class QTimer* speechPoll_ = nullptr;
    int soundObserver_ = -1;
    int speakObserver_ = -1;
    int runState_ = 0;
};

}  // namespace remote
