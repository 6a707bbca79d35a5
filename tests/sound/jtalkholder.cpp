// Holds one synthesis by the open_jtalk given until it is killed, for the test that kills
// a program under its running child.
//   sound_jtalkholder PROGRAM DICTIONARY VOICE
#include <QCoreApplication>

#include "sound/jtalk.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    speech::jtalk::Install in;
    in.program = QString::fromLocal8Bit(argv[1]);
    in.dictionary = QString::fromLocal8Bit(argv[2]);
    speech::jtalk::Synthesis s(in, QString::fromLocal8Bit(argv[3]), {}, {QStringLiteral("次は")},
                               [](const QString&) { return QStringLiteral("ツギワ"); });
    s.start();
    return app.exec();
}
