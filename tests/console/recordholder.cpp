// Starts a recording of the 録画 window with the program given, and holds it until it is
// killed: for the test that kills a program under its running recording.
//   console_recordholder PROGRAM
#include <QApplication>
#include <QDate>
#include <QLineEdit>

#include "console/RecordDialog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    const RecordDialog::ScopedProgram program(QString::fromLocal8Bit(argv[1]));
    RecordDialog d;
    d.setRun("1", "1便", "/nowhere/dor4.in4", QDate(2027, 1, 4));
    d.txtFile->setText("/nowhere/a.mp4");
    d.cmdRecord_Click();
    return app.exec();
}
