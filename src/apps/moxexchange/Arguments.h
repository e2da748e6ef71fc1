#pragma once
// Command-line arguments of one command: positional arguments, flags and options with a value
// ("--feeders 10"); an option may repeat. Anything unknown is a usage error.

#include "Commands.h"

#include <QMap>
#include <QSet>
#include <QStringList>

class Arguments {
public:
    Arguments(const QStringList& arguments, const QSet<QString>& flags, const QSet<QString>& options);

    const QStringList& positional() const { return positional_; }
    bool has(const QString& flag) const { return flags_.contains(flag); }
    // The last value of an option, or the fallback when it is absent.
    QString value(const QString& option, const QString& fallback = {}) const;
    QStringList values(const QString& option) const { return options_.value(option); }
    // An integer option in [minimum, maximum]; a usage error otherwise.
    long long integer(const QString& option, long long fallback, long long minimum, long long maximum) const;
    // Exactly the positional arguments named (in words: "база данных", "файл обмена"); a usage error
    // otherwise.
    void expectPositional(const QStringList& names) const;

private:
    QStringList positional_;
    QSet<QString> flags_;
    QMap<QString, QStringList> options_;
};
