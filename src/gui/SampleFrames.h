#pragma once
// The two frames of the export settings window (SamplesWindow.h):
// - TFramePW, a holder with the tabs "Мощность" (0) and "Электроэнергия" (1);
// - TFrameOptions, one kind of measurement: the "Перенести" list on top and the grid of the periods,
//   a table in memory shown through the data-set table model.

#include "database/ClientDataSet.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTableView;
class TDataSetTableModel;

class TFramePW : public QWidget {
    Q_OBJECT
public:
    explicit TFramePW(QWidget* parent = nullptr);

    QTabWidget* PageControlPW = nullptr;
    QWidget* TabSheetP = nullptr; // "Мощность"
    QWidget* TabSheetW = nullptr; // "Электроэнергия"
};

class TFrameOptions : public QWidget {
    Q_OBJECT
public:
    explicit TFrameOptions(QWidget* parent = nullptr);
    ~TFrameOptions() override;

    // The items of the "Перенести" list, in order.
    static const QStringList& TransferChoices();

    QWidget* Panel1 = nullptr; // "Перенести" and its list
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QGroupBox* GroupBox1 = nullptr; // "Экспортируемые периоды"
    QTableView* DBGridEh1 = nullptr;
    TDataSetTableModel* DataSource1 = nullptr;

    // The periods: fields in their order, then the table (newest periods first by "Idx1").
    TField ClientDataSet1Selected;
    TField ClientDataSet1Ident;
    TField ClientDataSet1Name;
    TField ClientDataSet1Period;
    TField ClientDataSet1SampleDate1;
    TField ClientDataSet1SampleDate2;
    TField ClientDataSet1Temperature;
    TField ClientDataSet1WeatherConditions;
    TField ClientDataSet1PERIODNAME;
    TField ClientDataSet1PeriodIdent;
    TField ClientDataSet1isChange;
    TField ClientDataSet1isGray;
    TClientDataSet ClientDataSet1;
};
