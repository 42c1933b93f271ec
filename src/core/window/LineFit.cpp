#include "window/LineFit.h"

namespace dozewarden {

int FittingFontHeight(int largest, int smallest, const std::function<bool(int)>& fits) {
    if (smallest > largest) smallest = largest;
    if (fits(largest)) return largest;
    // Invariant: low fits (or is the floor), high does not.
    int low = smallest;
    int high = largest;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace dozewarden
