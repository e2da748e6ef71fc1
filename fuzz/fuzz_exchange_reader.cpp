// The exchange-file reader under libFuzzer: each input is a file that the import reads. A file may be
// refused (ExchangeFormatError) and nothing else: any other exception, a crash, a leak or undefined
// behaviour is a finding.
#include "common/DecimalSeparator.h"
#include "exchange/ExchangeFile.h"
#include "exchange/FileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// The file each input is written to: in memory where the system offers it.
const QString& InputFile()
{
    static QTemporaryDir folder(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/mox-fuzz-XXXXXX")
                                                                          : QDir::tempPath() + QStringLiteral("/mox-fuzz-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("input.xml"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        QFile file(InputFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    DecimalSeparatorScope separator; // the reader leaves the file's separator in force
    SetDecimalSeparator(QLatin1Char('.'));
    TALLFiders all; // not silent: the reference check reports to the (quiet) interaction
    Include(all.Options, flXML_Read);
    try {
        ReadXML(all, InputFile());
    } catch (const ExchangeFormatError&) {
    }
    return 0;
}
