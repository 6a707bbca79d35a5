/*
 * Takes command lines in, carries them out and hands back a reply, and sends changes out as
 * events. The plain execute() checks the line, tries the added words, then falls back on parse()
 * and runCommand(). The overload with a callback leaves an entry in pending_, which the plain one
 * marks as started; answerShown() may answer that entry while its command is still running. depth_
 * counts commands nested inside one another, and lines are refused until attach() has run.
 */
#include "remote/Hub.h"

#include <QTimer>

namespace remote {

namespace {

Hub* g_hub = nullptr;

}  // namespace

Hub::Hub(QObject* parent) : QObject(parent), events_(builtinEvents()) {
    clock_.start();
    if (!g_hub) g_hub = this;
}

Hub::~Hub() {
    if (g_hub == this) g_hub = nullptr;
    if (soundObserver_ >= 0) detachSound();
}

Hub* Hub::instance() { return g_hub; }

void Hub::attach() {
    if (attached_) return;
    attached_ = true;
    connectConsole();
    connectSound();
}

Reply Hub::execute(const QString& line) {
    if (const std::optional<QString> f = lineFault(line.toUtf8())) return {false, *f};
    const QStringList w = words(line);
    if (w.isEmpty()) return {false, QStringLiteral("empty command")};
    if (!attached_) return {false, QStringLiteral("starting: the console is not ready yet")};
    ++depth_;
    // An answer-from-outside call waiting for this very command.
    const std::shared_ptr<Pending> mine = !pending_.empty() && !pending_.back()->started ? pending_.back() : nullptr;
    // Once marked, the entry cannot be taken by a command nested inside this one.
    if (mine) mine->started = true;
    Reply r;
    // Added words are looked up before parse(), so they win over built-in ones; their function
    // gets the arguments without the word itself.
    if (const auto it = commands_.find(w[0]); it != commands_.end()) {
        r = it->second(w.mid(1));
    } else if (const Parsed p = parse(w); !p.command) {
        r = {false, p.error};
    } else {
        if (mine) mine->early = [this, c = *p.command] { return earlyReply(c); };
        r = runCommand(*p.command);
    }
    if (--depth_ == 0) emit idle();
    return r;
}

void Hub::execute(const QString& line, std::function<void(const Reply&)> done) {
    auto p = std::make_shared<Pending>();
    p->done = std::move(done);
    pending_.push_back(p);
    const Reply r = execute(line);
    std::erase(pending_, p);
    if (!p->replied) p->done(r);
}

// The stop is shown and the command has not returned: its name scrolls. Answer now.
void Hub::answerShown() {
    // Walks a copy, since a callback may start another command and so change pending_.
    for (const auto& p : std::vector(pending_))
        if (p->shown && !p->replied) {
            p->replied = true;
            p->done(p->early ? p->early() : Reply{true, QStringLiteral("ok")});
        }
}

void Hub::addCommand(QString word, std::function<Reply(const QStringList&)> fn) {
    commands_[std::move(word)] = std::move(fn);
}

void Hub::addStateField(QString name, std::function<QJsonValue()> fn) {
    for (auto& f : fields_)
        if (f.first == name) {
            f.second = std::move(fn);
            return;
        }
    fields_.emplace_back(std::move(name), std::move(fn));
}

void Hub::addEvent(const QString& name) {
    if (!events_.contains(name)) events_ << name;
}

void Hub::emitEvent(QString name, QJsonObject fields) {
    addEvent(name);
    // These two keys replace any of the same name the caller passed in.
    fields.insert(QStringLiteral("event"), name);
    fields.insert(QStringLiteral("t"), sinceStartMs());
    emit event(fields);
}

QStringList Hub::commandWords() const {
    QStringList out = builtinWords();
    for (const auto& c : commands_)
        if (!out.contains(c.first)) out << c.first;
    return out;
}

QStringList Hub::eventNames() const { return events_; }

}  // namespace remote
