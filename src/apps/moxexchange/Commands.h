#pragma once
// The commands of the command-line tool. Each takes the arguments after its name and returns the exit
// code: 0 success, 1 an error (one clear message on stderr), 2 wrong arguments (a usage line). A command
// checks every argument that can fail before it opens a database for change or writes a file.

#include <QString>
#include <QStringList>

#include <stdexcept>

// Wrong arguments: main prints the message and the command's usage line, exit code 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A run that cannot go on (a file that is missing, a key the database lacks): main prints the message,
// exit code 1.
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

int RunCreateDb(const QStringList& arguments);
int RunDbInfo(const QStringList& arguments);
int RunExport(const QStringList& arguments);
int RunInfo(const QStringList& arguments);
int RunImport(const QStringList& arguments);
