// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A minimal change notifier: core models announce changes, hosts redraw.
#include <functional>
#include <map>

namespace tevarro {

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  // Registers a slot; the returned id disconnects it.
  int Connect(Slot slot) {
    slots_.emplace(next_id_, std::move(slot));
    return next_id_++;
  }
  void Disconnect(int id) { slots_.erase(id); }

  void Emit(Args... args) const {
    // Copy so that a slot may disconnect itself while being called.
    auto connected = slots_;
    for (auto& entry : connected) entry.second(args...);
  }

 private:
  std::map<int, Slot> slots_;
  int next_id_ = 1;
};

}  // namespace tevarro
