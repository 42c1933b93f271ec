#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exemption/Exemption.h"
#include "session/SessionControl.h"
#include "session/TokenMembership.h"

namespace dozewarden::win32 {

// Asks Windows about the groups of ExemptGroups on a thread of its own, one name after
// the other, so that a name whose lookup needs a domain out of reach holds up no check.
// What the answers mean is decided by the core (GroupLookups).
class GroupLookupWorker {
public:
    struct Answer {
        std::string group;
        GroupCheck check;
    };

    // membership: the token's groups; by default the process's own token. A membership
    // given must outlive the worker's thread.
    explicit GroupLookupWorker(GroupMembership* membership = nullptr);
    ~GroupLookupWorker();
    GroupLookupWorker(const GroupLookupWorker&) = delete;
    GroupLookupWorker& operator=(const GroupLookupWorker&) = delete;

    // Hands names over; the thread starts with the first. When it cannot start, the names
    // are checked here and now (as a single thread would), and the failure is returned.
    std::optional<CallFailure> Ask(const std::vector<std::string>& names);
    // Waits at most waitMs for every name asked so far to be answered; true when they are.
    bool WaitForAll(std::uint32_t waitMs);
    // The answers that came since the last call, in the order they came.
    std::vector<Answer> TakeAnswers();

private:
    // What the thread shares with the worker; it outlives a worker whose thread is still
    // in a lookup when the worker goes (that thread ends after its lookup).
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::string> queue;
        std::vector<Answer> answers;
        std::size_t outstanding = 0;
        bool stop = false;
        bool ended = false;
        TokenMembership token;
        GroupMembership* membership = nullptr;
    };
    // Answers the queued names; with wait, also those handed over later, until stopped.
    static void Drain(Shared& shared, bool wait);
    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace dozewarden::win32
