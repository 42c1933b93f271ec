#include "session/ActionTable.h"

namespace dozewarden {

const ActionDefinition* FindAction(std::string_view word) {
    for (const ActionDefinition& action : kActions) {
        if (action.word == word) return &action;
    }
    return nullptr;
}

const ActionDefinition& DefaultAction() { return *FindAction("logout"); }

}  // namespace dozewarden
