#pragma once
// The comparison window "Сравнение справочников": a grid over the comparison table (kind, item, status
// in the target, action), and OK / Cancel. The only change a person can make is the action of a row
// whose status is "существует": when such a row is current, the "Действие" cell carries a drop-down
// button (F4 or Alt+Down on the grid does the same) whose menu offers "добавление" and "обновление".
// Other rows show no button and cannot be changed, neither by mouse nor by keyboard.
//
// The window works on its own copy of the caller's table (cdsAllFiders): closing with OK writes the
// chosen actions back into the caller's rows, Cancel (or Escape, or the close box) leaves them as they
// came.
//
// It opens wide enough for every title and text (up to the screen's width; on a narrower screen the item
// column "XML" gives way and its cells' tips show the whole text) and tall enough for up to twenty rows;
// the size a person leaves it at is kept between runs.

#include "exchange/ReferenceSync.h"

#include <QDialog>

class QAction;
class QDialogButtonBox;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class TCompareTableModel;

class TFrmBD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBD(TCompareTable& table, QWidget* parent = nullptr);
    ~TFrmBD() override;

    // The name the window's size is kept under.
    static QString StateName() { return QStringLiteral("Compare"); }

    TCompareTable cdsAllFiders; // the rows as the window shows and changes them
    TCompareTableModel* Model = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QToolButton* ButtonAction = nullptr; // the drop-down button of the current row's "Действие" cell
    QMenu* PopupMenu1 = nullptr;         // the action menu
    QAction* N1 = nullptr;               // "добавление"
    QAction* N2 = nullptr;               // "обновление"
    QDialogButtonBox* ButtonBox = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel

    // Opens the action menu under the current row's "Действие" cell, when that row's status is
    // "существует"; otherwise does nothing.
    void ActionButtonClick();
    // The menu's items: the action for the row the menu was opened for.
    void N1Click();
    void N2Click();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the drop-down button on the current row's "Действие" cell when the row's action may be
    // chosen, hides it otherwise; follows scrolling and column sizes.
    void PlaceActionButton();
    void ChooseFor(TSyncAction action);
    // A size that shows columns of that width in all, and up to twenty rows (within the screen).
    QSize DesignedSize(int columnsWidth) const;

    TCompareTable& table_;
    int menuRow_ = -1; // the row the open menu acts on
};

// Shows the window modally over `table`; true when it was closed with OK (the table then holds the
// actions chosen), false otherwise (the table as it came).
bool RunCompareWindow(TCompareTable& table, QWidget* parent = nullptr);
