#pragma once
// The memory of this process as the kernel counts it, for benchmarks that report what a run needs.

#include <QByteArray>
#include <QFile>

#include <cstring>

// A value of /proc/self/status in MB: "VmHWM:" the peak resident memory, "VmRSS:" the current one.
// 0 where the kernel does not tell.
inline double ProcessStatusMb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}
