#pragma once

// Puts a variable back on every way out of a scope: a temporary change of the
// current work area or of a module setting.
//   base::Restore<std::uint8_t> area(base::CurrentArea, other);  // switched
//   base::Restore<bool> quiet(base::ShowErrors, false);
//   base::Restore<std::uint8_t> saved(WorkOrder);  // changed below, put back

namespace base {

template <class T>
struct Restore {
  T& ref;
  T saved;
  explicit Restore(T& r) : ref(r), saved(r) {}
  Restore(T& r, T value) : ref(r), saved(r) { r = value; }
  ~Restore() { ref = saved; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;
};

}  // namespace base
