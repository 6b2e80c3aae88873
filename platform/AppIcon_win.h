// The program's own icon (the first icon resource of the executable) on a window's title bar
// and task-bar button, at the sizes the system shows them at the window's DPI.
#pragma once
#include <windows.h>

#include <utility>

namespace qv {

// The resource id of the program's icon in its executable.
inline constexpr int kAppIconId = 1;

// An icon this program loaded; DestroyIcon on release. Move-only.
class IconHandle {
 public:
  IconHandle() = default;
  explicit IconHandle(HICON icon) : icon_(icon) {}
  ~IconHandle() { Reset(); }
  IconHandle(IconHandle&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
  IconHandle& operator=(IconHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      icon_ = std::exchange(other.icon_, nullptr);
    }
    return *this;
  }
  IconHandle(const IconHandle&) = delete;
  IconHandle& operator=(const IconHandle&) = delete;
  HICON Get() const { return icon_; }
  void Reset() {
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = nullptr;
  }

 private:
  HICON icon_ = nullptr;
};

// The small and the large icon a window shows; set again when its DPI changes. A program
// without the icon resource (a test program) keeps the system's default. The icons are
// the process's, loaded once per size, and stay until it ends.
class WindowIcons {
 public:
  void Apply(HWND window, int dpi);

 private:
  int dpi_ = 0;
};

}  // namespace qv
