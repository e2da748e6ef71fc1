/*
 * Routes Qt messages through Collect while a ModelTesterComplaints lives: messages of the
 * qt.modeltest category go into one file-wide list, and all others go on to the handler that was
 * installed before.
 */
#include "ModelTestSupport.h"

#include <QtGlobal>

#include <cstring>

namespace {

QStringList complaints;
QtMessageHandler previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0) {
        complaints << message;
        return;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

ModelTesterComplaints::ModelTesterComplaints()
{
    // Each collector starts with an empty list.
    complaints.clear();
    previous = qInstallMessageHandler(Collect);
}

ModelTesterComplaints::~ModelTesterComplaints()
{
    qInstallMessageHandler(previous);
}

const QStringList& ModelTesterComplaints::List() const
{
    return complaints;
}
