/*
 * Spreads indices over threads through one shared atomic counter; the calling thread works too,
 * and with one worker no thread is started.
 */
#include "platform/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

int workerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

void parallelFor(int n, const std::function<void(int)>& body, int workers) {
  if (n <= 0) return;
  if (workers <= 0) workers = workerCount();
  workers = std::min(workers, n);
  if (workers == 1) {
    for (int i = 0; i < n; ++i) body(i);
    return;
  }
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto run = [&] {
    // next++ is atomic, so no index is handed out twice.
    for (int i = next++; i < n; i = next++) {
      try {
        // An exception leaving a std::thread would end the program, so it is held until the
        // threads are joined.
        body(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (int t = 1; t < workers; ++t) threads.emplace_back(run);
  run();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvel
