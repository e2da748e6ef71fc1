/*
 * Draws the tree pictures returned by TreePictures into two reference images. IconSheet lays out a
 * table with one row per picture: its index, the icon at 16 px, at 16 px on the selection colour,
 * at 32 px, and its meaning. IconPixels paints each icon into a small 16 px image and then
 * enlarges it four times. Both get the icon from TreeIcon with the picture's index as both the
 * normal and the selected image. Both take the highlight colour from the application palette, so
 * they show what the running style paints.
 */
#include "Shots.h"

#include "models/TreeIcons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>

// The layout is in logical pixels. The image buffer is scaled by pixelRatio and
// setDevicePixelRatio keeps painter coordinates logical, so the same code serves ratio 1 and 2.
// For example, with a meaning width of 200 the width is 24 + 44 + 120 + 12 + 200 = 400, and at
// ratio 2 the buffer is 800 px wide.
QImage IconSheet(qreal pixelRatio)
{
    const auto& pictures = TreePictures();
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    QFont bold = font;
    bold.setBold(true);

    // Columns: index, 16 px, 16 px selected (on the selection colour), 32 px, meaning.
    const int margin = 12, rowHeight = 40, indexWidth = 44, cell = 40;
    // The header is drawn bold, so its width is measured with the bold font. Meanings are drawn in
    // the normal font and measured with `metrics`. The wider of the two sets the text column.
    int meaningWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Что изображено"));
    for (const TTreePicture& picture : pictures)
        meaningWidth = std::max(meaningWidth, metrics.horizontalAdvance(picture.meaning));
    const int width = margin * 2 + indexWidth + cell * 3 + 12 + meaningWidth;
    // The height adds one extra row for the header.
    const int height = margin * 2 + rowHeight * int(pictures.size() + 1);

    QImage image(QSize(width, height) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(bold);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);

    // column(n) is the left edge of the n-th icon cell: column(0) = 56, column(1) = 96, column(2)
    // = 136, so textLeft = 176 + 12 = 188.
    auto column = [&](int n) { return margin + indexWidth + cell * n; };
    const int textLeft = column(3) + 12;
    int y = margin;
    painter.drawText(QRect(margin, y, indexWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("№"));
    painter.drawText(QRect(column(0), y, cell, rowHeight), Qt::AlignCenter, QStringLiteral("16"));
    painter.drawText(QRect(column(1), y, cell, rowHeight), Qt::AlignCenter, QStringLiteral("выд."));
    painter.drawText(QRect(column(2), y, cell, rowHeight), Qt::AlignCenter, QStringLiteral("32"));
    painter.drawText(QRect(textLeft, y, meaningWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Что изображено"));
    painter.setFont(font);
    y += rowHeight;

    for (const TTreePicture& picture : pictures) {
        painter.setPen(QColor(0xE0, 0xE0, 0xE0));
        painter.drawLine(margin, y, width - margin, y);
        painter.setPen(Qt::black);
        const QIcon icon = TreeIcon(picture.index, picture.index);
        painter.drawText(QRect(margin, y, indexWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(picture.index));
        // Each icon is centred in its 40 px cell; a 16 px icon is offset (40 - 16) / 2 = 12 both
        // ways.
        icon.paint(&painter, QRect(column(0) + (cell - 16) / 2, y + (rowHeight - 16) / 2, 16, 16));
        // The 24 px highlight square has the 16 px icon inset 4 px on each side, so a ring of
        // selection colour shows around it, as in a selected tree row.
        const QRect selectedCell(column(1) + (cell - 24) / 2, y + (rowHeight - 24) / 2, 24, 24);
        painter.fillRect(selectedCell, highlight);
        icon.paint(&painter, selectedCell.adjusted(4, 4, -4, -4));
        icon.paint(&painter, QRect(column(2) + (cell - 32) / 2, y + (rowHeight - 32) / 2, 32, 32));
        painter.drawText(QRect(textLeft, y, meaningWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         picture.meaning);
        y += rowHeight;
    }
    return image;
}

QImage IconPixels()
{
    // Each picture drawn at 16 px (normal, then selected on the selection colour), then enlarged four
    // times pixel by pixel, so that what a 16 px tree shows can be judged pixel by pixel.
    const auto& pictures = TreePictures();
    // cellWidth = 2 × 64 + 24 = 152, room for the two enlarged variants with 8 px gaps. cellHeight
    // = 64 + 30 = 94 leaves space for the 22 px index label.
    const int zoom = 4, cellWidth = 16 * zoom * 2 + 3 * 8, cellHeight = 16 * zoom + 30, perRow = 4;
    // The row count rounds up: 10 pictures give (10 + 3) / 4 = 3 rows.
    const int rows = (int(pictures.size()) + perRow - 1) / perRow;
    QImage image(cellWidth * perRow + 16, cellHeight * rows + 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    for (int i = 0; i < int(pictures.size()); ++i) {
        const TTreePicture& picture = pictures[size_t(i)];
        const QIcon icon = TreeIcon(picture.index, picture.index);
        const QPoint origin(8 + (i % perRow) * cellWidth, 8 + (i / perRow) * cellHeight);
        for (int variant = 0; variant < 2; ++variant) {
            // Painting into a real 16×16 image first and then scaling with FastTransformation
            // turns each source pixel into a 4×4 block instead of a blurred one.
            QImage small(16, 16, QImage::Format_ARGB32_Premultiplied);
            small.fill(variant == 0 ? QColor(Qt::white) : highlight);
            QPainter p(&small);
            icon.paint(&p, QRect(0, 0, 16, 16));
            // The painter on `small` must end before the image is scaled and drawn.
            p.end();
            // Variant 0 starts 8 px into the cell and variant 1 starts 8 + 72 = 80 px in.
            const QRect target(origin + QPoint(8 + variant * (16 * zoom + 8), 0), QSize(16 * zoom, 16 * zoom));
            painter.drawImage(target, small.scaled(16 * zoom, 16 * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation));
            painter.setPen(QColor(0xD0, 0xD0, 0xD0));
            // Shrinking by one pixel keeps the outline inside the 64×64 target.
            painter.drawRect(target.adjusted(0, 0, -1, -1));
        }
        painter.setPen(Qt::black);
        painter.drawText(QRect(origin.x(), origin.y() + 16 * zoom + 4, cellWidth, 22), Qt::AlignCenter,
                         QString::number(picture.index));
    }
    return image;
}
