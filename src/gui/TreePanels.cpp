/*
 * Builds the tree views and caption-over-tree panels of the exchange windows, and paints a file
 * name beside a caption label's text. NewPanel moves the given caption and tree into a new panel:
 * a column with no margins or spacing in which the tree takes all the spare height. TFileNameLabel
 * keeps the name, shows it as a tooltip and repaints. Its paintEvent first lets QLabel draw the
 * caption, then fills NameRect with the button colour and draws the name, elided in the middle,
 * over that fill.
 */
#include "gui/TreePanels.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixed height of every caption label, in pixels; NameRect starts 4 pixels down, so at this height
// its filled box is 20 pixels high.
constexpr int kCaptionHeight = 24;

} // namespace

QTreeView* NewTreeView(QWidget* parent, QAbstractItemView::SelectionMode selection)
{
    auto* view = new QTreeView(parent);
    view->setHeaderHidden(true);
    view->setIndentation(19);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(selection);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    // With overwrite mode a drop lands on the item under the pointer, not between rows, and a drop
    // copies by default.
    view->setDragDropOverwriteMode(true);
    view->setUniformRowHeights(true);
    // Long captions are scrolled to, not cut short.
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setStretchLastSection(false);
    view->setTextElideMode(Qt::ElideNone);
    return view;
}

QWidget* NewPanel(QWidget* parent, TFileNameLabel* caption, QTreeView* tree)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The panel becomes the parent of both widgets, so Qt deletes them with it.
    caption->setParent(panel);
    tree->setParent(panel);
    layout->addWidget(caption);
    layout->addWidget(tree, 1);
    return panel;
}


TFileNameLabel::TFileNameLabel(const QString& caption, int offset, QWidget* parent)
    : QLabel(caption, parent), offset_(offset)
{
    setFixedHeight(kCaptionHeight);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TFileNameLabel::SetFileName(const QString& fileName)
{
    fileName_ = fileName;
    setToolTip(fileName);
    update();
}

QRect TFileNameLabel::NameRect() const
{
    // Right of the caption, however wide the caption's font makes it.
    const int left = std::max(offset_, fontMetrics().horizontalAdvance(text()) + fontMetrics().averageCharWidth());
    return QRect(QPoint(left, 4), QPoint(width() - 1, height() - 1));
}

QString TFileNameLabel::ShownFileName() const
{
    // NameRect's width is width() - left, which is zero or negative when the label is narrower
    // than the caption; it is clamped to 0 so that nothing is shown.
    return fontMetrics().elidedText(fileName_, Qt::ElideMiddle, std::max(0, NameRect().width()));
}

void TFileNameLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    // Without a name the label paints as a plain QLabel.
    if (fileName_.isEmpty())
        return;
    QPainter painter(this);
    const QRect rect = NameRect();
    // The fill covers any part of the caption's text that runs under the name's area.
    painter.fillRect(rect, palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::ButtonText));
    // The caption's line: the name sits on the same base line as the caption.
    painter.drawText(QRect(rect.left(), 0, rect.width(), height()), Qt::AlignLeft | Qt::AlignVCenter, ShownFileName());
}

