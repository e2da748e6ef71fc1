// The program's windows as a person sees them: the main window, the export settings window with both
// parts over a small year of sample dates, the dialog that asks for a database, the login dialog and the
// comparison window.
#include "Shots.h"

#include "common/UserInteraction.h"
#include "exchange/ExchangeTypes.h"
#include "exchange/ReferenceSync.h"
#include "gui/CompareWindow.h"
#include "gui/DatabaseDialog.h"
#include "gui/LoginDialog.h"
#include "gui/MainWindow.h"
#include "gui/SampleFrames.h"
#include "gui/SamplesWindow.h"
#include "models/CompareTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTabWidget>

#include <initializer_list>

namespace {

QImage Grab(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

TSampleDate Date(qint32 ident, const char* name, QDate start, QDate end, std::initializer_list<bool TSampleDate::*> kinds,
                 std::initializer_list<TrecordCheck> marks)
{
    TSampleDate date;
    date.Ident = ident;
    date.Name = QString::fromUtf8(name);
    date.SampleDate1 = start.startOfDay();
    date.SampleDate2 = end.startOfDay();
    date.Period.Ident = ident;
    for (bool TSampleDate::*kind : kinds)
        date.*kind = true;
    for (TrecordCheck mark : marks)
        Include(date.selected, mark);
    return date;
}

// Oldest first, as the feeders bring them; the grids list the newest first. The winter control day is
// chosen for some feeders and not for others (gray) in power samples and in energy results.
TTableSampleDates SampleYear()
{
    using D = TSampleDate;
    return {
        Date(1, "Зимний контрольный замер", {2022, 12, 21}, {2022, 12, 21}, {&D::P, &D::W, &D::Pr, &D::Wr},
             {_IsGrayP, _CheckedW, _CheckedPr, _IsGrayWr}),
        Date(2, "Январь 2023", {2023, 1, 1}, {2023, 1, 31}, {&D::P, &D::W, &D::Pr, &D::Wr},
             {_CheckedP, _CheckedW, _CheckedPr, _CheckedWr}),
        Date(3, "Февраль 2023", {2023, 2, 1}, {2023, 2, 28}, {&D::P, &D::W, &D::Wr}, {_CheckedW}),
        Date(4, "Март 2023", {2023, 3, 1}, {2023, 3, 31}, {&D::P, &D::W, &D::Pr, &D::Wr}, {_CheckedP, _CheckedWr}),
        Date(5, "I квартал 2023", {2023, 1, 1}, {2023, 3, 31}, {&D::W, &D::Wr}, {_CheckedW, _CheckedWr}),
        Date(6, "Летний контрольный замер", {2023, 6, 21}, {2023, 6, 21}, {&D::P, &D::Pr}, {_CheckedP}),
    };
}

// The options window with samples and results, the top tab `part` open and, inside, the tab `kind`.
QImage OptionsWindow(int part, int kind)
{
    TTableSampleDates dates = SampleYear();
    flOption options = kDefaultOptions;
    Include(options, flSelectedSamples);
    Include(options, flSelectedResults);
    TfrmSamples window(options, dates);
    window.PageControlType->setCurrentIndex(part);
    TFramePW* frame = part == 0 ? window.FrSam : window.FrRes;
    frame->PageControlPW->setCurrentIndex(kind);
    return Grab(window);
}

TCompareRow CompareRow(qint32 typeRef, const char* type, const char* name, const QString& sync, qint32 idbd)
{
    TCompareRow row;
    row.TypeRef = typeRef;
    row.Type = QString::fromUtf8(type).left(kTypeSize);
    row.Name = QString::fromUtf8(name).left(kNameSize);
    row.Sync = sync;
    row.Sync2 = sync == kSyncSame ? kActionNone : kActionAdd;
    row.SyncID = sync == kSyncSame ? 1 : -1;
    row.IDBD = idbd;
    return row;
}

} // namespace

QImage MainWindowShot()
{
    TfrmCreateXML window;
    return Grab(window);
}

QImage OptionsWindowSamples() { return OptionsWindow(0, 0); }

QImage OptionsWindowResults() { return OptionsWindow(1, 1); }

QImage DatabaseDialogShot()
{
    QuietInteraction interaction;
    TfrmDatabase dialog({QStringLiteral("/home/energo/bases/tver-2023.fdb"), QStringLiteral("localhost:/var/lib/firebird/data/res.fdb"),
                         QStringLiteral("srv-energo/3051:D:\\Bases\\NET.GDB")},
                        interaction);
    return Grab(dialog);
}

QImage LoginDialogShot()
{
    LoginRequest request;
    request.databaseName = QStringLiteral("FBConnection");
    request.userName = QStringLiteral("OPERATOR");
    TmoxLoginDialog dialog(request);
    return Grab(dialog);
}

QImage CompareWindowShot()
{
    TCompareTable table = {
        CompareRow(kTypeRefBalance, "Баланс", "Сетевая компания", kSyncSame, 1),
        CompareRow(kTypeRefStructure, "Структура", "Распределительные сети 6-10 кВ", kSyncMissing, -1),
        CompareRow(kTypeRefPeriod, "Период", "Январь 2023", kSyncSame, 7),
        CompareRow(1, "провод или кабель", "АС-95(10кВ)", kSyncExists, 12),
        CompareRow(1, "провод или кабель", "ААБл-3х120(10кВ)", kSyncSame, 14),
        CompareRow(4, "двухобмоточный трансформатор", "ТМ-400/10", kSyncMissing, -1),
        CompareRow(5, "двухобмоточный трансформатор с расщепленной обмоткой", "ТРДН-25000/110", kSyncExists, 31),
        CompareRow(2, "коммутационный аппарат", "ВВ/TEL-10-20/1000 выключатель вакуумный", kSyncSame, 40),
        CompareRow(14, "токоограничивающий реактор", "РБ-10-630-0,25", kSyncMissing, -1),
    };
    TFrmBD window(table);
    window.Model->ChooseAction(3, TSyncAction::Update);
    window.show();
    QApplication::processEvents();
    // The tool's screen is narrower than a desktop's: the window is drawn as wide as a desktop shows
    // it, every item whole.
    QTableView* grid = window.DBGridEh1;
    const int shown = grid->columnWidth(TCompareTableModel::ColName);
    grid->horizontalHeader()->setSectionResizeMode(TCompareTableModel::ColName, QHeaderView::Interactive);
    grid->resizeColumnToContents(TCompareTableModel::ColName);
    const int lacking = grid->columnWidth(TCompareTableModel::ColName) - shown;
    grid->horizontalHeader()->setSectionResizeMode(TCompareTableModel::ColName, QHeaderView::Stretch);
    if (lacking > 0)
        window.resize(window.width() + lacking, window.height());
    QApplication::processEvents();
    window.DBGridEh1->setCurrentIndex(window.Model->index(3, TCompareTableModel::ColName));
    return Grab(window);
}
