#include "window/DisplayLanguage.h"

#include "common/WideText.h"
#include "common/WindowsApi.h"

namespace dozewarden::win32 {

std::string UserDisplayLanguage() {
    const LANGID language = ::GetUserDefaultUILanguage();
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) <=
        0) {
        return {};
    }
    return FromWide(name);
}

}  // namespace dozewarden::win32
