// The busy delay's loop: a real counter counted up, doing nothing, as many times as asked.
#pragma once

namespace crescent {

// A counted loop over a single-precision counter from 1 to `limit` in steps of 1, with an
// empty body; returns the counter's final value (limit + 1 for the show's limits). The counter
// is kept in memory the compiler must honour, so the loop really runs.
float countedRealLoop(float limit);

}  // namespace crescent
