#pragma once
// Where the login dialog keeps a saved password: the platform's credential store (Secret Service,
// KWallet, the Windows credential manager or the macOS keychain). When none is available the password
// is not saved at all; it is never written to the settings store in a readable or reversible form.

#include <QString>

#include <optional>

class PasswordVault {
public:
    virtual ~PasswordVault() = default;
    // The saved password, or nothing when none is saved or the store is unavailable.
    virtual std::optional<QString> read(const QString& key) = 0;
    // False (with a reason) when the store is unavailable or refuses.
    virtual bool write(const QString& key, const QString& password, QString& error) = 0;
};

// The vault of the process: the platform's credential store unless a test installed another.
PasswordVault& Vault();

class VaultScope {
public:
    explicit VaultScope(PasswordVault& vault);
    ~VaultScope();
    VaultScope(const VaultScope&) = delete;
    VaultScope& operator=(const VaultScope&) = delete;

private:
    PasswordVault* previous_;
};

// The saved password of the login: the credential store's entry, else the enciphered "Password" an
// older installation left in the settings store (may throw ConversionError when that text is damaged).
QString ReadSavedPassword();

// Saves the login's password in the credential store; false with a reason when it could not.
bool SavePassword(const QString& password, QString& error);
