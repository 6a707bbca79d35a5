// Build step: writes the introspection of the remote interface for a model name: every
// command word and event of the running program, those it adds at its start included.
//   remote_dbusxml MODEL OUT
#include <QCoreApplication>
#include <QSaveFile>

#include "remote/Command.h"
#include "remote/Interface.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    const QString model = QString::fromLocal8Bit(argv[1]);
    out.write(remote::dbus::document(model, remote::programWords(), remote::programEvents()).toUtf8());
    return out.commit() ? 0 : 1;
}
