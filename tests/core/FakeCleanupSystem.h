#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/SessionCleanup.h"

namespace dozewarden {

// Sessions, policy and the answers of Windows as a test sets them; records the requests
// and entries.
class FakeCleanupSystem final : public CleanupSystem {
public:
    struct Entry {
        std::int32_t id;
        std::string text;
        std::vector<std::uint8_t> sid;
    };

    SessionList list{true, 0, {}};
    std::map<std::string, std::string> computerPolicy;
    std::map<std::uint8_t, std::map<std::string, std::string>> userPolicy;  // by SID byte
    std::optional<CallFailure> shutDownFailure;
    std::optional<CallFailure> logOffFailure;
    std::optional<std::uint32_t> stateError;  // every query of a session's state fails so
    std::vector<bool> shutDowns;          // reboot?
    std::vector<std::uint32_t> logOffs;
    std::vector<Entry> entries;
    int listings = 0;

    // A session's user SID here is one byte: the session id.
    static std::vector<std::uint8_t> SidOf(std::uint32_t sessionId) {
        return {static_cast<std::uint8_t>(sessionId)};
    }
    const SessionInfo* Find(std::uint32_t sessionId) const {
        for (const SessionInfo& session : list.sessions) {
            if (session.id == sessionId) return &session;
        }
        return nullptr;
    }
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> ids;
        for (const Entry& entry : entries) ids.push_back(entry.id);
        return ids;
    }

    SessionList ListSessions() override {
        ++listings;
        return list;
    }
    SessionStateQuery SessionStateOf(std::uint32_t sessionId) override {
        if (stateError) return SessionStateQuery::Failed(*stateError);
        const SessionInfo* session = Find(sessionId);
        return session ? SessionStateQuery::Known(session->state) : SessionStateQuery::Gone();
    }
    std::string SessionUserName(std::uint32_t sessionId) override {
        const SessionInfo* session = Find(sessionId);
        return session && !session->userName.empty() ? session->domainName + "\\" + session->userName
                                                     : "(no user)";
    }
    std::vector<std::uint8_t> SessionUserSid(std::uint32_t sessionId) override {
        const SessionInfo* session = Find(sessionId);
        return session && !session->userName.empty() ? SidOf(sessionId)
                                                     : std::vector<std::uint8_t>{};
    }
    std::string ReadPolicyValue(const std::vector<std::uint8_t>& userSid,
                                std::string_view valueName) override {
        const auto& values = userSid.empty() ? computerPolicy : userPolicy[userSid.front()];
        const auto found = values.find(std::string(valueName));
        return found == values.end() ? std::string() : found->second;
    }
    std::optional<CallFailure> LogOffSession(std::uint32_t sessionId) override {
        logOffs.push_back(sessionId);
        return logOffFailure;
    }
    std::optional<CallFailure> ShutDown(bool reboot) override {
        shutDowns.push_back(reboot);
        return shutDownFailure;
    }
    void WriteEntry(const std::string& text, std::int32_t, std::int32_t eventId,
                    const std::vector<std::uint8_t>& userSid) override {
        entries.push_back({eventId, text, userSid});
    }
};

}  // namespace dozewarden
