#include "session/GroupLookupWorker.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "common/SystemMessage.h"

namespace dozewarden::win32 {

namespace {

// How long the worker's end waits for a lookup in progress before it leaves the thread
// to finish it alone.
constexpr std::chrono::milliseconds kEndWait{2000};

}  // namespace

GroupLookupWorker::GroupLookupWorker(GroupMembership* membership)
    : shared_(std::make_shared<Shared>()) {
    shared_->membership = membership ? membership : &shared_->token;
}

GroupLookupWorker::~GroupLookupWorker() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(shared_->mutex);
    shared_->stop = true;
    shared_->changed.notify_all();
    const bool ended =
        shared_->changed.wait_for(lock, kEndWait, [this] { return shared_->ended; });
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

std::optional<CallFailure> GroupLookupWorker::Ask(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    {
        const std::lock_guard lock(shared_->mutex);
        for (const std::string& name : names) shared_->queue.push_back(name);
        shared_->outstanding += names.size();
    }
    shared_->changed.notify_all();
    if (thread_.joinable()) return std::nullopt;
    try {
        thread_ = std::thread(&GroupLookupWorker::Run, shared_);
        return std::nullopt;
    } catch (const std::system_error& error) {
        // No thread: the names are checked on this one, as they were before there was one.
        Drain(*shared_, false);
        return FailureOf("CreateThread", static_cast<std::uint32_t>(error.code().value()));
    }
}

bool GroupLookupWorker::WaitForAll(std::uint32_t waitMs) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                     [this] { return shared_->outstanding == 0; });
}

std::vector<GroupLookupWorker::Answer> GroupLookupWorker::TakeAnswers() {
    const std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->answers, {});
}

void GroupLookupWorker::Drain(Shared& shared, bool wait) {
    std::unique_lock lock(shared.mutex);
    while (true) {
        if (shared.queue.empty()) {
            if (!wait || shared.stop) return;
            shared.changed.wait(lock, [&] { return shared.stop || !shared.queue.empty(); });
            continue;
        }
        std::string name = std::move(shared.queue.front());
        shared.queue.pop_front();
        lock.unlock();
        const GroupCheck check = shared.membership->Check(name);
        lock.lock();
        shared.answers.push_back({std::move(name), check});
        --shared.outstanding;
        shared.changed.notify_all();
    }
}

void GroupLookupWorker::Run(std::shared_ptr<Shared> shared) {
    Drain(*shared, true);
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->changed.notify_all();
}

}  // namespace dozewarden::win32
