#include "common/UserInteraction.h"

namespace {

class QuietInteraction final : public UserInteraction {
public:
    void showMessage(MessageKind, const QString&, const QString&) override {}
    bool askLogin(LoginRequest&) override { return false; }
    bool isShiftPressed() override { return false; }
    void showStatus(const QString&) override {}
    void showErrorList(const QStringList&, const QString&) override {}
    QString askOpenFile(const QString&, const QString&) override { return {}; }
    QString askSaveFile(const QString&, const QString&) override { return {}; }
};

UserInteraction*& Current()
{
    static QuietInteraction quiet;
    static UserInteraction* current = &quiet;
    return current;
}

} // namespace

UserInteraction& Interaction() { return *Current(); }

InteractionScope::InteractionScope(UserInteraction& interaction) : previous_(Current())
{
    Current() = &interaction;
}

InteractionScope::~InteractionScope() { Current() = previous_; }
