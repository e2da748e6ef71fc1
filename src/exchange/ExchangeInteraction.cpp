/*
 * Gives the exchange code its questions. ExchangeUi returns the installed interaction when that
 * one also implements ExchangeInteraction. Otherwise it returns one static fallback, which passes
 * messages, login, status and file choices to the installed interaction and answers false to every
 * exchange question, the import window included through its default.
 */
#include "exchange/ExchangeInteraction.h"

namespace {

// Forwards messages to the installed interaction and refuses every exchange question.
class QuietExchangeInteraction final : public ExchangeInteraction {
public:
    void showMessage(MessageKind kind, const QString& text, const QString& caption) override
    {
        Interaction().showMessage(kind, text, caption);
    }
    bool askLogin(LoginRequest& request) override { return Interaction().askLogin(request); }
    bool isShiftPressed() override { return Interaction().isShiftPressed(); }
    void showStatus(const QString& text) override { Interaction().showStatus(text); }
    void showErrorList(const QStringList& lines, const QString& caption) override
    {
        Interaction().showErrorList(lines, caption);
    }
    QString askOpenFile(const QString& filter, const QString& ext) override { return Interaction().askOpenFile(filter, ext); }
    QString askSaveFile(const QString& filter, const QString& ext) override { return Interaction().askSaveFile(filter, ext); }
    bool editExchangeOptions(flOption&, TTableSampleDates&) override { return false; }
    bool compareReferences(std::vector<TCompareRow>&) override { return false; }
    bool askAddStr(AddStrRequest&) override { return false; }
};

} // namespace

ExchangeInteraction& ExchangeUi()
{
    // The cast is made on each call, so an interaction installed later is used from the next call
    // on.
    if (auto* installed = dynamic_cast<ExchangeInteraction*>(&Interaction()))
        return *installed;
    static QuietExchangeInteraction quiet;
    return quiet;
}
