#include "gui/MainWindow.h"

#include <QPushButton>

TfrmCreateXML::TfrmCreateXML(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("MOX 3"));
    setFixedSize(297, 112);
    Button4 = new QPushButton(QStringLiteral("Экспорт XML"), this);
    Button4->setGeometry(8, 16, 129, 81);
    Button6 = new QPushButton(QStringLiteral("ИмпортXML"), this);
    Button6->setGeometry(152, 16, 129, 81);
    // Export and import arrive with their windows; until then the commands are not offered.
    Button4->setEnabled(false);
    Button6->setEnabled(false);
}
