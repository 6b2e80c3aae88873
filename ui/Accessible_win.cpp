/*
 * Presents a window's drawn controls to screen readers through one COM object. AccessibleRoot
 * creates that object on first demand and hands it out in reply to a reader's request; each
 * question about a control is then passed on to the AccessibleHost, which knows the controls.
 * Controls are addressed by number: 0 is the window's own element and 1 up to the child count are
 * its children. Readers may hold the object longer than the window lives, so Disconnect has to cut
 * the link to the host before the host goes.
 */
#include "ui/Accessible_win.h"

#include <new>

#include "platform/AnsiText_win.h"

namespace qv {
namespace {

// oleacc.dll, oleaut32.dll and ole32.dll stay unloaded until a reader asks; then they come
// from the system folder only.
template <class Function>
Function* System32Function(const wchar_t* dll, const char* name) {
  // A module that is already loaded is used as it is. The module is never freed here, because
  // callers keep the returned address in statics.
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
}

HRESULT ToBstr(const std::string& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // No text is a regular answer in COM: S_FALSE with a null string. The getters that have nothing
  // to offer rely on this by passing an empty string.
  if (text.empty()) return S_FALSE;
  // Looked up once per process; a failed lookup is remembered as well, so later calls fail without
  // trying again.
  static auto* allocate = System32Function<decltype(SysAllocString)>(L"oleaut32.dll", "SysAllocString");
  if (allocate == nullptr) return E_FAIL;
  *out = allocate(AnsiToWide(text).c_str());
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void SetI4(VARIANT* out, long value) {
  out->vt = VT_I4;
  out->lVal = value;
}

// Overwrites the type without releasing earlier contents, so it suits only pure output parameters.
void SetEmpty(VARIANT* out) { out->vt = VT_EMPTY; }

}  // namespace

// Lives by its reference count, not by the window: the last Release deletes it, whether that comes
// from AccessibleRoot or from a reader. What it reports is asked of the host at each call, so
// nothing here can go stale when the controls change.
class TAccessibleObject final : public IAccessible, public IOleWindow {
 public:
  explicit TAccessibleObject(AccessibleHost& host) : host_(&host) {}
  void Disconnect() { host_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // COM requires the same pointer each time IUnknown is asked for, so it always goes through the
    // IAccessible base. The casts matter: the two bases sit at different addresses within the
    // object.
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
      *out = static_cast<IAccessible*>(this);
    else if (iid == __uuidof(IOleWindow))
      *out = static_cast<IOleWindow*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object may be gone when it is returned.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: readers call the IAccessible methods directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IOleWindow: WindowFromAccessibleObject asks for it.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    return Guarded([&](AccessibleHost& host) {
      if (window == nullptr) return E_POINTER;
      *window = host.AccessibleWindow();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return Guarded([&](AccessibleHost& host) -> HRESULT {
      if (parent == nullptr) return E_POINTER;
      *parent = nullptr;
      // The parent is the system's standard object for the same window, which links the drawn
      // controls into the rest of the accessibility tree.
      static auto* fromWindow = System32Function<decltype(AccessibleObjectFromWindow)>(L"oleacc.dll",
                                                                                       "AccessibleObjectFromWindow");
      if (fromWindow == nullptr) return E_FAIL;
      return fromWindow(host.AccessibleWindow(), static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                        reinterpret_cast<void**>(parent));
    });
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return Guarded([&](AccessibleHost& host) {
      if (count == nullptr) return E_POINTER;
      *count = host.AccessibleChildCount();
      return S_OK;
    });
  }
  // S_FALSE with a null object tells the reader to go on using this object together with the
  // child's number. With 3 children, 1 to 3 give S_FALSE, while 0 and 4 give E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return Guarded([&](AccessibleHost& host) {
      if (object == nullptr) return E_POINTER;
      *object = nullptr;
      // The drawn controls are simple elements, not objects of their own.
      return ChildId(host, child) > 0 ? S_FALSE : E_INVALIDARG;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    return Text(child, name, [](const AccessibleElement& element) { return element.name; });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    // Controls have no value, but the child is still checked: a wrong number gives E_INVALIDARG, a
    // valid one S_FALSE.
    return Text(child, value, [](const AccessibleElement&) { return std::string(); });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return Text(child, description, [](const AccessibleElement& element) { return element.description; });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return Guarded([&](AccessibleHost& host) {
      if (role == nullptr) return E_POINTER;
      SetEmpty(role);
      const int id = ChildId(host, child);
      if (id < 0) return E_INVALIDARG;
      SetI4(role, host.DescribeElement(id).role);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return Guarded([&](AccessibleHost& host) {
      if (state == nullptr) return E_POINTER;
      SetEmpty(state);
      const int id = ChildId(host, child);
      if (id < 0) return E_INVALIDARG;
      SetI4(state, host.DescribeElement(id).state);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Text(child, help, [](const AccessibleElement&) { return std::string(); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file != nullptr) *file = nullptr;
    if (topic != nullptr) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return Text(child, shortcut, [](const AccessibleElement&) { return std::string(); });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override {
    return Guarded([&](AccessibleHost& host) {
      if (focused == nullptr) return E_POINTER;
      SetEmpty(focused);
      // A negative number from the host means that no element has the focus; 0 is a valid answer
      // and names the window's own element.
      const int id = host.FocusedElement();
      if (id < 0) return S_FALSE;
      SetI4(focused, id);
      return S_OK;
    });
  }
  // Reports no selection at all. It does without Guarded since nothing in it can throw, so it
  // makes the check for a disconnected host itself.
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override {
    if (selected == nullptr) return E_POINTER;
    SetEmpty(selected);
    return host_ != nullptr ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return Text(child, action, [](const AccessibleElement& element) { return element.defaultAction; });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Guarded([&](AccessibleHost& host) {
      const int id = ChildId(host, child);
      if (id < 0) return E_INVALIDARG;
      // The host interprets the flags; S_FALSE tells the reader that it did not carry out the
      // request.
      return host.SelectElement(id, flags) ? S_OK : S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return Guarded([&](AccessibleHost& host) {
      // All checks come before the first write, so a failing call leaves the four outputs
      // untouched.
      if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
      const int id = ChildId(host, child);
      if (id < 0) return E_INVALIDARG;
      // A RECT holds edges while the caller wants sizes: left 10 and right 110 are reported as 10
      // and width 100.
      const RECT place = host.DescribeElement(id).screen;
      *left = place.left;
      *top = place.top;
      *width = place.right - place.left;
      *height = place.bottom - place.top;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return Guarded([&](AccessibleHost& host) {
      if (end == nullptr) return E_POINTER;
      SetEmpty(end);
      const int id = ChildId(host, start);
      if (id < 0) return E_INVALIDARG;
      const int count = host.AccessibleChildCount();
      // 0 stands for "no target" and is caught by the range check below, as are directions that do
      // not fit the start element.
      int to = 0;
      if (id == CHILDID_SELF) {
        if (direction == NAVDIR_FIRSTCHILD) to = 1;
        else if (direction == NAVDIR_LASTCHILD) to = count;
      } else if (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT || direction == NAVDIR_DOWN) {
        to = id + 1;
      } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT || direction == NAVDIR_UP) {
        to = id - 1;
      }
      // Also stops at the ends instead of wrapping. With 3 children, next from 3 gives 4 and
      // previous from 1 gives 0, both S_FALSE; with no children, the first child would be 1, which
      // is above the count.
      if (to < 1 || to > count) return S_FALSE;
      SetI4(end, to);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return Guarded([&](AccessibleHost& host) {
      if (child == nullptr) return E_POINTER;
      SetEmpty(child);
      // The point is passed on as received, in the screen coordinates that accHitTest uses.
      const int id = host.ElementAt({x, y});
      if (id < 0) return S_FALSE;
      SetI4(child, id);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return Guarded([&](AccessibleHost& host) {
      const int id = ChildId(host, child);
      if (id < 0) return E_INVALIDARG;
      // The same text that get_accDefaultAction reports decides whether there is an action, so the
      // host is never asked to perform one it does not name.
      if (host.DescribeElement(id).defaultAction.empty()) return DISP_E_MEMBERNOTFOUND;
      host.DoDefaultAction(id);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so that only Release can end the object; it cannot be put on the stack or deleted
  // from outside.
  ~TAccessibleObject() = default;

  // Nothing thrown crosses the COM boundary; after the window has gone every call fails.
  template <class Body>
  HRESULT Guarded(Body&& body) noexcept {
    try {
      // The one place where the host pointer is checked for the methods that use it; bodies
      // receive a reference and need no check of their own.
      if (host_ == nullptr) return CO_E_OBJNOTCONNECTED;
      return body(*host_);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }
  template <class Field>
  HRESULT Text(const VARIANT& child, BSTR* out, Field&& field) noexcept {
    // Cleared before the guard, so the caller finds a null string even when the host is gone or
    // the host's answer throws.
    if (out != nullptr) *out = nullptr;
    return Guarded([&](AccessibleHost& host) {
      if (out == nullptr) return E_POINTER;
      const int id = ChildId(host, child);
      if (id < 0) return E_INVALIDARG;
      return ToBstr(field(host.DescribeElement(id)), out);
    });
  }
  // The child a VARIANT names, or -1 when it names none.
  static int ChildId(const AccessibleHost& host, const VARIANT& child) {
    // Only a VT_I4 number is accepted, so an empty VARIANT is not taken for the window itself.
    // With 3 children, 0 to 3 are returned as they are and 4 gives -1. The count is asked each
    // time, since the host may change it.
    if (child.vt != VT_I4) return -1;
    return child.lVal >= 0 && child.lVal <= host.AccessibleChildCount() ? static_cast<int>(child.lVal) : -1;
  }

  // Borrowed, not owned; null once Disconnect has run.
  AccessibleHost* host_;
  // Starts at 1 for the creator: this is the reference AccessibleRoot holds until its Disconnect.
  LONG references_ = 1;
};

// Returns the shared object with a reference added for the caller, who must release it. On the
// first call the count is thus 2: one for object_ and one for the caller.
IAccessible* AccessibleRoot::Object() {
  if (object_ == nullptr) object_ = new TAccessibleObject(host_);
  object_->AddRef();
  return object_;
}

// Builds the reply to a reader's request for the window's object. A result of 0 means no object is
// offered, as when oleacc.dll or its function is not available.
LRESULT AccessibleRoot::Answer(WPARAM wParam) {
  static auto* lresultFromObject = System32Function<decltype(LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
  if (lresultFromObject == nullptr) return 0;
  // Marshalling the object needs COM on this thread; a thread that has it keeps it. ole32.dll
  // too is loaded only now.
  static const bool com = [] {
    auto* initialize = System32Function<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    return initialize != nullptr && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
  }();
  (void)com;
  IAccessible* object = Object();
  const LRESULT answer = lresultFromObject(__uuidof(IAccessible), wParam, object);
  // Gives back only the reference that Object() added; the marshalled reply holds its own, and
  // object_ keeps the object for the next request.
  object->Release();
  // A failure comes back as a negative HRESULT, which must not reach the reader as if it were a
  // reply.
  return answer > 0 ? answer : 0;
}

// Must run while the host still exists. Doing nothing without an object makes repeated calls
// harmless, but a later Object() call would create a new object connected to the host again.
void AccessibleRoot::Disconnect() {
  if (object_ == nullptr) return;
  // The link is cut before the release: if a reader still holds a reference, the object lives on
  // and answers CO_E_OBJNOTCONNECTED instead of reaching for the host.
  object_->Disconnect();
  object_->Release();
  object_ = nullptr;
}

}  // namespace qv
