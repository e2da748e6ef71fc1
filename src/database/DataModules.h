#pragma once
// The two connections of the program and what hangs on them.
//
// TRef_DataModule holds the reference connection of the windows: they point it at the database they show
// (setDatabase; it opens by itself on the next statement) and hand it down to what reads and writes
// there. The modules are the programs' own: the layers below the windows work on the connections they
// are handed and never reach these.
//
// TDataCommon / TData hold the main connection, opened by the login (SetDataBaseName). Each login
// writes a connection record, the settings and the import window's tree run on it, and it keeps a stack
// of nested transactions.

#include "database/DbConnection.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// An object of a higher layer that lives on the main connection (the shared feeder-list data sets, say):
// the data module owns it and frees it before the connection closes.
class TDataModulePart {
public:
    virtual ~TDataModulePart() = default;
};

class TRef_DataModule {
public:
    TRef_DataModule();

    DbConnection SQLConnection;

    // Closes the connection and points it at another database (file path or server string).
    void setDatabase(const QString& database);

    // 'select * from "Cables" where "Ident"=:p1': the neutral-conductor data of one cable.
    SqlStatement& SQLQueryCables();
};

// The reference data module of the process, created on first use and freed by ReleaseDataModules().
TRef_DataModule& RefData();

class TDataCommon {
public:
    TDataCommon();
    virtual ~TDataCommon();
    TDataCommon(const TDataCommon&) = delete;
    TDataCommon& operator=(const TDataCommon&) = delete;

    DbConnection Connection;

    // The part of type T on this module's connection, made (with the connection) on first use.
    template <class T>
    T& Part()
    {
        for (const auto& part : parts_)
            if (auto* found = dynamic_cast<T*>(part.get()))
                return *found;
        parts_.push_back(std::make_unique<T>(Connection));
        return static_cast<T&>(*parts_.back());
    }

    // Structure version of the database read at login from "Version" (0 and 0 when unreadable).
    quint8 FRelease = 0;
    quint8 FBuild = 0;

    // The login. True when the main connection is open on that database afterwards. With `askLogin` the
    // dialog is shown even when a user name and password are saved (as when Shift is held down).
    virtual bool SetDataBaseName(const QString& name, bool askLogin = false);
    // Whether the last login ended because the person cancelled its dialog (no message was shown).
    bool LoginCancelled() const { return loginCancelled_; }

    // Nested transactions of the main connection. A fourth level and deeper is reported to the user;
    // committing or rolling back with none open throws std::out_of_range and changes nothing.
    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    int TransactionsIndex() const { return Connection.transactionIndex(); }

    // "3.0.<Release>.<Build>", empty while the main connection is closed.
    QString DataBaseVersion() const;

    // Identifier of this login's connection record in "UsersInfo" (0 before the first login).
    int ConnectionRecordIdent() const { return connectionRecord_; }

    // Client library named by the settings value "VendorLib" (kept for reference only: the client
    // library is the one the program was built with).
    QString VendorLib;

    // The settings reset run after each login, right after the connection record is written.
    static void SetSettingsReset(std::function<void()> reset);
    // Resets run, in the order they were added, once a login has succeeded (the process-wide lists
    // read from the database add theirs when they are first made).
    static void AddAfterLoginReset(std::function<void()> reset);

protected:
    void ConnectionAfterConnect();
    void ConnectionBeforeDisconnect();

private:
    int connectionRecord_ = 0;
    bool loginCancelled_ = false;
    std::vector<std::unique_ptr<TDataModulePart>> parts_;
};

class TData : public TDataCommon {
public:
    TData();

    // The server version packed as major * 65536 + minor * 256 + release.
    int FFirebirdVerision = 0;

    // An empty name means the settings value "MOXCurrentBase" (or the system's demo database).
    bool SetDataBaseName(const QString& name, bool askLogin = false) override;

    // "Firebird версия ..." after a login; empty before.
    const QString& ServerVersionText() const { return versionText_; }

private:
    QString versionText_;
};

// The temporary table "tmpGUIDs" of the database (ID, GUID, "OwnerGUID"): rows a transaction puts there
// are its own and go when it ends. Statements over long lists of keys join it instead of carrying the
// lists. Creates the table when the database has none (the login makes it; a database opened otherwise
// may lack it). Throws DbError.
void CreateKeyTableIfMissing(DbConnection& connection);

// Packs "major.minor.release" as major * 65536 + minor * 256 + release (release: at most five
// characters after the second point). Throws std::invalid_argument for text without two points.
int PackFirebirdVersion(const QString& version);

// Opens `connection` on `database` with the user name and password it holds (the built-in account of
// the settings, for the export's source). When the server refuses them, the login dialog for that
// database asks for others (the saved user name and password filled in), and again after each refusal,
// which shows the server's reason, until the connection opens (true; it keeps that user and password)
// or the person cancels (false, nothing shown). Any other failure throws.
bool OpenAskingLogin(DbConnection& connection, const QString& database);

// The main data module of the process: created by the first InitDataModule (harmless afterwards).
void InitDataModule();
TData& Data();
bool IsConnected();
// Frees both data modules, closing their connections (what is not committed is rolled back). The
// programs, the test programs and the benchmarks call it before main returns: nothing frees the modules
// after that (no connection is closed by a static destructor, when the engine and what a close needs
// may already be gone). A module used again afterwards is made anew.
void ReleaseDataModules();

// When exit() is called while the data modules are still there (the window system's library ends the
// process so, from inside the event loop, when its display connection breaks), the process stops as on
// a signal (database/ProcessStop.h): what it had not committed is rolled back, the attachments are let
// go, and it ends at once with `exitCode`, before the engine's own clean-up at exit. Set up once, in
// main.
void StopAtUnplannedExit(int exitCode, const QString& reason);
void StartTransaction();
void CommitTransaction();
void RollbackTransaction();

// Reports a step of a long action to the main window's status line.
void ShowStatus(const QString& text);
