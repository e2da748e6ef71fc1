#pragma once
// The export settings window "Настройки экспорта": which sample dates go along, separately for power
// ("Мощность") and energy ("Электроэнергия") samples and results, and for samples whether head-section
// measurements, load-node measurements, both or neither go along ("Перенести").
//
// It works on the caller's option set and sample-date table: the options come back through FOptions
// after OK; the marks of the dates are written into the caller's rows on OK only ("Сохранить").
// "Отмена" leaves the rows' choices as they came (their change marks are cleared when the grids load).

#include "exchange/ExchangeTypes.h"

#include <QDialog>

class QPushButton;
class QTabWidget;
class TClientDataSet;
class TFrameOptions;
class TFramePW;

class TfrmSamples : public QDialog {
    Q_OBJECT
public:
    // Builds the window for the options (samples part with flSelectedSamples, results part with
    // flSelectedResults, tabs on top only with both) and loads the grids from the table.
    TfrmSamples(flOption options, TTableSampleDates& sampleDates, QWidget* parent = nullptr);

    QWidget* PanelMain = nullptr;
    QTabWidget* PageControlType = nullptr; // nullptr unless both parts are shown
    QWidget* TabSheetSamples = nullptr;    // "Замеры"
    QWidget* TabSheetRezults = nullptr;    // "Результаты"
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Сохранить"
    QPushButton* BitBtn2 = nullptr; // "Отмена"

    // Each nullptr when its part is not shown.
    TFrameOptions* FrP = nullptr;
    TFrameOptions* FrW = nullptr;
    TFrameOptions* FrPr = nullptr;
    TFrameOptions* FrWr = nullptr;
    TFramePW* FrSam = nullptr;
    TFramePW* FrRes = nullptr;

    // The options as edited.
    flOption FOptions;

    // (Re)loads the grids from the table.
    void OpenSampleDates();

    // Handlers.
    void ComboBoxOptionChange();
    void ClientDataSet1AfterEdit(TClientDataSet& dataSet);
    void DBGridEh1TitleClick(int column);

protected:
    // Closing with OK writes the marks of the grids into the table.
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormClose(int result);

    TTableSampleDates& FSampleDates;
    // What the next click on a grid's "#" title gives every row of that grid.
    bool FAllSelectedP = false;
    bool FAllSelectedW = false;
    bool FAllSelectedPr = false;
    bool FAllSelectedWr = false;
};
