// The program's windows as a person sees them: the main window, the export settings window with both
// parts over a small year of sample dates, and the dialog that asks for a database.
#include "Shots.h"

#include "common/UserInteraction.h"
#include "exchange/ExchangeTypes.h"
#include "gui/DatabaseDialog.h"
#include "gui/MainWindow.h"
#include "gui/SampleFrames.h"
#include "gui/SamplesWindow.h"

#include <QApplication>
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
