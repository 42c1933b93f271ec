#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dozewarden {

// What one line of `dozewarden-service.exe check` found.
enum class Verdict { kPass, kFail, kCannotCheck };

struct CheckLine {
    std::string name;  // what was checked, e.g. "service: privileges"
    Verdict verdict = Verdict::kCannotCheck;
    std::string seen;  // what the check saw, or why it could not look
};

// Where the check runs: what it may see there.
struct CheckPlace {
    bool elevated = false;   // an administrator's elevated token
    bool underWine = false;  // Wine checks no permissions and lists no sessions
};

// A fact read off the machine: its value, or the call that failed and its error.
template <typename T>
struct Observed {
    std::optional<T> value;
    std::string failedCall;  // "QueryServiceConfig2W", when there is no value
    std::uint32_t error = 0;

    static Observed Of(T v) { return {std::move(v), {}, 0}; }
    static Observed Failed(std::string call, std::uint32_t error) {
        return {std::nullopt, std::move(call), error};
    }
};

// The lines in the order they were checked, and what they add up to.
class FieldReport {
public:
    void Add(CheckLine line) { lines_.push_back(std::move(line)); }
    const std::vector<CheckLine>& Lines() const { return lines_; }
    std::size_t Count(Verdict verdict) const;
    // 0 only when no line failed; 1 otherwise.
    int ExitCode() const { return Count(Verdict::kFail) == 0 ? 0 : 1; }
    // One line per check: "PASS         service: start type: automatic".
    std::string Text() const;
    // The same as one JSON document: {"result": ..., "counts": {...}, "checks": [...]}.
    std::string Json(std::string_view version) const;
    // The entry's text: the counts and every line that did not pass.
    std::string SummaryText(std::string_view version) const;

private:
    std::vector<CheckLine> lines_;
};

std::string_view VerdictWord(Verdict verdict);  // "PASS", "FAIL", "CANNOT CHECK"

// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(std::string_view text);

// The service's configuration as the service control manager reports it.
inline constexpr std::uint32_t kAutoStart = 2;          // SERVICE_AUTO_START
inline constexpr std::uint32_t kSidTypeUnrestricted = 1;  // SERVICE_SID_TYPE_UNRESTRICTED
inline constexpr std::uint32_t kActionRestart = 1;      // SC_ACTION_RESTART

struct RecoveryAction {
    std::uint32_t type = 0;
    std::uint32_t delayMs = 0;
};

CheckLine JudgeStartType(const CheckPlace& place, const Observed<std::uint32_t>& startType);
// The service's image path: its program's path in quotes, so that a path with blanks
// cannot be read as a shorter program with arguments.
CheckLine JudgeImagePath(const CheckPlace& place, const Observed<std::string>& imagePath);
// The privileges the service asks for: exactly those it uses.
CheckLine JudgePrivileges(const CheckPlace& place,
                          const Observed<std::vector<std::string>>& privileges,
                          const std::vector<std::string>& expected);
CheckLine JudgeSidType(const CheckPlace& place, const Observed<std::uint32_t>& sidType);
// Recovery: every action a restart, applied on every failure, not only on crashes.
CheckLine JudgeRecovery(const CheckPlace& place,
                        const Observed<std::vector<RecoveryAction>>& actions,
                        const Observed<bool>& onEveryFailure);

// One installed program file.
struct InstalledFile {
    std::string name;
    bool present = false;
    std::string version;  // the file's version resource, "" when it has none
    // Authenticode: unsigned, signed and trusted, or signed and not trusted (a broken
    // or untrusted signature; signatureText says what WinVerifyTrust answered).
    enum class Signature { kUnsigned, kTrusted, kBroken } signature = Signature::kUnsigned;
    std::string signatureText;
};
// The file is there and of the check's own version; a signature that is there is whole.
CheckLine JudgeFile(const CheckPlace& place, const InstalledFile& file,
                    std::string_view expectedVersion);

// Who may write into the install folder, by name ("BUILTIN\Users"), with what rights.
struct FolderWriter {
    std::string trustee;
    bool isAdministrative = false;  // SYSTEM, Administrators, TrustedInstaller, the owner rights
};
CheckLine JudgeFolderWriters(const CheckPlace& place, std::string_view folder,
                             const Observed<std::vector<FolderWriter>>& writers);

// The event source's message file and the ids whose text it does not resolve.
struct EventSourceFacts {
    std::string messageFile;  // as registered, "" when the source is not
    std::vector<std::int32_t> unresolved;
};
CheckLine JudgeEventSource(const CheckPlace& place, const Observed<EventSourceFacts>& facts);

// The policy template's files in the install folder: the names that are missing.
CheckLine JudgeTemplate(const CheckPlace& place, const std::vector<std::string>& missing);

// One session as Windows lists it, with the guards found running in it.
struct SessionFacts {
    std::uint32_t id = 0;
    std::string user;  // "" for a session without a user
    std::vector<std::uint32_t> guardProcessIds;
};
// One guard in each session with a user, none in session 0 or in a session without one.
CheckLine JudgeGuards(const CheckPlace& place, const Observed<std::vector<SessionFacts>>& sessions);

// The service's own view of its sessions (ParseServiceViewLines): every running guard has
// reported within longestAgeSeconds, and which sessions it has given up on and why.
struct SessionStatus;
CheckLine JudgeServiceView(const CheckPlace& place,
                           const Observed<std::vector<SessionStatus>>& sessions,
                           std::int64_t longestAgeSeconds);

// What the session's user was granted when they asked for a right on the guard or its
// objects; the check expects every such request refused.
enum class Request {
    kTerminate,       // PROCESS_TERMINATE on the guard
    kSuspend,         // PROCESS_SUSPEND_RESUME on the guard
    kWriteMemory,     // PROCESS_VM_WRITE | PROCESS_VM_OPERATION on the guard
    kAdjustToken,     // TOKEN_ADJUST_PRIVILEGES on the guard's token
    kWritePolicy,     // KEY_SET_VALUE on the computer policy key
    kSignalObjects,   // the guard's named objects, for a change of their state
    kChangeThreads,   // suspend, end or change the context of any of the guard's threads
};
std::string_view RequestText(Request request);

struct RequestOutcome {
    Request request = Request::kTerminate;
    bool granted = false;
    std::uint32_t error = 0;  // the refusal's error (5 is access denied)
    bool absent = false;      // nothing of that name exists to ask for
};
struct UserRequests {
    std::uint32_t sessionId = 0;
    std::string user;
    // The user's token could not be had: the call and its error; outcomes stay empty.
    std::string tokenFailure;
    std::vector<RequestOutcome> outcomes;
};
// One line per request and session: PASS for a refusal, FAIL for a grant.
std::vector<CheckLine> JudgeUserRequests(const CheckPlace& place,
                                         const std::vector<UserRequests>& sessions,
                                         bool anySessionWithUser);

}  // namespace dozewarden
