// The list of threads that the program's own code starts through StartThread: each is
// registered under its ID with a class and a name while it runs, so that the crash report
// can trace its stack.
#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Handle_win.h"

namespace qv {

struct RegisteredThread {
  DWORD id = 0;
  HANDLE handle = nullptr;  // owned by the list; valid while the list is locked
  std::string className;
  std::string name;
};

// "%.8x [%s] "%s"": the thread's ID as eight hexadecimal digits, its class and its name.
std::string ThreadInfoText(DWORD id, const std::string& className, const std::string& name);

class ThreadList {
 public:
  static ThreadList& Instance();

  // Calls `visit` for each registered thread, in the order of registration, with the list
  // locked for the whole walk: no thread is registered or removed meanwhile.
  void ForEachLocked(const std::function<void(const RegisteredThread&)>& visit);
  std::vector<DWORD> Ids();

 private:
  friend class TrackedThread;
  struct Entry {
    DWORD id;
    UniqueHandle handle;
    std::string className;
    std::string name;
  };
  void Add(DWORD id, UniqueHandle handle, std::string className, std::string name);
  void Remove(DWORD id);

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// A thread started by the program's own code; joined when the object goes.
class TrackedThread {
 public:
  TrackedThread(std::string name, std::string className, std::function<void()> body);
  TrackedThread(TrackedThread&&) noexcept = default;
  TrackedThread& operator=(TrackedThread&&) = delete;
  ~TrackedThread() { Join(); }
  DWORD Id() const { return id_; }
  // Waits until the thread has ended.
  void Join();

 private:
  static DWORD WINAPI Run(void* parameter) noexcept;
  UniqueHandle handle_;
  DWORD id_ = 0;
};

// Starts `body` on a new thread registered in the thread list as class `className` and name
// `name` until it ends. The body must not throw: what escapes it ends the process, as with
// std::thread. Raises EOSError when no thread can be created.
TrackedThread StartThread(std::string name, std::string className, std::function<void()> body);

}  // namespace qv
