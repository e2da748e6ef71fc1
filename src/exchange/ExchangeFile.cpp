#include "exchange/ExchangeFile.h"

#include "exchange/FileEncoding.h"
#include "exchange/XmlText.h"

#include "common/FileCheck.h"
#include "common/Readable.h"
#include "common/Value.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// Writes pugixml's output into the file being saved.
class FileWriter final : public pugi::xml_writer {
public:
    explicit FileWriter(QSaveFile& file) : file_(file) {}
    void write(const void* data, size_t size) override
    {
        if (failed_)
            return;
        errno = 0;
        if (file_.write(static_cast<const char*>(data), qint64(size)) != qint64(size)) {
            failed_ = true;
            error_ = errno;
        }
    }
    bool failed() const { return failed_; }
    int error() const { return error_; } // the system's error number of the failed write, 0 if unknown

private:
    QSaveFile& file_;
    bool failed_ = false;
    int error_ = 0;
};

// Why a file could not be written, in words: the system's reason when it gave one.
QString WriteFailure(const QSaveFile& file, int error)
{
    return error != 0 ? SystemErrorText(error) : file.errorString();
}

// The whole file in a block of pugixml's allocation, with one byte to spare after it.
TextBlock ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeFormatError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, file.errorString()));
    const qint64 size = file.size();
    void* buffer = pugi::get_memory_allocation_function()(size_t(size) + 1);
    if (!buffer)
        throw ExchangeFormatError(QStringLiteral("Недостаточно памяти для чтения файла %1").arg(path));
    if (file.read(static_cast<char*>(buffer), size) != size) {
        pugi::get_memory_deallocation_function()(buffer);
        throw ExchangeFormatError(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, file.errorString()));
    }
    return {static_cast<char*>(buffer), size_t(size)};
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

namespace {

// Refuses a file that is not well-formed, naming the fault's place in its text (the first character
// from `offset` on that is no blank when `blanksFirst`).
[[noreturn]] void RefuseNotXml(const QString& path, size_t offset, const QString& reason, bool blanksFirst = false)
{
    // Parsing changed the text where it lies: the position is counted in the file's text anew.
    const TextBlock again = ExchangeTextAsUtf8(ReadWholeFile(path), path);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (blanksFirst && offset < again.size && blank(again.data[offset]))
        ++offset;
    const TextPosition at = PositionInUtf8(again.data, again.size, offset);
    pugi::get_memory_deallocation_function()(again.data);
    throw ExchangeFormatError(QStringLiteral("Файл %1 не является документом XML: %2 (строка %3, столбец %4)")
                                  .arg(path, reason)
                                  .arg(at.line)
                                  .arg(at.column));
}

} // namespace

pugi::xml_node LoadExchangeDocument(pugi::xml_document& document, const QString& path)
{
    // The document parses the text where it lies and keeps it: one copy of the file in memory (a file
    // in another encoding than UTF-8 is converted once).
    TextMarks marks;
    const TextBlock text = ExchangeTextAsUtf8(ReadWholeFile(path), path, &marks);
    if (const std::optional<XmlTextFault> fault = LoadXmlText(document, text, marks))
        RefuseNotXml(path, fault->offset, fault->reason, fault->blanksFirst);
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "MOXStorage") != 0)
        throw ExchangeFormatError(QStringLiteral("Файл %1 не является файлом обмена: его корневой элемент %2, а не MOXStorage")
                                      .arg(path, Quoted(QString::fromUtf8(root.name()))));
    return root;
}

namespace {

constexpr const char* kIndent = "  ";

void OpenForWriting(QSaveFile& file, const QString& path)
{
    if (!file.open(QIODevice::WriteOnly)) {
        const QString reason = CannotWriteReason(path);
        throw ExchangeFormatError(QStringLiteral("Не удалось записать файл %1: %2")
                                      .arg(path, reason.isEmpty() ? file.errorString() : reason));
    }
}

void CommitWritten(QSaveFile& file, const FileWriter& writer, const QString& path)
{
    if (writer.failed())
        throw ExchangeFormatError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, WriteFailure(file, writer.error())));
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        throw ExchangeFormatError(QStringLiteral("Не удалось записать файл %1: %2").arg(path, WriteFailure(file, error)));
    }
}

} // namespace

void SaveExchangeDocument(const pugi::xml_document& document, const QString& path)
{
    QSaveFile file(path);
    OpenForWriting(file, path);
    FileWriter writer(file);
    document.save(writer, kIndent, pugi::format_default, pugi::encoding_utf8);
    CommitWritten(file, writer, path);
}

struct ExchangeStream::State {
    explicit State(const QString& p) : path(p), file(p), writer(file) {}
    QString path;
    QSaveFile file;
    FileWriter writer;

    void tag(const char* opening, const char* name, unsigned depth)
    {
        QByteArray text;
        for (unsigned i = 0; i < depth; ++i)
            text += kIndent;
        text += opening;
        text += name;
        text += ">\n";
        writer.write(text.constData(), size_t(text.size()));
    }
};

ExchangeStream::ExchangeStream(const QString& path) : state_(std::make_unique<State>(path))
{
    OpenForWriting(state_->file, path);
    // The declaration as the document writes it, then the root's start tag.
    pugi::xml_document shell;
    NewExchangeDocument(shell);
    shell.first_child().print(state_->writer, kIndent, pugi::format_default, pugi::encoding_utf8, 0);
    state_->tag("<", "MOXStorage", 0);
}

ExchangeStream::~ExchangeStream() = default;

void ExchangeStream::Element(const pugi::xml_node& element, unsigned depth)
{
    element.print(state_->writer, kIndent, pugi::format_default, pugi::encoding_utf8, depth);
}

void ExchangeStream::Open(const char* name, unsigned depth) { state_->tag("<", name, depth); }

void ExchangeStream::Close(const char* name, unsigned depth) { state_->tag("</", name, depth); }

void ExchangeStream::Finish()
{
    state_->tag("</", "MOXStorage", 0);
    CommitWritten(state_->file, state_->writer, state_->path);
}
