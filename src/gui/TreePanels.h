#pragma once
// The pieces the exchange windows share: a tree view set up as theirs are (drag and drop onto the node
// under the pointer, long captions scrolled to), the panel of a caption label above a tree, and the
// caption label that shows a file name beside its caption.

#include <QAbstractItemView>
#include <QLabel>

class QTreeView;

// A caption label of a tree ("   База данных") with a file name painted to the right of the caption,
// shortened in the middle when it does not fit.
class TFileNameLabel : public QLabel {
    Q_OBJECT
public:
    // `offset`: where the file name starts, at least (further right when the caption is wider).
    TFileNameLabel(const QString& caption, int offset, QWidget* parent = nullptr);

    void SetFileName(const QString& fileName);
    const QString& FileName() const { return fileName_; }
    // The name as it is painted: whole, or shortened in the middle to the room there is.
    QString ShownFileName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect NameRect() const;

    int offset_;
    QString fileName_;
};

// A tree view of the exchange windows: no header, indent 19, read-only, dragging and dropping onto the
// node under the pointer.
QTreeView* NewTreeView(QWidget* parent, QAbstractItemView::SelectionMode selection);
// A panel holding a caption label above a tree.
QWidget* NewPanel(QWidget* parent, TFileNameLabel* caption, QTreeView* tree);
