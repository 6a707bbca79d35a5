#pragma once
// Writing a file the program owns: whole or not at all, and only ever replacing a regular
// file. A link to a regular file is written through (the link stays); a name that leads
// to a folder, pipe (FIFO), device or socket is refused and nothing is written.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace platform {

// Why the path may not be written, or an empty text when it may: it names a regular
// file or nothing yet.
QString saveRefusal(const QString& path);

// QSaveFile that refuses a target other than a regular file, at open and again just
// before the rename. Use it in place of QSaveFile; error() stays OpenError on a refusal.
class SaveFile : public QSaveFile {
public:
    explicit SaveFile(const QString& name) : QSaveFile(name) {}
    bool open(OpenMode mode) override;
    // Hides QSaveFile::commit: the target is checked once more before it is replaced.
    bool commit();
    // True when the last open() or commit() failed because of what the name leads to.
    bool refused() const { return refused_; }

private:
    bool refused_ = false;
};

struct SaveResult {
    bool ok = false;
    bool refused = false;  // the target is not a regular file
    QFileDevice::FileError error = QFileDevice::NoError;
    QString reason;
};

// Replaces the file with the bytes, unbuffered so that a short write shows.
SaveResult saveFile(const QString& path, const QByteArray& bytes);

// Makes room for `files` more files open at once (SaveFiles kept open until all are
// written): raises the soft limit of open files towards the hard one, which is often
// far above the 1024 a desktop session starts with. False when the hard limit is lower.
bool allowOpenFiles(qsizetype files);

}  // namespace platform
