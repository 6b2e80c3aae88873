#include <windows.h>

#include "platform/VisualStyles_win.h"

namespace qv {
namespace {

// The activation context of the executable's visual-styles manifest; invalid where the
// executable has none.
class ActivationContext {
 public:
  ActivationContext() {
    ACTCTXA request{};
    request.cbSize = sizeof request;
    // From the image already loaded, not from its file opened once more.
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleA(nullptr);
    request.lpResourceName = MAKEINTRESOURCEA(kVisualStylesManifestId);
    handle_ = CreateActCtxA(&request);
  }
  ~ActivationContext() {
    if (Valid()) ReleaseActCtx(handle_);
  }
  ActivationContext(const ActivationContext&) = delete;
  ActivationContext& operator=(const ActivationContext&) = delete;

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

void UseVisualStyles() {
  static const ActivationContext context;
  thread_local bool active = false;
  if (active || !context.Valid()) return;
  // Never deactivated: the thread's windows and the controls' DLL keep to it as long as they
  // live. The activation holds its own reference to the context.
  ULONG_PTR cookie = 0;
  active = ActivateActCtx(context.Get(), &cookie) != FALSE;
}

}  // namespace qv
