// Runs independent pieces of work on all cores. Results must not depend on
// the order the pieces run in: callers write each piece's output into its own
// slot and combine the slots in index order afterwards, so output stays the
// same as a plain loop's.
#pragma once

#include <functional>

namespace quorvel {

// Threads the machine offers (at least 1).
int workerCount();

// Calls body(i) once for every i in [0, n), spread over at most `workers`
// threads (0: workerCount()). Pieces are handed out one at a time, so uneven
// pieces balance. Returns when every call has returned; the first exception a
// piece throws is rethrown here after the others have finished.
void parallelFor(int n, const std::function<void(int)>& body, int workers = 0);

}  // namespace quorvel
