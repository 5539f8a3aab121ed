// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stop_signals.h"

#include <atomic>

namespace tevarro::cli {

namespace {

// Process-wide because a signal handler can reach nothing else: the signal that came, and what
// the second one must do.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
struct sigaction g_previous[2];  // SIGINT, SIGTERM, as they were before the scope

void OnStopSignal(int signal_number, siginfo_t* info, void* context) {
  int expected = 0;
  if (g_signal.compare_exchange_strong(expected, signal_number)) return;
  // The second one: no more waiting for a safe point. The handler that was there before (the safe
  // file writer's, which removes its temporary files) or the default action ends the program.
  const struct sigaction& previous = g_previous[signal_number == SIGINT ? 0 : 1];
  ::sigaction(signal_number, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal_number, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal_number);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

bool Install(int signal_number, struct sigaction& previous) {
  ::sigaction(signal_number, nullptr, &previous);
  // A command started with the signal ignored (nohup, a batch runner) keeps ignoring it.
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) return false;
  g_previous[signal_number == SIGINT ? 0 : 1] = previous;
  struct sigaction ours {};
  ours.sa_sigaction = OnStopSignal;
  ours.sa_flags = SA_SIGINFO;  // no SA_RESTART: a read waiting on standard input returns EINTR
  sigemptyset(&ours.sa_mask);
  ::sigaction(signal_number, &ours, nullptr);
  return true;
}

}  // namespace

StopSignalScope::StopSignalScope() {
  installed_int_ = Install(SIGINT, previous_int_);
  installed_term_ = Install(SIGTERM, previous_term_);
}

StopSignalScope::~StopSignalScope() {
  if (installed_int_) ::sigaction(SIGINT, &previous_int_, nullptr);
  if (installed_term_) ::sigaction(SIGTERM, &previous_term_, nullptr);
}

bool SignalStop::Requested() const { return g_signal.load(std::memory_order_relaxed) != 0; }

int StopExitStatus() {
  const int s = g_signal.load(std::memory_order_relaxed);
  return s == 0 ? 0 : 128 + s;
}

void ResetStopSignals() { g_signal.store(0, std::memory_order_relaxed); }

}  // namespace tevarro::cli
