// Writing exchange files from containers built by hand: the layout, the significance rule and the value
// forms, the choice of the file and its replacement.
#include "exchange/FileWriter.h"

#include "common/DecimalSeparator.h"
#include "exchange/ExchangeFile.h"

#include "support/QtPrinters.h"
#include "support/SampleDates.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

class FileWriting : public ::testing::Test {
protected:
    QTemporaryDir folder;
    ScriptedInteraction ui;
    TALLFiders all;
    DecimalSeparatorScope separator;

    // SetUp fixes the decimal separator to a point, so the expected texts such as "10.5" hold; the
    // comma test sets its own separator afterwards.
    void SetUp() override { SetDecimalSeparator(QLatin1Char('.')); }

    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Creates the feeder through the container, so the container keeps ownership and the returned
    // reference stays valid for the whole test; every feeder gets owner 5 and Unom 10.
    TFiderClass& Fider(qint32 guid)
    {
        TFiderClass& f = *all.NewFider(guid);
        f.Name = QStringLiteral("Ф-%1").arg(guid);
        f.OwnerGUID = 5;
        f.Unom = 10;
        return f;
    }

    // The reference is taken before the unique_ptr is moved into the feeder, because the pointer
    // is empty after the move; the node's owner is set to the feeder's GUID.
    TACNodeLoadInfo& Node(TFiderClass& f, qint32 guid)
    {
        auto node = std::make_unique<TACNodeLoadInfo>();
        node->si.GUID = guid;
        node->si.OwnerGUID = f.GUID();
        TACNodeLoadInfo& result = *node;
        f.AddNode(std::move(node));
        return result;
    }

    // Builds a line the same way as Node; provod is stored unchanged, and the tests use 7 for a
    // plain line, -1 for a line that must be dropped and -2 for a line written with its sections.
    TACLineLoadInfo& Line(TFiderClass& f, qint32 guid, qint32 provod)
    {
        auto line = std::make_unique<TACLineLoadInfo>();
        line->si.GUID = guid;
        line->si.OwnerGUID = f.GUID();
        line->si.Provod = provod;
        TACLineLoadInfo& result = *line;
        f.AddLine(std::move(line));
        return result;
    }

    // Writes the container and loads the file.
    pugi::xml_node Written(pugi::xml_document& document)
    {
        // Setting FileXML first lets WriteXML write without a scripted file answer; the cancelled
        // case below shows that a dialog is asked for when the name is empty.
        all.FileXML = Path("out.xml");
        // EXPECT rather than ASSERT, so a failed write still lets the load report what was left in
        // the file.
        EXPECT_TRUE(WriteXML(all));
        LoadExchangeDocument(document, all.FileXML);
        // The returned node belongs to the caller's document, so that document must outlive it.
        return document.child("MOXStorage");
    }

    // Joins the element names in document order with single spaces, so a repeated element shows
    // twice, as in "ExLines ExLines", and a node with no children gives an empty string.
    static std::string Children(const pugi::xml_node& node)
    {
        std::string names;
        for (const pugi::xml_node& c : node.children())
            names += std::string(names.empty() ? "" : " ") + c.name();
        return names;
    }
};

// A low-voltage feeder alone yields neither Fiders nor LVFiders, and CountFiders reads 0.
TEST_F(FileWriting, WithoutMediumVoltageFeedersOnlyInfoIsWritten)
{
    all.NewLVFider()->GUID = 300;
    pugi::xml_document doc;
    const pugi::xml_node root = Written(doc);
    EXPECT_EQ(Children(root), "INFO");
    EXPECT_STREQ(root.child("INFO").child("CountFiders").text().get(), "0");
    EXPECT_EQ(Children(root.child("INFO")), "modification CountFiders CountOwners CountBalances CountStructures DecimalSeparator");
}

