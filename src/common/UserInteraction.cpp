/*
 * Keeps one process-wide pointer to the interaction in force. It starts at a quiet one, and each
 * InteractionScope swaps it and puts back the previous pointer.
 */
#include "common/UserInteraction.h"

namespace {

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
