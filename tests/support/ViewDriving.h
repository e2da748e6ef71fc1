#pragma once
// A person's hand on the trees of the windows: a click on a node's row, the drag data a view starts a
// drag with, and that data entering, moving over and dropped onto a view, as real events.

#include <QApplication>
#include <QBrush>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// A click on a node's row (its ancestors opened first, as scrolling to it does).
inline void ClickRow(QTreeView* view, const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
{
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    QApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

// The drag data of what is selected in a view, as the view itself would start the drag with.
inline std::unique_ptr<QMimeData> DragOf(QTreeView* view)
{
    return std::unique_ptr<QMimeData>(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
}

// The drag entering, moving over and dropped at a point of a view's viewport; true when the drop was
// taken.
inline bool DropAt(QTreeView* view, QPoint at, const QMimeData* data)
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    return drop.isAccepted();
}

// Dropped onto the middle of a view.
inline bool DropOnto(QTreeView* view, const QMimeData* data) { return DropAt(view, view->viewport()->rect().center(), data); }

// Dropped onto a node's row (scrolled to first).
inline bool DropOnRow(QTreeView* view, const QModelIndex& index, const QMimeData* data)
{
    view->scrollTo(index);
    QApplication::processEvents();
    return DropAt(view, view->visualRect(index).center(), data);
}

// How a view draws an index: bold, and its text colour (invalid: the view's own).
inline std::pair<bool, QColor> LookOf(const QModelIndex& index)
{
    const QVariant color = index.data(Qt::ForegroundRole);
    return {index.data(Qt::FontRole).value<QFont>().bold(), color.isValid() ? color.value<QBrush>().color() : QColor()};
}
