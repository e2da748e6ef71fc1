/*
 * Shows a comparison table in a read-only grid and lays a small drop-down button over the action
 * cell of the current row when that row's action can be chosen. The button, F4 or Alt+Up/Down
 * opens a menu of the two actions, and the choice goes to the model for the row remembered when
 * the menu opened. The button is placed again whenever the current cell, a column width, a scroll
 * position or the viewport size changes. The initial size fits the columns and 8 to 20 rows,
 * capped at 90% of the screen, before the saved geometry is restored. Closing saves the geometry,
 * and only OK writes cdsAllFiders back into the caller's table.
 */
#include "gui/CompareWindow.h"

#include "gui/WindowState.h"
#include "models/CompareTableModel.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows the designed height shows at least and at most.
constexpr int kMinShownRows = 8;
constexpr int kMaxShownRows = 20;

} // namespace

TFrmBD::TFrmBD(TCompareTable& table, QWidget* parent) : QDialog(parent), cdsAllFiders(table), table_(table)
{
    setWindowTitle(QStringLiteral("Сравнение справочников"));

    Model = new TCompareTableModel(cdsAllFiders, this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setModel(Model);
    // The grid is never edited in place; actions change only through the menu.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setWordWrap(false);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGridEh1->horizontalHeader()->setHighlightSections(false);

    // The button is a child of the viewport, so its geometry uses the same coordinates as
    // visualRect. It stays hidden until PlaceActionButton finds a row to show it on.
    ButtonAction = new QToolButton(DBGridEh1->viewport());
    ButtonAction->setArrowType(Qt::DownArrow);
    ButtonAction->setFocusPolicy(Qt::NoFocus);
    ButtonAction->setToolTip(QStringLiteral("Действие"));
    ButtonAction->hide();

    PopupMenu1 = new QMenu(this);
    // The menu texts are the same strings that ActionButtonClick compares a row's Sync2 with.
    N1 = PopupMenu1->addAction(kActionAdd);
    N2 = PopupMenu1->addAction(kActionUpdate);

    ButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    BitBtn1 = ButtonBox->button(QDialogButtonBox::Ok);
    BitBtn2 = ButtonBox->button(QDialogButtonBox::Cancel);
    BitBtn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(ButtonBox);

    // Columns wide enough for their titles and texts; the action column also for either action beside
    // its drop-down button. The item column takes the room the window has beyond the others: on a
    // screen too narrow for every text, long items are cut there (their tips show them whole).
    DBGridEh1->resizeColumnsToContents();
    const QFontMetrics metrics(DBGridEh1->font());
    // The focus frame's margin plus one on each side, plus 8 spare pixels; for example, a margin
    // of 2 gives 2*(2+1)+8 = 14.
    const int margins = 2 * (DBGridEh1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGridEh1) + 1) + 8;
    const int actionText = std::max(metrics.horizontalAdvance(kActionAdd), metrics.horizontalAdvance(kActionUpdate));
    // The row height is added because the drop-down button is at most as wide as the row is high,
    // so the action text still fits beside it.
    DBGridEh1->setColumnWidth(TCompareTableModel::ColAction,
                              std::max(DBGridEh1->columnWidth(TCompareTableModel::ColAction),
                                       actionText + margins + DBGridEh1->verticalHeader()->defaultSectionSize()));
    // The widths are summed before the item column stretches, so DesignedSize gets the natural
    // widths.
    int columnsWidth = 0;
    for (int column = 0; column < Model->columnCount(); ++column)
        columnsWidth += DBGridEh1->columnWidth(column);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(TCompareTableModel::ColName, QHeaderView::Stretch);

    connect(ButtonAction, &QToolButton::clicked, this, &TFrmBD::ActionButtonClick);
    connect(N1, &QAction::triggered, this, &TFrmBD::N1Click);
    connect(N2, &QAction::triggered, this, &TFrmBD::N2Click);
    connect(ButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Each of these signals moves the action cell relative to the viewport or changes which row
    // owns the button.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TFrmBD::PlaceActionButton);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionResized, this, &TFrmBD::PlaceActionButton);
    connect(DBGridEh1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TFrmBD::PlaceActionButton);
    connect(DBGridEh1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TFrmBD::PlaceActionButton);
    // The grid itself gets filtered for keys, and its viewport for resizes.
    DBGridEh1->installEventFilter(this);
    DBGridEh1->viewport()->installEventFilter(this);

    // The designed size is set first; RestoreWindowGeometry runs after it, so any geometry it
    // applies takes precedence.
    resize(DesignedSize(columnsWidth));
    RestoreWindowGeometry(*this, StateName());
    DBGridEh1->setFocus();
}

TFrmBD::~TFrmBD() = default;

QSize TFrmBD::DesignedSize(int columnsWidth) const
{
    // Both frame edges and a vertical scroll bar's width are reserved on top of the columns.
    int width = 2 * DBGridEh1->frameWidth() + DBGridEh1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + columnsWidth;
    // For example, 3 rows still get the height of 8, and 50 rows get the height of 20 and scroll.
    const int rows = std::clamp(Model->rowCount(), kMinShownRows, kMaxShownRows);
    int height = 2 * DBGridEh1->frameWidth() + DBGridEh1->horizontalHeader()->sizeHint().height()
                 + rows * DBGridEh1->verticalHeader()->defaultSectionSize();
    const QMargins margins = layout()->contentsMargins();
    width += margins.left() + margins.right();
    height += margins.top() + margins.bottom() + layout()->spacing() + ButtonBox->sizeHint().height();
    // This uses the parent's screen, or else the primary screen; with no screen at all, the size
    // is not capped.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // For example, an available area of 1920×1040 caps the window at 1728×936.
    const QSize room = screen ? screen->availableGeometry().size() * 9 / 10 : QSize(width, height);
    return {std::min(width, room.width()), std::min(height, room.height())};
}

void TFrmBD::PlaceActionButton()
{
    const QModelIndex current = DBGridEh1->currentIndex();
    if (!current.isValid() || !Model->CanChooseAction(current.row())) {
        ButtonAction->hide();
        return;
    }
    const QRect cell = DBGridEh1->visualRect(Model->index(current.row(), TCompareTableModel::ColAction));
    // The current row may be scrolled out of view, or its action column may be hidden.
    if (cell.isEmpty() || !DBGridEh1->viewport()->rect().intersects(cell)) {
        ButtonAction->hide();
        return;
    }
    // The button is square at the scroll bar's extent plus 2, unless the row is lower. For
    // example, with an extent of 16 and a row 30 high, it is 18 wide, spans the row's height and
    // sits against the cell's right edge.
    const int side = std::min(cell.height(), DBGridEh1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    ButtonAction->setGeometry(cell.right() - side + 1, cell.top(), side, cell.height());
    ButtonAction->show();
    // Raised so that it stays above the viewport's other children.
    ButtonAction->raise();
}

void TFrmBD::ActionButtonClick()
{
    const int row = DBGridEh1->currentIndex().row();
    // Keys reach this too, so the current row is checked again here.
    if (!Model->CanChooseAction(row))
        return;
    // The popup does not block, so the row is kept in case the current row changes before an
    // action is picked.
    menuRow_ = row;
    const QRect cell = DBGridEh1->visualRect(Model->index(row, TCompareTableModel::ColAction));
    PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1)));
    // The menu opens on the row's present choice: update when Sync2 holds its text, otherwise add.
    PopupMenu1->setActiveAction(cdsAllFiders[size_t(row)].Sync2 == kActionUpdate ? N2 : N1);
}

