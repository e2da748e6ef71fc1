#include "exchange/ExchangeFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Writes pugixml's output into the file being saved.
class FileWriter final : public pugi::xml_writer {
public:
    explicit FileWriter(QSaveFile& file) : file_(file) {}
    void write(const void* data, size_t size) override
    {
        if (file_.write(static_cast<const char*>(data), qint64(size)) != qint64(size))
            failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    QSaveFile& file_;
    bool failed_ = false;
};

} // namespace

pugi::xml_node NewExchangeDocument(pugi::xml_document& document)
{
    document.reset();
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "yes";
    return document.append_child("MOXStorage");
}

void LoadExchangeDocument(pugi::xml_document& document, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeFormatError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Default parsing: no document type declaration is processed, so no entity is ever resolved.
    const pugi::xml_parse_result result =
        document.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_auto);
    if (!result)
        throw ExchangeFormatError(QStringLiteral("Файл %1 не является документом XML: %2 (позиция %3)")
                                      .arg(path, QString::fromUtf8(result.description()))
                                      .arg(result.offset));
}

void SaveExchangeDocument(const pugi::xml_document& document, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExchangeFormatError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
    FileWriter writer(file);
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    if (writer.failed() || !file.commit())
        throw ExchangeFormatError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString()));
}
