// Ownership of one handle of any kind: the one move-only owner behind every handle this
// program keeps (kernel handles, GDI objects, icons, registry keys, modules).
//
// Traits says what the handle is and how it goes:
//   static Handle Empty() noexcept;            what an owner without a handle holds
//   static bool IsEmpty(Handle) noexcept;      the values that are no handle (never released)
//   static void Release(Handle) noexcept;      gives a handle back to the system
#pragma once
#include <utility>

namespace qv {

template <class Handle, class Traits>
class UniqueResource {
  // A release that threw would end the program from a destructor.
  static_assert(noexcept(Traits::Release(std::declval<Handle>())), "Traits::Release must be noexcept");

 public:
  UniqueResource() noexcept = default;
  explicit UniqueResource(Handle handle) noexcept : handle_(handle) {}
  ~UniqueResource() { Reset(); }
  UniqueResource(UniqueResource&& other) noexcept : handle_(other.Take()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) Reset(other.Take());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  Handle Get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return !Traits::IsEmpty(handle_); }
  // Releases the handle held (if any) and holds `handle` instead. The owner holds the new
  // one before the old one goes, so a release that comes back here finds it consistent.
  void Reset(Handle handle = Traits::Empty()) noexcept {
    const Handle previous = std::exchange(handle_, handle);
    if (!Traits::IsEmpty(previous)) Traits::Release(previous);
  }

 private:
  Handle Take() noexcept { return std::exchange(handle_, Traits::Empty()); }

  Handle handle_ = Traits::Empty();
};

// The traits' empty value for handles that are pointers with null as their only empty value.
template <class Handle>
struct NullIsEmpty {
  static constexpr Handle Empty() noexcept { return nullptr; }
  static constexpr bool IsEmpty(Handle handle) noexcept { return handle == nullptr; }
};

}  // namespace qv
