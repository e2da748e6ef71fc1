#include "database/DataModules.h"

#include "common/UserInteraction.h"
#include "database/DbError.h"
#include "database/DbMessage.h"
#include "database/InitMOX.h"
#include "database/PasswordVault.h"
#include "database/ProcessStop.h"
#include "database/SettingsStore.h"

#include <QSysInfo>

#include <ibase.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include <pwd.h>
#include <unistd.h>

namespace {

std::vector<std::function<void()>>& AfterLoginResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

std::function<void()>& SettingsReset()
{
    static std::function<void()> reset;
    return reset;
}

QString ProcessUserName()
{
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// The login dialog: shows the database name and the user name; on OK copies what was typed back and,
// when "Сохранить пароль" is ticked, saves the password before the connection is tried.
bool LoginDialog(const QString& databaseName, QString& userName, QString& password, bool nameReadOnly)
{
    LoginRequest request;
    request.databaseName = databaseName;
    request.userName = userName;
    request.password = password;
    request.userNameReadOnly = nameReadOnly;
    if (!Interaction().askLogin(request))
        return false;
    userName = request.userName;
    password = request.password;
    if (request.savePassword) {
        QString reason;
        if (!SavePassword(password, reason))
            Interaction().showMessage(MessageKind::Warning,
                                      QStringLiteral("Пароль не сохранен: хранилище паролей недоступно (%1).")
                                          .arg(reason));
    }
    return true;
}

// What an exception says, for the messages shown to the user.
QString MessageOf(const std::exception& error) { return ReadableMessage(error); }

const char* const kMainConnectionName = "FBConnection";

} // namespace

// ---------------------------------------------------------------------------------------------------
// Reference connection

TRef_DataModule::TRef_DataModule()
{
    ConnectionParams params;
    params.userName = DefaultUserName();
    params.password = DefaultPassword();
    SQLConnection.setParams(params);
}

void TRef_DataModule::setDatabase(const QString& database) { SQLConnection.setDatabase(database); }

SqlStatement& TRef_DataModule::SQLQueryCables()
{
    return SQLConnection.statement(QStringLiteral("select * from \"Cables\" where \"Ident\"=:p1"));
}

namespace {

// The process-wide modules are held by plain pointers, which no static destructor frees: a module left
// at the end of the process is never closed after main has returned (the engine and the helpers a close
// needs may be gone by then). ReleaseDataModules() frees them before main returns.
TRef_DataModule*& RefInstance()
{
    static TRef_DataModule* instance = nullptr;
    return instance;
}

TData*& DataInstance()
{
    static TData* instance = nullptr;
    return instance;
}

} // namespace

TRef_DataModule& RefData()
{
    if (!RefInstance())
        RefInstance() = new TRef_DataModule;
    return *RefInstance();
}

// ---------------------------------------------------------------------------------------------------
// Main connection

TDataCommon::TDataCommon()
{
    ConnectionParams params;
    params.userName = DefaultUserName();
    params.password = DefaultPassword();
    Connection.setParams(params);
    Connection.afterConnect = [this] { ConnectionAfterConnect(); };
    Connection.beforeDisconnect = [this] { ConnectionBeforeDisconnect(); };
    VendorLib = ReadRegString(QStringLiteral("VendorLib"));
}

TDataCommon::~TDataCommon()
{
    parts_.clear(); // they read from the connection closed below
    try {
        while (Connection.transactionIndex() >= 0)
            Connection.rollback();
        Connection.close();
    } catch (...) {
        // Closing at the end of the process: nothing left to tell anyone.
    }
}

void TDataCommon::SetSettingsReset(std::function<void()> reset) { SettingsReset() = std::move(reset); }

void TDataCommon::AddAfterLoginReset(std::function<void()> reset) { AfterLoginResets().push_back(std::move(reset)); }

void TDataCommon::StartTransaction()
{
    Connection.startTransaction();
    if (Connection.transactionIndex() > 2)
        Interaction().showMessage(MessageKind::Information,
                                  QStringLiteral("CommitTransaction № %1").arg(Connection.transactionIndex()));
}

void TDataCommon::CommitTransaction() { Connection.commit(); }

void TDataCommon::RollbackTransaction() { Connection.rollback(); }

QString TDataCommon::DataBaseVersion() const
{
    if (!Connection.isOpen())
        return {};
    return QStringLiteral("3.0.%1.%2").arg(FRelease).arg(FBuild);
}

bool TDataCommon::SetDataBaseName(const QString& name, bool askLogin)
{
    loginCancelled_ = false;
    ShowStatus(QStringLiteral("Подключение к базе данных"));
    DbConnection temporary;
    ConnectionParams params = Connection.params();
    params.database = name;
    bool cancelled = false;
    try {
        const QString savedUser = ReadRegString(QStringLiteral("user_name"));
        if (!savedUser.isEmpty())
            params.userName = savedUser;
        const QString savedPassword = ReadSavedPassword();
        if (!savedPassword.isEmpty())
            params.password = savedPassword;
        temporary.setParams(params);

        // With both values saved the dialog appears only when Shift is held down.
        askLogin = askLogin || savedUser.isEmpty() || savedPassword.isEmpty() || Interaction().isShiftPressed();
        if (!askLogin)
            temporary.open();
        if (!temporary.isOpen()) {
            QString user = savedUser;
            QString password = savedPassword;
            if (!LoginDialog(QLatin1String(kMainConnectionName), user, password, false)) {
                cancelled = true;
                loginCancelled_ = true;
                return false;
            }
            params.userName = user;
            params.password = password;
            temporary.setParams(params);
            temporary.open();
            WriteRegString(QStringLiteral("user_name"), user);
        }

        FRelease = 0;
        FBuild = 0;
        try {
            SqlStatement& version = temporary.statement(QStringLiteral("select \"Release\",\"Build\" from \"Version\""));
            version.exec();
            if (version.next()) {
                FRelease = quint8(IntValue(version.value(0)));
                FBuild = quint8(IntValue(version.value(1)));
            }
            version.finish();
        } catch (const std::exception&) {
            FRelease = 0;
            FBuild = 0;
        }

        Connection.close();
        Connection.setParams(params);
        Connection.open();
        for (const auto& reset : AfterLoginResets())
            reset();
        return true;
    } catch (const std::exception& error) {
        if (!cancelled)
            Interaction().showMessage(MessageKind::Error,
                                      QStringLiteral("Ошибка при подключении к базе данных\r") + MessageOf(error));
        return false;
    }
}

void TDataCommon::ConnectionAfterConnect()
{
    bool structureError = false;
    StartTransaction();
    try {
        SqlStatement& record =
            Connection.statement(QStringLiteral("EXECUTE PROCEDURE \"InsertUsersInfo\"(?,?,?,?)"));
        record.bind(0, QSysInfo::machineHostName().left(20));
        record.bind(1, ProcessUserName().left(50));
        record.bind(2, NullOf(QMetaType::QDateTime));
        record.bind(3, NullOf(QMetaType::QDateTime));
        record.exec();
        if (record.next())
            connectionRecord_ = IntValue(record.value(0));
        record.finish();
        CommitTransaction();
        StartTransaction();
    } catch (const std::exception&) {
        structureError = true;
    }
    try {
        if (SettingsReset())
            SettingsReset()();
        // The settings live in "InitParams": a database without it cannot serve them.
        SqlStatement& probe = Connection.statement(QStringLiteral("select first 1 \"Key\" from \"InitParams\""));
        probe.exec();
        probe.finish();
    } catch (const std::exception&) {
        structureError = true;
    }
    ShowStatus(QStringLiteral("Загрузка списка расчетных периодов"));
    if (structureError)
        Interaction().showMessage(MessageKind::Warning, QStringLiteral("Ошибка в структуре базы данных"));
    try {
        if (Connection.transactionIndex() >= 0)
            RollbackTransaction();
    } catch (const std::exception&) {
        // Nothing was written in this transaction; a failed rollback leaves nothing behind.
    }
    ShowStatus(QStringLiteral("Готово"));
}

void TDataCommon::ConnectionBeforeDisconnect()
{
    const int level = Connection.transactionIndex();
    try {
        StartTransaction();
        SqlStatement& update = Connection.statement(
            QStringLiteral("update \"UsersInfo\" set \"DisconnectedTime\"='NOW' where \"Ident\"=:Ident"));
        update.bind(QStringLiteral("Ident"), connectionRecord_);
        update.exec();
        CommitTransaction();
    } catch (const std::exception&) {
        // The disconnection time is a courtesy: a failure only rolls back its own transaction.
        try {
            while (Connection.transactionIndex() > level)
                RollbackTransaction();
        } catch (const std::exception&) {
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// TData

void CreateKeyTableIfMissing(DbConnection& connection)
{
    SqlStatement& exists = connection.statement(QStringLiteral(
        "select rdb$relation_name from rdb$relations where (rdb$system_flag = 0) and "
        "(rdb$view_source is null) and rdb$relation_name='tmpGUIDs';"));
    exists.exec();
    const bool present = exists.next();
    exists.finish();
    if (!present)
        connection.executeOnce(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE \"tmpGUIDs\" (ID INTEGER,\n"
                                              "GUID  \"TIntegerIdent\",\"OwnerGUID\"  INTEGER) ON COMMIT "
                                              "DELETE ROWS"));
}

namespace {

// True when the engine refused the statement for want of a right: no permission for an object, or
// none for a change of the database's structure (creating a table).
bool LacksRight(const DbError& error)
{
    for (const DbEngineError& entry : error.engine())
        if (entry.code == isc_no_priv || entry.code == isc_dyn_no_priv)
            return true;
    return false;
}

} // namespace

TData::TData() = default;

int PackFirebirdVersion(const QString& version)
{
    const int first = version.indexOf(QLatin1Char('.'));
    const int second = first < 0 ? -1 : version.indexOf(QLatin1Char('.'), first + 1);
    if (first < 0 || second < 0)
        throw std::invalid_argument("bad version text");
    bool okMajor = false;
    bool okMinor = false;
    bool okRelease = false;
    const int major = version.left(first).trimmed().toInt(&okMajor);
    const int minor = version.mid(first + 1, second - first - 1).trimmed().toInt(&okMinor);
    const int release = version.mid(second + 1, 5).trimmed().toInt(&okRelease);
    if (!okMajor || !okMinor || !okRelease)
        throw std::invalid_argument("bad version text");
    return major * 65536 + minor * 256 + release;
}

bool TData::SetDataBaseName(const QString& name, bool askLogin)
{
    ShowStatus(QStringLiteral("Подключение к базе данных"));
    QString database = name;
    if (database.isEmpty())
        database = ReadRegString(QStringLiteral("MOXCurrentBase"));
    if (database.isEmpty())
        database = QStringLiteral("E:\\Bases\\_22_\\DEMO_V22.gdb");

    const bool result = TDataCommon::SetDataBaseName(database, askLogin);
    if (!result)
        return false;
    QString text;
    try {
        SqlStatement& engine = Connection.statement(
            QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"));
        engine.exec();
        if (!engine.next())
            throw DbError(QStringLiteral("no engine version"));
        text = TextValue(engine.value(0));
        engine.finish();
        FFirebirdVerision = PackFirebirdVersion(text);

        bool odsKnown = false;
        try {
            SqlStatement& ods =
                Connection.statement(QStringLiteral("select MON$ODS_MAJOR, MON$ODS_MINOR from MON$DATABASE"));
            ods.exec();
            odsKnown = ods.next();
            ods.finish();
        } catch (const DbError&) {
            odsKnown = false;
        }
        if (odsKnown) {
            try {
                CreateKeyTableIfMissing(Connection);
            } catch (const DbError& error) {
                // A user who may not create tables (anyone but the database's owner) still works on a
                // server that reported its version: the missing right says nothing about its age.
                if (!LacksRight(error))
                    throw;
            }
        }
    } catch (const std::exception&) {
        FFirebirdVerision = 66816;
        text = QStringLiteral("1.5.0 или младше");
    }
    versionText_ = QStringLiteral("Firebird версия ") + text;
    return result;
}

bool OpenAskingLogin(DbConnection& connection, const QString& database)
{
    ConnectionParams params = connection.params();
    if (params.database != database) {
        params.database = database;
        connection.setParams(params);
    }
    bool typed = false; // the user name and password tried last were typed by the person
    for (;;) {
        try {
            connection.open();
            return true;
        } catch (const DbError& error) {
            if (!LoginRefused(error))
                throw;
            if (typed)
                Interaction().showMessage(MessageKind::Error,
                                          QStringLiteral("Ошибка при подключении к базе данных\r") + MessageOf(error));
        }
        QString user = ReadRegString(QStringLiteral("user_name"));
        QString password = ReadSavedPassword();
        if (!LoginDialog(database, user, password, false))
            return false;
        params.userName = user;
        params.password = password;
        connection.setParams(params);
        typed = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Process-wide data module

void InitDataModule()
{
    if (!DataInstance()) {
        DataInstance() = new TData;
        InstallInitMOXStorage(*DataInstance());
    }
}

TData& Data()
{
    InitDataModule();
    return *DataInstance();
}

void ReleaseDataModules()
{
    // The settings read and write through the main module's connection: not once the module is gone.
    if (DataInstance())
        UninstallInitMOXStorage();
    delete std::exchange(DataInstance(), nullptr);
    delete std::exchange(RefInstance(), nullptr);
}

namespace {

struct UnplannedExit {
    int code = 1;
    QString reason;
    std::thread::id mainThread;
};

UnplannedExit*& UnplannedExitSetting()
{
    static UnplannedExit* setting = nullptr;
    return setting;
}

void StopAtExit()
{
    // The planned end released the modules before main returned.
    const UnplannedExit* setting = UnplannedExitSetting();
    if (!setting || (!DataInstance() && !RefInstance()))
        return;
    RequestStop(setting->code, setting->reason);
    // Only the main thread uses the modules; exit() called on another thread while the main thread may
    // be inside one of them leaves the attachments to the process's end.
    if (std::this_thread::get_id() == setting->mainThread) {
        try {
            ReleaseDataModules();
        } catch (...) {
        }
    }
    EndStoppedProcess(StopExitCode());
}

} // namespace

void StopAtUnplannedExit(int exitCode, const QString& reason)
{
    if (UnplannedExitSetting())
        return;
    UnplannedExitSetting() = new UnplannedExit{exitCode, reason, std::this_thread::get_id()};
    std::atexit(StopAtExit);
}

bool IsConnected() { return DataInstance() && DataInstance()->Connection.isOpen(); }

void StartTransaction() { Data().StartTransaction(); }

void CommitTransaction() { Data().CommitTransaction(); }

void RollbackTransaction() { Data().RollbackTransaction(); }

void ShowStatus(const QString& text) { Interaction().showStatus(text); }
