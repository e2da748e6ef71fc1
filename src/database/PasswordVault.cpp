/*
 * Keeps the login password in the platform's credential store through QtKeychain, running each
 * asynchronous job to its end on a local event loop. A process-wide pointer decides which
 * PasswordVault Vault() returns. VaultScope swaps that pointer for its own lifetime and restores
 * the previous one, so scopes must nest. ReadSavedPassword falls back to the enciphered text in
 * the settings store, keyed by the stored "CW" integer, when the credential store has nothing.
 * SavePassword writes only to the credential store.
 */
#include "database/PasswordVault.h"

#include "database/PasswordCipher.h"
#include "database/SettingsStore.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const char* const kService = "MOX 3/3.1";
const char* const kPasswordKey = "Password";

// Runs a credential-store job to its end; the jobs report asynchronously.
void RunJob(QKeychain::Job& job)
{
    // The job lives in the caller's stack frame, so it must not delete itself after it finishes.
    job.setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // A job that finished inside start() has already set the flag; exec() would then wait for a
    // signal that has already gone out.
    if (!finished)
        loop.exec();
}

class KeychainVault final : public PasswordVault {
public:
    std::optional<QString> read(const QString& key) override
    {
        // Without an application object there is no event loop for the job to report through, so
        // the store counts as unavailable.
        if (!QCoreApplication::instance())
            return std::nullopt;
        QKeychain::ReadPasswordJob job{QLatin1String(kService)};
        job.setKey(key);
        RunJob(job);
        if (job.error() != QKeychain::NoError)
            return std::nullopt;
        return job.textData();
    }

    bool write(const QString& key, const QString& password, QString& error) override
    {
        if (!QCoreApplication::instance()) {
            error = QStringLiteral("нет хранилища паролей");
            return false;
        }
        QKeychain::WritePasswordJob job{QLatin1String(kService)};
        job.setKey(key);
        job.setTextData(password);
        RunJob(job);
        if (job.error() == QKeychain::NoError)
            return true;
        error = job.errorString();
        return false;
    }
};

PasswordVault*& Current()
{
    // The keychain vault is the default target; VaultScope only replaces the pointer, never this
    // object.
    static KeychainVault keychain;
    static PasswordVault* current = &keychain;
    return current;
}

} // namespace

PasswordVault& Vault() { return *Current(); }

VaultScope::VaultScope(PasswordVault& vault) : previous_(Current()) { Current() = &vault; }

VaultScope::~VaultScope() { Current() = previous_; }

QString ReadSavedPassword()
{
    // An empty entry counts as none, so it falls through to the older settings-store text.
    if (auto saved = Vault().read(QLatin1String(kPasswordKey)); saved && !saved->isEmpty())
        return *saved;
    const QString legacy = ReadRegString(QStringLiteral("Password"));
    if (legacy.isEmpty())
        return {};
    // A missing "CW" reads as -1 and is still used as the key: four bytes of 0xFF.
    return DecipherPassword(legacy, ReadRegInteger(QStringLiteral("CW")));
}

bool SavePassword(const QString& password, QString& error)
{
    return Vault().write(QLatin1String(kPasswordKey), password, error);
}
