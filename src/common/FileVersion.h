#pragma once
// The version a program file carries. The build stamps every executable of this project with its
// version "major.minor.release.build" in a marked record (see FileVersion.cpp), so a program file can be
// asked for it the way the database is asked for its structure version.

#include <QString>

// The third (release) and fourth (build) parts of the version stamped into the file at `path`; 0 when
// the file cannot be read or carries no stamp.
quint16 FileVersionRelease(const QString& path);
quint16 FileVersionBuild(const QString& path);

// The version of the running program, "major.minor.release.build".
QString ProgramFileVersion();
