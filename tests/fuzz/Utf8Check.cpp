#include "Utf8Check.h"

#include <cstddef>

namespace dozewarden::fuzz {

namespace {

// The well-formed byte sequences as the Unicode standard tables them: for each
// lead byte range, the allowed range of the second byte; later bytes are 80..BF.
struct SequenceForm {
    unsigned char leadLow;
    unsigned char leadHigh;
    std::size_t size;
    unsigned char secondLow;
    unsigned char secondHigh;
};

constexpr SequenceForm kForms[] = {
    {0x00, 0x7F, 1, 0x00, 0x00}, {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

const SequenceForm* FormFor(unsigned char lead) {
    for (const SequenceForm& form : kForms) {
        if (lead >= form.leadLow && lead <= form.leadHigh) return &form;
    }
    return nullptr;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const SequenceForm* form = FormFor(byteAt(i));
        if (form == nullptr || text.size() - i < form->size) return false;
        if (form->size > 1) {
            if (byteAt(i + 1) < form->secondLow || byteAt(i + 1) > form->secondHigh) return false;
            for (std::size_t k = 2; k < form->size; ++k) {
                if (byteAt(i + k) < 0x80 || byteAt(i + k) > 0xBF) return false;
            }
        }
        i += form->size;
    }
    return true;
}

}  // namespace dozewarden::fuzz
