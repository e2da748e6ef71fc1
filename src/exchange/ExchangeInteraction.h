#pragma once
// The questions of an exchange: the options window, the comparison of reference books, the import window
// and the additional-parameter dialog. Every interaction the programs and the tests install implements
// them beside the plain messages and files of UserInteraction.

#include "common/UserInteraction.h"
#include "exchange/ExchangeTypes.h"

#include <QString>

#include <functional>
#include <vector>

struct TCompareRow;
class TALLFiders;

// What the additional-parameter dialog ("Дополнительный параметр") shows and what the user left in it.
struct AddStrRequest {
    QString description;     // the entry the question is about
    QString text;            // in: the parameter shown; out: as edited
    bool applyToAll = true;  // out: "Применить ко всем элементам" ticked (ticked when the dialog opens)
    // Asked when "Добавление" is pressed with the edited text: false refuses the button (the reason has
    // been shown to the user) and the dialog stays open.
    std::function<bool(const QString&)> acceptAdd;
};

class ExchangeInteraction : public UserInteraction {
public:
    // The options window of an exchange (scheme, samples, results, sample dates). The window marks the
    // rows of `table` in place; true when confirmed (then `options` holds the chosen options).
    virtual bool editExchangeOptions(flOption& options, TTableSampleDates& table) = 0;

    // The comparison window ("Сравнение справочников") over the comparison table. Its action menu may
    // change the rows whose status is "существует" (ChooseSyncAction, exchange/ReferenceSync.h); true on
    // OK, false on Cancel.
    virtual bool compareReferences(std::vector<TCompareRow>& table) = 0;

    // The import window ("Импорт данных") over an exchange read for import: the user places the file's
    // objects in the target. True when it closes with OK. Without such a window nothing is placed.
    virtual bool showMerge(TALLFiders& all)
    {
        Q_UNUSED(all);
        return false;
    }

    // The additional-parameter dialog: true when closed with "Добавление" (which acceptAdd allowed),
    // false for "Обновление" or the close box; `request` holds the edited text and the check box.
    virtual bool askAddStr(AddStrRequest& request) = 0;
};

// The installed interaction's exchange questions. When the installed interaction does not answer them,
// a quiet one does: it refuses every question.
ExchangeInteraction& ExchangeUi();
