// The accessible object (Microsoft Active Accessibility, IAccessible) of a window that draws
// its controls itself: the window answers WM_GETOBJECT for its client area with it, and
// screen readers, magnifiers and UI Automation clients (through the system's MSAA proxy)
// see the drawn controls as its simple children, numbered 1 to the child count.
#pragma once
#include <windows.h>

#include <oleacc.h>

#include <string>

namespace qv {

// One element as a reader sees it; texts are program text (ANSI).
struct AccessibleElement {
  long role = ROLE_SYSTEM_CLIENT;
  std::string name;
  std::string description;
  std::string defaultAction;  // empty: none
  long state = 0;
  RECT screen{0, 0, 0, 0};  // location on the screen
};

// What the window tells about itself (child 0, CHILDID_SELF) and its drawn controls.
class AccessibleHost {
 public:
  virtual ~AccessibleHost() = default;
  virtual HWND AccessibleWindow() const = 0;
  virtual int AccessibleChildCount() const = 0;
  // childId 0 is the client area itself.
  virtual AccessibleElement DescribeElement(int childId) const = 0;
  // The element that has the keyboard focus: 0 the client area, -1 none of this window's.
  virtual int FocusedElement() const = 0;
  // The element at a point of the screen: -1 outside the client area.
  virtual int ElementAt(POINT screen) const = 0;
  // Does what a click does, later (queued): the caller is a reader waiting for the answer.
  virtual void DoDefaultAction(int childId) = 0;
  // SELFLAG_TAKEFOCUS moves the focus to the element; other flags are not supported.
  virtual bool SelectElement(int childId, long flags) = 0;
};

class TAccessibleObject;

// Owns the window's accessible object, made on the first WM_GETOBJECT (oleacc.dll,
// oleaut32.dll and ole32.dll are loaded from the system folder only then). Disconnects it
// when the window goes: readers that still hold it get CO_E_OBJNOTCONNECTED.
class AccessibleRoot {
 public:
  explicit AccessibleRoot(AccessibleHost& host) : host_(host) {}
  ~AccessibleRoot() { Disconnect(); }
  AccessibleRoot(const AccessibleRoot&) = delete;
  AccessibleRoot& operator=(const AccessibleRoot&) = delete;

  // The answer to WM_GETOBJECT for OBJID_CLIENT; 0 when it cannot be given (the window then
  // leaves the message to the system).
  LRESULT Answer(WPARAM wParam);
  // The object itself, made when needed, with a reference for the caller.
  IAccessible* Object();
  bool Created() const { return object_ != nullptr; }
  void Disconnect();

 private:
  AccessibleHost& host_;
  TAccessibleObject* object_ = nullptr;
};

}  // namespace qv
