// Storing a real: the show's expressions are carried in double precision and rounded to single
// precision once, where the result is kept in a real variable.
#pragma once

namespace crescent {

inline float storeSingle(double value) {
    return static_cast<float>(value);
}

}  // namespace crescent
