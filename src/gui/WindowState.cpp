/*
 * Saves window geometry and splitter state as Base64 text through the settings store's string
 * writer, and reads them back. The keys are built from the name the window gives. Each restore
 * function returns false when the stored text is empty or Qt rejects the bytes. RestoreOrCentre
 * falls back to centring the window.
 */
#include "gui/WindowState.h"

#include "database/SettingsStore.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

namespace {

QString KeyOf(const QString& name, const char* what)
{
    // Example: name "Main" and what "Geometry" give the key "Windows/Main/Geometry".
    return QStringLiteral("Windows/%1/%2").arg(name, QLatin1String(what));
}

// The store keeps texts: the binary state goes in as Base64.
void Write(const QString& key, const QByteArray& state) { WriteRegString(key, QString::fromLatin1(state.toBase64())); }

// An empty text decodes to an empty array, which the restore functions treat as nothing stored.
QByteArray Read(const QString& key) { return QByteArray::fromBase64(ReadRegString(key).toLatin1()); }

} // namespace

void SaveWindowGeometry(const QWidget& window, const QString& name)
{
    Write(KeyOf(name, "Geometry"), window.saveGeometry());
}

bool RestoreWindowGeometry(QWidget& window, const QString& name)
{
    const QByteArray state = Read(KeyOf(name, "Geometry"));
    return !state.isEmpty() && window.restoreGeometry(state);
}

void RestoreOrCentre(QWidget& window, const QString& name)
{
    if (RestoreWindowGeometry(window, name))
        return;
    QWidget* parent = window.parentWidget();
    // Without a parent the window is centred on the primary screen, using only the area the screen
    // leaves free.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    window.move(screen.center() - window.rect().center());
}

void SaveSplitterState(const QSplitter& splitter, const QString& name)
{
    Write(KeyOf(name, "Splitter"), splitter.saveState());
}

bool RestoreSplitterState(QSplitter& splitter, const QString& name)
{
    const QByteArray state = Read(KeyOf(name, "Splitter"));
    return !state.isEmpty() && splitter.restoreState(state);
}
