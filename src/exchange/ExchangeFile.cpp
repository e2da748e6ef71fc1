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

// The default parsing (no document type declaration is processed, so no entity is ever resolved), with
// each element's text kept in the element itself rather than in a node of its own: a file is mostly
// elements holding one value, and this halves the nodes the document needs.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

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
    // The document parses the text where it lies and keeps it: one copy of the file in memory.
    const qint64 size = file.size();
    void* buffer = pugi::get_memory_allocation_function()(size_t(size > 0 ? size : 1));
    if (!buffer)
        throw ExchangeFormatError(QStringLiteral("Недостаточно памяти для чтения файла %1").arg(path));
    if (file.read(static_cast<char*>(buffer), size) != size) {
        pugi::get_memory_deallocation_function()(buffer);
        throw ExchangeFormatError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
    }
    const pugi::xml_parse_result result =
        document.load_buffer_inplace_own(buffer, size_t(size), kParseOptions, pugi::encoding_auto);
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
