#pragma once
// A sound back end that plays nothing and writes each play into a log, for tests of
// sequencing. Header only: include it from tests that link the sound library.
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "platform/appinfo.h"
#include "sound/mdlSndAPI.h"

namespace testsound {

// Each play is logged as "<prefix><alias suffix> <file name> sync|async" ("S1 key.wav async").
class RecordingBackend : public mdlSndAPI::Backend {
public:
    explicit RecordingBackend(QStringList& log, QString prefix = {}) : log_(log), prefix_(std::move(prefix)) {}
    void close(const QString&) override {}
    bool open(const QString& alias, const QString& file, mdlSndAPI::DeviceType) override {
        opened_ = alias.mid(appinfo::modelName().size()) + " " + QFileInfo(file).fileName();
        return true;
    }
    void stop(const QString&) override {}
    void play(const QString&, bool wait) override {
        log_ << prefix_ + opened_ + (wait ? " sync" : " async");
        if (onPlay) onPlay();
    }

    std::function<void()> onPlay;  // runs as each sound starts

private:
    QStringList& log_;
    QString prefix_;
    QString opened_;
};

}  // namespace testsound