void TFrmBD::N1Click() { ChooseFor(TSyncAction::Add); }

void TFrmBD::N2Click() { ChooseFor(TSyncAction::Update); }

void TFrmBD::ChooseFor(TSyncAction action)
{
    Model->ChooseAction(menuRow_, action);
    // Reset to -1, so a later trigger is not tied to a stale row.
    menuRow_ = -1;
}

bool TFrmBD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool altArrow = key->modifiers().testFlag(Qt::AltModifier) && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up);
        // These keys open the menu, as they would on a combo box, and are consumed so the grid
        // does not also move.
        if (key->key() == Qt::Key_F4 || altArrow) {
            ActionButtonClick();
            return true;
        }
    }
    // A resize of the viewport can move the cell's visible part or hide it.
    if (watched == DBGridEh1->viewport() && event->type() == QEvent::Resize)
        PlaceActionButton();
    return QDialog::eventFilter(watched, event);
}

void TFrmBD::done(int result)
{
    // The geometry is saved whether the dialog is accepted or cancelled.
    SaveWindowGeometry(*this, StateName());
    if (result == QDialog::Accepted)
        table_ = cdsAllFiders;
    QDialog::done(result);
}

bool RunCompareWindow(TCompareTable& table, QWidget* parent)
{
    TFrmBD window(table, parent);
    return window.exec() == QDialog::Accepted;
}
