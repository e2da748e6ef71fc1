#include "exchange/ExchangeFile.h"

#include "exchange/FileEncoding.h"

#include "common/Value.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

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

// The whole file in a block of pugixml's allocation.
TextBlock ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeFormatError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    void* buffer = pugi::get_memory_allocation_function()(size_t(size > 0 ? size : 1));
    if (!buffer)
        throw ExchangeFormatError(QStringLiteral("Недостаточно памяти для чтения файла %1").arg(path));
    if (file.read(static_cast<char*>(buffer), size) != size) {
        pugi::get_memory_deallocation_function()(buffer);
        throw ExchangeFormatError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
    }
    return {static_cast<char*>(buffer), size_t(size)};
}

QString ParseFault(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_unrecognized_tag:
        return QStringLiteral("нераспознанная разметка");
    case pugi::status_bad_pi:
        return QStringLiteral("неверная инструкция обработки");
    case pugi::status_bad_comment:
        return QStringLiteral("неверный комментарий");
    case pugi::status_bad_cdata:
        return QStringLiteral("неверный раздел CDATA");
    case pugi::status_bad_doctype:
        return QStringLiteral("неверное объявление типа документа");
    case pugi::status_bad_pcdata:
        return QStringLiteral("неверный текст элемента");
    case pugi::status_bad_start_element:
        return QStringLiteral("неверный открывающий тег");
    case pugi::status_bad_attribute:
        return QStringLiteral("неверный атрибут");
    case pugi::status_bad_end_element:
        return QStringLiteral("неверный закрывающий тег");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("закрывающий тег не соответствует открывающему");
    case pugi::status_no_document_element:
        return QStringLiteral("нет корневого элемента");
    case pugi::status_out_of_memory:
        return QStringLiteral("недостаточно памяти");
    default:
        return QStringLiteral("ошибка разбора");
    }
}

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

pugi::xml_node LoadExchangeDocument(pugi::xml_document& document, const QString& path)
{
    // The document parses the text where it lies and keeps it: one copy of the file in memory (a file
    // in another encoding than UTF-8 is converted once).
    const TextBlock text = ExchangeTextAsUtf8(ReadWholeFile(path), path);
    const pugi::xml_parse_result result =
        document.load_buffer_inplace_own(text.data, text.size, kParseOptions, pugi::encoding_utf8);
    if (!result) {
        // Parsing changed the text where it lies: the position is counted in the file's text anew.
        const TextBlock again = ExchangeTextAsUtf8(ReadWholeFile(path), path);
        const TextPosition at = PositionInUtf8(again.data, again.size, size_t(result.offset));
        pugi::get_memory_deallocation_function()(again.data);
        throw ExchangeFormatError(QStringLiteral("Файл %1 не является документом XML: %2 (строка %3, столбец %4)")
                                      .arg(path, ParseFault(result.status))
                                      .arg(at.line)
                                      .arg(at.column));
    }
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "MOXStorage") != 0)
        throw ExchangeFormatError(QStringLiteral("Файл %1 не является файлом обмена: его корневой элемент %2, а не MOXStorage")
                                      .arg(path, QuotedValue(QString::fromUtf8(root.name()))));
    return root;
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
