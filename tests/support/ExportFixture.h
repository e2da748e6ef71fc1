#pragma once
// What the export tests share: a demo network to export from (24 feeders: one company, two branches,
// two districts, a 10 kV centre with two sections and a 6 kV centre with one, eight feeders a section),
// the export road of the command-line tool as the measure of a file written another way, and the trees
// written out as text.

#include "common/DecimalSeparator.h"
#include "database/DataModules.h"
#include "demo/DemoNetwork.h"
#include "trees/TreeNodes.h"
#include "workflow/ExchangeContent.h"
#include "workflow/ExportRun.h"
#include "workflow/ImportRun.h"

#include "support/QtPrinters.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// What an exchange holds, on one line.
inline QString ContentSummary(const TExchangeContent& c)
{
    return QStringLiteral("фидеры %1, узлы %2, линии %3, линии 0,38 %4 (узлы %5, участки %6), замеры %7, "
                          "результаты %8, справочники %9, даты %10, периоды %11")
        .arg(c.fiders).arg(c.nodes).arg(c.lines).arg(c.lvFiders).arg(c.lvNodes).arg(c.lvLines).arg(c.samples)
        .arg(c.results).arg(c.referenceEntries).arg(c.sampleDates).arg(c.periods);
}

class ExportFixture : public ::testing::Test {
protected:
    TestDatabase source;
    ScriptedInteraction ui;
    QTemporaryDir folder;
    DecimalSeparatorScope separator;

    ExportFixture()
    {
        FillDemoNetwork(source.connection(), DemoOptions{24, 5});
        source.connection().close();
    }
    void TearDown() override
    {
        RefData().SQLConnection.close();
        ReleaseDataModules();
    }

    QString FilePath(const QString& name) const { return folder.filePath(name); }

    // The feeders written to `file` as the command-line export writes them.
    void ExportByRoad(const std::vector<qint32>& feeders, const QString& file, bool samples = false, bool results = false)
    {
        TExportRun run;
        run.Container().SilentMode = true;
        run.SetMeasurements(samples, results);
        ASSERT_TRUE(run.OpenSource(source.database()));
        run.AddFeeders(feeders);
        ASSERT_TRUE(run.Write(file));
    }

    // What a file holds, read as the command line's info reads it.
    static QString ContentOfFile(const QString& file)
    {
        TImportRun run{QString()};
        run.ReadFile(file, true);
        return Summary(ContentOf(run.Container()));
    }

    static QString Summary(const TExchangeContent& c) { return ContentSummary(c); }

    // The loaded nodes of a tree as lines of captions, indented by depth.
    static QStringList Outline(const TTreeNodes& tree)
    {
        QStringList lines;
        for (const TTreeNode* node : tree.AllNodes())
            lines << QString(node->Depth() * 2, QLatin1Char(' ')) + node->Text();
        return lines;
    }

    // The keys of the feeders at or below a node (loaded ones).
    static std::vector<qint32> FeedersBelow(TTreeNode& node)
    {
        std::vector<qint32> keys;
        std::vector<TTreeNode*> stack{&node};
        while (!stack.empty()) {
            TTreeNode* n = stack.back();
            stack.pop_back();
            if (n->Level() == kLevelFider)
                keys.push_back(n->Key());
            for (int i = n->Count() - 1; i >= 0; --i)
                stack.push_back(n->Item(i));
        }
        return keys;
    }

    // The first node of a level in tree order (the tree opened whole first), or none.
    static TTreeNode* FirstOf(TTreeNodes& tree, int level, int skip = 0)
    {
        tree.ExpandAll();
        for (TTreeNode* node : tree.AllNodes())
            if (node->Level() == level && skip-- == 0)
                return node;
        return nullptr;
    }
};
