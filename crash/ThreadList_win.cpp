/*
 * Keeps a mutex-guarded list of running threads and starts the threads that enter it.
 * TrackedThread's constructor creates a thread suspended, adds it to the one process-wide list and
 * then lets it run; Run executes the body and takes the entry out again by thread ID. Readers walk
 * or copy the list under the same mutex, so an entry cannot vanish during a visit.
 */
#include "crash/ThreadList_win.h"

#include <memory>

#include "crash/HardwareExceptions_win.h"
#include "crash/ReportFormat.h"
#include "platform/Exception.h"

namespace qv {

std::string ThreadInfoText(DWORD id, const std::string& className, const std::string& name) {
  return FormatText("%.8x [%s] \"%s\"", {uint64_t(id), className, name});
}

ThreadList& ThreadList::Instance() {
  static ThreadList list;
  return list;
}

// `visit` must not call back into the list: the mutex is not recursive, and the thread would wait
// for itself.
void ThreadList::ForEachLocked(const std::function<void(const RegisteredThread&)>& visit) {
  std::lock_guard lock(mutex_);
  // A fault inside `visit` abandons this frame: the lock goes all the same.
  const FaultCleanup unlock([](void* mutex) { static_cast<std::mutex*>(mutex)->unlock(); }, &mutex_);
  for (const Entry& entry : entries_) visit({entry.id, entry.handle.Get(), entry.className, entry.name});
}

// A snapshot: threads may start or end as soon as the lock is released.
std::vector<DWORD> ThreadList::Ids() {
  std::lock_guard lock(mutex_);
  std::vector<DWORD> ids;
  for (const Entry& entry : entries_) ids.push_back(entry.id);
  return ids;
}

void ThreadList::Add(DWORD id, UniqueHandle handle, std::string className, std::string name) {
  std::lock_guard lock(mutex_);
  entries_.push_back({id, std::move(handle), std::move(className), std::move(name)});
}

void ThreadList::Remove(DWORD id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

namespace {
struct StartRecord {
  std::function<void()> body;
};
}  // namespace

TrackedThread::TrackedThread(std::string name, std::string className, std::function<void()> body) {
  // On the heap because the new thread reads it after this constructor has returned; freed here if
  // CreateThread fails.
  auto record = std::make_unique<StartRecord>(StartRecord{std::move(body)});
  // Created suspended and registered before it runs: once StartThread returns, the thread is
  // in the list.
  handle_ = UniqueHandle(CreateThread(nullptr, 0, &TrackedThread::Run, record.get(), CREATE_SUSPENDED, &id_));
  if (!handle_) throw EOSError(GetLastError(), "Thread creation error: " + std::to_string(GetLastError()));
  // The list gets a handle of its own, so that Join can close handle_ while the entry is still in
  // use.
  HANDLE listHandle = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle_.Get(), GetCurrentProcess(), &listHandle,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0);
  ThreadList::Instance().Add(id_, UniqueHandle(listHandle), std::move(className), std::move(name));
  record.release();  // the thread owns it now
  ResumeThread(handle_.Get());
}

DWORD WINAPI TrackedThread::Run(void* parameter) noexcept {
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(parameter));
  // Destroyed before `record`, so the entry leaves the list first, while the thread is still
  // alive.
  struct Unregister {
    ~Unregister() { ThreadList::Instance().Remove(GetCurrentThreadId()); }
  } unregister;
  record->body();
  return 0;
}

// A second call, such as the destructor's after an explicit Join, finds no handle and returns at
// once.
void TrackedThread::Join() {
  if (handle_) WaitForSingleObject(handle_.Get(), INFINITE);
  handle_.Reset();
}

TrackedThread StartThread(std::string name, std::string className, std::function<void()> body) {
  return TrackedThread(std::move(name), std::move(className), std::move(body));
}

}  // namespace qv
