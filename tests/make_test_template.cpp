// Makes the schema-only database that the database tests copy (replacing an older one).
#include "database/DbError.h"
#include "database/Schema.h"
#include "database/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The exit code is 2 for a wrong argument count, 1 when creating the database throws a
    // DbError, and 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_template FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    // The old file is removed first so the schema goes into a fresh file. A missing file only
    // makes remove return false, and that result is ignored.
    QFile::remove(file);
    ConnectionParams params;
    params.database = file;
    params.userName = DefaultUserName();
    params.password = DefaultPassword();
    try {
        CreateMoxDatabase(params, false);
    } catch (const DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
