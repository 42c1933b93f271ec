#include "startup/ServiceReport.h"

#include "common/SystemMessage.h"

namespace dozewarden::win32 {

ServiceReport::ServiceReport(std::optional<std::uint64_t> section) {
    if (!section) return;
    void* view = ::MapViewOfFile(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*section)),
                                 FILE_MAP_WRITE, 0, 0, sizeof(ReportBlock));
    if (view == nullptr) {
        failure_ = LastFailureOf("MapViewOfFile");
        return;
    }
    view_ = static_cast<volatile std::uint64_t*>(view);
}

ServiceReport::~ServiceReport() {
    if (view_ != nullptr) ::UnmapViewOfFile(const_cast<std::uint64_t*>(view_));
}

void ServiceReport::Write(const GuardReport& report) {
    if (view_ != nullptr) WriteReport(view_, report);
}

}  // namespace dozewarden::win32
