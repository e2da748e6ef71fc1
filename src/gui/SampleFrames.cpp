/*
 * Builds the two frames used by the export settings dialog. TFramePW is a bare tab holder whose
 * two pages are filled by the caller. TFrameOptions owns an in-memory table of periods with twelve
 * typed fields, bound to it and indexed on the two dates. It shows four of those fields in a grid
 * through a table model. The transfer list above the grid is filled from TransferChoices, whose
 * order the settings dialog maps onto option flags by index.
 */
#include "gui/SampleFrames.h"

#include "models/DataSetTableModel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TFramePW::TFramePW(QWidget* parent) : QWidget(parent)
{
    PageControlPW = new QTabWidget(this);
    // Created without a parent; addTab makes the tab widget their owner.
    TabSheetP = new QWidget;
    TabSheetW = new QWidget;
    PageControlPW->addTab(TabSheetP, QStringLiteral("Мощность"));
    PageControlPW->addTab(TabSheetW, QStringLiteral("Электроэнергия"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControlPW);
}

const QStringList& TFrameOptions::TransferChoices()
{
    // Built once on the first call and shared; the settings dialog's index-to-flags table relies
    // on this order.
    static const QStringList choices{QStringLiteral("Все замеры"), QStringLiteral("Только ГУ"),
                                     QStringLiteral("Только узлы нагрузки"), QStringLiteral("Не переносить")};
    return choices;
}

TFrameOptions::TFrameOptions(QWidget* parent)
    : QWidget(parent),
      ClientDataSet1Selected(QStringLiteral("Selected"), TFieldType::Boolean),
      ClientDataSet1Ident(QStringLiteral("Ident"), TFieldType::Integer),
      ClientDataSet1Name(QStringLiteral("Name"), TFieldType::String, 50),
      ClientDataSet1Period(QStringLiteral("Period"), TFieldType::SmallInt),
      ClientDataSet1SampleDate1(QStringLiteral("SampleDate1"), TFieldType::DateTime),
      ClientDataSet1SampleDate2(QStringLiteral("SampleDate2"), TFieldType::DateTime),
      ClientDataSet1Temperature(QStringLiteral("Temperature"), TFieldType::Decimal, 2, 9),
      ClientDataSet1WeatherConditions(QStringLiteral("WeatherConditions"), TFieldType::Integer),
      ClientDataSet1PERIODNAME(QStringLiteral("PERIODNAME"), TFieldType::String, 12),
      ClientDataSet1PeriodIdent(QStringLiteral("PeriodIdent"), TFieldType::Integer),
      ClientDataSet1isChange(QStringLiteral("isChange"), TFieldType::Boolean),
      ClientDataSet1isGray(QStringLiteral("isGray"), TFieldType::Boolean)
{
    // Bound in the body, after every member including the table has been constructed, since the
    // fields are declared before the table.
    for (TField* field : {&ClientDataSet1Selected, &ClientDataSet1Ident, &ClientDataSet1Name, &ClientDataSet1Period,
                          &ClientDataSet1SampleDate1, &ClientDataSet1SampleDate2, &ClientDataSet1Temperature,
                          &ClientDataSet1WeatherConditions, &ClientDataSet1PERIODNAME, &ClientDataSet1PeriodIdent,
                          &ClientDataSet1isChange, &ClientDataSet1isGray})
        field->SetDataSet(&ClientDataSet1);
    const QString key = QStringLiteral("SampleDate2;SampleDate1");
    ClientDataSet1.IndexDefs.push_back({QStringLiteral("Idx1"), key, key});
    // The index is defined and chosen before CreateDataSet builds the table.
    ClientDataSet1.SetIndexName(QStringLiteral("Idx1"));
    ClientDataSet1.CreateDataSet();

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(33);
    Label1 = new QLabel(QStringLiteral("Перенести"), Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->addItems(TransferChoices());
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label1->setBuddy(ComboBox1);
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(8, 4, 8, 4);
    top->addWidget(Label1);
    top->addWidget(ComboBox1);
    top->addStretch();

    GroupBox1 = new QGroupBox(QStringLiteral("Экспортируемые периоды"), this);
    DataSource1 = new TDataSetTableModel(ClientDataSet1, this);
    // Only four of the twelve fields get columns, in this order; the column widths set below
    // follow it.
    DataSource1->SetColumns({{QStringLiteral("Selected"), QStringLiteral("#")},
                             {QStringLiteral("Name"), QStringLiteral("Период"), true},
                             {QStringLiteral("SampleDate1"), QStringLiteral("Начало"), true},
                             {QStringLiteral("SampleDate2"), QStringLiteral("Окончание"), true}});
    DBGridEh1 = new QTableView(GroupBox1);
    DBGridEh1->setModel(DataSource1);
    DBGridEh1->verticalHeader()->hide();
    // Rows as high as a line of text with a little air: a year of periods in sight without scrolling.
    const int rowHeight = DBGridEh1->fontMetrics().height() + 8;
    DBGridEh1->verticalHeader()->setMinimumSectionSize(rowHeight);
    DBGridEh1->verticalHeader()->setDefaultSectionSize(rowHeight);
    DBGridEh1->setShowGrid(true);
    DBGridEh1->setTabKeyNavigation(true);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setWordWrap(false);
    QHeaderView* titles = DBGridEh1->horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setStretchLastSection(false);
    // Widths in model column order: check, period, start, end.
    DBGridEh1->setColumnWidth(0, 28);
    DBGridEh1->setColumnWidth(1, 149);
    DBGridEh1->setColumnWidth(2, 107);
    DBGridEh1->setColumnWidth(3, 106);
    auto* box = new QVBoxLayout(GroupBox1);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    // The stretch factor gives the grid all the height that the fixed 33-pixel top panel leaves.
    layout->addWidget(GroupBox1, 1);
}

TFrameOptions::~TFrameOptions()
{
    // The grid and its model go before the table they show.
    delete DBGridEh1;
    // Done here because Qt deletes child widgets only in the QWidget destructor, which runs after
    // the member ClientDataSet1 has been destroyed; the model is a QObject child of this frame
    // too.
    delete DataSource1;
}
