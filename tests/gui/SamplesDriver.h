#pragma once
// Drives the export settings window as a person does: clicks on tabs, grid titles, check boxes and
// buttons, keys in the lists; and reads what the person sees.

#include "exchange/ExchangeTypes.h"
#include "gui/SampleFrames.h"
#include "gui/SamplesWindow.h"
#include "models/DataSetTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>

// A sample date of 2023 from day/month to day/month, with the kinds it has and its marks.
inline TSampleDate Date(qint32 ident, const char* name, QDate start, QDate end, std::initializer_list<bool TSampleDate::*> kinds,
                        std::initializer_list<TrecordCheck> marks = {})
{
    TSampleDate date;
    date.Ident = ident;
    date.Name = QString::fromUtf8(name);
    date.SampleDate1 = start.startOfDay();
    date.SampleDate2 = end.startOfDay();
    date.Period.Ident = 100 + ident;
    for (bool TSampleDate::*kind : kinds)
        date.*kind = true;
    for (TrecordCheck mark : marks)
        Include(date.selected, mark);
    return date;
}

inline TStateCheck Marks(std::initializer_list<TrecordCheck> marks)
{
    TStateCheck state = 0;
    for (TrecordCheck mark : marks)
        Include(state, mark);
    return state;
}

inline void ClickTab(QTabWidget* tabs, const QString& text)
{
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == text) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(tabs->currentIndex(), i) << text.toStdString();
            return;
        }
    }
    ADD_FAILURE() << "no tab " << text.toStdString();
}

// A click on the title of a grid's column.
inline void ClickTitle(QTableView* grid, const QString& title)
{
    QHeaderView* header = grid->horizontalHeader();
    for (int section = 0; section < header->count(); ++section) {
        if (grid->model()->headerData(section, Qt::Horizontal).toString() == title) {
            const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    }
    ADD_FAILURE() << "no title " << title.toStdString();
}

// The row showing the period `name` (column "Период"), or -1.
inline int RowOf(QTableView* grid, const QString& name)
{
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 1).data().toString() == name)
            return row;
    return -1;
}

// A click into the check box of the "#" cell of a period.
inline void ClickCheckBox(QTableView* grid, const QString& name)
{
    const int row = RowOf(grid, name);
    ASSERT_GE(row, 0) << name.toStdString();
    const QModelIndex index = grid->model()->index(row, 0);
    grid->scrollTo(index);
    struct Options : QStyledItemDelegate {
        using QStyledItemDelegate::initStyleOption;
    } options;
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.rect = grid->visualRect(index);
    option.widget = grid;
    options.initStyleOption(&option, index);
    const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    ASSERT_TRUE(box.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
}

// What a grid shows: the periods top to bottom, and their check boxes.
inline QStringList Periods(QTableView* grid)
{
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names << grid->model()->index(row, 1).data().toString();
    return names;
}

inline Qt::CheckState CheckOf(QTableView* grid, const QString& name)
{
    const int row = RowOf(grid, name);
    EXPECT_GE(row, 0) << name.toStdString();
    return row < 0 ? Qt::CheckState(-1) : grid->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>();
}

inline std::vector<Qt::CheckState> Checks(QTableView* grid)
{
    std::vector<Qt::CheckState> states;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        states.push_back(grid->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>());
    return states;
}

// The settings window that runs modally now, if any.
inline TfrmSamples* RunningSamplesWindow() { return qobject_cast<TfrmSamples*>(QApplication::activeModalWidget()); }
