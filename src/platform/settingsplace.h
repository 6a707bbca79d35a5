#pragma once
// Where the settings file and its side files live.
//
// A copy run from a folder it may write (the source tree, a USB stick) keeps them beside
// the executable. An installed copy keeps them in the user's configuration folder,
// $XDG_CONFIG_HOME/<model>/ (by default ~/.config/<model>/). A copy counts as installed
// when its folder is not writable, or when it sits in an installed layout: the executable
// in <prefix>/bin with the program's data folder <prefix>/share/<model>/ beside it. The
// layout test is what decides for root, who may write any folder. `--settings FILE`
// overrides both.
#include <QString>
#include <optional>

#include "platform/scoped.h"

namespace settingsplace {

// The facts the rule looks at.
struct Facts {
    QString exeDir;  // the executable's folder
    QString model;   // the executable's name, the model number
    bool exeDirWritable = true;
    QString dataDir;        // the installed data folder, empty when there is none
    QString xdgConfigHome;  // $XDG_CONFIG_HOME as set, possibly empty
    QString home;           // $HOME
    QString chosenFile;     // --settings FILE, empty when not given
};

// The settings file for these facts; empty when no name can be made.
QString fileFor(const Facts& f);

// The installed data folder of a program in exeDir named model: <exeDir>/../share/<model>
// when exeDir is a folder named "bin" and that folder exists; empty otherwise.
QString dataDirFor(const QString& exeDir, const QString& model);

// Whether the settings may be written in this folder: it exists, its permissions allow
// it and it is not on a read-only file system.
bool folderWritable(const QString& dir);

// The facts of this run (the chosen file as set by useFile).
Facts current();

// The installed data folder of this run (<prefix>/share/<model>), empty when the program
// is not installed.
QString dataDir();
// Its sample data (routes, announcements, sounds, panels, plug-ins), empty when absent.
QString sampleDir();

// The settings file of this run, and the folder its side files go in.
QString file();
QString folder();

// `--settings FILE`: from now on this is the settings file. A relative name is taken from
// the current folder at the time of the call.
void useFile(const QString& path);

// Makes `path` the settings file while alive, as given; an empty one is a name that
// cannot be used (tests).
class ScopedFile : platform::ScopedReplace<std::optional<QString>> {
public:
    explicit ScopedFile(const QString& path);
};

}  // namespace settingsplace
