// A platform seam: one interface, a default implementation supplied by the build's platform
// layer (SeamDefault<I>() in a *_win.cpp or *_posix.cpp file), and a scoped override for tests.
#pragma once

namespace qv {

template <class I>
I& SeamDefault();

template <class I>
class Seam {
 public:
  static I& Get() { return override_ != nullptr ? *override_ : SeamDefault<I>(); }

  // Replaces the implementation for the lifetime of this object.
  class Override {
   public:
    explicit Override(I& replacement) : previous_(override_) { override_ = &replacement; }
    ~Override() { override_ = previous_; }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    I* previous_;
  };

 private:
  static inline I* override_ = nullptr;
};

}  // namespace qv