TEST_F(FileWriting, SignificantValuesOnlyAndTheLineForms)
{
    TFiderClass& f = Fider(100);
    TACNodeLoadInfo& n = Node(f, 101);
    n.si.Name = QStringLiteral("0");
    n.si.X = 0;
    n.si.Y = 25;
    n.Unom = 10.5;
    Line(f, 110, 7).si.LineLength = 1.25;
    // The expected GUID list 110, 112, 113 confirms that this line is skipped.
    Line(f, 111, -1); // a transformer branch is not carried
    TACLineLoadInfo& multi = Line(f, 112, -2);
    multi.AddDLine()->LineLength = 1.25;
    // An empty onDoubleLines element is still written for a line with provod -2 and no sections.
    Line(f, 113, -2); // no sections: an empty list all the same
    // Adding the low-voltage feeder is what puts the closing LVFiders element into the root.
    all.NewLVFider()->GUID = 300;

    pugi::xml_document doc;
    const pugi::xml_node root = Written(doc);
    // The nodes and lines reported their balance group and structure (0) to the container.
    EXPECT_EQ(Children(root), "INFO Balances Structures Reference Fiders LVFiders");
    const pugi::xml_node fider = root.child("Fiders").child("Fider");
    EXPECT_EQ(Children(fider), "Name GUID OwnerGUID Unom Nodes Lines");
    const pugi::xml_node node = fider.child("Nodes").child("Node");
    EXPECT_FALSE(node.child("Name")) << "the name \"0\" is not written";
    EXPECT_FALSE(node.child("X"));
    EXPECT_STREQ(node.child("Y").text().get(), "25");
    EXPECT_STREQ(node.child("Unom").text().get(), "10.5");

    std::vector<std::string> lines;
    for (const pugi::xml_node& line : fider.child("Lines").children())
        lines.push_back(line.child("GUID").text().get());
    EXPECT_EQ(lines, (std::vector<std::string>{"110", "112", "113"}));
    const pugi::xml_node first = fider.child("Lines").first_child();
    EXPECT_STREQ(first.child("LineLength").text().get(), "1250");
    const pugi::xml_node second = first.next_sibling();
    EXPECT_STREQ(second.child("onDoubleLines").child("DoubleLine").child("LineLengthDbl").text().get(), "1.25");
    EXPECT_STREQ(second.child("onDoubleLines").child("DoubleLine").child("ProvodDbl").text().get(), "-1");
    EXPECT_TRUE(second.next_sibling().child("onDoubleLines"));
    EXPECT_FALSE(second.next_sibling().child("onDoubleLines").first_child());
}

// The comma is written both into INFO and into every decimal value, so 10.5 becomes "10,5".
TEST_F(FileWriting, CommaSeparatorIsRecordedAndUsed)
{
    SetDecimalSeparator(QLatin1Char(','));
    Fider(100).Unom = 10.5;
    pugi::xml_document doc;
    const pugi::xml_node root = Written(doc);
    EXPECT_STREQ(root.child("INFO").child("DecimalSeparator").text().get(), ",");
    EXPECT_STREQ(root.child("Fiders").child("Fider").child("Unom").text().get(), "10,5");
}

TEST_F(FileWriting, SamplesResultsDatesAndLinksFollowTheOptions)
{
    TFiderClass& f = Fider(100);
    // Both samples share GUID 100 and SampleIdent 7 and differ only in type, which yields one
    // Sample and one GenSample.
    for (TTypeOfSample kind : {_PSamples, _PGen}) {
        auto s = std::make_unique<TSample>();
        s->GUID = 100;
        s->SampleIdent = 7;
        s->TypeOfSample = kind;
        s->LoadType = 1;
        f.AddSample(std::move(s));
    }
    // The value added here appears under the name Pgen after SampleIdent, OnBalance and CalcType
    // once results are selected.
    f.Rezults().FindPResult(1, 7, 0)->AdItem(QStringLiteral("Pgen"))->Value = 5;
    f.AddSampleDate(MakeDate(7, true, false, {_CheckedP}));
    // This date is only checked with _CheckedPr. It is left out, so CountSampleDates reads 1 for
    // the two dates.
    f.AddSampleDate(MakeDate(8, false, false, {_CheckedPr}));
    TExLine link;
    link.GUID1 = 101;
    link.GUID2 = 201;
    f.AddExLine(link);
    // The same link on two feeders gives two ExLines elements, one per feeder.
    Fider(200).AddExLine(link);
    Include(all.Options, flSelectedSamples);

    pugi::xml_document doc;
    const pugi::xml_node root = Written(doc);
    EXPECT_EQ(Children(root), "INFO SampleDates Periods Reference Fiders ExLines ExLines");
    EXPECT_EQ(Children(root.child("SampleDates")), "SampleDate") << "a date of results only is left out";
    EXPECT_STREQ(root.child("INFO").child("CountSampleDates").text().get(), "1");
    const pugi::xml_node samples = root.child("Fiders").child("Fider").child("Samples");
    EXPECT_EQ(Children(samples), "Sample GenSample");
    EXPECT_STREQ(samples.child("Sample").child("SampleType").text().get(), "1");
    EXPECT_FALSE(root.child("Fiders").child("Fider").child("Results")) << "results are not selected";
    // After the write the container's own sample-date count is 0 again, so a second write starts
    // from the same state.
    EXPECT_EQ(all.CountSampleDates(), 0) << "the container's own tables are put back";

    // Adding results on top of samples makes the second write emit the Results section.
    Include(all.Options, flSelectedResults);
    pugi::xml_document again;
    const pugi::xml_node result = Written(again).child("Fiders").child("Fider").child("Results").child("PResults").child("Result");
    EXPECT_EQ(Children(result), "SampleIdent OnBalance CalcType Pgen");
}

