#include "ServiceApi.h"

namespace dozewarden::win32 {

ServiceApi& ServiceCalls() {
    static ServiceApi api;
    return api;
}

}  // namespace dozewarden::win32
