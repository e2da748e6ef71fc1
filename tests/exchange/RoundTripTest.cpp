// A database written to an exchange file, the file read into a container and written again: the same
// document, apart from the moment it was written; and the same across decimal separators.
#include "exchange/FiderLoading.h"
#include "exchange/FileReader.h"
#include "exchange/FileWriter.h"

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "exchange/ExchangeFile.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

class RoundTrip : public ::testing::Test {
protected:
    TestDatabase db;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    DecimalSeparatorScope separator;

    void SetUp() override
    {
        FillDemoNetwork(db.connection(), DemoOptions{4, 9});
        db.connection().close();
    }
    void TearDown() override { ReleaseDataModules(); }

    QString Path(const QString& name) const { return folder.filePath(name); }

    // Every feeder of the database with samples and results, written with the given separator.
    QString Export(QChar decimalSeparator)
    {
        SetDecimalSeparator(decimalSeparator);
        TALLFiders all;
        Export(all, Path(QStringLiteral("exported-%1.xml").arg(decimalSeparator == QLatin1Char('.') ? "point" : "comma")));
        return all.FileXML;
    }

    void Export(TALLFiders& all, const QString& file)
    {
        all.FileBD = db.database();
        Include(all.Options, flSelectedSamples);
        Include(all.Options, flSelectedResults);
        EXPECT_TRUE(OpenBD(RefData().SQLConnection, all, true));
        std::vector<qint32> feeders;
        SqlStatement& s = db.connection().execute(R"(select GUID from "Fiders" order by GUID)");
        while (s.next())
            feeders.push_back(IntValue(s.value(0)));
        db.connection().close();
        AddFidersBD(RefData().SQLConnection, all, feeders);
        all.FileXML = file;
        EXPECT_TRUE(WriteXML(all, &RefData().SQLConnection));
    }

    // The file's bytes with the moment of writing taken out.
    static QByteArray BytesWithoutMoment(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        const qsizetype from = bytes.indexOf("<modification>");
        const qsizetype to = bytes.indexOf("</modification>");
        EXPECT_TRUE(from > 0 && to > from);
        return bytes.remove(from, to - from);
    }

    // Reads a file as an import does and writes it again under another name.
    QString ReadAndWrite(const QString& file, const QString& name)
    {
        TALLFiders all;
        all.SilentMode = true;
        Include(all.Options, flXML_Read);
        EXPECT_TRUE(ReadXML(all, file));
        EXPECT_TRUE(all.ErrList().isEmpty()) << all.ErrList().join(QLatin1Char('\n')).toStdString();
        Include(all.Options, flSelectedSamples); // as ticked in the export window
        Include(all.Options, flSelectedResults);
        all.CopyMeasurementChoice(true, true);
        all.FileXML = Path(name);
        EXPECT_TRUE(WriteXML(all));
        return all.FileXML;
    }

    // The document's text with the moment of writing taken out.
    static QByteArray Comparable(const QString& file)
    {
        pugi::xml_document doc;
        LoadExchangeDocument(doc, file);
        doc.child("MOXStorage").child("INFO").remove_child("modification");
        std::ostringstream out;
        doc.save(out);
        return QByteArray::fromStdString(out.str());
    }
};

TEST_F(RoundTrip, ReadingAndWritingAgainGivesTheSameDocument)
{
    const QString exported = Export(QLatin1Char('.'));
    const QString again = ReadAndWrite(exported, QStringLiteral("again.xml"));
    const QByteArray a = Comparable(exported);
    const QByteArray b = Comparable(again);
    EXPECT_GT(a.size(), 100000) << "the demo network with samples and results";
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
}

TEST_F(RoundTrip, TheFileWrittenAsItIsMadeIsTheWholeDocumentSavedByteForByte)
{
    // The writer hands each feeder to the file as soon as it is made; the file is exactly what saving
    // the whole document built in memory gives.
    SetDecimalSeparator(QLatin1Char(','));
    TALLFiders all;
    Export(all, Path(QStringLiteral("streamed.xml")));
    pugi::xml_document document;
    WriteExchangeDocument(all, document);
    const QString saved = Path(QStringLiteral("saved.xml"));
    SaveExchangeDocument(document, saved);

    const QByteArray streamed = BytesWithoutMoment(all.FileXML);
    for (const char* part : {"<Reference>", "<Fiders>", "<ExLines>", "<LVFiders>", "<Samples>", "<Results>", "<LVWResults>"})
        EXPECT_TRUE(streamed.contains(part)) << "the demo network has " << part;
    const QByteArray whole = BytesWithoutMoment(saved);
    ASSERT_EQ(streamed.size(), whole.size());
    EXPECT_TRUE(streamed == whole);
}

TEST_F(RoundTrip, SeparatorsOfWriterAndReaderMayDiffer)
{
    // Written on a comma machine, read on a point machine, and the reverse: the values are the same.
    const QString comma = Export(QLatin1Char(','));
    SetDecimalSeparator(QLatin1Char('.'));
    const QString fromComma = ReadAndWrite(comma, QStringLiteral("from-comma.xml"));
    const QString point = Export(QLatin1Char('.'));
    SetDecimalSeparator(QLatin1Char(','));
    const QString fromPoint = ReadAndWrite(point, QStringLiteral("from-point.xml"));
    // Reading adopts the file's separator, so both rewrites use the separator they read.
    EXPECT_TRUE(Comparable(fromComma) == Comparable(comma));
    EXPECT_TRUE(Comparable(fromPoint) == Comparable(point));
    QByteArray commaAsPoint = Comparable(comma);
    EXPECT_TRUE(commaAsPoint.contains("<DecimalSeparator>,</DecimalSeparator>"));
}

} // namespace
