#pragma once
// What a database text that a person typed or picked stands for, and whether it can be used: a server
// string goes to the server as it is (only the server knows its files); a local path must name an
// existing file.

#include <QString>

enum class TDatabaseChoiceKind {
    Blank,       // nothing typed
    Server,      // "host:path" or "host/port:path"
    LocalFile,   // a path of an existing file
    MissingFile, // a path where no file is
    NotAFile,    // a path of a folder or another non-file
};

struct TDatabaseChoice {
    TDatabaseChoiceKind kind = TDatabaseChoiceKind::Blank;
    QString database; // the text without leading and trailing blanks
    QString problem;  // why it cannot be used, in the user's words; empty when it can

    bool usable() const { return problem.isEmpty(); }
};

TDatabaseChoice CheckDatabaseChoice(const QString& text);
