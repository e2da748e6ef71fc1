/*
 * Shows a list of lines in a read-only, non-wrapping text box with an OK button. SetLines joins
 * the lines, measures the widest in the box's font and adds the box's frame, its vertical scroll
 * bar and the document margins. It clamps the sum between 225 and three quarters of the screen
 * width, then fits the window to it and centres it on the parent's screen, or on the primary
 * screen when there is no parent.
 */
#include "gui/ErrorsWindow.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

TfrmErrors::TfrmErrors(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ошибки при сохранении"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(225, 257);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
}

void TfrmErrors::SetLines(const QStringList& lines)
{
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    const QRect screen = (parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, Memo1->fontMetrics().horizontalAdvance(line));
    // Both frame borders, the scroll bar, both document margins and 4 pixels of slack; e.g. a
    // 600-pixel line on a 1920-pixel screen stays under the 1440 limit.
    const int frame = 2 * Memo1->frameWidth() + Memo1->verticalScrollBar()->sizeHint().width()
                      + 2 * int(Memo1->document()->documentMargin()) + 4;
    Memo1->setMinimumWidth(std::clamp(widest + frame, 225, screen.width() * 3 / 4));
    adjustSize();
    // Centring follows adjustSize, so it uses the final size.
    move(screen.center() - rect().center());
}