TEST_F(FileWriting, ChoosingTheFileAndReplacingItSafely)
{
    Fider(100);
    // An empty answer cancels the dialog. WriteXML then returns false, and FileXML stays empty.
    ui.fileAnswers.push_back(QString()); // cancelled
    EXPECT_FALSE(WriteXML(all));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(ui.fileDialogs[0].save);
    EXPECT_EQ(ui.fileDialogs[0].filter, QStringLiteral("XML|*.xml"));
    EXPECT_TRUE(all.FileXML.isEmpty());

    // The existing file holds text that is not XML; loading the Fiders element afterwards shows
    // that it was replaced completely.
    const QString path = Path("exchange.xml");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ui.fileAnswers.push_back(path);
    ASSERT_TRUE(WriteXML(all));
    pugi::xml_document doc;
    LoadExchangeDocument(doc, path);
    EXPECT_TRUE(doc.child("MOXStorage").child("Fiders"));

    // A file that cannot be written leaves the one there as it was.
    all.FileXML = Path("missing-folder/exchange.xml");
    // No dialog answer is scripted because FileXML is already set. The missing folder raises
    // ExchangeFormatError, and no file appears.
    EXPECT_THROW(WriteXML(all), ExchangeFormatError);
    EXPECT_FALSE(QFile::exists(all.FileXML));
}

TEST_F(FileWriting, NodeLinksFileHoldsThePairsInOrder)
{
    // Both GUIDs are paired with 7; they are written in the order added, and FindMOX(7) returns
    // the first one, 101.
    all.GUIDEx.AddItem(101, 7);
    all.GUIDEx.AddItem(205, 7);
    const QString path = Path("links.xml");
    ui.fileAnswers.push_back(path);
    ASSERT_TRUE(WriteExXML(all));
    pugi::xml_document doc;
    LoadExchangeDocument(doc, path);
    const pugi::xml_node connection = doc.child("MOXStorage").child("MOXConnection");
    EXPECT_EQ(Children(connection), "MOXCon_Item MOXCon_Item");
    EXPECT_STREQ(connection.last_child().child("MOXGUID").text().get(), "205");
    EXPECT_EQ(all.GUIDEx.FindMOX(7), 101);
    EXPECT_EQ(all.GUIDEx.FindOut(205), 7);
    // WriteExXML takes its path from the dialog only and does not record it in FileXML.
    EXPECT_TRUE(all.FileXML.isEmpty()) << "the exchange file stays as it was";
}

TEST_F(FileWriting, AFileThatCannotBeWrittenOrParsedIsToldWhyInWords)
{
    pugi::xml_document document;
    NewExchangeDocument(document);
    // A directory named like an XML file gives a path that exists but cannot be opened as a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.xml")));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{Path("missing-folder/exchange.xml"), "нет папки"}, {Path("folder.xml"), "это папка, а не файл"}};
    for (const auto& c : cases) {
        try {
            SaveExchangeDocument(document, c.path);
            // Reached only when saving does not throw, which marks the case as failed.
            ADD_FAILURE() << c.path.toStdString() << " written";
        } catch (const ExchangeFormatError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << error.message().toStdString();
        }
    }

    const QString text = Path("text.xml");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has content but no element, so loading must fail with the missing-root reason
    // rather than an empty document.
    file.write("no XML at all");
    file.close();
    try {
        LoadExchangeDocument(document, text);
        ADD_FAILURE() << "parsed";
    } catch (const ExchangeFormatError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("не является документом XML: нет корневого элемента")))
            << error.message().toStdString();
    }
}

} // namespace
